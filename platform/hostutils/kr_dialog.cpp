// The host's dialog base, its two layers and the chain of resource modules.

#include "platform/hostutils/kr_dialog.h"

#include <algorithm>
#include <utility>

#include "platform/hostutils/kr_preferences.h"

using namespace orta::win;

namespace {

struct ChainLink {
    int cookie;
    TemplateSource source;
};

// Never destroyed: modules leave the chain from their own unload, which can come after this library's
// static objects are gone at exit.
std::vector<ChainLink> &Chain() {
    static auto *chain = new std::vector<ChainLink>;
    return *chain;
}

KRContextHelpForDlg::Viewer &CurrentViewer() {
    static KRContextHelpForDlg::Viewer viewer;
    return viewer;
}

std::vector<std::uint32_t> &HelpRequests() {
    static std::vector<std::uint32_t> requests;
    return requests;
}

}  // namespace

int JoinResourceChain(TemplateSource source) {
    static int nextCookie = 1;
    const int cookie = nextCookie++;
    Chain().insert(Chain().begin(), ChainLink{cookie, std::move(source)});
    return cookie;
}

void LeaveResourceChain(int cookie) {
    auto &chain = Chain();
    chain.erase(std::remove_if(chain.begin(), chain.end(),
                               [cookie](const ChainLink &l) { return l.cookie == cookie; }),
                chain.end());
}

std::optional<DialogTemplate> FindDialogTemplate(int id) {
    // A copy: a source may join or leave the chain while it is asked.
    const std::vector<ChainLink> chain = Chain();
    for (const ChainLink &link : chain) {
        DialogTemplate t;
        if (link.source && link.source(id, &t)) return t;
    }
    return std::nullopt;
}

void AFXBackground::PaintBackground(HWND dialog) const {
    const AFXBrush brush(KRPreferences::Instance().GetBackgroundColor(), dialog);
    brush.Paint(dialog);
}

std::uint32_t KRContextHelpForDlg::ShowContextHelp(HWND dialog, HWND target) const {
    std::uint32_t id = GetWindowContextHelpId(target);
    if (id == 0) id = GetWindowContextHelpId(dialog);
    if (id == 0) return 0;
    HelpRequests().push_back(id);
    const Viewer viewer = CurrentViewer();
    if (viewer) viewer(id);
    return id;
}

KRContextHelpForDlg::Viewer KRContextHelpForDlg::SetViewer(Viewer viewer) {
    std::swap(CurrentViewer(), viewer);
    return viewer;
}

const std::vector<std::uint32_t> &KRContextHelpForDlg::Requests() {
    return HelpRequests();
}

void KRContextHelpForDlg::ClearRequests() {
    HelpRequests().clear();
}

KRDialog::KRDialog() {
    MapBaseMessages();
}

KRDialog::KRDialog(int templateId, HWND parent) : templateId_(templateId), parent_(parent) {
    MapBaseMessages();
    const std::optional<DialogTemplate> t = FindDialogTemplate(templateId);
    if (t) {
        InitModalIndirect(*t, parent);
    } else {
        // Attached with an empty template so that the parent is kept; DoModal looks again.
        templateMissing_ = true;
        InitModalIndirect({}, parent);
    }
}

KRDialog::~KRDialog() = default;

void KRDialog::MapBaseMessages() {
    OnMessage(WM_HELP, [this](WPARAM wParam, LPARAM) -> LRESULT {
        const HWND target = wParam != 0 ? static_cast<HWND>(wParam) : GetSafeHwnd();
        return ShowContextHelp(GetSafeHwnd(), target) != 0 ? 1 : 0;
    });
}

LRESULT KRDialog::DoModal() {
    if (templateMissing_) {
        const std::optional<DialogTemplate> t = FindDialogTemplate(templateId_);
        if (!t) return kDialogFailed;
        InitModalIndirect(*t, parent_);
        templateMissing_ = false;
    }
    return Dialog::DoModal();
}

bool KRDialog::OnInitDialog() {
    const bool result = Dialog::OnInitDialog();
    PaintBackground(GetSafeHwnd());
    return result;
}

// The host's dialog base. Every dialog of the plug-in derives from KRDialog, which is a framework
// dialog with two layers: AFXBackground paints the dialog in the host's background colour, and
// KRContextHelpForDlg answers context help (WM_HELP) with the dialog's help identifier.
//
// A dialog made from a template id finds the template in the chain of resource modules: each module
// that joins the chain (the plug-in does when it is loaded) is asked in turn, newest first.
#ifndef ORTA_PLATFORM_HOSTUTILS_KR_DIALOG_H
#define ORTA_PLATFORM_HOSTUTILS_KR_DIALOG_H

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/hostwidgets/widgets.h"
#include "platform/window/dialog.h"

// A resource module's template lookup: fills *out and returns true when it holds id.
using TemplateSource = std::function<bool(int id, orta::win::DialogTemplate *out)>;
// Adds a module to the front of the chain; returns a cookie for LeaveResourceChain.
int JoinResourceChain(TemplateSource source);
void LeaveResourceChain(int cookie);
// The template with id from the first module that holds it.
std::optional<orta::win::DialogTemplate> FindDialogTemplate(int id);

// Paints a dialog's background with a brush of the preferences' background colour.
class AFXBackground {
  public:
    virtual ~AFXBackground() = default;
    void PaintBackground(orta::win::HWND dialog) const;
};

// Shows context help. The host installs its help viewer; until then requests are only recorded.
class KRContextHelpForDlg {
  public:
    using Viewer = std::function<void(std::uint32_t helpId)>;
    virtual ~KRContextHelpForDlg() = default;
    // WM_HELP for target (a control of dialog, or the dialog): the help of target's own identifier,
    // else the dialog's. No help shown when neither has one. Returns the identifier shown, or 0.
    std::uint32_t ShowContextHelp(orta::win::HWND dialog, orta::win::HWND target) const;

    static Viewer SetViewer(Viewer viewer);  // returns the one it replaces
    // Every identifier shown since the process started (or the last ClearRequests).
    static const std::vector<std::uint32_t> &Requests();
    static void ClearRequests();
};

class KRDialog : public orta::win::Dialog, public AFXBackground, public KRContextHelpForDlg {
  public:
    // No template yet: the caller attaches one (InitModalIndirect) before running.
    KRDialog();
    // The template with templateId from the resource chain, run with parent (none: the main window
    // owns it). When no module holds the template, DoModal gives kDialogFailed.
    KRDialog(int templateId, orta::win::HWND parent);
    ~KRDialog() override;

    orta::win::LRESULT DoModal() override;
    int TemplateId() const { return templateId_; }

  protected:
    // The framework's start, then the background. Derived dialogs call it first.
    bool OnInitDialog() override;

  private:
    void MapBaseMessages();
    int templateId_ = 0;
    orta::win::HWND parent_ = orta::win::kNoWindow;
    bool templateMissing_ = false;
};

#endif

// The plug-in's entry points, its factory and services, and what the library does when it is loaded
// and unloaded.

#include "plugin/plugin.h"

#include <string.h>
#include <unistd.h>

#include <new>

#include "dialogs/library_resources.h"
#include "platform/hostdocs/host_docs.h"
#include "plugin/spell_checker.h"

using orta::win::HWND;
using orta::win::kNoWindow;

extern "C" int32_t Register(ServiceRegistry &registry) {
    // The names travel as strings built for each call, as the host's registry takes them.
    if (!registry.RegisterService(kCookbookSel, std::string(vSpell).c_str(),
                                  std::string(kPluginModuleName).c_str()))
        return 0;
    if (!registry.RegisterService(kNoRefTag, std::string(vSpell).c_str(),
                                  std::string(kPluginModuleName).c_str()))
        return 0;
    return registry.RegisterService(kUserDictionary, std::string(vEditDictionary).c_str(),
                                    std::string(kPluginModuleName).c_str()) != 0
               ? 1
               : 0;
}

extern "C" int32_t InitPlugin(KRClassFactory **place) {
    if (place != nullptr) *place = new (std::nothrow) KRSpellClassFactory;
    return 1;
}

KRService *KRSpellClassFactory::CreateService(uint32_t tag, std::string name) {
    if ((tag == kNoRefTag || tag == kCookbookSel) && name == vSpell) return new (std::nothrow) KRSpellSrv;
    if (name == vEditDictionary) return new (std::nothrow) KREditDictionaryService;
    return nullptr;
}

namespace {

// Where a path's name begins: after its last separator, either kind.
size_t NameStart(const std::string &path) {
    const size_t last = path.find_last_of("/\\");
    return last == std::string::npos ? 0 : last + 1;
}

// The directory of the executable, without a trailing separator; "/" for one at the root.
std::string ApplicationDirectory(const std::string &executable) {
    const size_t start = NameStart(executable);
    if (start == 0) return std::string();
    if (start == 1) return executable.substr(0, 1);
    return executable.substr(0, start - 1);
}

std::string ExecutablePath() {
    char path[260];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return std::string();
    path[n] = '\0';
    return path;
}

}  // namespace

void PrepareSettingsFor(CSpellChecker &c, const std::string &executablePath) {
    char lexPath[260] = {0};
    char helpFile[260] = {0};
    c.ORTA_GetMainLexPath(lexPath, sizeof lexPath);
    c.ORTA_GetHelpFile(helpFile, sizeof helpFile);
    const std::string application = ApplicationDirectory(executablePath.substr(0, 259));
    if (application != lexPath) {
        c.ORTA_SetMainLexPath(application.c_str());
        c.ORTA_SetUserLexPath(application.c_str());
        const std::string help = helpFile;
        if (!help.empty() && NameStart(help) > 0) {
            const std::string moved = application + "/" + help.substr(NameStart(help));
            c.ORTA_SetHelpFile(moved.c_str());
        }
    }
    c.Initialize();
}

void PrepareSettings(CSpellChecker &c) {
    PrepareSettingsFor(c, ExecutablePath());
}

KRSpellSrv::~KRSpellSrv() = default;

int32_t KRSpellSrv::Run(void *) {
    CSpellChecker checker(GetWindow());
    PrepareSettings(checker);
    if (auto *selection = dynamic_cast<orta::host::KRSelection *>(GetSubject())) {
        checker.ORTA_CheckSelectionsDlg(GetWindow(), *selection);
    }
    return 1;
}

KREditDictionaryService::~KREditDictionaryService() = default;

int32_t KREditDictionaryService::Run(void *) {
    const HWND main = orta::win::GetMainWindow();
    CSpellChecker checker(main);
    PrepareSettings(checker);
    checker.ORTA_EditLexDlg(main);
    return 1;
}

// Loaded: the library's templates join the host's resource chain. Unloaded: they leave it. Nothing is
// written and no session is closed at either point.
namespace {

int g_resourceCookie = 0;

__attribute__((constructor)) void LibraryStart() {
    g_resourceCookie = JoinLibraryResources();
}

__attribute__((destructor)) void LibraryStop() {
    LeaveLibraryResources(g_resourceCookie);
}

}  // namespace

// The plug-in as the host meets it: loaded with dlopen, its plain-named entry points, the factory's
// tag and name rules, Register stopping at a refused registration; and its services, linked directly:
// preparing the settings from the application's directory (the help file rule, an application at the
// root), a spell service on a subject that is not a selection, and the combo list box members the
// library exports.

#include "plugin/plugin.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/settings.h"
#include "platform/hostwidgets/widgets.h"
#include "platform/ui/user_interface.h"
#include "platform/window/headless_driver.h"
#include "plugin/spell_checker.h"
#include "support/log_file.h"
#include "support/test_files.h"

namespace {

using namespace orta::win;
using orta::host::Held;
using orta::host::HeldSettings;
using orta_test::ReadBytes;
using orta_test::TempDir;
using orta_test::WriteBytes;

// A registry that says yes to the first `accept` registrations and no after, and records them all.
class RecordingRegistry : public ServiceRegistry {
  public:
    explicit RecordingRegistry(int accept) : accept_(accept) {}
    // The call is recorded before it is judged, so the size is its own number: with accept 2,
    // calls one and two get 1 and the third gets 0. The names are copied into strings, so the
    // record does not depend on the caller's memory.
    int RegisterService(std::uint32_t tag, const char *name, const char *module) override {
        calls.push_back({tag, name, module});
        return static_cast<int>(calls.size()) <= accept_ ? 1 : 0;
    }
    struct Call {
        std::uint32_t tag;
        std::string name, module;
    };
    std::vector<Call> calls;

  private:
    int accept_;
};

class LoadedPlugin : public ::testing::Test {
  protected:
    // RTLD_NOW makes a symbol the library cannot resolve fail here and not in the middle of a
    // test. dlsym finds the entry points by their plain names and knows nothing of their types, so
    // the casts must be kept in step with the plug-in's declarations by hand.
    void SetUp() override {
        handle_ = dlopen(ORTA_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle_, nullptr) << dlerror();
        register_ = reinterpret_cast<int32_t (*)(ServiceRegistry &)>(dlsym(handle_, "Register"));
        initPlugin_ = reinterpret_cast<int32_t (*)(KRClassFactory **)>(dlsym(handle_, "InitPlugin"));
        ASSERT_NE(register_, nullptr);
        ASSERT_NE(initPlugin_, nullptr);
    }
    // This runs even when an ASSERT ended SetUp early, hence the check for null. Objects the
    // plug-in made must be gone by now, since their code goes with the library; the tests hold
    // them in locals, which end before this.
    void TearDown() override {
        if (handle_) dlclose(handle_);
    }
    void *handle_ = nullptr;
    int32_t (*register_)(ServiceRegistry &) = nullptr;
    int32_t (*initPlugin_)(KRClassFactory **) = nullptr;
};

TEST_F(LoadedPlugin, RegisterAnnouncesThreeServicesAndStopsAtARefusal) {
    // With accept 0 there is one call and the result 0; with 2 there are three calls, the last one
    // refused, and still 0; only 3 gives three calls and the result 1.
    for (int accept = 0; accept <= 3; ++accept) {
        RecordingRegistry registry(accept);
        EXPECT_EQ(register_(registry), accept == 3 ? 1 : 0) << accept;
        // Nothing is asked after the first refusal.
        ASSERT_EQ(registry.calls.size(), static_cast<size_t>(std::min(accept + 1, 3))) << accept;
        const RecordingRegistry::Call expected[] = {
            {kCookbookSel, vSpell, "ZIVavurIVU"},
            {kNoRefTag, vSpell, "ZIVavurIVU"},
            {kUserDictionary, vEditDictionary, "ZIVavurIVU"},
        };
        for (size_t i = 0; i < registry.calls.size(); ++i) {
            EXPECT_EQ(registry.calls[i].tag, expected[i].tag);
            EXPECT_EQ(registry.calls[i].name, expected[i].name);
            EXPECT_EQ(registry.calls[i].module, expected[i].module);
        }
    }
}

TEST_F(LoadedPlugin, FactoryMakesServicesByTagAndName) {
    KRClassFactory *raw = nullptr;
    EXPECT_EQ(initPlugin_(&raw), 1);
    // The caller owns the factory that InitPlugin hands out.
    std::unique_ptr<KRClassFactory> factory(raw);
    ASSERT_TRUE(factory);
    EXPECT_EQ(initPlugin_(nullptr), 1);  // no place: still 1
    enum Kind { kNone, kSpell, kEdit };
    // The spelling name works with two tags only and gives nothing under kUserDictionary, while
    // the dictionary name is enough by itself, even with a tag that is not registered. Names must
    // match whole: one character more or one less makes no service.
    const struct {
        std::uint32_t tag;
        std::string name;
        Kind kind;
    } cases[] = {
        {kCookbookSel, vSpell, kSpell},
        {kNoRefTag, vSpell, kSpell},
        {kUserDictionary, vSpell, kNone},
        {kUserDictionary, vEditDictionary, kEdit},
        {kCookbookSel, vEditDictionary, kEdit},
        {0x12345678, vEditDictionary, kEdit},
        {kCookbookSel, std::string(vSpell) + "x", kNone},
        {kCookbookSel, std::string(vSpell).substr(1), kNone},
        {kCookbookSel, "", kNone},
    };
    for (const auto &c : cases) {
        // The caller owns each service, and it is destroyed at the end of its round, before the
        // factory.
        std::unique_ptr<KRService> service(factory->CreateService(c.tag, c.name));
        SCOPED_TRACE(c.name);
        switch (c.kind) {
            case kNone:
                EXPECT_EQ(service, nullptr);
                break;
            case kSpell:
                EXPECT_NE(dynamic_cast<KRSpellSrv *>(service.get()), nullptr);
                break;
            case kEdit:
                EXPECT_NE(dynamic_cast<KREditDictionaryService *>(service.get()), nullptr);
                break;
        }
        if (service) {
            // New services hold no window and no subject.
            EXPECT_EQ(service->GetWindow(), kNoWindow);
            EXPECT_EQ(service->GetSubject(), nullptr);
        }
    }
}

class PluginServices : public ::testing::Test {
  protected:
    // Windows, recorded boxes, held settings and the settings file's path outlive a single test,
    // so each test starts by resetting them and points the settings at a file in its own
    // directory.
    void SetUp() override {
        ResetWindowSystem();
        orta::ui::Headless().Clear();
        Held() = HeldSettings{};
        ini_ = dir_.File("ORTA.INI");
        orta::host::SetIniFile(ini_.c_str());
    }
    void TearDown() override {
        orta::host::TheSpellState().ResetSpellState();
        ResetWindowSystem();
    }
    // The default "(unset)" tells a setting that is missing from one that is stored empty.
    std::string Setting(const char *key, int16_t user) {
        char value[600] = {0};
        orta::host::ReadSetting(key, user, "(unset)", value, sizeof value);
        return value;
    }
    TempDir dir_;
    std::string ini_;
};

TEST_F(PluginServices, PreparingTheSettingsMovesTheLexiconsToTheApplication) {
    const std::string app = dir_.path() + "/app";
    struct Case {
        const char *name;
        std::string executable;
        std::string helpBefore;  // "" : unset
        std::string lexPath, helpAfter;
    };
    // The lexicon folder is the executable's path without its last part, which for /recipe-host
    // has to be "/" and not an empty string. A help file keeps only its own name when it moves:
    // /old/place/aide.hlp becomes aide.hlp in the application's folder. A bare name has no folder
    // to replace and stays.
    const Case cases[] = {
        {"first run, no help file", app + "/recipe-host", "", app, "(unset)"},
        {"a bare help file stays", app + "/recipe-host", "aide.hlp", app, "aide.hlp"},
        {"a help file with a folder moves", app + "/recipe-host", "/old/place/aide.hlp", app,
         app + "/aide.hlp"},
        {"with the other separator too", app + "/recipe-host", "C:\\\\aide\\\\x.hlp", app, app + "/x.hlp"},
        {"an application at the root", "/recipe-host", "", "/", "(unset)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The file is written anew for each case; a MainLexPath left by the case before would
        // already name the application, and then nothing would be changed.
        WriteBytes(ini_, c.helpBefore.empty() ? "" : "[ORTA]\nHelpFile=" + c.helpBefore + "\n");
        CSpellChecker checker;
        PrepareSettingsFor(checker, c.executable);
        EXPECT_EQ(Setting("MainLexPath", 0), c.lexPath);
        EXPECT_EQ(Setting("UserLexPath", 1), c.lexPath);
        EXPECT_EQ(Setting("HelpFile", 0), c.helpAfter);
    }
    // Once moved, a second run changes nothing, even when the help file was moved by hand since.
    WriteBytes(ini_, "[ORTA]\nMainLexPath=" + app + "\nHelpFile=/elsewhere/aide.hlp\n");
    CSpellChecker checker;
    PrepareSettingsFor(checker, app + "/recipe-host");
    EXPECT_EQ(Setting("HelpFile", 0), "/elsewhere/aide.hlp");
    // UserLexPath is not filled in either, so the whole step is skipped once MainLexPath names the
    // application's folder.
    EXPECT_EQ(Setting("UserLexPath", 1), "(unset)");
}

// The user dictionary is named without a folder, so it is made in the one that was just set as the
// lexicon path.
TEST_F(PluginServices, InitializeMakesTheUserDictionary) {
    const std::string app = dir_.path();
    WriteBytes(ini_, "[ORTA User]\nUserLexFiles=mine.tlx\n");
    CSpellChecker checker;
    PrepareSettingsFor(checker, app + "/recipe-host");
    EXPECT_TRUE(orta_test::Exists(app + "/mine.tlx"));
}

// A host object that is not a selection.
class Note : public KRObject {};

TEST_F(PluginServices, SpellServiceOnSomethingElseOpensNoDialog) {
    HeadlessDriver driver;
    bool dialogRan = false;
    // The action waits for a dialog to act on. As none opens, it is still pending after Execute,
    // which the count below confirms.
    driver.Then([&] {
        dialogRan = true;
        driver.Close();
    });
    Note note;
    KRSpellSrv service;
    service.Bind(kNoWindow, &note);
    EXPECT_EQ(note.Observers().size(), 1u);  // attached while bound
    EXPECT_EQ(service.Execute(7, nullptr), 1);
    EXPECT_FALSE(dialogRan);
    EXPECT_EQ(driver.PendingActions(), 1u);
    service.SetSubject(nullptr);
    EXPECT_TRUE(note.Observers().empty());
    // Unbound too: no dialog, 1.
    EXPECT_EQ(service.ExecuteAlt(0, nullptr), 1);
    EXPECT_FALSE(dialogRan);
    // The left-over action refers to locals of this test, so it is run off before they go. This
    // comes after the last check of dialogRan, because running it sets the flag.
    while (driver.PendingActions() > 0)
        RunIdle();
}

TEST_F(PluginServices, SubjectDestroyedBeforeItsServiceIsForgotten) {
    auto note = std::make_unique<Note>();
    auto service = std::make_unique<KRSpellSrv>();
    service->Bind(kNoWindow, note.get());
    // Being destroyed, the subject has to clear the service's pointer to it; otherwise Run and the
    // service's own destructor would reach freed memory.
    note.reset();  // the host drops the subject first
    EXPECT_EQ(service->GetSubject(), nullptr);
    EXPECT_EQ(service->Run(nullptr), 1);
    service.reset();  // and the service's own detach reaches nothing that is gone
}

TEST_F(PluginServices, EditDictionaryServiceOpensTheEditorOverTheMainWindow) {
    const HWND main =
        CreateWindow(WindowClass::kFrame, WS_VISIBLE, "Recettes", {0, 0, 800, 600}, kNoWindow, 0);
    SetMainWindow(main);
    HeadlessDriver driver;
    HWND owner = kNoWindow;
    std::string caption;
    // Queued before Run, so that the dialog is looked at and closed while it is open. The service
    // is bound to no window, so the owner it finds can only come from SetMainWindow.
    driver.Then([&] {
        caption = GetWindowText(driver.ActiveDialog());
        owner = GetOwner(driver.ActiveDialog());
        driver.Close();
    });
    KREditDictionaryService service;
    service.Bind(kNoWindow, nullptr);
    EXPECT_EQ(service.Run(nullptr), 1);
    EXPECT_EQ(caption, "Dictionnaire");
    EXPECT_EQ(owner, main);
}

TEST(AFXComboListBoxColors, SettersReachTheWindow) {
    ResetWindowSystem();
    const HWND frame = CreateWindow(WindowClass::kDialog, WS_VISIBLE, "", {0, 0, 100, 100}, kNoWindow, 0);
    AFXComboListBox list;
    // No window exists yet, so the colour has to be held in the object and passed on when the
    // window is created.
    list.SetSelectionColor(RGB(1, 2, 3));  // kept until a window comes
    ASSERT_TRUE(CreateChildControl(list, WS_VISIBLE, {0, 0, 50, 50}, frame, 3));
    EXPECT_EQ(GetProp(list.GetSafeHwnd(), kSelectionColorProp), RGB(1, 2, 3));
    // Each setter gets a different colour, so one that wrote to another's property would be
    // noticed.
    list.SetBackgroundColor(RGB(9, 9, 9));
    list.SetTextColor(RGB(8, 8, 8));
    list.SetSelectedTextColor(RGB(7, 7, 7));
    EXPECT_EQ(GetProp(list.GetSafeHwnd(), kBackgroundColorProp), RGB(9, 9, 9));
    EXPECT_EQ(GetProp(list.GetSafeHwnd(), kTextColorProp), RGB(8, 8, 8));
    EXPECT_EQ(GetProp(list.GetSafeHwnd(), kSelectedTextColorProp), RGB(7, 7, 7));
    EXPECT_FALSE(CreateChildControl(list, WS_VISIBLE, {}, 9999, 4));  // no such parent
    ResetWindowSystem();
}

}  // namespace

// The library's resources: every control of the three dialog templates where its table puts it, with
// its class, text and style, once the template is laid out by the dialog framework; the string table
// by id in code page 1252; and the script parser's refusals.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/hostutils/kr_dialog.h"
#include "platform/text/cp1252.h"
#include "platform/window/headless_driver.h"
#include "resources/resource_text.h"
#include "resources/resources.h"

namespace orta::win {
namespace {

// Aliases for the class column of the tables below. Each stands for one WindowClass value and is
// compared with GetWindowClass once the control exists.
constexpr auto E = WindowClass::kEdit;
constexpr auto B = WindowClass::kButton;
constexpr auto S = WindowClass::kStatic;

// Every control is a visible child unless its row says otherwise.
constexpr std::uint32_t kChild = WS_CHILD | WS_VISIBLE;
// Styles are compared for equality, not as masks, so each shared constant spells out the whole
// style, WS_CHILD and WS_TABSTOP included. A bit added to a control in the script must be added to
// its row as well.
constexpr std::uint32_t kPush = kChild | WS_TABSTOP | BS_PUSHBUTTON;
constexpr std::uint32_t kDefault = kChild | WS_TABSTOP | BS_DEFPUSHBUTTON;
constexpr std::uint32_t kCheck = kChild | WS_TABSTOP | BS_AUTOCHECKBOX;

// One control as the script gives it: a position with a width and a height, not the four edges
// that a Rect holds. The rows are filled by position, so the order of the fields must match the
// tables.
struct Row {
    int id;
    WindowClass cls;
    const char *text;  // UTF-8
    int x, y, w, h;    // dialog units
    std::uint32_t style;
};

// One dialog with its controls. The rows stand in template order, because the test pairs row i
// with item and child i and never looks a control up by its id.
struct Expected {
    int id;
    const char *caption;
    std::uint32_t style;
    int x, y, w, h;
    std::vector<Row> rows;
};

// Built on the first call and shared afterwards. An id is unique only within its own dialog: 16029
// is "Importer..." in 16001 and " Autre source" in 16002, and 16000 is both a dialog and the
// button that closes 16002. The one control without WS_VISIBLE is 16046, whose row therefore
// starts from WS_CHILD and not from kChild.
const std::vector<Expected> &Templates() {
    static const std::vector<Expected> templates = {
        {16000,
         "Vérification orthographique",
         DS_MODALFRAME | WS_CAPTION | WS_SYSMENU | DS_CONTEXTHELP,
         0,
         0,
         366,
         225,
         {
             {16021, E, "", 15, 61, 99, 20, kChild | WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP},
             {16012, B, "Ignorer", 196, 11, 70, 16, kDefault},
             {16014, B, "Ignorer toujours", 280, 11, 70, 16, kPush},
             {16015, B, "Remplacer", 196, 36, 70, 16, kPush},
             {16016, B, "Remplacer tout", 280, 36, 70, 16, kPush},
             {16017, B, "Ajouter", 196, 61, 70, 16, kPush},
             {16018, B, "Suggérer", 280, 61, 70, 16, kPush},
             {16036, B, "Options", 196, 86, 70, 16, kPush},
             {16051, B, "Recette suivante", 280, 86, 70, 16, kPush},
             {16052, B, "Recommencer", 196, 111, 70, 16, kPush},
             {16024, B, "Dict. utilisateur", 280, 111, 70, 16, kPush},
             {2, B, "Terminer", 280, 136, 70, 16, kPush},
             {16022, S, "Absent du dictionnaire/Mot répété :", 15, 10, 166, 9, kChild},
             {16023, E, "", 15, 23, 96, 20, kChild | WS_BORDER | ES_READONLY},
             {16037, S, "Remplacer par :", 15, 50, 72, 8, kChild},
             {16001, S, "Recette :", 23, 152, 29, 8, kChild},
             {16006, S, "", 60, 152, 121, 11, kChild},
             {16002, S, "Trouvée :", 23, 167, 37, 8, kChild},
             {16038, S, "", 64, 167, 71, 8, kChild},
             {16046, E, "", 15, 187, 336, 30,
              WS_CHILD | WS_DISABLED | ES_READONLY | ES_MULTILINE | WS_VSCROLL | ES_NOHIDESEL},
         }},
        {16001,
         "Dictionnaire",
         DS_MODALFRAME | WS_CAPTION | WS_SYSMENU | DS_CONTEXTHELP,
         15,
         27,
         304,
         149,
         {
             {16049, E, "", 156, 24, 131, 12, kChild | WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP},
             {16025, B, "Ajouter mot", 156, 48, 60, 14, kPush},
             {16029, B, "Importer...", 228, 48, 60, 14, kPush},
             {16026, B, "Supprimer mot", 156, 72, 60, 14, kPush},
             {16030, B, "Exporter...", 228, 72, 60, 14, kPush},
             {2, B, "Fermer", 228, 120, 60, 12, kDefault},
             {16039, S, "Mots :", 12, 12, 52, 8, kChild},
             {16007, S, "Mot de substitution :", 156, 12, 124, 8, kChild},
             {16008, S, "Utiliser ces règles pour remplacer :", 12, 84, 132, 8, kChild},
         }},
        {16002,
         "Options",
         WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
         64,
         32,
         351,
         181,
         {
             {16033, B, " Nom", 10, 25, 90, 12, kCheck},
             {16035, B, " Description", 10, 40, 90, 12, kCheck},
             {16032, B, " Ingrédients", 10, 55, 90, 12, kCheck},
             {16043, B, " Consignes", 10, 70, 90, 12, kCheck},
             {16028, B, " Auteur", 120, 25, 90, 12, kCheck},
             {16048, B, " Source", 120, 40, 90, 12, kCheck},
             {16042, B, " Copyright", 120, 55, 90, 12, kCheck},
             {16029, B, " Autre source", 120, 70, 90, 12, kCheck},
             {16047, B, " Remarques", 230, 25, 90, 12, kCheck},
             {16045, B, " Idées de service", 230, 40, 90, 12, kCheck},
             {16044, B, " Suggestion de vin", 230, 55, 90, 12, kCheck},
             {16027, B, " Ignorer mots avec initiale en maj. (ex. : Chablis)", 11, 102, 188, 12, kCheck},
             {16034, B, " Ignorer mots tout en majuscules (ex. : CHABLIS)", 11, 119, 174, 12, kCheck},
             {16031, B, " Ignorer mots avec chiffres (ex. : Win95)", 11, 136, 170, 12, kCheck},
             {16041, B, " Ignorer mots avec minuscules et majuscules", 11, 153, 176, 10, kCheck},
             {16040, B, " Respecter la casse", 209, 102, 105, 12, kCheck},
             {16000, B, "Terminer", 286, 155, 48, 14, kDefault},
             {16009, S, "Vérifier les champs de recettes suivants :", 7, 10, 182, 12, kChild | WS_GROUP},
             {16010, S, "Vérifier en respectant les règles suivantes :", 7, 88, 182, 12, kChild | WS_GROUP},
         }},
    };
    return templates;
}

// Turns the UTF-8 of the tables into the bytes that the resources hold; "é" goes from two bytes to
// the single byte 0xE9. The check is an EXPECT because an ASSERT cannot be used in a function that
// returns a value, so after a failed conversion the caller still gets whatever is in the string.
std::string Cp1252(const char *utf8) {
    std::string out;
    EXPECT_TRUE(text::Utf8ToCp1252Exact(utf8, &out)) << utf8;
    return out;
}

// Dialog units to pixels as the framework maps an 8-point dialog.
Rect Pixels(int x, int y, int w, int h) {
    // Two pixels to a unit in both directions, with the size turned into edges. The field 16021 at
    // 15, 61 and 99 by 20 units gives {30, 122, 228, 162}.
    return {2 * x, 2 * y, 2 * (x + w), 2 * (y + h)};
}

// Window rectangles count from the screen's corner, while the tables count from the dialog's. In
// 16001, which sits at pixel 30, 54, the label at 12, 12 units has its corner at 54, 78 and comes
// back as 24, 24.
Rect RelativeTo(const Rect &r, const Rect &origin) {
    return {r.left - origin.left, r.top - origin.top, r.right - origin.left, r.bottom - origin.top};
}

// Puts the library's template loader in the resource chain for the length of each test, so that a
// KRDialog made from an id alone can find its template.
class ResourcesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetWindowSystem();
        cookie_ = JoinResourceChain(&res::LoadDialogTemplate);
    }
    void TearDown() override {
        LeaveResourceChain(cookie_);
        ResetWindowSystem();
    }
    // Names the entry to take out of the chain. A test that leaves and joins again must store the
    // new value here, or TearDown would try to remove the old entry.
    int cookie_ = 0;
};

// Checks each template twice: first as loaded, in dialog units, then as real windows made by a
// modal KRDialog, in pixels. A mistake in the script shows in the first half, one in the layout
// only in the second.
TEST_F(ResourcesTest, TemplatesAreLaidOutAsTabled) {
    for (const Expected &t : Templates()) {
        SCOPED_TRACE(t.id);
        DialogTemplate loaded;
        ASSERT_TRUE(res::LoadDialogTemplate(t.id, &loaded));
        EXPECT_EQ(loaded.caption, Cp1252(t.caption));
        EXPECT_EQ(loaded.style, t.style);
        EXPECT_EQ(loaded.fontName, "Arial");
        EXPECT_EQ(loaded.pointSize, 8);
        // The template holds edges, so the size is added to the corner: 16001 at 15, 27 and 304 by
        // 149 must give {15, 27, 319, 176}.
        EXPECT_EQ(loaded.rect, (Rect{t.x, t.y, t.x + t.w, t.y + t.h}));
        ASSERT_EQ(loaded.items.size(), t.rows.size());

        // Laid out by the framework from the resource chain, as the dialogs are.
        KRDialog dialog(t.id, kNoWindow);
        HeadlessDriver driver;
        // Set at the end of the queued action, to prove that the checks inside it ran to their
        // end.
        bool inspected = false;
        driver.Then([&] {
            const HWND hwnd = driver.ActiveDialog();
            EXPECT_EQ(GetWindowText(hwnd), Cp1252(t.caption));
            EXPECT_EQ(GetWindowRect(hwnd), Pixels(t.x, t.y, t.w, t.h));
            const std::vector<HWND> children = GetChildren(hwnd);
            // Guards the indexing of children below. A failing ASSERT leaves only the lambda,
            // before the flag is set and the dialog closed, so the check of the flag after DoModal
            // fails too.
            ASSERT_EQ(children.size(), t.rows.size());
            for (std::size_t i = 0; i < t.rows.size(); ++i) {
                const Row &row = t.rows[i];
                SCOPED_TRACE(row.id);
                // Template order is the order of the children (and of Tab).
                const HWND control = children[i];
                EXPECT_EQ(GetDlgCtrlID(control), row.id);
                EXPECT_EQ(GetWindowClass(control), row.cls);
                EXPECT_EQ(GetWindowText(control), Cp1252(row.text));
                EXPECT_EQ(GetWindowStyle(control), row.style);
                EXPECT_EQ(RelativeTo(GetWindowRect(control), GetWindowRect(hwnd)),
                          Pixels(row.x, row.y, row.w, row.h));
                EXPECT_EQ(IsWindowVisible(control), (row.style & WS_VISIBLE) != 0);
            }
            inspected = true;
            driver.Close();
        });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_TRUE(inspected);
    }
}

// 16003 is the first id past the three templates. A failed load must leave the caller's template
// as it was, and a dialog without a template reports kDialogFailed from DoModal.
TEST_F(ResourcesTest, UnknownTemplateFailsTheDialog) {
    DialogTemplate untouched;
    untouched.caption = "keep";
    EXPECT_FALSE(res::LoadDialogTemplate(16003, &untouched));
    EXPECT_EQ(untouched.caption, "keep");
    KRDialog dialog(16003, kNoWindow);
    EXPECT_EQ(dialog.DoModal(), kDialogFailed);
}

// The template has to be looked up when the dialog runs, not when it is constructed: the loader is
// out of the chain while the constructor runs and is back before DoModal. IDCANCEL, from the
// Escape key, shows that the dialog really opened.
TEST_F(ResourcesTest, TemplateFoundWhenTheModuleJoinsAfterConstruction) {
    LeaveResourceChain(cookie_);
    KRDialog dialog(16002, kNoWindow);
    cookie_ = JoinResourceChain(&res::LoadDialogTemplate);
    HeadlessDriver driver;
    driver.Then([&] { driver.PressEscape(); });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

// The ids run from 16054 to 16068 without a gap; 16053 and 16069, tried below, are the neighbours
// on either side.
TEST(StringTable, FieldLabelsByIdInCodePage1252) {
    const std::map<int, const char *> expected = {
        {16054, "Titre"},
        {16055, "Description"},
        {16056, "Unités de l'ingrédient"},
        {16057, "Nom de l'ingrédient"},
        {16058, "Preparation de l'ingrédient"},
        {16059, "Instructions"},
        {16060, "Auteur"},
        {16061, "Source"},
        {16062, "Copyright"},
        {16063, "Autre source"},
        {16064, "Etiquette de source supp."},
        {16065, "Remarques"},
        {16066, "Idées de service"},
        {16067, "Suggestion de vin"},
        {16068, "(indéfini)"},
    };
    for (const auto &[id, text] : expected) {
        std::string loaded;
        ASSERT_TRUE(res::LoadResourceString(id, &loaded)) << id;
        EXPECT_EQ(loaded, Cp1252(text)) << id;
    }
    // Spells the bytes out, independently of the Cp1252 helper. The literal is split after the
    // second \xE9 because a hex escape takes in every hex digit that follows, and the "d" and "e"
    // of "dient" are hex digits.
    EXPECT_EQ(res::ResourceString(16056),
              "Unit\xE9s de l'ingr\xE9"
              "dient");
    std::string none = "keep";
    EXPECT_FALSE(res::LoadResourceString(16053, &none));
    EXPECT_FALSE(res::LoadResourceString(16069, &none));
    EXPECT_EQ(none, "keep");
    // For an unknown id this call gives an empty string, so only LoadResourceString tells a
    // missing entry from an empty one.
    EXPECT_EQ(res::ResourceString(16069), "");
}

TEST(ResourceScripts, MalformedScriptsAreRefusedWithTheirLine) {
    struct Case {
        const char *script;
        const char *error;  // the start of the message
    };
    const Case cases[] = {
        {"CONTROL 1, EDIT, \"\", 0, 0, 1, 1\n", "line 1: outside"},
        {"DIALOG 1, 0, 0, 10, 10\n", "line 1: DIALOG block without END"},
        {"DIALOG 1, 0, 0, 10\nEND\n", "line 1: expected DIALOG"},
        {"DIALOG 1, 0, 0, 10, 10\nCONTROL 1, SLIDER, \"\", 0, 0, 1, 1\nEND\n", "line 2: expected CONTROL"},
        {"DIALOG 1, 0, 0, 10, 10\nCONTROL 1, EDIT, \"open, 0, 0, 1, 1\nEND\n", "line 2: expected CONTROL"},
        {"DIALOG 1, 0, 0, 10, 10\nCONTROL 1, EDIT, \"\", 0, 0, 1, 1, WS_SHINY\nEND\n",
         "line 2: expected CONTROL"},
        {"DIALOG 1, 0, 0, 10, 10\nCONTROL 1, EDIT, \"\", 0, 0, -1, 1\nEND\n", "line 2: expected CONTROL"},
        {"DIALOG 1, 0, 0, 10, 10\nCAPTION \"\xE2\x82\xAC\xC5\x81\"\nEND\n", "line 2: bad CAPTION"},
        {"DIALOG 1, 0, 0, 10, 10\nEND\nDIALOG 1, 0, 0, 10, 10\nEND\n", "line 3: dialog id used twice"},
        {"DIALOG 1, 0, 0, 10, 10\nFONT 0, \"Arial\"\nEND\n", "line 2: expected FONT"},
        {"# fine\n\nDIALOG 1, 0, 0, 10, 10\nBEGIN\nEND\n", "line 4: unknown keyword"},
    };
    for (const Case &c : cases) {
        // Starts with an unrelated entry, so a size of 1 afterwards means that nothing was added.
        // In the repeated-id case this covers the first block too, although it is well formed by
        // itself.
        std::map<int, DialogTemplate> out = {{7, {}}};
        std::string error;
        EXPECT_FALSE(res::ParseDialogScript(c.script, &out, &error)) << c.script;
        // Searching backwards from position 0 can match only at the start, so this tests the
        // beginning of the message and leaves its tail free.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.script << " gave " << error;
        EXPECT_EQ(out.size(), 1u);  // nothing kept
    }
    std::map<int, std::string> strings;
    std::string error;
    EXPECT_FALSE(res::ParseStringScript("1 \"a\"\n1 \"b\"\n", &strings, &error));
    EXPECT_EQ(error, "line 2: string id used twice");
    EXPECT_FALSE(res::ParseStringScript("x \"a\"\n", &strings, &error));
    EXPECT_FALSE(res::ParseStringScript("1 \"a\" tail\n", &strings, &error));
}

// The script also has CRLF line ends and no line break after its last END, and both must be
// accepted.
TEST(ResourceScripts, QuotesStylesAndNot) {
    std::map<int, DialogTemplate> out;
    std::string error;
    ASSERT_TRUE(res::ParseDialogScript(
        "DIALOG 5, 1, 2, 3, 4\r\n"
        "CAPTION \"Dit \"\"oui\"\" \xC5\x93\"\r\n"  // a doubled quote and an oe ligature (0x9C)
        "CONTROL 9, STATIC, \"\", 0, 0, 1, 1, NOT WS_VISIBLE | WS_DISABLED\r\n"
        "END",
        &out, &error))
        << error;
    ASSERT_EQ(out.count(5), 1u);
    EXPECT_EQ(out[5].caption, "Dit \"oui\" \x9C");
    ASSERT_EQ(out[5].items.size(), 1u);
    // The script names neither WS_CHILD nor WS_VISIBLE as set: a control has both by default. NOT
    // takes away just the style next to it, so WS_DISABLED after the bar is still added.
    EXPECT_EQ(out[5].items[0].style, WS_CHILD | WS_DISABLED);
    // The script gives corner and size, 1, 2 and 3 by 4, so the right edge is 1 + 3 = 4 and the
    // bottom 2 + 4 = 6.
    EXPECT_EQ(out[5].rect, (Rect{1, 2, 4, 6}));
}

}  // namespace
}  // namespace orta::win

// The cookbook file behind the host's recipe documents: files that are refused (and never written),
// stores that change the file only inside the strings of corrected texts, and stores that fail at each
// step of the file layer without losing the file or the changes. Real files in a temporary directory
// throughout.
#include "platform/hostdocs/cookbook.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/kernel/file.h"
#include "platform/text/cp1252.h"
#include "support/log_file.h"
#include "support/test_files.h"

namespace {

using namespace orta::host;
using orta::kernel::ClearFileFaults;
using orta::kernel::FailFileStep;
using orta::kernel::FileStep;
using orta_test::LogFile;
using orta_test::Names;
using orta_test::ReadBytes;
using orta_test::Show;
using orta_test::TempDir;
using orta_test::WriteBytes;

// A cookbook with something of every kind this code does not know, beside every kind it does.
const char kRichCookbook[] = R"({
  "format": "orta-cookbook", "version": 2,
  "sections": [
    {"name": "Entrées", "id": 7, "recipes": [
      {"title": "Soupe à l'oignon", "servings": 4, "tags": ["hiver", {"x": null}],
       "description": "Une soupe gratinée.",
       "ingredients": [
         {"quantity": 1.5, "unit": "kg", "name": "oignons", "preparation": "émincés", "optional": false},
         {"name": "sel", "unit": null}],
       "directions": ["Faire revenir.", "Gratiner."],
       "author": "Mme Vautrin", "notes": "Bien chaude.", "readOnly": false,
       "photo": {"file": "soupe.jpg", "size": [640, 480]}}]},
    {"name": "Vide", "recipes": []},
    {"name": "Sans liste"},
    {"name": "Desserts", "recipes": [
      {"title": "Tarte", "directions": "Cuire 30 min.", "wine": "Sauternes", "readOnly": true}]}
  ],
  "trailer": {"a": [1, 2, 3e10, -0.25, "\u00e9\ud83c\udf72"]}
})";

// Each test gets its own directory and log, so no cookbook file passes from one test to the next.
// The faults armed with FailFileStep live outside the fixture, which is why they need clearing by
// hand.
class CookbookFileTest : public ::testing::Test {
  protected:
    // A fault that a failed assertion left armed would otherwise strike the first store of a later
    // test.
    void TearDown() override { ClearFileFaults(); }

    // Matches any part of a line, so a caller can give just the fixed start of a message and leave
    // the rest open.
    bool Logged(const std::string &part) {
        for (const std::string &line : log_.Lines())
            if (line.find(part) != std::string::npos) return true;
        return false;
    }

    TempDir dir_;
    // The log has to stay outside dir_: many tests compare the complete listing of dir_ to prove
    // that a store left no temporary file behind.
    LogFile log_;
    // Built from dir_, so it must stay declared after it; members are initialized in the order of
    // their declaration.
    const std::string path_ = dir_.File("cookbook.json");
};

// One file that Open must refuse, with the result it must give. The place is looked for anywhere
// in the message, so the wording around it can change without touching the table.
struct RefusedCase {
    const char *name;
    std::string bytes;
    CookbookResult result;
    const char *where;  // part of the message naming the place, or ""
};

TEST_F(CookbookFileTest, RefusedFilesGiveAClearResultAndAreNeverWritten) {
    // Well-formed JSON in the right shape, so the depth alone can be the reason for refusing it:
    // 200 nested arrays inside the five levels of the object, sections, section, recipes and
    // recipe. They hang under a key the code does not know, which shows that the limit also holds
    // for parts that are merely carried along.
    const std::string deep = std::string(200, '[') + std::string(200, ']');
    const std::string deepInRecipe = R"({"sections":[{"recipes":[{"x":)" + deep + "}]}]}";
    const RefusedCase cases[] = {
        {"empty file", "", CookbookResult::kNotJson, ""},
        {"not JSON", "Recettes de grand-mère", CookbookResult::kNotJson, ""},
        {"cut short", R"({"sections": [{"recipes": [)", CookbookResult::kNotJson, ""},
        {"invalid UTF-8", "{\"sections\":[{\"recipes\":[{\"title\":\"\xC3\x28\"}]}]}",
         CookbookResult::kNotJson, ""},
        {"nested too deep", deepInRecipe, CookbookResult::kNotJson, ""},
        {"array at the top", "[]", CookbookResult::kWrongShape, ""},
        {"no sections", "{}", CookbookResult::kWrongShape, "sections"},
        {"sections not an array", R"({"sections": {}})", CookbookResult::kWrongShape, "sections"},
        {"section not an object", R"({"sections": [1]})", CookbookResult::kWrongShape, "/sections/0"},
        {"recipes not an array", R"({"sections": [{"recipes": "x"}]})", CookbookResult::kWrongShape,
         "/sections/0/recipes"},
        {"recipe not an object", R"({"sections": [{"recipes": [{}, []]}]})", CookbookResult::kWrongShape,
         "/sections/0/recipes/1"},
        {"title not a string", R"({"sections": [{"recipes": [{"title": 5}]}]})", CookbookResult::kWrongShape,
         "/sections/0/recipes/0/title"},
        {"read-only flag not a boolean", R"({"sections": [{"recipes": [{"readOnly": "oui"}]}]})",
         CookbookResult::kWrongShape, "/readOnly"},
        {"description not a string", R"({"sections": [{"recipes": [{"description": ["a"]}]}]})",
         CookbookResult::kWrongShape, "/description"},
        {"ingredient not an object", R"({"sections": [{"recipes": [{"ingredients": ["sel"]}]}]})",
         CookbookResult::kWrongShape, "/ingredients/0"},
        {"ingredient name not a string",
         R"({"sections": [{"recipes": [{"ingredients": [{"name": "sel"}, {"name": 3}]}]}]})",
         CookbookResult::kWrongShape, "/ingredients/1/name"},
        {"direction step not a string", R"({"sections": [{"recipes": [{"directions": ["a", 2]}]}]})",
         CookbookResult::kWrongShape, "/directions/1"},
        {"directions a number", R"({"sections": [{"recipes": [{"directions": 2}]}]})",
         CookbookResult::kWrongShape, "/directions"},
        // Numbers no double holds could not be written back as they were read: refused, not changed.
        {"number too large", R"({"sections": [], "x": 1e999})", CookbookResult::kNotJson, "1e999"},
        {"negative number too large", R"({"sections": [{"recipes": [{"servings": -2E+400}]}]})",
         CookbookResult::kNotJson, "-2E+400"},
    };
    for (const RefusedCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the log line looked for below could come from an earlier case, since all
        // cases use the same path.
        log_.Clear();
        WriteBytes(path_, c.bytes);
        Cookbook book;
        EXPECT_EQ(book.Open(path_), c.result);
        EXPECT_FALSE(book.is_open());
        EXPECT_NE(book.error().find(c.where), std::string::npos) << book.error();
        // Cases that name no place pass the search above whatever the message is; this makes sure
        // there is one.
        EXPECT_FALSE(book.error().empty());
        EXPECT_TRUE(Logged("Cookbook: " + path_ + ": ")) << log_.Raw();
        // A refused book still hands out a selection, with no entries, so a caller can walk it
        // without a special case.
        EXPECT_EQ(book.Selection()->GetEntryCount(), 0);
        // Nothing can be stored from a refused file, forced or not.
        EXPECT_EQ(book.CommitChanges(true), 0);
        EXPECT_EQ(book.SaveDocument(true), 0);
        // CommitChanges and SaveDocument only say that nothing was stored; Store also gives the
        // reason.
        EXPECT_EQ(book.Store(), CookbookResult::kNotOpen);
        EXPECT_EQ(ReadBytes(path_), c.bytes);
        // The bytes alone would not show a temporary file left beside the cookbook, so the listing
        // is compared too.
        EXPECT_EQ(Names(dir_.path()), std::vector<std::string>{"cookbook.json"});
    }
}

// A directory can be opened for reading on POSIX systems and fails only when it is read, so a
// successful open is not enough to accept a path. Both cases must end as unreadable, not as bad
// JSON.
TEST_F(CookbookFileTest, WhatIsNotARegularFileCannotBeRead) {
    Cookbook book;
    EXPECT_EQ(book.Open(dir_.File("missing.json")), CookbookResult::kCannotRead);
    EXPECT_EQ(book.Open(dir_.path()), CookbookResult::kCannotRead);
    EXPECT_FALSE(book.error().empty());
    EXPECT_FALSE(book.is_open());
}

TEST_F(CookbookFileTest, ReadingAndWritingBackKeepsEveryRecipeAndEverythingElse) {
    WriteBytes(path_, kRichCookbook);
    Cookbook book;
    ASSERT_EQ(book.Open(path_), CookbookResult::kOk) << book.error();
    const auto texts = book.Texts();
    // One entry for each section in file order, including the sections with nothing in them: an
    // empty recipe list and a missing one both count as zero recipes and are not a wrong shape.
    // The indexes therefore match those of the file, with Desserts at 3.
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[1].size(), 0u);
    EXPECT_EQ(texts[2].size(), 0u);
    ASSERT_EQ(texts[0].size(), 1u);
    ASSERT_EQ(texts[3].size(), 1u);
    // A read-only recipe is still listed with its texts; the flag matters when changes are stored.
    EXPECT_TRUE(texts[3][0].readOnly);
    // The properties in the order a check walks them: ingredients and directions step by step.
    const std::vector<std::pair<RTCPropertyID, std::string>> expected = {
        {{kRecipeDescription, 0}, "Une soupe gratinée."},
        {{kRecipeIngrUnit, 0}, "kg"},
        {{kRecipeIngrName, 0}, "oignons"},
        {{kRecipeIngrPrep, 0}, "émincés"},
        {{kRecipeIngrName, 1}, "sel"},
        {{kRecipeDirectionText, 0}, "Faire revenir."},
        {{kRecipeDirectionText, 1}, "Gratiner."},
        {{kRecipeAuthor, 0}, "Mme Vautrin"},
        {{kRecipeNotes, 0}, "Bien chaude."},
    };
    // Comparing the whole list also checks what is absent. The title is not a property, and the
    // quantity is not text. The second ingredient has a null unit, so it gives no unit entry, yet
    // its name keeps index 1: the index is the ingredient's position, not a running count of the
    // properties found.
    EXPECT_EQ(texts[0][0].properties, expected);
    EXPECT_EQ(texts[0][0].title, "Soupe à l'oignon");

    // Every recipe folded back in, modified or not, and stored: the same bytes.
    ASSERT_EQ(book.CommitChanges(true), 1);
    const std::string stored = ReadBytes(path_);
    // Bytes are compared rather than parsed values because a parser followed by a printer could
    // keep the meaning and still change 3e10 or the escaped é in the trailer.
    EXPECT_EQ(stored, kRichCookbook);
    Cookbook again;
    ASSERT_EQ(again.Open(path_), CookbookResult::kOk) << again.error();
    // Reads the stored file with a new object, so the result can't come from anything the first
    // one still held in memory.
    EXPECT_EQ(again.Texts(), texts);
    // And what this code writes, it writes again byte for byte.
    ASSERT_EQ(again.SaveDocument(true), 1);
    EXPECT_EQ(ReadBytes(path_), stored);
    EXPECT_EQ(Names(dir_.path()), std::vector<std::string>{"cookbook.json"});
}

// Cookbooks as other programs and people write them: compact and without a final newline (with a
// repeated key, of which the last counts, and a key spelt with an escape), indented by two spaces,
// and indented by tabs with CR LF line ends after a byte-order mark. Each has numbers no integer
// holds, floats in odd forms, escapes and nested objects that this code does not know.
const char kCompactCookbook[] =
    R"({"format":"orta-cookbook","big":123456789012345678901234567890,"odd":[1E2,-0.0,1.50,1e-999,0.1e+1],)"
    R"("esc":"caf\u00e9 \/ \"q\"","sections":[{"name":"Entr\u00e9es","meta":{"a":{"b":[{"c":null}]},)"
    R"("n":18446744073709551616},"recipes":[{"title":"Soupe","servings":4,"description":"Une soupe)"
    R"( gratin\u00e9e.","ingredients":[{"quantity":1.50,"unit":"kg","name":"oignons","preparation":)"
    R"("\u00e9minc\u00e9s","id":-123456789012345678901234567890}],"directions":["Faire revenir \ud83c\udf72 \u20AC\t\"vite\".",null,)"
    R"("Gratiner \/ servir."],"notes":"Ancienne note.","n\u006ftes":"Bien chaude."}]}]})";

// The strings that the corrections replace must stand exactly once in each of the three fixtures,
// spelt the same way, or Replaced fails. Other details differ on purpose: the surrogate pair has
// capital hex digits here and small ones in the compact file, so code that brought escapes to one
// form would be noticed.
const char kIndentedCookbook[] = R"({
  "format": "orta-cookbook",
  "big": 123456789012345678901234567890,
  "odd": [1E2, -0.0, 1.50, 1e-999, 0.1e+1],
  "sections": [
    {
      "name": "Entr\u00e9es",
      "meta": {"a": {"b": [{"c": null}]}, "n": 18446744073709551616},
      "recipes": [
        {
          "title": "Soupe",
          "servings": 4,
          "description": "Une soupe gratin\u00e9e.",
          "ingredients": [
            {
              "quantity": 1.50,
              "unit": "kg",
              "name": "oignons",
              "preparation": "\u00e9minc\u00e9s",
              "id": -123456789012345678901234567890
            }
          ],
          "directions": [
            "Faire revenir \uD83C\uDF72.",
            null,
            "Gratiner \/ servir."
          ],
          "notes": "Bien chaude."
        }
      ]
    }
  ],
  "esc": "caf\u00e9 \/ \"q\""
}
)";

// The recipe's members come in another order here, notes first and title last, and there are
// blanks before colons and commas. Finding a string by the order of members or by a fixed distance
// from its key would fail on this file.
const char kTabbedCookbook[] =
    "\xEF\xBB\xBF{\r\n\t\"big\" : 123456789012345678901234567890 ,\r\n\t\"sections\" : [\r\n\t\t{\r\n"
    "\t\t\t\"recipes\" : [\r\n\t\t\t\t{\r\n\t\t\t\t\t\"notes\" : \"Bien chaude.\",\r\n"
    "\t\t\t\t\t\"directions\" : [ \"Faire revenir.\" , null , \"Gratiner \\/ servir.\" ],\r\n"
    "\t\t\t\t\t\"ingredients\" : [ { \"preparation\" : \"\\u00e9minc\\u00e9s\", \"quantity\" : 1.50,"
    " \"name\" : \"oignons\", \"unit\" : \"kg\" } ],\r\n"
    "\t\t\t\t\t\"description\" : \"Une soupe gratin\\u00e9e.\",\r\n\t\t\t\t\t\"odd\" : [1E2,-0.0],\r\n"
    "\t\t\t\t\t\"title\" : \"Soupe\"\r\n\t\t\t\t}\r\n\t\t\t]\r\n\t\t}\r\n\t]\r\n}\r\n";

// Makes one correction the way a check does: through the title or through the property iterator.
void Correct(RTCBookItem *recipe, RTCPropertyID id, const std::string &cp1252) {
    // The title is not in the property list, so the iterator below would never come to it.
    if (id.tag == kRecipeTitle) {
        recipe->SetTitle(cp1252);
        return;
    }
    RTCTextPropertyIterator it(recipe->GetPropertyList());
    for (it.First(); it.IsValid(); it.Next()) {
        // The id holds both tag and index, so the third direction is found as index 2 even when a
        // null before it has no property of its own.
        if (static_cast<RTCPropertyID>(it) != id) continue;
        RTCPropertyData data;
        data.SetStringValue(cp1252);
        // The bytes are code page 1252 and must be announced as such. A failed ASSERT leaves only
        // this function, so the calling test goes on and then fails on its own comparison as well.
        ASSERT_TRUE(it.SetPropertyData(data, kANSIFormat));
        return;
    }
    // Reached when the recipe lacks the property. Without this failure a mistyped id would look
    // like a correction that changed nothing.
    ADD_FAILURE() << "no property " << id.tag.value << "/" << id.index;
}

// The file after one correction: the old bytes, with the one string that was read replaced.
std::string Replaced(const std::string &original, const std::string &was, const std::string &now) {
    const size_t at = original.find(was);
    // EXPECT and not ASSERT, because the fatal form can only be used in functions that return
    // void.
    EXPECT_NE(at, std::string::npos) << was;
    // A second occurrence would make it unclear which string the correction belongs to. If the
    // first search found nothing, at + 1 wraps round to 0 and this search finds nothing either, so
    // only the first check reports.
    EXPECT_EQ(original.find(was, at + 1), std::string::npos) << was << " is not the only one";
    // With npos the sum at + was.size() would wrap round and the function would return a mangled
    // file; the unchanged original gives a readable difference instead.
    if (at == std::string::npos) return original;
    return original.substr(0, at) + now + original.substr(at + was.size());
}

TEST_F(CookbookFileTest, ACorrectionChangesTheFileOnlyInsideItsString) {
    // One corrected field in its four spellings. For the title, the code page byte E0 of the new
    // text must become the two UTF-8 bytes of à in the file, and reading it back must give the
    // same two bytes.
    struct Correction {
        RTCPropertyID id;
        const char *was;   // the string as every fixture writes it
        std::string text;  // code page 1252
        const char *now;   // as it is written
        const char *utf8;  // as it reads back
    };
    // Some literals are split after \xE9 because a hex escape takes in all hex digits that follow:
    // \xE9e would be read as one number too large for a char. The direction has index 2 since the
    // null before it keeps its place in the count.
    const Correction corrections[] = {
        {{kRecipeTitle, 0}, R"("Soupe")", "Soupe \xE0 l'oignon", R"("Soupe à l'oignon")", "Soupe à l'oignon"},
        // A corrected string is written as this code writes strings, its old escapes gone.
        {{kRecipeDescription, 0},
         R"("Une soupe gratin\u00e9e.")",
         "Une soupe gratin\xE9"
         "e et dor\xE9"
         "e.",
         R"("Une soupe gratinée et dorée.")",
         "Une soupe gratinée et dorée."},
        {{kRecipeIngrPrep, 0},
         R"("\u00e9minc\u00e9s")",
         "\xE9minc\xE9s fin",
         R"("émincés fin")",
         "émincés fin"},
        {{kRecipeDirectionText, 2},
         R"("Gratiner \/ servir.")",
         "Gratiner / servir chaud.",
         R"("Gratiner / servir chaud.")",
         "Gratiner / servir chaud."},
        {{kRecipeNotes, 0}, R"("Bien chaude.")", "Bien chaude !", R"("Bien chaude !")", "Bien chaude !"},
    };
    for (const char *fixture : {kCompactCookbook, kIndentedCookbook, kTabbedCookbook}) {
        const std::string original = fixture;
        SCOPED_TRACE(original.substr(0, 40));
        // Stored with nothing changed, and with everything folded in: not one byte moves.
        WriteBytes(path_, original);
        Cookbook book;
        ASSERT_EQ(book.Open(path_), CookbookResult::kOk) << book.error();
        // Serves as the baseline for the corrections below: each expected result is a copy of it
        // with a single text changed.
        const auto before = book.Texts();
        ASSERT_EQ(before.size(), 1u);
        ASSERT_EQ(before[0].size(), 1u);
        // Description, unit, name, preparation, two directions and notes. The null direction gives
        // no property, and the repeated notes key of the compact file gives one, not two.
        EXPECT_EQ(before[0][0].properties.size(), 7u);
        ASSERT_EQ(book.CommitChanges(true), 1);
        ASSERT_EQ(book.SaveDocument(true), 1);
        EXPECT_EQ(ReadBytes(path_), original);

        for (const Correction &c : corrections) {
            SCOPED_TRACE(c.was);
            // Each correction starts from the original file again. Otherwise the corrections would
            // add up, and Replaced could no longer compare against the original.
            WriteBytes(path_, original);
            Cookbook one;
            ASSERT_EQ(one.Open(path_), CookbookResult::kOk) << one.error();
            Correct(one.Recipes(0)[0], c.id, c.text);
            ASSERT_EQ(one.CommitChanges(false), 1);
            const std::string stored = ReadBytes(path_);
            // Everything outside the corrected string must be the old bytes: the long integers,
            // 1e-999, the escapes, the line ends and the byte-order mark.
            EXPECT_EQ(stored, Replaced(original, c.was, c.now));

            auto expected = before;
            if (c.id.tag == kRecipeTitle) {
                expected[0][0].title = c.utf8;
            } else {
                for (auto &[id, text] : expected[0][0].properties)
                    if (id == c.id) text = c.utf8;
            }
            Cookbook again;
            ASSERT_EQ(again.Open(path_), CookbookResult::kOk) << again.error();
            // The byte comparison shows where the file changed; this one shows that the new string
            // is read as the corrected text and that the other fields still read as before.
            EXPECT_EQ(again.Texts(), expected);
        }
    }
}

// Decomposed letters (e and a combining grave accent) are the letters of code page 1252 inside, and the
// file keeps them decomposed: a field nobody corrected byte for byte, a corrected one in every byte the
// correction did not touch, the corrected word in NFC.
TEST_F(CookbookFileTest, DecomposedTextStaysAsItWasAroundACorrection) {
    // The accent is the two bytes CC 80 after a plain e, so the first word takes seven bytes in
    // the file and five in code page 1252. Positions in the two texts therefore differ, and a
    // correction can't be carried over by byte offset.
    const std::string creme = "cre\xCC\x80me", tres = "tre\xCC\x80s";
    const std::string original = R"({"sections": [{"name": "Desserts", "recipes": [{"title": ")" + creme +
                                 R"( \u00e0 la vanille", "description": "Une )" + creme + " " + tres +
                                 R"( fiine, tr\u00e8s douce."}]}]})";
    WriteBytes(path_, original);
    Cookbook book;
    ASSERT_EQ(book.Open(path_), CookbookResult::kOk) << book.error();
    RTCBookItem *recipe = book.Recipes(0)[0];
    // The decomposed è and the escaped à both arrive as single code page bytes, so a check sees
    // ordinary words whatever spelling the file uses.
    EXPECT_EQ(recipe->title().bytes, "cr\xE8me \xE0 la vanille");
    Correct(recipe, {kRecipeDescription, 0}, "Une cr\xE8me tr\xE8s fine, tr\xE8s douce.");
    ASSERT_EQ(book.CommitChanges(false), 1);
    // Only fiine was corrected, and the two decomposed words before it keep their bytes. The last
    // word was written with an escape and now stands as plain UTF-8, because the string as a whole
    // is written anew; what survives is the sequence of characters, not the way they were escaped.
    EXPECT_EQ(ReadBytes(path_),
              Replaced(original, "Une " + creme + " " + tres + R"( fiine, tr\u00e8s douce.")",
                       "Une " + creme + " " + tres + " fine, tr\xC3\xA8s douce.\""))
        << Show(ReadBytes(path_));
    // A correction of the decomposed word itself writes it in NFC.
    Cookbook again;
    ASSERT_EQ(again.Open(path_), CookbookResult::kOk) << again.error();
    // Adding an s makes this a new word for the file, so its è is written as the single character
    // C3 A8 and the decomposed form is gone.
    Correct(again.Recipes(0)[0], {kRecipeTitle, 0}, "cr\xE8mes \xE0 la vanille");
    ASSERT_EQ(again.CommitChanges(false), 1);
    EXPECT_NE(ReadBytes(path_).find("\"title\": \"cr\xC3\xA8mes \xC3\xA0 la vanille\""), std::string::npos)
        << Show(ReadBytes(path_));
}

TEST_F(CookbookFileTest, ARecipeWithoutATitleGetsOneInItsOwnStyle) {
    struct TitleCase {
        const char *name;
        std::string before;
        const char *title;  // set on the recipe ("" sets none)
        const char *notes;  // or null to leave the notes
        std::string after;
    };
    // A new title becomes the first member and takes over the spacing around it: with tabs and a
    // blank before the colon in the notes, the title gets the same tab, blank and line end. An
    // empty recipe has no member to copy, yet the title still gets a space after its colon when
    // the rest of the file has one. A null title is replaced where it stands, so no second title
    // key appears.
    const TitleCase cases[] = {
        {"compact", R"({"sections":[{"recipes":[{"servings":4,"notes":"Four"}]}]})", "Gratin", nullptr,
         R"({"sections":[{"recipes":[{"title":"Gratin","servings":4,"notes":"Four"}]}]})"},
        {"on one line", R"({"sections": [{"recipes": [{"servings": 4, "notes": "Four"}]}]})", "Gratin",
         nullptr, R"({"sections": [{"recipes": [{"title": "Gratin", "servings": 4, "notes": "Four"}]}]})"},
        {"indented",
         "{\n  \"sections\": [\n    {\n      \"recipes\": [\n        {\n          \"servings\": 4,\n"
         "          \"notes\": \"Four\"\n        }\n      ]\n    }\n  ]\n}\n",
         "Gratin", nullptr,
         "{\n  \"sections\": [\n    {\n      \"recipes\": [\n        {\n          \"title\": \"Gratin\",\n"
         "          \"servings\": 4,\n          \"notes\": \"Four\"\n        }\n      ]\n    }\n  ]\n}\n"},
        {"one member on one line", R"({"sections": [{"recipes": [{"notes": "Four"}]}]})", "Gratin", nullptr,
         R"({"sections": [{"recipes": [{"title": "Gratin", "notes": "Four"}]}]})"},
        {"one member, compact", R"({"sections":[{"recipes":[{"notes":"Four"}]}]})", "Gratin", nullptr,
         R"({"sections":[{"recipes":[{"title":"Gratin","notes":"Four"}]}]})"},
        {"one member, tabs and CR LF",
         "{\r\n\t\"sections\": [{\"recipes\": [\r\n\t\t{\r\n\t\t\t\"notes\" :\t\"Four\"\r\n\t\t}]}]}",
         "Gratin", nullptr,
         "{\r\n\t\"sections\": [{\"recipes\": [\r\n\t\t{\r\n\t\t\t\"title\" :\t\"Gratin\",\r\n"
         "\t\t\t\"notes\" :\t\"Four\"\r\n\t\t}]}]}"},
        {"empty, compact", R"({"sections":[{"recipes":[{}]}]})", "Gratin", nullptr,
         R"({"sections":[{"recipes":[{"title":"Gratin"}]}]})"},
        {"empty, spaced", R"({"sections": [{"recipes": [{ }]}]})", "Gratin", nullptr,
         R"({"sections": [{"recipes": [{"title": "Gratin" }]}]})"},
        {"null", R"({"sections": [{"recipes": [{"title": null, "notes": "Four"}]}]})", "Gratin", nullptr,
         R"({"sections": [{"recipes": [{"title": "Gratin", "notes": "Four"}]}]})"},
        {"null, nothing set", R"({"sections": [{"recipes": [{"title": null, "notes": "Four"}]}]})", "",
         "Four chaud", R"({"sections": [{"recipes": [{"title": null, "notes": "Four chaud"}]}]})"},
        {"absent, nothing set", R"({"sections": [{"recipes": [{"notes": "Four"}]}]})", "", "Four chaud",
         R"({"sections": [{"recipes": [{"notes": "Four chaud"}]}]})"},
        {"the second recipe", R"({"sections": [{"recipes": [{"title": "Tarte"}, {"notes": "Four"}]}]})",
         "Gratin", nullptr,
         R"({"sections": [{"recipes": [{"title": "Tarte"}, {"title": "Gratin", "notes": "Four"}]}]})"},
    };
    for (const TitleCase &c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(path_, c.before);
        Cookbook book;
        ASSERT_EQ(book.Open(path_), CookbookResult::kOk) << book.error();
        // Most cases have a single recipe; taking the last one lets the case with two put the
        // title into the second while the first stays as it was.
        RTCBookItem *recipe = book.Recipes(0).back();
        // Also called in the cases that set no title. They must neither gain a title member nor
        // have their null turned into a string, even though the changed notes cause the recipe to
        // be stored.
        recipe->SetTitle(c.title);
        if (c.notes) Correct(recipe, {kRecipeNotes, 0}, c.notes);
        ASSERT_EQ(book.CommitChanges(false), 1);
        EXPECT_EQ(ReadBytes(path_), c.after) << Show(ReadBytes(path_));
        Cookbook again;
        ASSERT_EQ(again.Open(path_), CookbookResult::kOk) << again.error();
        // What the book holds in memory after the commit must agree with what a new reader finds
        // in the file.
        EXPECT_EQ(again.Texts(), book.Texts());
    }
}

TEST_F(CookbookFileTest, CorrectionsNeedingEscapesReadBackExactly) {
    // The emoji is handed out as a placeholder and comes back from where the recipe keeps it.
    const std::string original =
        R"({"sections": [{"recipes": [{"title": "Crème", "description": "🍲 soupe"}]}]})";
    // A single code page byte stands for the emoji, which code page 1252 can't hold. It carries no
    // information of its own, so the recipe must remember which character it replaced.
    const char p = static_cast<char>(orta::text::kPlaceholder);
    struct EscapeCase {
        std::string text;  // code page 1252
        std::string utf8;  // as it reads back
        std::string now;   // as it is written
    };
    // The texts are wrapped in std::string because adding a char to a plain literal would move the
    // pointer instead of joining them. The case with a null byte gives its lengths, 4 and 8, since
    // the constructor would otherwise stop at that byte; the emoji takes four of the eight. The
    // byte 7F is written as it is: JSON demands escapes only for quotes, backslashes and controls
    // below 20 hex. The last case moves the placeholder to the end, and the emoji must move with
    // it.
    const EscapeCase cases[] = {
        {p + std::string(" soupe \"maison\""), "🍲 soupe \"maison\"", R"("🍲 soupe \"maison\"")"},
        {p + std::string(" a\\b\\"), "🍲 a\\b\\", R"("🍲 a\\b\\")"},
        {p + std::string(" a\tb\nc\rd\x01"
                         "e\x1F\x7F"),
         "🍲 a\tb\nc\rd\x01"
         "e\x1F\x7F",
         "\"🍲 a\\tb\\nc\\rd\\u0001e\\u001f\x7F\""},
        {p + std::string(" a\0b", 4), std::string("🍲 a\0b", 8), R"("🍲 a\u0000b")"},
        {p + std::string(" \x80 \x9C / \xE9"), "🍲 € œ / é", R"("🍲 € œ / é")"},
        {std::string("soupe ") + p, "soupe 🍲", R"("soupe 🍲")"},
    };
    for (const EscapeCase &c : cases) {
        SCOPED_TRACE(Show(c.text));
        WriteBytes(path_, original);
        Cookbook book;
        ASSERT_EQ(book.Open(path_), CookbookResult::kOk) << book.error();
        Correct(book.Recipes(0)[0], {kRecipeDescription, 0}, c.text);
        ASSERT_EQ(book.CommitChanges(false), 1);
        // The title is left alone in all cases, so the bytes around the description must be the
        // original ones.
        EXPECT_EQ(ReadBytes(path_), Replaced(original, R"("🍲 soupe")", c.now)) << Show(ReadBytes(path_));
        Cookbook again;
        ASSERT_EQ(again.Open(path_), CookbookResult::kOk) << again.error();
        ASSERT_EQ(again.Texts()[0][0].properties.size(), 1u);
        EXPECT_EQ(again.Texts()[0][0].properties[0].second, c.utf8);
        EXPECT_EQ(again.Texts()[0][0].title, "Crème");
    }
}

TEST_F(CookbookFileTest, AReadOnlyRecipesChangeNeverReachesTheFile) {
    const std::string original =
        "{\"sections\": [{\"recipes\": [\n"
        "  {\"title\": \"Tarte\", \"readOnly\": true, \"notes\": \"Four\", \"n\": 1.0e+3},\n"
        "  {\"title\": \"Flan\", \"readOnly\": false, \"notes\": \"Four\", \"n\": 1.0e+3}]}]}";
    // Folding in every recipe is the harder case, because it passes over the modified mark; the
    // read-only flag must still keep the first recipe out.
    for (bool all : {false, true}) {
        SCOPED_TRACE(all ? "every recipe folded" : "the modified ones folded");
        WriteBytes(path_, original);
        Cookbook book;
        ASSERT_EQ(book.Open(path_), CookbookResult::kOk) << book.error();
        for (RTCBookItem *recipe : book.Recipes(0)) {
            recipe->SetTitle("Nouveau");
            // Correct fails the test if the property refuses the text, so this also shows that a
            // read-only recipe accepts changes in memory. They are held back only when the file is
            // written.
            Correct(recipe, {kRecipeNotes, 0}, "Four doux");
        }
        // The store counts as a success although one modified recipe was left out of it.
        ASSERT_EQ(book.CommitChanges(all), 1);
        EXPECT_EQ(ReadBytes(path_),
                  "{\"sections\": [{\"recipes\": [\n"
                  "  {\"title\": \"Tarte\", \"readOnly\": true, \"notes\": \"Four\", \"n\": 1.0e+3},\n"
                  "  {\"title\": \"Nouveau\", \"readOnly\": false, \"notes\": \"Four doux\", "
                  "\"n\": 1.0e+3}]}]}");
    }
}

TEST_F(CookbookFileTest, AStoreThroughALinkReplacesWhatItPointsToAndKeepsItsRights) {
    const std::string original = R"({"sections": [{"recipes": [{"title": "Gratin", "notes": "Four"}]}]})";
    const std::string realDir = dir_.File("real");
    ASSERT_EQ(mkdir(realDir.c_str(), 0700), 0);
    const std::string real = realDir + "/cookbook.json";
    for (mode_t mode : {0644, 0600, 0640}) {
        SCOPED_TRACE(mode);
        WriteBytes(real, original);
        // The mode is set explicitly because the one a file is created with depends on the umask.
        // A store replaces the file with a newly created one, which would lose these rights if
        // they were not carried over.
        ASSERT_EQ(chmod(real.c_str(), mode), 0);
        // Removes the link of the round before, as symlink fails on an existing name. In the first
        // round there is none, so the result is ignored.
        unlink(path_.c_str());
        // The target is relative and counts from the folder of the link, not from the working
        // directory of the test; a store that resolved it wrongly would write elsewhere or fail.
        ASSERT_EQ(symlink("real/cookbook.json", path_.c_str()), 0);
        Cookbook book;
        ASSERT_EQ(book.Open(path_), CookbookResult::kOk) << book.error();
        Correct(book.Recipes(0)[0], {kRecipeNotes, 0}, "Four chaud");
        ASSERT_EQ(book.CommitChanges(false), 1) << book.error();
        EXPECT_EQ(ReadBytes(real), Replaced(original, R"("Four")", R"("Four chaud")"));
        struct stat st;
        // lstat looks at the link itself where stat would follow it. Renaming a new file onto
        // path_ would have turned the link into a regular file and left the real cookbook old.
        ASSERT_EQ(lstat(path_.c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        char target[64] = {};
        // readlink adds no terminator, so the zeroed buffer and the byte held back keep the
        // comparison below in bounds. The target is 18 characters long, 5 for the folder with its
        // slash and 13 for the file name.
        EXPECT_EQ(readlink(path_.c_str(), target, sizeof target - 1), 18);
        EXPECT_STREQ(target, "real/cookbook.json");
        ASSERT_EQ(stat(real.c_str(), &st), 0);
        // The mask drops the bits for the file type and leaves the permission bits.
        EXPECT_EQ(st.st_mode & 07777, mode);
        EXPECT_EQ(Names(dir_.path()), (std::vector<std::string>{"cookbook.json", "real"}));
        // The temporary file may be made in either folder, so both are checked for leftovers.
        EXPECT_EQ(Names(realDir), std::vector<std::string>{"cookbook.json"});
    }
}

TEST_F(CookbookFileTest, EveryCutAndEveryFlippedByteGivesAResult) {
    const std::string good =
        R"({"sections":[{"recipes":[{"title":"Crêpes","ingredients":[{"name":"œufs"}]}]}]})";
    Cookbook full;
    ASSERT_EQ(full.Parse(good), CookbookResult::kOk);
    const auto texts = full.Texts();
    // Whatever the bytes are, there are two permitted outcomes: accepted with no message and
    // written back unchanged, or refused with a negative result and a message. Parse needs no
    // file, which keeps the many rounds below quick, and CommitChanges then only folds the recipes
    // in.
    auto check = [&](const std::string &bytes) {
        Cookbook book;
        const CookbookResult result = book.Parse(bytes);
        if (result == CookbookResult::kOk) {
            EXPECT_TRUE(book.error().empty());
            EXPECT_EQ(book.CommitChanges(true), 1);
            EXPECT_EQ(book.Serialize(), bytes);
        } else {
            EXPECT_LT(static_cast<int>(result), 0);
            EXPECT_FALSE(book.error().empty());
        }
        return result;
    };
    // No shorter beginning of the text can be valid, since the outermost brace closes with the
    // last byte. Some cuts fall between the two bytes of ê or œ.
    for (size_t n = 0; n < good.size(); ++n)
        EXPECT_NE(check(good.substr(0, n)), CookbookResult::kOk) << n;
    for (size_t i = 0; i < good.size(); ++i) {
        // FF occurs nowhere in UTF-8, a quote ends or opens a string too early, a brace upsets the
        // nesting, and a null byte must not be taken for the end of the text.
        for (char flip : {'\xFF', '"', '{', '\0'}) {
            std::string bytes = good;
            bytes[i] = flip;
            // No particular result is expected, because some of these changes leave a good file: a
            // brace in place of the r in the title is just another letter there, and a changed key
            // becomes one the code does not know.
            check(bytes);
        }
    }
}

TEST_F(CookbookFileTest, AFailedStoreKeepsTheOldFileAndTheChanges) {
    const std::string original =
        R"({"sections": [{"recipes": [{"title": "Gratin", "notes": "Four chaud"}]}]})";
    // The steps a store goes through, in order: the new content is written to a file of its own
    // and takes the cookbook's name only at the end, so a failure at any of them can leave the old
    // file whole.
    for (FileStep step : {FileStep::kCreate, FileStep::kWrite, FileStep::kFlush, FileStep::kRename}) {
        SCOPED_TRACE(static_cast<int>(step));
        WriteBytes(path_, original);
        Cookbook book;
        ASSERT_EQ(book.Open(path_), CookbookResult::kOk);
        RTCBookItem *recipe = book.Recipes(0)[0];
        // A new iterator already stands on the first property, here the notes, as the title is not
        // among them.
        RTCTextPropertyIterator it(recipe->GetPropertyList());
        RTCPropertyData data;
        data.SetStringValue("Four tr\xE8s chaud");
        ASSERT_TRUE(it.SetPropertyData(data, kANSIFormat));
        ASSERT_TRUE(recipe->IsModified());

        // Armed only after the cookbook was written and opened, so that it strikes the store and
        // nothing before it.
        FailFileStep(step);
        EXPECT_EQ(book.CommitChanges(false), 0);
        EXPECT_EQ(ReadBytes(path_), original);
        // A temporary file that was already created when the step failed must have been removed
        // again.
        EXPECT_EQ(Names(dir_.path()), std::vector<std::string>{"cookbook.json"});
        EXPECT_TRUE(recipe->IsModified());  // not safe yet
        // The recipe keeps its mark and the book knows that it still has something to store;
        // clearing either before the rename succeeded would lose the correction without a word.
        EXPECT_TRUE(book.pending());

        // The fault was used up by the failed attempt. The second one needs no new edit, because
        // the change is still held, and only now is the modified mark cleared.
        EXPECT_EQ(book.SaveDocument(false), 1);
        EXPECT_FALSE(recipe->IsModified());
        Cookbook onDisk;
        ASSERT_EQ(onDisk.Open(path_), CookbookResult::kOk);
        EXPECT_EQ(onDisk.Texts()[0][0].properties[0].second, "Four très chaud");
    }
}

TEST_F(CookbookFileTest, PropertiesTakeOnlyCodePageTextAndMarkOnlyRealChanges) {
    Cookbook book;
    ASSERT_EQ(book.Parse(R"({"sections": [{"recipes": [{"title": "Flan", "wine": "Muscat"}]}]})"),
              CookbookResult::kOk);
    RTCBookItem *recipe = book.Recipes(0)[0];
    RTCTextPropertyIterator it(recipe->GetPropertyList());
    RTCPropertyData data;
    data.SetStringValue("Muscat");
    // Accepted, yet not counted as a change: a check that puts back the text it was given must not
    // cause the file to be written.
    EXPECT_TRUE(it.SetPropertyData(data, kANSIFormat));
    EXPECT_FALSE(recipe->IsModified());  // the same text is no change
    data.SetStringValue("Banyuls");
    // The text is a real change this time, so the recipe staying unmodified shows that a refused
    // format stores nothing.
    EXPECT_FALSE(it.SetPropertyData(data, kUpdateAll));  // not a text format
    EXPECT_FALSE(recipe->IsModified());
    // The wine is the only property, so one step leads past the end. From there the iterator must
    // refuse a text and give an empty id instead of reaching beyond the list.
    it.Next();
    EXPECT_FALSE(it.IsValid());
    EXPECT_FALSE(it.SetPropertyData(data, kANSIFormat));
    EXPECT_EQ(static_cast<RTCPropertyID>(it), RTCPropertyID{});
    // A cookbook without a file folds changes in and stores nothing.
    recipe->SetTitle("Flan parisien");
    // Gives 1 as a store to a file does: without a path there is nothing to write, and folding the
    // changes in is the whole job.
    EXPECT_EQ(book.CommitChanges(false), 1);
    EXPECT_NE(book.Serialize().find("Flan parisien"), std::string::npos);
    EXPECT_EQ(Names(dir_.path()), std::vector<std::string>{});
}

TEST_F(CookbookFileTest, RecipesOutlivingTheirCookbookLoseTheirOwner) {
    // Declared outside the block so that this counted reference keeps the recipe alive after the
    // book is destroyed.
    RTCRef<RTCObject> kept;
    {
        Cookbook book;
        ASSERT_EQ(book.Parse(R"({"sections": [{"recipes": [{"title": "Quiche"}]}]})"), CookbookResult::kOk);
        kept = book.Selection()->GetEntry(0)->GetItem(0);
        EXPECT_EQ(kept->GetOwner(), &book);
    }
    // The book must clear the owner of its recipes when it goes. A pointer left behind would send
    // the commit below into a destroyed object.
    EXPECT_EQ(kept->GetOwner(), nullptr);
    // With nowhere to store the change, its own commit says so and the change stays.
    kept->SetTitle("Quiche lorraine");
    EXPECT_EQ(kept->Commit(), 0);
    EXPECT_TRUE(kept->IsModified());
}

TEST_F(CookbookFileTest, TheSampleCookbookOpens) {
    const char *source = getenv("ORTA_TEST_SOURCE_DIR");
    // Must stop the test here, since building a std::string from a null pointer is undefined.
    ASSERT_NE(source, nullptr);
    Cookbook book;
    ASSERT_EQ(book.Open(std::string(source) + "/samples/cookbook.json"), CookbookResult::kOk) << book.error();
    const auto texts = book.Texts();
    int empty = 0, readOnly = 0;
    for (const auto &section : texts) {
        // The comparison gives true or false, which adds one for each section without recipes.
        empty += section.empty();
        for (const RecipeTexts &recipe : section)
            readOnly += recipe.readOnly;
    }
    // These counts tie the test to the sample file: it has to keep exactly one empty section and
    // one read-only recipe, or the numbers here must change with it.
    EXPECT_EQ(empty, 1);
    EXPECT_EQ(readOnly, 1);
    // Opening alone must not mark anything for storing, or merely looking at a cookbook would
    // rewrite it.
    EXPECT_FALSE(book.pending());
}

}  // namespace

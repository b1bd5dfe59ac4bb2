// The recipe traversal driven directly over cookbooks written by the tests: which texts come out in
// which order under the field settings, what is written back, and what is committed, notified and
// stored on disk as recipes are left, restarted and dropped; read-only recipes and failing stores.
#include "check/recipe_traversal.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "host/settings.h"
#include "host/spell_state.h"
#include "platform/hostdocs/cookbook.h"
#include "platform/kernel/file.h"
#include "platform/text/cp1252.h"
#include "platform/ui/user_interface.h"
#include "support/log_file.h"
#include "support/recipe_fields.h"
#include "support/test_files.h"

namespace {

using namespace orta::host;
using orta::check::KRSpellEngine;
using orta::kernel::ClearFileFaults;
using orta::kernel::FailFileStep;
using orta::kernel::FileStep;
using orta_test::ReadBytes;
using orta_test::Show;
using orta_test::TempDir;
using orta_test::WriteBytes;

using orta_test::FieldText;
using Setter = void (SpellState::*)(int16_t);

// The literal is split after \xE9 because a hex escape takes every hex digit that follows it, and
// the "f" of "fini" would be read as part of the number. The other split literals in these tests
// are cut for the same reason.
const char kUndefined[] =
    "(ind\xE9"
    "fini)";

// Each test writes its cookbook into its own temporary directory, opens it and hands the traversal
// a raw selection pointer through info_. The spell state, held settings, message boxes and file
// faults live outside the fixture, so SetUp and TearDown have to put them back for the next test.
class TraversalTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Held() = HeldSettings{};
        SetIniFile(dir_.File("ORTA.INI").c_str());
        orta::ui::Headless().Clear();
        state_.ResetSpellState();
        ASSERT_GE(state_.EnsureSession(), 0);
        // An empty list turns every field on, so a test that never calls Include sees all fields.
        Include({});
    }
    void TearDown() override {
        // A fault armed by a test that stopped before reaching it would otherwise hit a file
        // operation in a later test.
        ClearFileFaults();
        state_.ResetSpellState();
    }

    // Every field setting off but those given (all of them when none is given).
    void Include(std::initializer_list<Setter> on) {
        // The first pass gives every switch the same value and the second turns the named ones
        // back on. Include({&SpellState::SetIncludeTitle}) therefore sets all to 0 and then the
        // title to 1, whatever an earlier call left behind.
        for (const orta_test::FieldSwitch &s : orta_test::FieldSwitches())
            (state_.*s.set)(on.size() == 0 ? 1 : 0);
        for (Setter s : on)
            (state_.*s)(1);
    }
    // Must run before a traversal is built on info_. The selection is kept in selection_ because
    // info_ receives only a raw pointer to it.
    void Load(const std::string &json) {
        WriteBytes(path_, json);
        ASSERT_EQ(book_.Open(path_), CookbookResult::kOk) << book_.error();
        selection_ = book_.Selection();
        info_.state = &state_;
        info_.selection = selection_.get();
    }
    // Every text left, in order.
    static std::vector<std::string> Drain(KRSpellEngine &t) {
        // Leaves the traversal at its end but not destroyed, so the recipe it last stood on is
        // still held when this returns.
        std::vector<std::string> texts;
        std::string s;
        while (t.NextText(s))
            texts.push_back(s);
        return texts;
    }
    // The recipes as the file on disk holds them now.
    std::vector<std::vector<RecipeTexts>> OnDisk() {
        // A second Cookbook reads the file afresh, so changes that exist only in the memory of
        // book_ do not show here. The check is EXPECT because ASSERT cannot be used in a function
        // that returns a value.
        Cookbook disk;
        EXPECT_EQ(disk.Open(path_), CookbookResult::kOk) << disk.error();
        return disk.Texts();
    }
    static std::string FieldName(KRSpellEngine &t) {
        std::string s;
        t.GetFieldName(s);
        return s;
    }
    static std::string RecipeName(KRSpellEngine &t) {
        std::string s;
        t.GetRecipeName(s);
        return s;
    }
    const std::vector<orta::ui::MessageBoxCall> &Boxes() { return orta::ui::Headless().message_boxes(); }

    // Declaration order matters: path_ is computed from dir_, and members are destroyed in
    // reverse, so selection_ is released before book_ and the directory goes last.
    TempDir dir_;
    const std::string path_ = dir_.File("cookbook.json");
    SpellState &state_ = TheSpellState();
    Cookbook book_;
    RTCRef<KRSelection> selection_;
    SPELL_CHECK_DLG_INFO info_{};
};

// Tests index into this text: in RecipeTexts the title stands apart, so for Blanquette
// properties[0] is the description and properties[1] the notes.
const char kTwoRecipes[] = R"({"sections": [{"name": "Plats", "recipes": [
  {"title": "Blanquette", "description": "Un plat de veau", "notes": "Riz blanc"},
  {"title": "Cassoulet", "description": "Haricots et confit"}]}]})";

TEST_F(TraversalTest, AllFieldsComeOutTitleFirstThenInPropertyOrder) {
    Load(R"({"sections": [{"recipes": [{"title": "Pot-au-feu", "description": "Bouilli", "author": "Lise",
      "ingredients": [{"unit": "kg", "name": "boeuf", "preparation": "en morceaux"}],
      "directions": ["Cuire", "Servir"], "source": "S", "copyright": "C", "altSource": "A",
      "altSourceLabel": "L", "notes": "N", "servingIdeas": "I", "wine": "W", "other": "jamais"}]}]})");
    KRSpellEngine t(info_);
    std::vector<std::string> texts, fields;
    std::string s;
    while (t.NextText(s)) {
        texts.push_back(s);
        fields.push_back(FieldName(t));
    }
    // The order is the traversal's own, not that of the JSON: the author is written before the
    // ingredients but comes out after the directions. The key "other" yields no text.
    EXPECT_EQ(texts, (std::vector<std::string>{"Pot-au-feu", "Bouilli", "kg", "boeuf", "en morceaux", "Cuire",
                                               "Servir", "Lise", "S", "C", "A", "L", "N", "I", "W"}));
    EXPECT_EQ(fields[0], "Titre");
    // Index 5 is "Cuire", the first direction, since the one ingredient takes up three places (2
    // to 4). Likewise 11 is the "L" of altSourceLabel and 14 the wine.
    EXPECT_EQ(fields[5], "Instructions");
    EXPECT_EQ(fields[11], "Etiquette de source supp.");
    EXPECT_EQ(fields[14], "Suggestion de vin");
}

// Each switch alone over a recipe with every field filled: exactly its fields come out, in property
// order and under their labels, and nothing else; with every switch on, all of them.
TEST_F(TraversalTest, EachSwitchLetsThroughExactlyItsFields) {
    Load(orta_test::kAllFieldsCookbook);
    for (const orta_test::FieldCase &c : orta_test::FieldCases()) {
        SCOPED_TRACE(c.name);
        orta_test::IncludeOnly(state_, c.on);
        // A new traversal for each case starts again at the first text of the same loaded
        // cookbook, after the switches have been set.
        KRSpellEngine t(info_);
        std::vector<FieldText> seen;
        std::string s;
        while (t.NextText(s))
            seen.push_back({FieldName(t), s});
        EXPECT_EQ(seen, c.expected);
    }
}

TEST_F(TraversalTest, OnlyIngredientsGivesUnitsNamesAndPreparations) {
    Include({&SpellState::SetIncludeIngredients});
    Load(R"({"sections": [{"recipes": [{"title": "Pot-au-feu", "description": "Bouilli", "notes": "N",
      "ingredients": [{"unit": "kg", "name": "boeuf", "preparation": "en morceaux"},
                      {"name": "carottes", "preparation": ""}, {"unit": "c. à s.", "name": "sel"}]}]}]})");
    KRSpellEngine t(info_);
    std::vector<std::string> texts, fields;
    std::string s;
    while (t.NextText(s)) {
        texts.push_back(s);
        fields.push_back(FieldName(t));
    }
    // Missing and empty parts yield nothing, so "carottes" gives one text and "sel" two, six in
    // all. The file holds UTF-8 but texts come out in code page 1252, hence the single byte \xE0
    // for "à".
    EXPECT_EQ(texts,
              (std::vector<std::string>{"kg", "boeuf", "en morceaux", "carottes", "c. \xE0 s.", "sel"}));
    const std::string unit =
                          "Unit\xE9s de l'ingr\xE9"
                          "dient",
                      name =
                          "Nom de l'ingr\xE9"
                          "dient",
                      prep =
                          "Preparation de l'ingr\xE9"
                          "dient";
    EXPECT_EQ(fields, (std::vector<std::string>{unit, name, prep, name, unit, name}));
}

TEST_F(TraversalTest, EmptyTitlesAndEmptyFieldsArePassedOver) {
    Load(R"({"sections": [{"recipes": [
      {"title": "", "description": "", "ingredients": [{"name": "sel", "unit": ""}], "wine": "Cahors"},
      {"description": "Sans titre du tout"}]}]})");
    KRSpellEngine t(info_);
    // The first recipe loses its title, description and unit, leaving the ingredient name and the
    // wine. The second has no title key at all and starts with its description.
    EXPECT_EQ(Drain(t), (std::vector<std::string>{"sel", "Cahors", "Sans titre du tout"}));
}

TEST_F(TraversalTest, EntriesWithoutRecipesArePassedOver) {
    Include({&SpellState::SetIncludeTitle});
    // Covers an empty list after a filled one, an entry with no list, and an empty list at the
    // very end, where the traversal must stop rather than look for another recipe.
    Load(R"({"sections": [{"recipes": [{"title": "A1"}, {"title": "A2"}]}, {"recipes": []},
      {"name": "sans liste"}, {"recipes": [{"title": "C1"}]}, {"recipes": []}]})");
    KRSpellEngine t(info_);
    std::vector<std::string> texts, names;
    std::string s;
    while (t.NextText(s)) {
        texts.push_back(s);
        names.push_back(RecipeName(t));
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"A1", "A2", "C1"}));
    EXPECT_EQ(names, texts);
    EXPECT_EQ(RecipeName(t), kUndefined);
}

TEST_F(TraversalTest, NothingToHandOutEndsAtOnce) {
    Include({&SpellState::SetIncludeSuggestedWine});
    Load(kTwoRecipes);  // no wine anywhere
    KRSpellEngine t(info_);
    std::string s = "unchanged";
    EXPECT_FALSE(t.NextText(s));
    EXPECT_FALSE(t.NextRecipe(s));
    // A call that returns false leaves the caller's string as it was.
    EXPECT_EQ(s, "unchanged");
    EXPECT_EQ(FieldName(t), kUndefined);

    // Value initialisation leaves the selection pointer null, and the traversal must take that as
    // nothing to check.
    SPELL_CHECK_DLG_INFO none{};
    none.state = &state_;
    KRSpellEngine empty(none);  // no selection at all
    EXPECT_FALSE(empty.NextText(s));
}

TEST_F(TraversalTest, FieldNameFollowsTheLastTextAndIsUndefinedAtTheEnd) {
    Load(kTwoRecipes);
    KRSpellEngine t(info_);
    std::string s;
    ASSERT_TRUE(t.NextText(s));
    ASSERT_TRUE(t.NextText(s));
    EXPECT_EQ(s, "Un plat de veau");
    EXPECT_EQ(FieldName(t), "Description");
    EXPECT_EQ(RecipeName(t), "Blanquette");
    Drain(t);
    EXPECT_EQ(FieldName(t), kUndefined);
    EXPECT_EQ(RecipeName(t), kUndefined);
}

TEST_F(TraversalTest, NextRecipeSkipsTheRestCommitsAndStartsWithTheTitle) {
    Load(kTwoRecipes);
    KRSpellEngine t(info_);
    std::string s;
    ASSERT_TRUE(t.NextText(s));
    ASSERT_TRUE(t.NextText(s));
    ASSERT_EQ(s, "Un plat de veau");
    t.ReplaceText("Un plat de veau cr\xE9meux");
    // The replacement is held with the recipe; nothing is stored or notified until the traversal
    // leaves it.
    EXPECT_TRUE(book_.notices().empty());

    std::string next;
    ASSERT_TRUE(t.NextRecipe(next));
    EXPECT_EQ(next, "Cassoulet");  // the notes of the first recipe are skipped
    EXPECT_EQ(book_.notices(), std::vector<RTCTag>{kUpdateAll});
    auto disk = OnDisk();
    // The correction went in as the code page byte \xE9 and is stored as UTF-8, so it is compared
    // with an "é" from this UTF-8 source.
    EXPECT_EQ(disk[0][0].properties[0].second, "Un plat de veau crémeux");
    EXPECT_EQ(disk[0][0].properties[1].second, "Riz blanc");

    // An unchanged recipe left is not committed; at the last recipe nothing is left.
    ASSERT_TRUE(t.NextText(s));
    EXPECT_EQ(s, "Haricots et confit");
    std::string last;
    EXPECT_FALSE(t.NextRecipe(last));
    EXPECT_TRUE(last.empty());
    // Still the one notice from Blanquette, as Cassoulet was never changed.
    EXPECT_EQ(book_.notices().size(), 1u);
}

TEST_F(TraversalTest, NextRecipeGoesOnIntoTheNextEntry) {
    Load(R"({"sections": [{"recipes": [{"title": "A", "notes": "a"}]}, {"recipes": []},
      {"recipes": [{"title": "B", "notes": "b"}]}]})");
    KRSpellEngine t(info_);
    std::string s;
    ASSERT_TRUE(t.NextText(s));
    ASSERT_TRUE(t.NextRecipe(s));
    EXPECT_EQ(s, "B");
    // The title returned by NextRecipe counts as handed out, so NextText goes on with the notes
    // and does not repeat "B".
    EXPECT_EQ(Drain(t), std::vector<std::string>{"b"});
}

TEST_F(TraversalTest, TheTitleIsWrittenBackThroughTheRecipe) {
    Load(kTwoRecipes);
    {
        KRSpellEngine t(info_);
        std::string s;
        ASSERT_TRUE(t.NextText(s));
        t.ReplaceText("Blanquette de veau");
        // The name is read from the held recipe, so it shows the new title before anything is
        // committed.
        EXPECT_EQ(RecipeName(t), "Blanquette de veau");
        EXPECT_TRUE(book_.notices().empty());  // still held
    }
    // Dropping the traversal commits the recipe it held.
    EXPECT_EQ(book_.notices().size(), 1u);
    EXPECT_EQ(OnDisk()[0][0].title, "Blanquette de veau");
}

TEST_F(TraversalTest, RestartAfterTheEndCommitsTheLastRecipeFirst) {
    Load(kTwoRecipes);
    KRSpellEngine t(info_);
    std::string s;
    std::vector<std::string> first;
    while (t.NextText(s)) {
        first.push_back(s);
        if (s == "Haricots et confit") t.ReplaceText("Haricots blancs et confit");
    }
    // Running out of texts does not commit; the last recipe stays held until Reset or destruction.
    EXPECT_TRUE(book_.notices().empty());
    t.Reset();
    EXPECT_EQ(book_.notices().size(), 1u);
    EXPECT_EQ(OnDisk()[0][1].properties[0].second, "Haricots blancs et confit");
    // The replaced text was the last one handed out, so only the final element differs on the
    // second pass.
    first.back() = "Haricots blancs et confit";
    EXPECT_EQ(Drain(t), first);  // the whole selection again, with the correction
}

TEST_F(TraversalTest, AReadOnlyRecipeIsWarnedAboutAndNeverCommitted) {
    Load(R"({"sections": [{"recipes": [
      {"title": "Tarte Tatin", "description": "pommes", "readOnly": true},
      {"title": "Clafoutis", "description": "cerises"}]}]})");
    const std::string before = ReadBytes(path_);
    {
        KRSpellEngine t(info_);
        std::string s;
        ASSERT_TRUE(t.NextText(s));
        ASSERT_TRUE(t.NextText(s));
        // With false the answer comes without a message box, which the next line relies on.
        EXPECT_TRUE(t.CheckReadOnly(false));
        EXPECT_TRUE(Boxes().empty());
        t.ReplaceText(
            "pommes caram\xE9lis\xE9"
            "es");  // still written, as automatic changes are
        // The description was the last text of the first recipe, so this call crosses into the
        // second and triggers the leaving of the read-only one.
        ASSERT_TRUE(t.NextText(s));
        ASSERT_EQ(s, "Clafoutis");
        // Leaving it warns, with its title, and commits nothing.
        ASSERT_EQ(Boxes().size(), 1u);
        EXPECT_NE(Boxes()[0].text.find("Tarte Tatin"), std::string::npos) << Show(Boxes()[0].text);
        EXPECT_NE(Boxes()[0].text.find("lecture seule"), std::string::npos);
        EXPECT_TRUE(book_.notices().empty());
        EXPECT_EQ(ReadBytes(path_), before);
        EXPECT_FALSE(t.CheckReadOnly(true));
        t.ReplaceText("Clafoutis aux cerises");
    }
    // The writable recipe is committed; the read-only one's change never reaches the file.
    EXPECT_EQ(book_.notices().size(), 1u);
    // The count stays at one: neither the CheckReadOnly(true) call on a writable recipe nor its
    // commit adds a box.
    EXPECT_EQ(Boxes().size(), 1u);
    auto disk = OnDisk();
    EXPECT_EQ(disk[0][0].properties[0].second, "pommes");
    EXPECT_EQ(disk[0][1].title, "Clafoutis aux cerises");
}

TEST_F(TraversalTest, OneNoticeWhenTheFirstCommitFailsAndTheSecondSucceeds) {
    Load(kTwoRecipes);
    KRSpellEngine t(info_);
    std::string s;
    ASSERT_TRUE(t.NextText(s));
    t.ReplaceText("Blanquette \xE0 l'ancienne");
    // The fault strikes once. The traversal tries the commit a second time within the same
    // NextRecipe call, and that attempt goes through, so the user sees nothing.
    FailFileStep(FileStep::kRename);  // the first store fails at its last step
    ASSERT_TRUE(t.NextRecipe(s));
    EXPECT_EQ(book_.notices(), std::vector<RTCTag>{kUpdateAll});
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(OnDisk()[0][0].title, "Blanquette à l'ancienne");
}

TEST_F(TraversalTest, WhenBothCommitsFailTheUserIsToldAndTheNextCommitStoresTheChange) {
    Load(kTwoRecipes);
    const std::string before = ReadBytes(path_);
    {
        KRSpellEngine t(info_);
        std::string s;
        ASSERT_TRUE(t.NextText(s));
        t.ReplaceText("Blanquette \xE0 l'ancienne");
        FailFileStep(FileStep::kRename);     // the first commit
        // The 1 lets one create step pass: the first commit creates its temporary file and fails
        // at the rename, then the second fails at its create.
        FailFileStep(FileStep::kCreate, 1);  // the second one
        // A failed store does not hold the traversal back; it still moves on to Cassoulet.
        ASSERT_TRUE(t.NextRecipe(s));
        EXPECT_TRUE(book_.notices().empty());
        ASSERT_EQ(Boxes().size(), 1u);
        EXPECT_NE(Boxes()[0].text.find("Blanquette"), std::string::npos) << Show(Boxes()[0].text);
        // With why, as the file layer said it.
        EXPECT_NE(Boxes()[0].text.find("\ncannot create a temporary file beside '" + path_ + "'"),
                  std::string::npos)
            << Show(Boxes()[0].text);
        EXPECT_EQ(ReadBytes(path_), before);
        t.ReplaceText("Cassoulet de Castelnaudary");
    }
    // The unsaved Blanquette title stayed in the cookbook's memory, so the commit of Cassoulet at
    // the end of the block writes both changes with a single notice.
    EXPECT_EQ(book_.notices().size(), 1u);
    auto disk = OnDisk();
    EXPECT_EQ(disk[0][0].title, "Blanquette à l'ancienne");
    EXPECT_EQ(disk[0][1].title, "Cassoulet de Castelnaudary");
}

TEST_F(TraversalTest, TextOutsideTheCodePageSurvivesACorrection) {
    // "œ" is in code page 1252; "ł", the emoji and the NUL are handed out as placeholders.
    Include({&SpellState::SetIncludeDescription});
    Load(R"({"sections": [{"recipes": [{"title": "Pierogi",
      "description": "Farine, œufs, kiełbasa 🍲 tres bon\u0000fin"}]}]})");
    {
        KRSpellEngine t(info_);
        std::string s;
        ASSERT_TRUE(t.NextText(s));
        const char p = static_cast<char>(orta::text::kPlaceholder);
        // Each character outside the code page becomes one placeholder, whatever its length in
        // UTF-8: the four-byte emoji takes a single one.
        EXPECT_EQ(s, std::string("Farine, \x9C"
                                 "ufs, kie") +
                         p + "basa " + p + " tres bon" + p + "fin")
            << Show(s);
        const size_t at = s.find("tres");
        ASSERT_NE(at, std::string::npos);
        // Only "tres" changes; the placeholders go back as they came, and writing back must
        // restore the original characters behind them.
        s.replace(at, 4, "tr\xE8s");
        t.ReplaceText(s);
    }
    const char expected[] = "Farine, œufs, kiełbasa 🍲 très bon\0fin";
    // The length is passed explicitly because the text contains a NUL, at which a plain C string
    // would end; the 1 taken off is the literal's own terminator.
    EXPECT_EQ(OnDisk()[0][0].properties[0].second, std::string(expected, sizeof expected - 1));
    EXPECT_EQ(OnDisk()[0][0].title, "Pierogi");
}

TEST_F(TraversalTest, ARecipeWhoseCookbookIsGoneIsNotClaimedSaved) {
    WriteBytes(path_, kTwoRecipes);
    // The cookbook is on the heap so that it can be destroyed while the selection and the
    // traversal still exist, which the fixture's book_ does not allow.
    auto book = std::make_unique<Cookbook>();
    ASSERT_EQ(book->Open(path_), CookbookResult::kOk);
    RTCRef<KRSelection> selection = book->Selection();
    info_.state = &state_;
    info_.selection = selection.get();
    const std::string before = ReadBytes(path_);
    {
        KRSpellEngine t(info_);
        std::string s;
        ASSERT_TRUE(t.NextText(s));
        t.ReplaceText("Blanquette de veau");
        book.reset();  // the host closed the cookbook under the check
    }
    // The commit made when the traversal is destroyed finds no cookbook to store into and must
    // report that. The recipe itself is still readable, since the message carries the replaced
    // title.
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].text.find("Blanquette de veau"), std::string::npos) << Show(Boxes()[0].text);
    EXPECT_EQ(ReadBytes(path_), before);
}

}  // namespace

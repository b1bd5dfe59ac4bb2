// The cookbook file behind the host's recipe documents: files that are refused (and never written),
// the round trip that keeps everything a file holds, and stores that fail at each step of the file
// layer without losing the file or the changes. Real files in a temporary directory throughout.
#include "platform/hostdocs/cookbook.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "platform/kernel/file.h"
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

class CookbookFileTest : public ::testing::Test {
  protected:
    void TearDown() override { ClearFileFaults(); }

    bool Logged(const std::string &part) {
        for (const std::string &line : log_.Lines())
            if (line.find(part) != std::string::npos) return true;
        return false;
    }

    TempDir dir_;
    LogFile log_;
    const std::string path_ = dir_.File("cookbook.json");
};

struct RefusedCase {
    const char *name;
    std::string bytes;
    CookbookResult result;
    const char *where;  // part of the message naming the place, or ""
};

TEST_F(CookbookFileTest, RefusedFilesGiveAClearResultAndAreNeverWritten) {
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
    };
    for (const RefusedCase &c : cases) {
        SCOPED_TRACE(c.name);
        log_.Clear();
        WriteBytes(path_, c.bytes);
        Cookbook book;
        EXPECT_EQ(book.Open(path_), c.result);
        EXPECT_FALSE(book.is_open());
        EXPECT_NE(book.error().find(c.where), std::string::npos) << book.error();
        EXPECT_FALSE(book.error().empty());
        EXPECT_TRUE(Logged("Cookbook: " + path_ + ": ")) << log_.Raw();
        EXPECT_EQ(book.Selection()->GetEntryCount(), 0);
        // Nothing can be stored from a refused file, forced or not.
        EXPECT_EQ(book.CommitChanges(true), 0);
        EXPECT_EQ(book.SaveDocument(true), 0);
        EXPECT_EQ(book.Store(), CookbookResult::kNotOpen);
        EXPECT_EQ(ReadBytes(path_), c.bytes);
        EXPECT_EQ(Names(dir_.path()), std::vector<std::string>{"cookbook.json"});
    }
}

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
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[1].size(), 0u);
    EXPECT_EQ(texts[2].size(), 0u);
    ASSERT_EQ(texts[0].size(), 1u);
    ASSERT_EQ(texts[3].size(), 1u);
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
    EXPECT_EQ(texts[0][0].properties, expected);
    EXPECT_EQ(texts[0][0].title, "Soupe à l'oignon");

    // Every recipe folded back in, modified or not, and stored.
    ASSERT_EQ(book.CommitChanges(true), 1);
    const std::string stored = ReadBytes(path_);
    EXPECT_EQ(nlohmann::ordered_json::parse(stored), nlohmann::ordered_json::parse(kRichCookbook));
    Cookbook again;
    ASSERT_EQ(again.Open(path_), CookbookResult::kOk) << again.error();
    EXPECT_EQ(again.Texts(), texts);
    // And what this code writes, it writes again byte for byte.
    ASSERT_EQ(again.SaveDocument(true), 1);
    EXPECT_EQ(ReadBytes(path_), stored);
    EXPECT_EQ(Names(dir_.path()), std::vector<std::string>{"cookbook.json"});
}

TEST_F(CookbookFileTest, EveryCutAndEveryFlippedByteGivesAResult) {
    const std::string good =
        R"({"sections":[{"recipes":[{"title":"Crêpes","ingredients":[{"name":"œufs"}]}]}]})";
    Cookbook full;
    ASSERT_EQ(full.Parse(good), CookbookResult::kOk);
    const auto texts = full.Texts();
    auto check = [&](const std::string &bytes) {
        Cookbook book;
        const CookbookResult result = book.Parse(bytes);
        if (result == CookbookResult::kOk) {
            EXPECT_TRUE(book.error().empty());
        } else {
            EXPECT_LT(static_cast<int>(result), 0);
            EXPECT_FALSE(book.error().empty());
        }
        return result;
    };
    for (size_t n = 0; n < good.size(); ++n)
        EXPECT_NE(check(good.substr(0, n)), CookbookResult::kOk) << n;
    for (size_t i = 0; i < good.size(); ++i) {
        for (char flip : {'\xFF', '"', '{', '\0'}) {
            std::string bytes = good;
            bytes[i] = flip;
            check(bytes);
        }
    }
}

TEST_F(CookbookFileTest, AFailedStoreKeepsTheOldFileAndTheChanges) {
    const std::string original =
        R"({"sections": [{"recipes": [{"title": "Gratin", "notes": "Four chaud"}]}]})";
    for (FileStep step : {FileStep::kCreate, FileStep::kWrite, FileStep::kFlush, FileStep::kRename}) {
        SCOPED_TRACE(static_cast<int>(step));
        WriteBytes(path_, original);
        Cookbook book;
        ASSERT_EQ(book.Open(path_), CookbookResult::kOk);
        RTCBookItem *recipe = book.Recipes(0)[0];
        RTCTextPropertyIterator it(recipe->GetPropertyList());
        RTCPropertyData data;
        data.SetStringValue("Four tr\xE8s chaud");
        ASSERT_TRUE(it.SetPropertyData(data, kANSIFormat));
        ASSERT_TRUE(recipe->IsModified());

        FailFileStep(step);
        EXPECT_EQ(book.CommitChanges(false), 0);
        EXPECT_EQ(ReadBytes(path_), original);
        EXPECT_EQ(Names(dir_.path()), std::vector<std::string>{"cookbook.json"});
        EXPECT_TRUE(recipe->IsModified());  // not safe yet
        EXPECT_TRUE(book.pending());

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
    EXPECT_TRUE(it.SetPropertyData(data, kANSIFormat));
    EXPECT_FALSE(recipe->IsModified());  // the same text is no change
    data.SetStringValue("Banyuls");
    EXPECT_FALSE(it.SetPropertyData(data, kUpdateAll));  // not a text format
    EXPECT_FALSE(recipe->IsModified());
    it.Next();
    EXPECT_FALSE(it.IsValid());
    EXPECT_FALSE(it.SetPropertyData(data, kANSIFormat));
    EXPECT_EQ(static_cast<RTCPropertyID>(it), RTCPropertyID{});
    // A cookbook without a file folds changes in and stores nothing.
    recipe->SetTitle("Flan parisien");
    EXPECT_EQ(book.CommitChanges(false), 1);
    EXPECT_NE(book.Serialize().find("Flan parisien"), std::string::npos);
    EXPECT_EQ(Names(dir_.path()), std::vector<std::string>{});
}

TEST_F(CookbookFileTest, RecipesOutlivingTheirCookbookLoseTheirOwner) {
    RTCRef<RTCObject> kept;
    {
        Cookbook book;
        ASSERT_EQ(book.Parse(R"({"sections": [{"recipes": [{"title": "Quiche"}]}]})"), CookbookResult::kOk);
        kept = book.Selection()->GetEntry(0)->GetItem(0);
        EXPECT_EQ(kept->GetOwner(), &book);
    }
    EXPECT_EQ(kept->GetOwner(), nullptr);
    // With nowhere to store the change, its own commit says so and the change stays.
    kept->SetTitle("Quiche lorraine");
    EXPECT_EQ(kept->Commit(), 0);
    EXPECT_TRUE(kept->IsModified());
}

TEST_F(CookbookFileTest, TheSampleCookbookOpens) {
    const char *source = getenv("ORTA_TEST_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    Cookbook book;
    ASSERT_EQ(book.Open(std::string(source) + "/samples/cookbook.json"), CookbookResult::kOk) << book.error();
    const auto texts = book.Texts();
    int empty = 0, readOnly = 0;
    for (const auto &section : texts) {
        empty += section.empty();
        for (const RecipeTexts &recipe : section)
            readOnly += recipe.readOnly;
    }
    EXPECT_EQ(empty, 1);
    EXPECT_EQ(readOnly, 1);
    EXPECT_FALSE(book.pending());
}

}  // namespace

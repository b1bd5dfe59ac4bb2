// Fuzz target for the cookbook reader and writer. Any bytes must give a result without a crash. A
// cookbook that is accepted must be stored as the very bytes it was read from while nothing changed;
// with every text changed (placeholders and all) it must read back as changed, and with the texts
// then set back it must be the same JSON document as before, so that nothing else was touched.
#include <stdint.h>

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_files.h"
#include "fuzz/fuzz_input.h"
#include "platform/hostdocs/cookbook.h"

using namespace orta::host;
using orta_fuzz::Require;
using Json = nlohmann::ordered_json;

namespace {

// The texts of every recipe on the code page 1252 side, as a check sees them.
struct Handed {
    RTCString title;
    std::vector<RTCString> properties;
};

std::vector<std::vector<Handed>> HandedTexts(Cookbook &book) {
    std::vector<std::vector<Handed>> out;
    for (int32_t s = 0; s < book.SectionCount(); ++s) {
        out.emplace_back();
        for (RTCBookItem *recipe : book.Recipes(s)) {
            Handed h;
            recipe->GetTitle(h.title);
            RTCTextPropertyIterator it(recipe->GetPropertyList());
            for (it.First(); it.IsValid(); it.Next()) {
                RTCPropertyData value;
                it.GetPropertyData(value);
                h.properties.push_back(value.GetStringValue());
            }
            out.back().push_back(std::move(h));
        }
    }
    return out;
}

// Sets every text of the cookbook to what texts holds for it, with suffix added (and the title only
// when titles is set), as a check writes corrections.
void SetTexts(Cookbook &book, const std::vector<std::vector<Handed>> &texts, const RTCString &suffix,
              bool titles) {
    for (int32_t s = 0; s < book.SectionCount(); ++s) {
        const auto recipes = book.Recipes(s);
        for (size_t r = 0; r < recipes.size(); ++r) {
            const Handed &h = texts[static_cast<size_t>(s)][r];
            if (titles) recipes[r]->SetTitle(h.title + suffix);
            RTCTextPropertyIterator it(recipes[r]->GetPropertyList());
            size_t i = 0;
            for (it.First(); it.IsValid(); it.Next(), ++i) {
                RTCPropertyData value;
                value.SetStringValue(h.properties[i] + suffix);
                Require(it.SetPropertyData(value, kANSIFormat));
            }
        }
    }
}

// Read-only recipes keep their stored texts; the others read back as changed.
void RequireStored(const Cookbook &book, const std::vector<std::vector<RecipeTexts>> &changed,
                   const std::vector<std::vector<RecipeTexts>> &original) {
    const auto back = book.Texts();
    Require(back.size() == changed.size());
    for (size_t s = 0; s < back.size(); ++s) {
        Require(back[s].size() == changed[s].size());
        for (size_t r = 0; r < back[s].size(); ++r)
            Require(back[s][r] == (changed[s][r].readOnly ? original[s][r] : changed[s][r]));
    }
}

enum Step { kParsed, kRecipes, kChangedAndBack };

std::string Consume(orta_fuzz::Input &in) {
    return in.Rest("cookbook");
}

void Run(const std::string &input, orta_fuzz::Reach *reach) {
    Cookbook book;
    const CookbookResult result = book.Parse(input);
    if (result != CookbookResult::kOk) {
        Require(static_cast<int>(result) < 0 && !book.error().empty() && !book.is_open());
        // Text the parser takes is refused as JSON for its depth only: the scanner that finds the
        // bytes of its strings never loses one.
        if (result == CookbookResult::kNotJson && Json::accept(input))
            Require(book.error().rfind("nested deeper than ", 0) == 0);
        return;
    }
    reach->Got(kParsed);
    const auto texts = book.Texts();
    const auto handed = HandedTexts(book);
    for (const auto &section : handed)
        if (!section.empty()) reach->Got(kRecipes);
    // Nothing changed, every recipe folded in: the bytes that were read.
    Require(book.Serialize() == input);
    Require(book.CommitChanges(true) == 1);
    Require(book.Serialize() == input);

    // A correction on every text, titles included (so recipes without one get one): one more word at
    // the end, whatever the text held.
    SetTexts(book, handed, " \xE9t\xE9", true);
    Require(book.CommitChanges(false) == 1);
    Cookbook third;
    Require(third.Parse(book.Serialize()) == CookbookResult::kOk);
    RequireStored(third, book.Texts(), texts);

    // The same without the titles, then every text set back in a cookbook read from the result: the
    // document is the one that was read, every number, key and value in its place.
    Cookbook other;
    Require(other.Parse(input) == CookbookResult::kOk);
    SetTexts(other, handed, " \"\\\x01", false);
    Require(other.CommitChanges(false) == 1);
    const std::string changedBytes = other.Serialize();
    Cookbook back;
    Require(back.Parse(changedBytes) == CookbookResult::kOk);
    RequireStored(back, other.Texts(), texts);
    SetTexts(back, handed, "", false);
    Require(back.CommitChanges(false) == 1);
    Require(Json::parse(back.Serialize()) == Json::parse(input));
    // And set back where they were changed, not a byte differs.
    SetTexts(other, handed, "", false);
    Require(other.CommitChanges(false) == 1);
    Require(other.Serialize() == input);
    reach->Got(kChangedAndBack);
}

}  // namespace

ORTA_FUZZ_TARGET(cookbook_fuzz, Consume, Run, {"parsed the cookbook", orta_fuzz::kMainPath},
                 {"handed out the texts of recipes", orta_fuzz::kMainPath},
                 {"stored changed texts and set them back", orta_fuzz::kMainPath})

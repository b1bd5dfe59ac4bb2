// The cookbook reader and writer. The file is outside input: its size and nesting are bounded before
// it is parsed, every value is checked for its type before use, and every failure is a result code
// with a message and one log line. The parsed document is kept whole, so that what this code does not
// know is written back as it was; each recipe text remembers where in the document it lives.
#include "platform/hostdocs/cookbook.h"

#include <nlohmann/json.hpp>

#include <string>
#include <utility>

#include "engine/orta.h"
#include "platform/kernel/file.h"
#include "platform/text/cp1252.h"

namespace orta::host {

using Json = nlohmann::ordered_json;
using JsonPointer = Json::json_pointer;

namespace {

// The text fields a recipe has once, in the order their properties come (ingredients and directions
// go between the description and the author).
struct FieldKey {
    const char *key;
    RTCTag tag;
};
constexpr FieldKey kLeadingFields[] = {{"description", kRecipeDescription}};
constexpr FieldKey kIngredientFields[] = {
    {"unit", kRecipeIngrUnit}, {"name", kRecipeIngrName}, {"preparation", kRecipeIngrPrep}};
constexpr FieldKey kTrailingFields[] = {{"author", kRecipeAuthor},
                                        {"source", kRecipeSource},
                                        {"copyright", kRecipeCopyright},
                                        {"altSource", kRecipeAltSource},
                                        {"altSourceLabel", kRecipeAltSourceLabel},
                                        {"notes", kRecipeNotes},
                                        {"servingIdeas", kRecipeServingIdeas},
                                        {"wine", kRecipeWine}};

// UTF-8 to code page 1252 for handing out. A NUL would end the text for every reader of terminated
// strings (and a correction written back would drop the rest), so it becomes a placeholder too, with
// the NUL set aside.
text::Cp1252Text ToCp1252(const std::string &utf8) {
    text::Cp1252Text converted = text::FromUtf8(utf8);
    if (converted.bytes.find('\0') == std::string::npos) return converted;
    text::Cp1252Text out;
    size_t next = 0;
    for (char c : converted.bytes) {
        if (static_cast<unsigned char>(c) == text::kPlaceholder) {
            out.bytes += c;
            if (next < converted.aside.size()) out.aside.push_back(converted.aside[next++]);
        } else if (c == '\0') {
            out.bytes += static_cast<char>(text::kPlaceholder);
            out.aside.emplace_back(1, '\0');
        } else {
            out.bytes += c;
        }
    }
    return out;
}

std::string ToUtf8(const text::Cp1252Text &t) {
    return text::ToUtf8(t.bytes, t.aside);
}

// Nesting depth of JSON text, strings skipped; stops counting once above the limit.
bool NestingWithin(std::string_view bytes, int limit) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (char c : bytes) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return false;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return true;
}

}  // namespace

// Where each recipe's texts live in the document.
struct Cookbook::Impl {
    struct Place {
        std::string recipe;                  // pointer to the recipe object
        std::vector<std::string> locations;  // pointer to each property's string, in property order
    };
    Json doc;
    std::vector<std::vector<Place>> places;  // by section, by recipe
};

const char *CookbookResultName(CookbookResult result) {
    switch (result) {
        case CookbookResult::kOk:
            return "ok";
        case CookbookResult::kCannotRead:
            return "cannot read the file";
        case CookbookResult::kTooLarge:
            return "file too large";
        case CookbookResult::kNotJson:
            return "not valid JSON";
        case CookbookResult::kWrongShape:
            return "not a cookbook";
        case CookbookResult::kNotOpen:
            return "no cookbook open";
        case CookbookResult::kWriteFailed:
            return "cannot write the file";
    }
    return "unknown result";
}

Cookbook::Cookbook() : impl_(std::make_unique<Impl>()) {}

Cookbook::~Cookbook() {
    Clear();
}

void Cookbook::Clear() {
    // Recipes may outlive their cookbook in someone's references: they must not reach it then.
    for (auto &section : sections_)
        for (auto &recipe : section)
            recipe->SetOwner(nullptr);
    sections_.clear();
    impl_->doc = Json();
    impl_->places.clear();
    open_ = false;
    folded_.clear();
}

CookbookResult Cookbook::Fail(CookbookResult result, const std::string &message) {
    error_ = message;
    DebugLogU("Cookbook: %s: %s: %s", path_.empty() ? "(no file)" : path_.c_str(), CookbookResultName(result),
              message.c_str());
    return result;
}

CookbookResult Cookbook::Open(const std::string &path) {
    Clear();
    path_ = path;
    kernel::ReadFile file;
    if (!file.Open(path)) return Fail(CookbookResult::kCannotRead, "cannot open " + path);
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = file.Read(buffer, sizeof buffer);
        if (n < 0) return Fail(CookbookResult::kCannotRead, "read error in " + path);
        if (n == 0) break;
        if (bytes.size() + static_cast<size_t>(n) > kMaxCookbookBytes)
            return Fail(CookbookResult::kTooLarge,
                        "larger than " + std::to_string(kMaxCookbookBytes) + " bytes");
        bytes.append(buffer, static_cast<size_t>(n));
    }
    // A refused file keeps its path for the messages only: nothing is stored while not open.
    return ParseBytes(bytes);
}

CookbookResult Cookbook::Parse(std::string_view bytes) {
    path_.clear();
    return ParseBytes(bytes);
}

CookbookResult Cookbook::ParseBytes(std::string_view bytes) {
    Clear();
    error_.clear();
    if (bytes.size() > kMaxCookbookBytes)
        return Fail(CookbookResult::kTooLarge, "larger than " + std::to_string(kMaxCookbookBytes) + " bytes");
    if (!NestingWithin(bytes, kMaxCookbookDepth))
        return Fail(CookbookResult::kNotJson, "nested deeper than " + std::to_string(kMaxCookbookDepth));
    Json doc;
    try {
        doc = Json::parse(bytes.begin(), bytes.end());
    } catch (const Json::exception &e) {
        return Fail(CookbookResult::kNotJson, e.what());
    }

    // The shape: {"sections": [{"recipes": [{...}, ...]}, ...]}, every known field of its type.
    auto shape = [this](const std::string &where, const char *what) {
        return Fail(CookbookResult::kWrongShape,
                    (where.empty() ? std::string("the document") : where) + ": " + what);
    };
    if (!doc.is_object()) return shape("", "not an object");
    auto sectionsIt = doc.find("sections");
    if (sectionsIt == doc.end() || !sectionsIt->is_array()) return shape("", "no \"sections\" array");

    std::vector<std::vector<RTCRef<RTCBookItem>>> sections;
    std::vector<std::vector<Impl::Place>> places;
    for (size_t s = 0; s < sectionsIt->size(); ++s) {
        const Json &section = (*sectionsIt)[s];
        const std::string sectionAt = "/sections/" + std::to_string(s);
        if (!section.is_object()) return shape(sectionAt, "not an object");
        sections.emplace_back();
        places.emplace_back();
        auto recipesIt = section.find("recipes");
        if (recipesIt == section.end() || recipesIt->is_null()) continue;
        if (!recipesIt->is_array()) return shape(sectionAt + "/recipes", "not an array");
        for (size_t r = 0; r < recipesIt->size(); ++r) {
            const Json &recipe = (*recipesIt)[r];
            const std::string at = sectionAt + "/recipes/" + std::to_string(r);
            if (!recipe.is_object()) return shape(at, "not an object");
            RTCRef<RTCBookItem> item(new RTCBookItem);
            Impl::Place place;
            place.recipe = at;
            // A text field: absent or null is no property; a string is one; anything else is refused.
            auto text = [&](const Json &holder, const std::string &holderAt, const char *key,
                            RTCPropertyID id, bool *bad) {
                auto it = holder.find(key);
                if (it == holder.end() || it->is_null()) return;
                if (!it->is_string()) {
                    *bad = true;
                    return;
                }
                item->GetPropertyList()->properties().push_back({id, ToCp1252(it->get<std::string>())});
                place.locations.push_back(holderAt + "/" + key);
            };
            bool bad = false;
            auto titleIt = recipe.find("title");
            if (titleIt != recipe.end() && !titleIt->is_null()) {
                if (!titleIt->is_string()) return shape(at + "/title", "not a string");
                item->title() = ToCp1252(titleIt->get<std::string>());
            }
            auto readOnlyIt = recipe.find("readOnly");
            if (readOnlyIt != recipe.end() && !readOnlyIt->is_null()) {
                if (!readOnlyIt->is_boolean()) return shape(at + "/readOnly", "not true or false");
                item->SetReadOnly(readOnlyIt->get<bool>());
            }
            for (const FieldKey &f : kLeadingFields) {
                text(recipe, at, f.key, {f.tag, 0}, &bad);
                if (bad) return shape(at + "/" + f.key, "not a string");
            }
            auto ingredientsIt = recipe.find("ingredients");
            if (ingredientsIt != recipe.end() && !ingredientsIt->is_null()) {
                if (!ingredientsIt->is_array()) return shape(at + "/ingredients", "not an array");
                for (size_t i = 0; i < ingredientsIt->size(); ++i) {
                    const Json &ingredient = (*ingredientsIt)[i];
                    const std::string ingredientAt = at + "/ingredients/" + std::to_string(i);
                    if (!ingredient.is_object()) return shape(ingredientAt, "not an object");
                    for (const FieldKey &f : kIngredientFields) {
                        text(ingredient, ingredientAt, f.key, {f.tag, static_cast<uint32_t>(i)}, &bad);
                        if (bad) return shape(ingredientAt + "/" + f.key, "not a string");
                    }
                }
            }
            auto directionsIt = recipe.find("directions");
            if (directionsIt != recipe.end() && !directionsIt->is_null()) {
                if (directionsIt->is_string()) {
                    text(recipe, at, "directions", {kRecipeDirectionText, 0}, &bad);
                } else if (directionsIt->is_array()) {
                    for (size_t i = 0; i < directionsIt->size(); ++i) {
                        const Json &step = (*directionsIt)[i];
                        if (step.is_null()) continue;
                        if (!step.is_string())
                            return shape(at + "/directions/" + std::to_string(i), "not a string");
                        item->GetPropertyList()->properties().push_back(
                            {{kRecipeDirectionText, static_cast<uint32_t>(i)},
                             ToCp1252(step.get<std::string>())});
                        place.locations.push_back(at + "/directions/" + std::to_string(i));
                    }
                } else {
                    return shape(at + "/directions", "not a string or an array of strings");
                }
            }
            for (const FieldKey &f : kTrailingFields) {
                text(recipe, at, f.key, {f.tag, 0}, &bad);
                if (bad) return shape(at + "/" + f.key, "not a string");
            }
            item->SetOwner(this);
            sections.back().push_back(std::move(item));
            places.back().push_back(std::move(place));
        }
    }
    impl_->doc = std::move(doc);
    impl_->places = std::move(places);
    sections_ = std::move(sections);
    open_ = true;
    return CookbookResult::kOk;
}

RTCRef<KRSelection> Cookbook::Selection() const {
    RTCRef<KRSelection> selection(new KRSelection);
    for (const auto &section : sections_) {
        RTCRef<KRSelectionEntry> entry(new KRSelectionEntry);
        for (const auto &recipe : section)
            entry->AddItem(recipe.get());
        selection->AddEntry(entry.get());
    }
    return selection;
}

std::vector<RTCBookItem *> Cookbook::Recipes(int32_t section) const {
    std::vector<RTCBookItem *> out;
    if (section < 0 || section >= SectionCount()) return out;
    for (const auto &recipe : sections_[static_cast<size_t>(section)])
        out.push_back(recipe.get());
    return out;
}

std::vector<std::vector<RecipeTexts>> Cookbook::Texts() const {
    std::vector<std::vector<RecipeTexts>> out;
    for (const auto &section : sections_) {
        out.emplace_back();
        for (const auto &recipe : section) {
            RecipeTexts t;
            t.title = ToUtf8(recipe->title());
            t.readOnly = recipe->IsReadOnly();
            for (const RTCProperty &p : recipe->GetPropertyList()->properties())
                t.properties.emplace_back(p.id, ToUtf8(p.text));
            out.back().push_back(std::move(t));
        }
    }
    return out;
}

void Cookbook::FoldRecipe(size_t s, size_t r) {
    RTCBookItem *recipe = sections_[s][r].get();
    const Impl::Place &place = impl_->places[s][r];
    Json &object = impl_->doc[JsonPointer(place.recipe)];
    const std::string title = ToUtf8(recipe->title());
    if (object.contains("title") || !title.empty()) object["title"] = title;
    const auto &properties = recipe->GetPropertyList()->properties();
    for (size_t i = 0; i < properties.size() && i < place.locations.size(); ++i)
        impl_->doc[JsonPointer(place.locations[i])] = ToUtf8(properties[i].text);
}

void Cookbook::Fold(bool all) {
    for (size_t s = 0; s < sections_.size(); ++s) {
        for (size_t r = 0; r < sections_[s].size(); ++r) {
            RTCBookItem *recipe = sections_[s][r].get();
            // A read-only recipe's changes never reach the document.
            if (recipe->IsReadOnly() || !(all || recipe->IsModified())) continue;
            FoldRecipe(s, r);
            folded_.emplace_back(s, r);
        }
    }
}

std::string Cookbook::Serialize() {
    if (!open_) return std::string();
    try {
        // Texts come back from the code page with their originals, so they are well-formed; replace
        // anything that is not rather than refuse to write.
        return impl_->doc.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
    } catch (const Json::exception &e) {
        Fail(CookbookResult::kWriteFailed, e.what());
        return std::string();
    }
}

CookbookResult Cookbook::Store() {
    if (!open_) return Fail(CookbookResult::kNotOpen, "nothing to store");
    if (path_.empty()) return CookbookResult::kOk;
    const std::string bytes = Serialize();
    if (bytes.empty()) return CookbookResult::kWriteFailed;
    kernel::ReplacementFile out;
    if (!out.Begin(path_) || !out.Write(bytes) || !out.Finish() || !out.Commit())
        return Fail(CookbookResult::kWriteFailed, kernel::LastFileError());
    error_.clear();
    return CookbookResult::kOk;
}

int Cookbook::CommitChanges(bool all) {
    if (!open_) return 0;
    Fold(all);
    return SaveDocument(false);
}

int Cookbook::SaveDocument(bool force) {
    if (!open_) return 0;
    if (folded_.empty() && !force) return 1;
    // What was folded in before is folded again, so that a change made since then is stored too.
    for (const auto &[s, r] : folded_)
        FoldRecipe(s, r);
    if (Store() != CookbookResult::kOk) return 0;
    // Only now are the recipes' changes safe: until the file holds them they stay modified, and the
    // next commit tries again.
    for (const auto &[s, r] : folded_)
        sections_[s][r]->SetModified(false);
    folded_.clear();
    return 1;
}

void Cookbook::Notify(const AFXChanged &change) {
    notices_.push_back(change.GetHint());
}

}  // namespace orta::host

// The cookbook reader and writer. The file is outside input: its size and nesting are bounded before
// it is parsed, every value is checked for its type before use, and every failure is a result code
// with a message and one log line. The file's bytes are kept as they were read and each recipe text
// remembers the bytes of its string, so that a store changes nothing but the strings that changed.
#include "platform/hostdocs/cookbook.h"

#include <string.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/orta.h"
#include "platform/kernel/file.h"
#include "platform/text/cp1252.h"

namespace orta::host {

using Json = nlohmann::ordered_json;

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
// strings (and a correction written back would drop the rest), so it becomes a placeholder too, which
// gives the NUL back on the way out as any placeholder gives back its original.
text::Cp1252Text ToCp1252(const std::string &utf8) {
    text::Cp1252Text converted = text::FromUtf8(utf8);
    if (converted.bytes.find('\0') == std::string::npos) return converted;
    std::replace(converted.bytes.begin(), converted.bytes.end(), '\0', static_cast<char>(text::kPlaceholder));
    converted.converted = converted.bytes;
    return converted;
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

// A value's bytes in the document: [begin, end). Empty only where a value is missing or to be added.
struct Span {
    size_t begin = 0, end = 0;
};

// Where the values of a JSON text lie in its bytes, once the parser has accepted the text. The
// parser keeps no positions, and its event interface reports none either (a handler would have to
// lex the bytes again), so this small scanner walks them itself. Because the text is known to be
// well-formed it only has to find where each value begins and ends; still, every step stops at the
// end of the bytes, and anything unexpected is a failure rather than a guess. Nested values are
// passed over by counting brackets, so nothing recurses.
class JsonSpans {
  public:
    struct Member {
        Span key;  // the key string, quotes included
        Span value;
    };

    explicit JsonSpans(std::string_view bytes) : bytes_(bytes) {}

    std::string_view Bytes(Span s) const { return bytes_.substr(s.begin, s.end - s.begin); }

    // The document's value, after a byte-order mark and white space.
    bool Root(Span *out) const {
        const size_t start = bytes_.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
        return ValueAt(SkipSpace(start), out);
    }

    // The members of an object, in their order.
    bool Members(Span object, std::vector<Member> *out) const {
        out->clear();
        if (object.end <= object.begin || At(object.begin) != '{') return false;
        size_t at = SkipSpace(object.begin + 1);
        if (At(at) == '}') return at + 1 == object.end;
        for (;;) {
            Member m;
            if (At(at) != '"' || !ValueAt(at, &m.key)) return false;
            at = SkipSpace(m.key.end);
            if (At(at) != ':' || !ValueAt(SkipSpace(at + 1), &m.value)) return false;
            out->push_back(m);
            at = SkipSpace(m.value.end);
            if (At(at) == '}') return at + 1 == object.end;
            if (At(at) != ',') return false;
            at = SkipSpace(at + 1);
        }
    }

    // The elements of an array, in their order.
    bool Elements(Span array, std::vector<Span> *out) const {
        out->clear();
        if (array.end <= array.begin || At(array.begin) != '[') return false;
        size_t at = SkipSpace(array.begin + 1);
        if (At(at) == ']') return at + 1 == array.end;
        for (;;) {
            Span element;
            if (!ValueAt(at, &element)) return false;
            out->push_back(element);
            at = SkipSpace(element.end);
            if (At(at) == ']') return at + 1 == array.end;
            if (At(at) != ',') return false;
            at = SkipSpace(at + 1);
        }
    }

    // The value of the last member with this key: the one the parser keeps when a key repeats. An
    // empty span when there is none.
    Span Find(const std::vector<Member> &members, std::string_view key) const {
        for (auto it = members.rbegin(); it != members.rend(); ++it)
            if (StringIs(it->key, key)) return it->value;
        return Span{};
    }

    bool IsString(Span s) const { return s.end >= s.begin + 2 && At(s.begin) == '"' && At(s.end - 1) == '"'; }

    // Whether the string at s reads as text, its escapes decoded as the parser decodes them. Compared
    // in place, without a copy: keys are compared many times over, and a file may hold millions.
    bool StringIs(Span s, std::string_view text) const {
        if (!IsString(s)) return false;
        size_t t = 0;
        auto take = [&](std::string_view part) {
            if (text.substr(t, part.size()) != part) return false;
            t += part.size();
            return true;
        };
        for (size_t i = s.begin + 1; i + 1 < s.end;) {
            if (bytes_[i] != '\\') {
                if (!take(bytes_.substr(i, 1))) return false;
                ++i;
                continue;
            }
            const char escaped = At(i + 1);
            const char *simple = strchr(kSimpleEscapes, escaped);
            if (escaped != '\0' && simple) {
                if (!take(std::string_view(&kSimpleValues[simple - kSimpleEscapes], 1))) return false;
                i += 2;
                continue;
            }
            uint32_t code = 0, low = 0;
            if (escaped != 'u' || !Hex4(i + 2, &code)) return false;
            i += 6;
            if (code >= 0xD800 && code < 0xDC00) {
                if (At(i) != '\\' || At(i + 1) != 'u' || !Hex4(i + 2, &low) || low < 0xDC00 || low >= 0xE000)
                    return false;
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                i += 6;
            }
            char utf8[4];
            size_t n = 0;
            if (code < 0x80) {
                utf8[n++] = static_cast<char>(code);
            } else if (code < 0x800) {
                utf8[n++] = static_cast<char>(0xC0 | code >> 6);
                utf8[n++] = static_cast<char>(0x80 | (code & 0x3F));
            } else if (code < 0x10000) {
                utf8[n++] = static_cast<char>(0xE0 | code >> 12);
                utf8[n++] = static_cast<char>(0x80 | (code >> 6 & 0x3F));
                utf8[n++] = static_cast<char>(0x80 | (code & 0x3F));
            } else {
                utf8[n++] = static_cast<char>(0xF0 | code >> 18);
                utf8[n++] = static_cast<char>(0x80 | (code >> 12 & 0x3F));
                utf8[n++] = static_cast<char>(0x80 | (code >> 6 & 0x3F));
                utf8[n++] = static_cast<char>(0x80 | (code & 0x3F));
            }
            if (!take(std::string_view(utf8, n))) return false;
        }
        return t == text.size();
    }

  private:
    // The escapes of one character and the characters they stand for.
    static constexpr char kSimpleEscapes[] = "\"\\/bfnrt";
    static constexpr char kSimpleValues[] = "\"\\/\b\f\n\r\t";

    // Four hexadecimal digits at `at`.
    bool Hex4(size_t at, uint32_t *out) const {
        uint32_t value = 0;
        for (size_t i = at; i < at + 4; ++i) {
            const char c = At(i);
            const int digit = c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
            if (digit < 0) return false;
            value = value << 4 | static_cast<uint32_t>(digit);
        }
        *out = value;
        return true;
    }

    // The byte at i; NUL past the end, which well-formed JSON never holds outside a string.
    char At(size_t i) const { return i < bytes_.size() ? bytes_[i] : '\0'; }

    size_t SkipSpace(size_t at) const {
        while (At(at) == ' ' || At(at) == '\t' || At(at) == '\n' || At(at) == '\r')
            ++at;
        return at;
    }

    // The whole value that begins at `at`.
    bool ValueAt(size_t at, Span *out) const {
        const char first = At(at);
        size_t i = at;
        if (first == '"') {
            for (++i; i < bytes_.size(); ++i) {
                if (bytes_[i] == '\\')
                    ++i;
                else if (bytes_[i] == '"')
                    break;
            }
            if (i >= bytes_.size()) return false;
            ++i;
        } else if (first == '{' || first == '[') {
            int depth = 0;
            bool inString = false;
            for (; i < bytes_.size(); ++i) {
                const char c = bytes_[i];
                if (inString) {
                    if (c == '\\')
                        ++i;
                    else if (c == '"')
                        inString = false;
                } else if (c == '"') {
                    inString = true;
                } else if (c == '{' || c == '[') {
                    ++depth;
                } else if ((c == '}' || c == ']') && --depth == 0) {
                    break;
                }
            }
            if (i >= bytes_.size()) return false;
            ++i;
        } else {
            // A number, true, false or null: up to the next separator.
            while (i < bytes_.size() &&
                   std::string_view(" \t\n\r,:]}[{\"").find(bytes_[i]) == std::string_view::npos)
                ++i;
            if (i == at) return false;
        }
        *out = Span{at, i};
        return true;
    }

    std::string_view bytes_;
};

// A text as JSON writes it: quoted, UTF-8 kept, quote, backslash and control characters escaped.
std::string Quoted(const std::string &utf8) {
    // Texts come back from the code page with their originals, so they are well-formed; replace
    // anything that is not rather than refuse to write.
    return Json(utf8).dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

// Where each recipe's texts live in the file's bytes. The document is never rebuilt: a store copies
// the bytes as read and puts the new form of each changed string in place of the old one.
struct Cookbook::Impl {
    // A string of the file, and the text a fold gave it when that is not what the file says.
    struct Text {
        Span span;  // quotes included
        std::optional<std::string> changed;
    };
    enum class TitleIs { kAbsent, kNull, kString };
    struct Place {
        TitleIs titleIs = TitleIs::kAbsent;
        // The title's value; for a recipe without one, the empty span where a new member goes, and
        // the bytes of that member before and after its value.
        Text title;
        std::string memberBefore, memberAfter;
        std::vector<Text> texts;  // each property's string, in property order
    };
    std::string bytes;                       // the file as read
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
    impl_->bytes.clear();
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
    std::string bytes;
    kernel::ClearFileError();
    switch (kernel::ReadWholeFile(path, kMaxCookbookBytes, &bytes)) {
        case kernel::ReadResult::kOk:
            break;
        case kernel::ReadResult::kTooLarge:
            return Fail(CookbookResult::kTooLarge, kernel::LastFileError());
        case kernel::ReadResult::kMissing:
        case kernel::ReadResult::kNotAFile:
        case kernel::ReadResult::kError:
            return Fail(CookbookResult::kCannotRead, kernel::LastFileError());
    }
    // A refused file keeps its path for the messages only: nothing is stored while not open.
    return ParseBytes(std::move(bytes));
}

CookbookResult Cookbook::Parse(std::string_view bytes) {
    path_.clear();
    return ParseBytes(std::string(bytes));
}

CookbookResult Cookbook::ParseBytes(std::string bytes) {
    Clear();
    error_.clear();
    if (bytes.size() > kMaxCookbookBytes)
        return Fail(CookbookResult::kTooLarge, "larger than " + std::to_string(kMaxCookbookBytes) + " bytes");
    if (!NestingWithin(bytes, kMaxCookbookDepth))
        return Fail(CookbookResult::kNotJson, "nested deeper than " + std::to_string(kMaxCookbookDepth));
    // The parser checks the whole text (UTF-8, escapes, numbers it can hold) and types every value;
    // the scanner then finds the bytes of the values this code may write.
    Json doc;
    try {
        doc = Json::parse(bytes.begin(), bytes.end());
    } catch (const Json::exception &e) {
        return Fail(CookbookResult::kNotJson, e.what());
    }
    const JsonSpans spans(bytes);
    using Member = JsonSpans::Member;
    using TitleIs = Impl::TitleIs;

    // The shape: {"sections": [{"recipes": [{...}, ...]}, ...]}, every known field of its type.
    auto shape = [this](const std::string &where, const char *what) {
        return Fail(CookbookResult::kWrongShape,
                    (where.empty() ? std::string("the document") : where) + ": " + what);
    };
    // The parser and the scanner saw different things: the bytes cannot be trusted to be rewritten.
    auto lost = [this](const std::string &where) {
        return Fail(CookbookResult::kNotJson, (where.empty() ? std::string("the document") : where) +
                                                  ": not found in the file's bytes");
    };
    if (!doc.is_object()) return shape("", "not an object");
    auto sectionsIt = doc.find("sections");
    if (sectionsIt == doc.end() || !sectionsIt->is_array()) return shape("", "no \"sections\" array");
    Span root;
    std::vector<Member> top;
    std::vector<Span> sectionSpans;
    if (!spans.Root(&root) || !spans.Members(root, &top) || top.empty() ||
        !spans.Elements(spans.Find(top, "sections"), &sectionSpans) ||
        sectionSpans.size() != sectionsIt->size())
        return lost("/sections");
    // How this document writes a member, for a title added to an empty recipe.
    const std::string_view documentColon = spans.Bytes({top[0].key.end, top[0].value.begin});

    std::vector<std::vector<RTCRef<RTCBookItem>>> sections;
    std::vector<std::vector<Impl::Place>> places;
    std::vector<Member> sectionMembers, members, ingredientMembers;
    std::vector<Span> recipeSpans, elements;
    for (size_t s = 0; s < sectionsIt->size(); ++s) {
        const Json &section = (*sectionsIt)[s];
        const std::string sectionAt = "/sections/" + std::to_string(s);
        if (!section.is_object()) return shape(sectionAt, "not an object");
        sections.emplace_back();
        places.emplace_back();
        auto recipesIt = section.find("recipes");
        if (recipesIt == section.end() || recipesIt->is_null()) continue;
        if (!recipesIt->is_array()) return shape(sectionAt + "/recipes", "not an array");
        if (!spans.Members(sectionSpans[s], &sectionMembers) ||
            !spans.Elements(spans.Find(sectionMembers, "recipes"), &recipeSpans) ||
            recipeSpans.size() != recipesIt->size())
            return lost(sectionAt + "/recipes");
        for (size_t r = 0; r < recipesIt->size(); ++r) {
            const Json &recipe = (*recipesIt)[r];
            const std::string at = sectionAt + "/recipes/" + std::to_string(r);
            if (!recipe.is_object()) return shape(at, "not an object");
            if (!spans.Members(recipeSpans[r], &members)) return lost(at);
            RTCRef<RTCBookItem> item(new RTCBookItem);
            Impl::Place place;
            // A text field: absent or null is no property; a string is one; anything else is refused.
            enum class Field { kTaken, kNotString, kLost };
            auto text = [&](const Json &holder, const std::vector<Member> &holderMembers, const char *key,
                            RTCPropertyID id) {
                auto it = holder.find(key);
                if (it == holder.end() || it->is_null()) return Field::kTaken;
                if (!it->is_string()) return Field::kNotString;
                const Span span = spans.Find(holderMembers, key);
                if (!spans.IsString(span)) return Field::kLost;
                item->GetPropertyList()->properties().push_back({id, ToCp1252(it->get<std::string>())});
                place.texts.push_back({span, std::nullopt});
                return Field::kTaken;
            };
            auto refused = [&](Field f, const std::string &where) {
                return f == Field::kNotString ? shape(where, "not a string") : lost(where);
            };

            auto titleIt = recipe.find("title");
            if (titleIt != recipe.end() && !titleIt->is_null()) {
                if (!titleIt->is_string()) return shape(at + "/title", "not a string");
                item->title() = ToCp1252(titleIt->get<std::string>());
                place.titleIs = TitleIs::kString;
            } else if (titleIt != recipe.end()) {
                place.titleIs = TitleIs::kNull;
            }
            if (place.titleIs != TitleIs::kAbsent) {
                place.title.span = spans.Find(members, "title");
                if (place.titleIs == TitleIs::kString ? !spans.IsString(place.title.span)
                                                      : spans.Bytes(place.title.span) != "null")
                    return lost(at + "/title");
            } else if (members.empty()) {
                // Nothing to take the style from but the document's own members.
                const size_t inside = recipeSpans[r].begin + 1;
                place.title.span = {inside, inside};
                place.memberBefore = "\"title\"" + std::string(documentColon);
            } else {
                // A new first member, spaced as the first one is and separated as the members are.
                const Member &first = members[0];
                const std::string_view colon = spans.Bytes({first.key.end, first.value.begin});
                const std::string_view opening = spans.Bytes({recipeSpans[r].begin + 1, first.key.begin});
                std::string separator;
                if (members.size() > 1)
                    separator = spans.Bytes({first.value.end, members[1].key.begin});
                else if (opening.empty() && colon.back() == ' ')
                    separator = ", ";
                else
                    separator = "," + std::string(opening);
                place.title.span = {first.key.begin, first.key.begin};
                place.memberBefore = "\"title\"" + std::string(colon);
                place.memberAfter = std::move(separator);
            }
            auto readOnlyIt = recipe.find("readOnly");
            if (readOnlyIt != recipe.end() && !readOnlyIt->is_null()) {
                if (!readOnlyIt->is_boolean()) return shape(at + "/readOnly", "not true or false");
                item->SetReadOnly(readOnlyIt->get<bool>());
            }
            for (const FieldKey &f : kLeadingFields)
                if (Field got = text(recipe, members, f.key, {f.tag, 0}); got != Field::kTaken)
                    return refused(got, at + "/" + f.key);
            auto ingredientsIt = recipe.find("ingredients");
            if (ingredientsIt != recipe.end() && !ingredientsIt->is_null()) {
                if (!ingredientsIt->is_array()) return shape(at + "/ingredients", "not an array");
                if (!spans.Elements(spans.Find(members, "ingredients"), &elements) ||
                    elements.size() != ingredientsIt->size())
                    return lost(at + "/ingredients");
                for (size_t i = 0; i < ingredientsIt->size(); ++i) {
                    const Json &ingredient = (*ingredientsIt)[i];
                    const std::string ingredientAt = at + "/ingredients/" + std::to_string(i);
                    if (!ingredient.is_object()) return shape(ingredientAt, "not an object");
                    if (!spans.Members(elements[i], &ingredientMembers)) return lost(ingredientAt);
                    for (const FieldKey &f : kIngredientFields)
                        if (Field got =
                                text(ingredient, ingredientMembers, f.key, {f.tag, static_cast<uint32_t>(i)});
                            got != Field::kTaken)
                            return refused(got, ingredientAt + "/" + f.key);
                }
            }
            auto directionsIt = recipe.find("directions");
            if (directionsIt != recipe.end() && !directionsIt->is_null()) {
                if (directionsIt->is_string()) {
                    if (Field got = text(recipe, members, "directions", {kRecipeDirectionText, 0});
                        got != Field::kTaken)
                        return refused(got, at + "/directions");
                } else if (directionsIt->is_array()) {
                    if (!spans.Elements(spans.Find(members, "directions"), &elements) ||
                        elements.size() != directionsIt->size())
                        return lost(at + "/directions");
                    for (size_t i = 0; i < directionsIt->size(); ++i) {
                        const Json &step = (*directionsIt)[i];
                        const std::string stepAt = at + "/directions/" + std::to_string(i);
                        if (step.is_null()) continue;
                        if (!step.is_string()) return shape(stepAt, "not a string");
                        if (!spans.IsString(elements[i])) return lost(stepAt);
                        item->GetPropertyList()->properties().push_back(
                            {{kRecipeDirectionText, static_cast<uint32_t>(i)},
                             ToCp1252(step.get<std::string>())});
                        place.texts.push_back({elements[i], std::nullopt});
                    }
                } else {
                    return shape(at + "/directions", "not a string or an array of strings");
                }
            }
            for (const FieldKey &f : kTrailingFields)
                if (Field got = text(recipe, members, f.key, {f.tag, 0}); got != Field::kTaken)
                    return refused(got, at + "/" + f.key);
            item->SetOwner(this);
            sections.back().push_back(std::move(item));
            places.back().push_back(std::move(place));
        }
    }
    impl_->bytes = std::move(bytes);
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
            t.title = text::ToUtf8(recipe->title());
            t.readOnly = recipe->IsReadOnly();
            for (const RTCProperty &p : recipe->GetPropertyList()->properties())
                t.properties.emplace_back(p.id, text::ToUtf8(p.text));
            out.back().push_back(std::move(t));
        }
    }
    return out;
}

void Cookbook::FoldRecipe(size_t s, size_t r) {
    RTCBookItem *recipe = sections_[s][r].get();
    Impl::Place &place = impl_->places[s][r];
    const JsonSpans spans(impl_->bytes);
    // A text the file already holds stays as the file writes it; only a different one is replaced.
    auto fold = [&](Impl::Text &text, std::string utf8, bool same) {
        if (same)
            text.changed.reset();
        else
            text.changed = std::move(utf8);
    };
    std::string title = text::ToUtf8(recipe->title());
    // A recipe without a title (absent or null) gets one only when it has a non-empty one now.
    const bool sameTitle =
        place.titleIs == Impl::TitleIs::kString ? spans.StringIs(place.title.span, title) : title.empty();
    fold(place.title, std::move(title), sameTitle);
    const auto &properties = recipe->GetPropertyList()->properties();
    for (size_t i = 0; i < properties.size() && i < place.texts.size(); ++i) {
        std::string utf8 = text::ToUtf8(properties[i].text);
        const bool same = spans.StringIs(place.texts[i].span, utf8);
        fold(place.texts[i], std::move(utf8), same);
    }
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
    struct Edit {
        Span span;
        std::string bytes;
    };
    std::vector<Edit> edits;
    try {
        for (const auto &section : impl_->places) {
            for (const Impl::Place &place : section) {
                if (place.title.changed) {
                    std::string quoted = Quoted(*place.title.changed);
                    if (place.titleIs == Impl::TitleIs::kAbsent)
                        quoted = place.memberBefore + quoted + place.memberAfter;
                    edits.push_back({place.title.span, std::move(quoted)});
                }
                for (const Impl::Text &text : place.texts)
                    if (text.changed) edits.push_back({text.span, Quoted(*text.changed)});
            }
        }
    } catch (const Json::exception &e) {
        Fail(CookbookResult::kWriteFailed, e.what());
        return std::string();
    }
    // Properties come in a check's order, not the file's: put the edits in the file's order.
    std::sort(edits.begin(), edits.end(),
              [](const Edit &a, const Edit &b) { return a.span.begin < b.span.begin; });
    const std::string &bytes = impl_->bytes;
    std::string out;
    out.reserve(bytes.size());
    size_t copied = 0;
    for (const Edit &edit : edits) {
        // Every edit is a value of its own; two that overlap would mean the places were mislaid.
        if (edit.span.begin < copied || edit.span.end > bytes.size()) {
            Fail(CookbookResult::kWriteFailed, "two changed texts claim the same bytes");
            return std::string();
        }
        out.append(bytes, copied, edit.span.begin - copied);
        out += edit.bytes;
        copied = edit.span.end;
    }
    out.append(bytes, copied, std::string::npos);
    return out;
}

CookbookResult Cookbook::Store() {
    if (!open_) return Fail(CookbookResult::kNotOpen, "nothing to store");
    if (path_.empty()) return CookbookResult::kOk;
    const std::string bytes = Serialize();
    if (bytes.empty()) return CookbookResult::kWriteFailed;
    kernel::ReplacementFile out;
    kernel::ClearFileError();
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

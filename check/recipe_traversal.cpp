// The recipe traversal over the host's recipe documents: entries, then items, then fields, with the
// title of a recipe before its text properties. Settings are read through the spell state at every
// test, so a change made in the options dialog shows at the next field.
#include "check/recipe_traversal.h"

#include "engine/orta.h"
#include "host/message_format.h"
#include "platform/ui/user_interface.h"
#include "resources/resources.h"

namespace orta::check {

using host::RTCString;
using host::RTCTag;
using host::SpellState;

namespace {

// The field table, in the order the labels have in the string table.
struct FieldRow {
    RTCTag tag;
    int16_t (SpellState::*enabled)();
};
const FieldRow kFieldRows[KRSpellEngine::kFieldCount] = {
    {host::kRecipeTitle, &SpellState::GetIncludeTitle},
    {host::kRecipeDescription, &SpellState::GetIncludeDescription},
    {host::kRecipeIngrUnit, &SpellState::GetIncludeIngredients},
    {host::kRecipeIngrName, &SpellState::GetIncludeIngredients},
    {host::kRecipeIngrPrep, &SpellState::GetIncludeIngredients},
    {host::kRecipeDirectionText, &SpellState::GetIncludeDirections},
    {host::kRecipeAuthor, &SpellState::GetIncludeAuthor},
    {host::kRecipeSource, &SpellState::GetIncludeSource},
    {host::kRecipeCopyright, &SpellState::GetIncludeCopyright},
    {host::kRecipeAltSource, &SpellState::GetIncludeAltSource},
    {host::kRecipeAltSourceLabel, &SpellState::GetIncludeAltSource},
    {host::kRecipeNotes, &SpellState::GetIncludeNotes},
    {host::kRecipeServingIdeas, &SpellState::GetIncludeServingIdeas},
    {host::kRecipeWine, &SpellState::GetIncludeSuggestedWine},
};

constexpr int kUndefinedLabel = res::kLastFieldLabel;  // "(indéfini)"

}  // namespace

KRSpellEngine::KRSpellEngine(host::SPELL_CHECK_DLG_INFO &info_) : info(info_) {
    fieldTable = std::make_unique<Field[]>(kFieldCount);
    for (int32_t i = 0; i < kFieldCount; ++i)
        fieldTable[i] = {kFieldRows[i].tag, res::ResourceString(res::kFirstFieldLabel + i),
                         kFieldRows[i].enabled};
    propertyId = host::RTCPropertyID{host::kRTCDefaultPropertyType, 0};
    currentText.clear();
    // Nothing is held yet, so starting commits nothing.
    Reset();
}

KRSpellEngine::~KRSpellEngine() {
    CommitRecipe();
    iterator.reset();
    propertyList = nullptr;
    recipe.Reset();
    entry.Reset();
}

void KRSpellEngine::Reset() {
    // A restart after the end still holds the last recipe: its corrections are kept, not dropped.
    CommitRecipe();
    entryValid = 1;
    recipeValid = 0;
    fieldValid = 0;
    firstProperty = 1;
    entry.Reset();
    recipe.Reset();
    propertyList = nullptr;
    entryIndex = 0;
    itemIndex = 0;
    entryCount = -1;
    itemCount = -1;
}

bool KRSpellEngine::IsFieldEnabled(RTCTag tag) {
    for (int32_t i = 0; i < fieldCount; ++i) {
        if (fieldTable[i].tag != tag) continue;
        SpellState *state = info.state;
        if (!state || (state->*fieldTable[i].enabled)() == 0) return false;
        fieldIndex = i;
        return true;
    }
    return false;
}

bool KRSpellEngine::NextEntry() {
    bool result = false;
    if (entryCount == -1) {
        entryIndex = 0;
        entryCount = info.selection ? info.selection->GetEntryCount() : 0;
    }
    while (entryIndex < entryCount) {
        entry = info.selection->GetEntry(entryIndex);
        ++entryIndex;
        itemIndex = 0;
        itemCount = entry ? entry->GetItemCount() : 0;
        if (itemCount > 0) {
            result = true;
            break;
        }
    }
    entryValid = result;
    return result;
}

bool KRSpellEngine::OpenNextRecipe() {
    bool result = false;
    for (;;) {
        do {
            if (!entry || itemIndex >= itemCount) {
                // The recipe stays held, uncommitted: it is committed when the next one is opened or
                // when the traversal starts again or goes.
                recipeValid = 0;
                return false;
            }
            CommitRecipe();
            iterator.reset();
            propertyList = nullptr;
            recipe = entry->GetItem(itemIndex);
            ++itemIndex;
        } while (!recipe);
        auto *book = dynamic_cast<host::RTCBookItem *>(recipe.get());
        if (!book) continue;  // an item that is no recipe has no fields
        propertyList = book->GetPropertyList();
        iterator = std::make_unique<host::RTCTextPropertyIterator>(propertyList);
        iterator->First();
        break;
    }
    firstProperty = 1;
    titleField = 1;
    result = true;
    recipeValid = result;
    return result;
}

bool KRSpellEngine::NextField() {
    bool found = false;
    if (titleField) {
        if (!IsFieldEnabled(host::kRecipeTitle)) {
            titleField = 0;
        } else {
            RTCString title;
            recipe->GetTitle(title);
            if (title.empty()) {
                titleField = 0;
            } else {
                found = true;
                propertyId = host::RTCPropertyID{host::kRecipeTitle, 0};
                currentText = title;
            }
        }
    }
    if (!titleField) {
        if (firstProperty)
            firstProperty = 0;  // the iterator stays on its first property
        else if (iterator)
            iterator->Next();
    }
    while (!found && iterator && iterator->IsValid()) {
        const host::RTCPropertyID id = *iterator;
        if (IsFieldEnabled(id.tag)) {
            host::RTCPropertyData data;
            iterator->GetPropertyData(data);
            const RTCString &value = data.GetStringValue();
            if (!value.empty()) {
                found = true;
                propertyId = id;
                currentText = value;
            }
        }
        if (!found) iterator->Next();
    }
    fieldValid = found;
    return found;
}

bool KRSpellEngine::NextText(RTCString &out) {
    titleField = 0;
    bool found = false;
    while (!found) {
        if (fieldValid)
            found = NextField();
        else if (recipeValid)
            fieldValid = OpenNextRecipe();
        else if (entryValid)
            recipeValid = NextEntry();
        else
            break;
    }
    if (found) out = currentText;
    return found;
}

bool KRSpellEngine::NextRecipe(RTCString &out) {
    if (!entryValid && !recipeValid && !fieldValid) return false;
    while (!recipeValid && entryValid)
        recipeValid = NextEntry();
    if (recipeValid) fieldValid = OpenNextRecipe();
    // The new recipe's texts begin with its title: NextText ends the title state of the last call,
    // so the next field is asked for directly here.
    if (fieldValid) {
        if (NextField()) {
            out = currentText;
            return true;
        }
    }
    return NextText(out);
}

void KRSpellEngine::ReplaceText(const RTCString &text) {
    if (!recipe) return;
    if (titleField) {
        recipe->SetTitle(text);
        return;
    }
    if (!iterator) return;
    host::RTCPropertyData data;
    data.SetStringValue(text);
    iterator->SetPropertyData(data, host::kANSIFormat);
}

bool KRSpellEngine::CheckReadOnly(bool show) {
    if (!recipe || !recipe->IsReadOnly()) return false;
    if (show) {
        RTCString title;
        recipe->GetTitle(title);
        const RTCString format = host::HostString(host::kReadOnlyRecipeString);
        char message[host::kMessageSize];
        host::FormatMessageText(format.c_str(), title.c_str(), host::MessageArg(), message, sizeof message);
        // The user interface has one kind of box; the warning goes out as the host's text.
        ui::CurrentUserInterface().ShowMessageBox(message, std::string());
    }
    return true;
}

bool KRSpellEngine::GetRecipeName(RTCString &out) {
    if ((!entryValid && !recipeValid && !fieldValid) || !entry) {
        out = res::ResourceString(kUndefinedLabel);
    } else {
        int32_t index = itemIndex - 1;
        if (index > itemCount - 1) index = itemCount - 1;
        if (index < 0) index = 0;
        entry->GetItemName(index, out);
    }
    return !out.empty();
}

bool KRSpellEngine::GetFieldName(RTCString &out) {
    if (!entryValid && !recipeValid && !fieldValid)
        out = res::ResourceString(kUndefinedLabel);
    else
        out = fieldTable[fieldIndex].label;
    return !out.empty();
}

void KRSpellEngine::CommitRecipe() {
    if (!recipe || !recipe->IsModified()) return;
    if (CheckReadOnly(true)) return;
    host::RTCOwner *owner = recipe->GetOwner();
    int committed = 0;
    if (!owner) {
        committed = recipe->Commit();
    } else {
        committed = owner->CommitChanges(false);
        if (committed == 0) committed = owner->SaveDocument(false);
        if (committed != 0) {
            KRRTCObjectChanged change;
            owner->Notify(change);
        }
    }
    if (committed != 0) return;
    // Nothing took the changes: they stay with the recipe (and its document stores them with its next
    // successful commit); the user is told now rather than left believing they are saved.
    RTCString title;
    recipe->GetTitle(title);
    const std::string reason = owner ? owner->FailureReason() : std::string();
    DebugLogU("KRSpellEngine: recipe \"%s\" could not be committed%s%s", title.c_str(),
              reason.empty() ? "" : ": ", reason.c_str());
    host::ShowFailure(kErrorSavingRecipeText, host::kCheckSpellingTitle, title.c_str(), reason);
}

}  // namespace orta::check

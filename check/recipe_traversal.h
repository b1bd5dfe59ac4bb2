// The recipe traversal: walks the recipes of a host selection and, inside each, the text fields the
// user chose to check, handing out one non-empty text at a time (code page 1252). A corrected text is
// written back into the field it came from; a changed recipe is committed, and its owner notified,
// when the traversal leaves it, when it starts again and when it is destroyed. The check-selections
// dialog derives from it and feeds each text to the check controller.
#ifndef ORTA_CHECK_RECIPE_TRAVERSAL_H
#define ORTA_CHECK_RECIPE_TRAVERSAL_H

#include <stdint.h>

#include <memory>

#include "host/settings.h"
#include "host/spell_state.h"
#include "platform/hostdocs/host_docs.h"

namespace orta::check {

// The notice a committed recipe's owner gets: everything about the object is to be shown again.
class KRRTCObjectChanged : public host::AFXChanged {
  public:
    host::RTCTag GetHint() const override { return hint; }
    int32_t first = 0;
    int32_t second = 0;
    host::RTCTag hint = host::kUpdateAll;
};

// Shown (and logged) when a changed recipe could not be stored by its owner.
inline constexpr host::TextKey kErrorSavingRecipeText = {"ErrorSavingRecipeStr", "Can't save recipe %s"};

class KRSpellEngine {
  public:
    // One recipe field: its tag, its label (code page 1252, from the string table) and the spell-state
    // getter of the setting that switches it on.
    struct Field {
        host::RTCTag tag;
        host::RTCString label;
        int16_t (host::SpellState::*enabled)();
    };
    static constexpr int32_t kFieldCount = 14;

    // info gives the selection and the spell state; it must outlive the traversal.
    explicit KRSpellEngine(host::SPELL_CHECK_DLG_INFO &info);
    // Commits the current recipe, then lets go of everything.
    virtual ~KRSpellEngine();
    KRSpellEngine(const KRSpellEngine &) = delete;
    KRSpellEngine &operator=(const KRSpellEngine &) = delete;

    // Starts again from the first entry. A changed recipe still held is committed first, so that
    // starting over never drops the corrections of the recipe checked last.
    void Reset();
    // True with the next non-empty text of an enabled field in out; false when the selection is
    // exhausted (out untouched).
    bool NextText(host::RTCString &out);
    // Leaves the current recipe (committing it when changed) and hands out the first text of the next
    // one, as NextText. False, out untouched, when nothing is left.
    bool NextRecipe(host::RTCString &out);
    // Writes text over the whole current field (title or property).
    void ReplaceText(const host::RTCString &text);
    // Whether the current recipe is read-only; with show, the host's warning is shown too.
    bool CheckReadOnly(bool show);
    // Names for display (string 16068 when nothing is current); true when not empty.
    bool GetRecipeName(host::RTCString &out);
    bool GetFieldName(host::RTCString &out);
    // The field's setting, read from the spell state now (off when the session cannot be opened, or
    // for a tag of no field); records the field's index when on.
    bool IsFieldEnabled(host::RTCTag tag);

  protected:
    bool NextEntry();
    bool OpenNextRecipe();
    bool NextField();
    void CommitRecipe();

    // Traversal state.
    int32_t entryValid = 0, recipeValid = 0, fieldValid = 0;
    int32_t titleField = 0;
    host::RTCRef<host::KRSelectionEntry> entry;
    host::RTCRef<host::RTCObject> recipe;
    host::RTCPropertyList *propertyList = nullptr;
    std::unique_ptr<host::RTCTextPropertyIterator> iterator;
    host::RTCPropertyID propertyId;
    int32_t entryCount = -1, entryIndex = 0;
    int32_t itemCount = -1, itemIndex = 0;
    host::RTCString currentText;
    int32_t firstProperty = 1;
    std::unique_ptr<Field[]> fieldTable;
    int32_t fieldIndex = 0;
    int32_t fieldCount = kFieldCount;
    host::SPELL_CHECK_DLG_INFO &info;
};

}  // namespace orta::check

#endif

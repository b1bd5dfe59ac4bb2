// The resume procedure and the user actions of both check dialogs, written once. What differs between
// the dialogs (their fields, their suggestion list, the edit control they mirror changes into, what
// happens at the end of a text) is asked of the dialog through CheckDialogHost, so the procedure has
// no window code and runs headless in tests.
#ifndef ORTA_CHECK_RESUME_H
#define ORTA_CHECK_RESUME_H

#include <stdint.h>

#include "check/controller.h"

namespace orta::check {

class CheckDialogHost {
  public:
    virtual ~CheckDialogHost() = default;

    // Which dialog this is: the check-spelling dialog clears its list before checking on, the
    // check-selections dialog after each result, and it dispatches waiting messages in between.
    virtual CheckDialog dialog() const = 0;
    virtual void ClearSuggestions() = 0;
    virtual void RefreshButtons() = 0;
    // Check-selections: handle the messages waiting for the dialog (a button may be pressed meanwhile).
    virtual void DispatchWaitingMessages() {}
    // Whether the dialog is closing (a waiting Close was handled): the procedure stops at once, so that
    // no further text is loaded, changed or committed after the user closed the check.
    virtual bool Closing() const { return false; }
    // The end of the text: true when a next text has been loaded and checking goes on (check
    // selections), false when the procedure ends (check spelling shows that no error is left).
    virtual bool EndOfText() = 0;
    // Mirrors a change into the edit control or context pane: length bytes at start become text.
    // False when the control cannot take it.
    virtual bool MirrorChange(uint32_t start, uint32_t length, const char *text) = 0;
    // Check-selections: writes the block's text back into the recipe field after a change.
    virtual void WriteBack() {}
    // The dialog's fields. Setting the problem word or the replacement field also sets the
    // controller's word or other word, as the fields' change notifications do.
    virtual void SetProblemWord(const char *word) = 0;
    virtual void SetReplacement(const char *text) = 0;
    virtual void SetLabel(const char *text) = 0;
    virtual void AddSuggestion(const char *text) = 0;
    virtual void SelectInMirror(uint32_t start, uint32_t length) = 0;
};

// Checks on from the cursor until a problem is shown or the checking ends, making automatic changes
// on the way (a change whose text keeps producing changes is followed five times, then skipped).
void RunResumeProcedure(SpellState &s, CheckDialogHost &host);

// The user's actions; each ends by resuming.
void ActionIgnore(SpellState &s, CheckDialogHost &host);
void ActionIgnoreAll(SpellState &s, CheckDialogHost &host);
// Change with the replacement field's text; an empty field deletes the word.
void ActionChange(SpellState &s, CheckDialogHost &host);
void ActionChangeAll(SpellState &s, CheckDialogHost &host);
// Adds the word to the user dictionary file (a message if that fails), then skips it.
void ActionAdd(SpellState &s, CheckDialogHost &host);

}  // namespace orta::check

#endif

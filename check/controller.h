// The check controller: one text and one engine block on it, kept in the spell state, walked from
// problem to problem with the user's actions (ignore, ignore all, change, change all, delete, suggest).
// Every operation first opens the engine session if it is not open; without a session, or without a
// block, an operation does nothing and gives the value its comment names.
#ifndef ORTA_CHECK_CONTROLLER_H
#define ORTA_CHECK_CONTROLLER_H

#include <stdint.h>

#include "host/settings.h"
#include "host/spell_state.h"

namespace orta::check {

using host::SpellState;

// Loads a copy of text (with room to grow: a quarter of its length, at least 256 bytes) and opens a
// block on it. The session id, or ORTA_ERR_NO_MEMORY, or the session's failure code. A block that
// cannot be opened is logged ("ORTA_OpenBlock returned %hd") and leaves the controller empty.
int16_t ORTAU_SetText(SpellState &s, const char *text);
// The current text, terminated at the block's length; "" when there is none.
const char *ORTAU_GetText(SpellState &s);
// Checks on from the cursor: the result flags at the next problem word, or ORTA_RESULT_END_OF_BLOCK
// (also without a session or block, and after an engine failure, which is logged). With AutoCorrect
// off, an automatic change is offered as a conditional one unless this session's change-all made it.
int16_t ORTAU_Resume(SpellState &s);
// Moves to the next word: 1, or 0 when there is none.
int16_t ORTAU_Skip(SpellState &s);
// Ignores the current word for the rest of the session, then skips it.
void ORTAU_IgnoreAll(SpellState &s);
// Replaces the current word by the other word: 0 or the engine's code.
int16_t ORTAU_Replace(SpellState &s);
// Replaces it and changes it the same way for the rest of the session: a negative code, or 1 when the
// change was remembered, 0 when not (the replacement equals the word).
int16_t ORTAU_ReplaceAll(SpellState &s);
// Deletes the current word with the white space before it (the deleted bytes go to the word
// buffer): the offset where text was removed, or a negative value (-1 without a session or block).
int32_t ORTAU_Delete(SpellState &s);
// Fills the suggestion list for the current word at the current depth (kept only within the score
// floor and spread of the best), then deepens the next call's search.
void ORTAU_Suggest(SpellState &s);
int16_t ORTAU_GetSuggestionCount(SpellState &s);
// The text of suggestion index, or null when there is none.
const char *ORTAU_GetSuggestion(SpellState &s, int16_t index);
int16_t ORTAU_GetSuggestDepth(SpellState &s);
char *ORTAU_GetWord(SpellState &s);
char *ORTAU_GetOtherWord(SpellState &s);
// Sets the problem word (at most 127 bytes) and starts its suggestions from MinSuggestDepth again.
void ORTAU_SetWord(SpellState &s, const char *text);
// Sets the other word (at most 63 bytes).
void ORTAU_SetOtherWord(SpellState &s, const char *text);
// The offset of the current word; 0 without a session or block.
uint32_t ORTAU_GetCursor(SpellState &s);
// How many bytes of the text the current word takes: the word buffer's length, or for a word that is
// not a plain one (a run longer than the buffer, an address) the block's whole extent of it.
uint32_t ORTAU_GetWordLength(SpellState &s);
// The number of words in the whole text; 0 without a session or block.
uint32_t ORTAU_GetWordCount(SpellState &s);

// ---- Problem kinds ---------------------------------------------------------------------------------

enum class ProblemKind { kMisspelled, kConditionalChange, kDoubledWord, kCapitalization, kOther };
enum class CheckDialog { kCheckSpelling, kCheckSelections };

// The kind a result of ORTAU_Resume is shown as: by exact value first, then by the capitalisation bit.
ProblemKind ClassifyProblem(int16_t result);
// The label key of a kind with the default of each dialog; null for kOther (the label keeps its text).
const host::TextKey *ProblemLabel(ProblemKind kind, CheckDialog dialog);

}  // namespace orta::check

#endif

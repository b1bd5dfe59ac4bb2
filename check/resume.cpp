// The resume procedure shared by the check dialogs, and the user actions that run it again.

#include "check/resume.h"

#include <string.h>

#include "engine/orta.h"
#include "host/settings.h"
#include "platform/kernel/file.h"

namespace orta::check {

namespace {

constexpr uint32_t kRepeatLimit = 5;  // automatic changes inside the last one's text before skipping

void ShowCheckMessage(const host::TextKey &text) {
    host::ShowMessage(text.key, text.def, host::kCheckSpellingTitle.key, host::kCheckSpellingTitle.def);
}

uint32_t Length(const char *s) {
    return static_cast<uint32_t>(strlen(s));
}

// Replaces the current word and mirrors it; false (after the message) when either fails. *changed
// says whether the block's text changed, which it does when only the mirror failed.
bool ReplaceAndMirror(SpellState &s, CheckDialogHost &host, int16_t (*replace)(SpellState &), bool *changed) {
    const uint32_t wordLength = ORTAU_GetWordLength(s);
    *changed = replace(s) >= 0;
    if (!*changed || !host.MirrorChange(ORTAU_GetCursor(s), wordLength, s.otherWordBuf)) {
        ShowCheckMessage(host::kErrorReplacingWordText);
        return false;
    }
    return true;
}

void ShowProblem(SpellState &s, CheckDialogHost &host, int16_t r) {
    host.SetProblemWord(s.wordBuf);
    host.SetReplacement(r == ORTA_RESULT_DOUBLED_WORD ? "" : s.otherWordBuf);
    if (const host::TextKey *label = ProblemLabel(ClassifyProblem(r), host.dialog())) {
        char text[host::kTextSize];
        host::LookupText(label->key, label->def, text, sizeof text);
        host.SetLabel(text);
    }
    if (r == ORTA_RESULT_MISSPELLED) {
        ORTAU_Suggest(s);
        for (int16_t i = 0; i < ORTAU_GetSuggestionCount(s); ++i)
            host.AddSuggestion(ORTAU_GetSuggestion(s, i));
        if (ORTAU_GetSuggestionCount(s) > 0) host.SetReplacement(ORTAU_GetSuggestion(s, 0));
    }
    host.SelectInMirror(ORTAU_GetCursor(s), ORTAU_GetWordLength(s));
    host.RefreshButtons();
}

}  // namespace

void RunResumeProcedure(SpellState &s, CheckDialogHost &host) {
    const bool selections = host.dialog() == CheckDialog::kCheckSelections;
    if (!selections) {
        host.ClearSuggestions();
        host.RefreshButtons();
    }
    uint32_t lastStart = 0xFFFFFFFFu, lastLength = 0, repeats = 0;
    for (;;) {
        if (selections) {
            host.DispatchWaitingMessages();
            if (host.Closing()) return;
        }
        const int16_t r = ORTAU_Resume(s);
        if (r == ORTA_RESULT_END_OF_BLOCK) {
            if (!host.EndOfText()) return;
            // A new text: the guard against self-repeating changes starts again.
            lastStart = 0xFFFFFFFFu;
            lastLength = 0;
            repeats = 0;
            continue;
        }
        if (selections) {
            host.ClearSuggestions();
            host.RefreshButtons();
        }
        if (!(r & ORTA_RESULT_AUTO_CHANGE)) {
            ShowProblem(s, host, r);
            return;
        }
        // Made without asking. A change inside the text of the one before counts as a repeat: a
        // replacement that keeps producing words to change is followed only so far.
        const uint32_t p = ORTAU_GetCursor(s);
        if (lastStart <= p && p < lastStart + lastLength)
            ++repeats;
        else
            repeats = 0;
        if (repeats >= kRepeatLimit) {
            ORTAU_Skip(s);
            continue;
        }
        bool changed = false;
        const bool mirrored = ReplaceAndMirror(s, host, ORTAU_Replace, &changed);
        if (changed && selections) host.WriteBack();
        if (!mirrored) return;
        lastStart = p;
        lastLength = Length(s.otherWordBuf);
    }
}

void ActionIgnore(SpellState &s, CheckDialogHost &host) {
    ORTAU_Skip(s);
    RunResumeProcedure(s, host);
}

void ActionIgnoreAll(SpellState &s, CheckDialogHost &host) {
    ORTAU_IgnoreAll(s);
    RunResumeProcedure(s, host);
}

void ActionChange(SpellState &s, CheckDialogHost &host) {
    bool changed = false;
    if (s.otherWordBuf[0]) {
        ReplaceAndMirror(s, host, ORTAU_Replace, &changed);
    } else {
        const int32_t at =
            ORTAU_Delete(s);  // the deleted bytes, leading white space included, are in wordBuf
        changed = at >= 0;    // the text changed even when the mirror cannot follow
        if (at < 0 || !host.MirrorChange(static_cast<uint32_t>(at), Length(s.wordBuf), ""))
            ShowCheckMessage(host::kErrorReplacingWordText);
    }
    if (changed && host.dialog() == CheckDialog::kCheckSelections) host.WriteBack();
    RunResumeProcedure(s, host);
}

void ActionChangeAll(SpellState &s, CheckDialogHost &host) {
    bool changed = false;
    ReplaceAndMirror(s, host, ORTAU_ReplaceAll, &changed);
    if (changed && host.dialog() == CheckDialog::kCheckSelections) host.WriteBack();
    RunResumeProcedure(s, host);
}

void ActionAdd(SpellState &s, CheckDialogHost &host) {
    // The person is told why the word could not be kept (a full disk, a read-only dictionary, ...).
    kernel::ClearFileError();
    if (s.ORTAU_AddToUserLex(host::UserDictionaryPath(), s.wordBuf, IgnoreAction, "") < 0)
        host::ShowFailure(host::kErrorSavingLexText, host::kCheckSpellingTitle, host::MessageArg(),
                          kernel::LastFileError());
    ORTAU_Skip(s);
    RunResumeProcedure(s, host);
}

}  // namespace orta::check

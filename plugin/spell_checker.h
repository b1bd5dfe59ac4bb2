// The spell checker that the library exports for the host's other components: check a block of text
// or the text of an edit control in the check-spelling dialog, check the recipes of a selection, open
// the dictionary editor and the options dialog, and read or change the spelling settings.
//
// Every object works on the library's one spell state and shares its engine session. Most methods
// first load the settings (ending the session and opening a fresh one with every configured lexicon),
// so each call sees the settings file as it is now; checkBlock, checkEditCtrl and ORTA_GetStatistics do
// not. Destroying any object ends the shared session.
//
// Calling order: construct with the host window, Initialize once, use, destroy. Setters of files and
// paths only write the settings file before Initialize; after it they also save the options and end
// the session, so that the next method works with the new files.
//
// Texts are code page 1252, terminated. A getter with a buffer fills at most size - 1 characters and
// terminates them. A setter that writes the settings file returns 0, or ORTA_ERR_FILE_WRITE when the
// file could not take the value (it is left as it was; the log says why); a file or path setting that
// was not written does not end the session.
#ifndef ORTA_PLUGIN_SPELL_CHECKER_H
#define ORTA_PLUGIN_SPELL_CHECKER_H

#include <stdint.h>

#include "host/spell_state.h"
#include "platform/window/window.h"

namespace orta::host {
class KRSelection;
}

class CSpellChecker {
  public:
    // The longest piece of an edit control's text that one check dialog is given.
    static constexpr int32_t kMaxEditPiece = 196605;

    explicit CSpellChecker(orta::win::HWND parentWnd = orta::win::kNoWindow);
    CSpellChecker(const CSpellChecker &) = default;
    CSpellChecker &operator=(const CSpellChecker &) = default;
    // Ends the shared session; writes nothing to the settings file.
    ~CSpellChecker();

    // The spell state a caller puts into a record of its own before checkBlock or checkEditCtrl.
    static orta::host::SpellState &GetSpellState();

    // Makes sure the first user dictionary file exists (created empty when missing). Always 0.
    int Initialize();

    // ---- Dialogs -------------------------------------------------------------------------------
    // Checks length bytes of text (the buffer holds size bytes) in the check-spelling dialog; the
    // corrected text comes back in text, cut to size - 1 characters. The new length.
    int32_t ORTA_CheckBlockDlg(orta::win::HWND window, char *text, int32_t length, int32_t size,
                               int16_t showContext);
    int32_t ORTA_CheckBlockDlgTmplt(orta::win::HWND window, char *text, int32_t length, int32_t size,
                                    int16_t showContext, const void *module, const char *name1,
                                    const char *name2, const char *name3, const char *name4);
    // As above without loading the settings, for record (its state filled by the caller).
    int32_t checkBlock(orta::host::SPELL_CHECK_DLG_INFO &record, orta::win::HWND window, char *text,
                       int32_t length, int32_t size);
    // Checks the text of record.editCtrl (all of it, or its selection when selectionOnly and there is
    // one) in pieces, each correction made in the control; the dialogs show no context pane, whatever
    // record.showContext says. 0, or ORTA_ERR_NO_MEMORY, or the first negative result of a piece.
    int16_t checkEditCtrl(orta::host::SPELL_CHECK_DLG_INFO &record, orta::win::HWND window,
                          int selectionOnly);
    void ORTA_CheckSelectionsDlg(orta::win::HWND window, orta::host::KRSelection &selection);
    int16_t ORTA_EditLexDlg(orta::win::HWND window);
    int16_t ORTA_EditLexDlgTmplt(orta::win::HWND window, const void *module, const char *name1,
                                 const char *name2);
    int16_t ORTA_OptionsDlg(orta::win::HWND window);
    int16_t ORTA_OptionsDlgTmplt(orta::win::HWND window, const void *module, const char *name);

    // ---- Settings and the session --------------------------------------------------------------
    int16_t ORTA_GetAutoCorrect();
    int16_t ORTA_SetAutoCorrect(int16_t value);
    int16_t ORTA_GetMinSuggestDepth();
    int16_t ORTA_SetMinSuggestDepth(int16_t value);
    void ORTA_GetHelpFile(char *buffer, uint16_t size);
    int16_t ORTA_SetHelpFile(const char *path);
    void ORTA_GetMainLexFiles(char *buffer, uint16_t size);
    int16_t ORTA_SetMainLexFiles(const char *list);
    void ORTA_GetMainLexPath(char *buffer, uint16_t size);
    int16_t ORTA_SetMainLexPath(const char *path);
    void ORTA_GetUserLexFiles(char *buffer, uint16_t size);
    int16_t ORTA_SetUserLexFiles(const char *list);
    void ORTA_GetUserLexPath(char *buffer, uint16_t size);
    int16_t ORTA_SetUserLexPath(const char *path);
    void ORTA_GetStringTableName(char *buffer, uint16_t size);
    int16_t ORTA_SetStringTableName(const char *name);
    void ORTA_GetRegTreeName(char *buffer, uint16_t size);
    int16_t ORTA_SetRegTreeName(const char *name);
    int16_t ORTA_SetIniFile(const char *path);
    int16_t ORTA_GetLexId(const char *path);
    int16_t ORTA_GetSid();
    // Words checked by this object's last run, and the changes and problems of the last dialog run;
    // each pointer may be null.
    void ORTA_GetStatistics(uint32_t *words, uint32_t *changed, uint32_t *problems) const;
    int16_t ORTA_ResetLex();
    void ORTA_SetDialogOrigin(int16_t x, int16_t y);

    // The object's own record; the caller fills state and editCtrl before checkEditCtrl.
    orta::host::SPELL_CHECK_DLG_INFO info{};

  private:
    // Writes a file or path setting, logs it, and ends the session once initialised.
    int16_t SetFileSetting(const char *method, const char *key, int16_t user, const char *value);

    orta::win::HWND parentWnd_ = orta::win::kNoWindow;
    int16_t dialogOrigin_[2] = {0, 0};
    int32_t initialized_ = 0;
    uint32_t wordsChecked_ = 0;
};

#endif

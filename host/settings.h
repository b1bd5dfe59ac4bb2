// The settings store of the host layer: where "ORTA.INI" is, reading and writing text and number
// settings, localisable texts looked up by key, the message box and the busy cursor built on them, the
// rules of lexicon file lists and paths, and the two routines that move every setting at once
// (LoadSettings into the spell state, SaveAndEndSession back to the file).
#ifndef ORTA_HOST_SETTINGS_H
#define ORTA_HOST_SETTINGS_H

#include <stdint.h>

#include <string>

#include "host/message_format.h"
#include "host/spell_state.h"

namespace orta::host {

// ---- Held values ---------------------------------------------------------------------------------

struct HeldSettings {
    char iniFile[kPathSize];      // the settings file; empty until located or set
    char textSection[256];        // section of the localisable texts
    char regTreeName[kPathSize];  // reported back only; the store never uses it
    char helpFile[kPathSize];
    char hostLogFile[260];
    uint32_t clientId;
    char mainLexDir[kPathSize];
    char userLexDir[kPathSize];
};

// The values held for the life of the library (all empty at load).
HeldSettings &Held();

// ---- Names of the file ---------------------------------------------------------------------------

inline constexpr const char *kMainSection = "ORTA";
inline constexpr const char *kUserSection = "ORTA User";
inline constexpr const char *kSettingsFileName = "ORTA.INI";
inline constexpr const char *kProfileFileKey = "ORTAProfileFile";  // in section "ORTA" of the system profile

// ---- The store -----------------------------------------------------------------------------------

// Fills the settings file path when it is empty: "ORTA.INI" beside the library's own module file when
// that exists, else the system profile's ORTAProfileFile (default "ORTA.INI"), a bare name being taken
// from the user's configuration directory.
void LocateIniFile();
// Sets the settings file path (at most 515 characters); no location is done after it.
void SetIniFile(const char *path);
// The path LocateIniFile settles on for a library at modulePath (what it does, without the held value).
std::string FindSettingsFile(const std::string &modulePath);

// user != 0: the user section "ORTA User"; 0: the main section "ORTA". Values are the file's bytes.
void ReadSetting(const char *key, int16_t user, const char *def, char *buffer, int16_t size);
// The stored decimal text modulo 2^32, so that a stored 4294967295 reads as -1.
int32_t ReadNumberSetting(const char *key, int16_t user, int32_t def);
// True when the file holds the value afterwards. False leaves the file as it was, one log line, and the
// reason for the person in kernel::LastFileError() (full disk, read-only file, a lock held too long, a
// value that can't be one line, ...).
bool WriteSetting(const char *key, int16_t user, const char *text);
// As the unsigned decimal text of the value's 32-bit pattern; the result as WriteSetting's.
bool WriteNumberSetting(const char *key, int16_t user, int32_t value);
// Several numbers of one section in one write of the file: all are stored or none (the file as it was).
struct NumberSetting {
    const char *key;
    int32_t value;
};
bool WriteNumberSettings(int16_t user, const NumberSetting *settings, size_t count);

// ---- Texts, message boxes, the cursor ------------------------------------------------------------

// The text for key in the text section, converted from UTF-8 to code page 1252, or def (already code
// page 1252) when there is none; cut to size - 1 characters.
void LookupText(const char *key, const char *def, char *buffer, int16_t size);

inline constexpr int kTextSize = 81;      // looked-up texts: at most 80 characters
inline constexpr int kMessageSize = 256;  // a formatted message: at most 255 characters

// A modal message box: the text of key (default def) formatted with the two arguments, and the text of
// titleKey (default defTitle) as caption; no title key gives the application's default caption.
void ShowMessage(const char *key, const char *def, const char *titleKey, const char *defTitle,
                 const MessageArg &first = MessageArg(), const MessageArg &second = MessageArg());

// A text looked up by key, with its built-in default (code page 1252); the keys are at the end.
struct TextKey {
    const char *key;
    const char *def;
};

// A failure told in a message box: the text of message formatted with arg, then on a line of its own
// the reason (UTF-8, as kernel::LastFileError() gives it) through kFailureWithReasonText, so that a
// translation of either text keeps working. With no reason, the text alone, as ShowMessage shows it.
void ShowFailure(const TextKey &message, const TextKey &title, const MessageArg &arg,
                 const std::string &reason);

// on != 0: the wait cursor, remembering the one it replaced, and one more on the display count; 0: one
// less on the display count and the remembered cursor again. Calls do not nest.
void BusyCursor(int16_t on);

// ---- Lists and paths -----------------------------------------------------------------------------

// Copies the list item at pos into buffer (at most size - 1 characters) and returns the position of
// the rest, or null at the end. A longer item comes back in pieces; an item that starts with a comma is
// empty. A buffer of fewer than 2 bytes takes nothing: the whole item is skipped.
const char *NextListItem(const char *pos, char *buffer, int16_t size);

// Whether a path is absolute: it starts with "/" or "\", or its second character is ":".
bool IsAbsolutePath(const char *name);

// name when it is absolute, else directory + "/" + name; cut to 515 characters, in a buffer that the
// next call reuses.
const char *ResolveLexPath(const char *name, const char *directory);

// ---- Everything at once --------------------------------------------------------------------------

// Resets the spell state, starts the log, reads every setting, opens the lexicons (one message box per
// file that fails) and applies the options and the suggestion ranking to the new session.
void LoadSettings();
// Writes the 23 on/off options of an open session to the user section (in one write), logs the end and
// ends the session. False when the options could not be written (the reason in LastFileError()); the
// session ends all the same.
bool SaveAndEndSession();

// ---- Text keys and their built-in defaults (code page 1252) --------------------------------------

inline constexpr TextKey kErrorOpeningLexText = {"ErrorOpeningLexStr", "Error opening dictionary file %s"};
inline constexpr TextKey kCheckSpellingTitle = {"CheckSpellingStr", "Check spelling"};
inline constexpr TextKey kErrorReplacingWordText = {"ErrorReplacingWordStr",
                                                    "Can't replace word; probably out of space"};
inline constexpr TextKey kErrorSavingLexText = {"ErrorSavingLexStr", "Can't add word to user dictionary"};
inline constexpr TextKey kNoErrorText = {"NoErrorStr", "No errors found at this time"};
// Labels with one default for the check-spelling dialog and one for the check-selections dialog.
inline constexpr TextKey kMisspelledWordLabel = {"MisspelledWordStr", "Not in Dictionar&y:"};
inline constexpr TextKey kMisspelledWordSelectionsLabel = {"MisspelledWordStr",
                                                           "Absent du dictionnaire/Mot r\xE9p\xE9t\xE9 :"};
inline constexpr TextKey kConsiderReplacingLabel = {"ConsiderReplacingStr", "Consid&er changing:"};
inline constexpr TextKey kConsiderReplacingSelectionsLabel = {"ConsiderReplacingStr", "Consider changing:"};
inline constexpr TextKey kDoubledWordLabel = {"DoubledWordStr", "Dou&bled word:"};
inline constexpr TextKey kDoubledWordSelectionsLabel = {"DoubledWordStr", "Doubled word:"};
inline constexpr TextKey kCapitalizationLabel = {"CapitalizationStr", "Ca&pitalization:"};
inline constexpr TextKey kCapitalizationSelectionsLabel = {"CapitalizationStr", "Capitalization:"};
inline constexpr TextKey kReplaceLabel = {"ReplaceStr", "&Change"};
inline constexpr TextKey kReplaceSelectionsLabel = {"ReplaceStr", "Remplacer"};
inline constexpr TextKey kDeleteLabel = {"DeleteStr", "D&elete"};
inline constexpr TextKey kDeleteSelectionsLabel = {"DeleteStr", "Delete"};
// The dictionary editor's title, with its two defaults.
inline constexpr TextKey kEditLexiconTitle = {"EditLexiconStr", "Edit dictionaries"};
inline constexpr TextKey kEditLexiconFileTitle = {"EditLexiconStr", "Edit dictionary"};
inline constexpr TextKey kLexFullErrorText = {"LexFullErrorStr", "Dictionary is full"};
inline constexpr TextKey kErrorAddingWordText = {"ErrorAddingWordStr", "Can't add word"};
inline constexpr TextKey kErrorOpeningFileText = {"ErrorOpeningFileStr", "Can't open %s"};
inline constexpr TextKey kExportFileTitle = {"ExportFileStr", "Exporter Dictionnaire"};
inline constexpr TextKey kImportFileTitle = {"ImportFileStr", "Importer Dictionnaire"};
inline constexpr TextKey kImportFileFilterText = {"ImportFileFilterStr",
                                                  "Text files (*.txt)|*.txt|All files (*.*)|*.*|"};
inline constexpr TextKey kLexFormatErrorText = {"LexFormatErrorStr", "Format Error in user dictionary"};
// A failed write is told with the system's reason after the message that says what failed.
inline constexpr TextKey kFailureWithReasonText = {"FailureWithReasonStr", "%s\n%s"};
inline constexpr TextKey kErrorDeletingWordText = {"ErrorDeletingWordStr", "Can't delete word"};
inline constexpr TextKey kErrorWritingFileText = {"ErrorWritingFileStr", "Can't write %s"};
inline constexpr TextKey kErrorSavingOptionsText = {"ErrorSavingOptionsStr", "Can't save the options"};
inline constexpr TextKey kOptionsTitle = {"OptionsStr", "Options"};
inline constexpr TextKey kAutoChangeActionText = {"AutoChangeActionStr",
                                                  "Auto change (use case of other word)"};
inline constexpr TextKey kAutoChangePreserveCaseActionText = {"AutoChangePreserveCaseActionStr",
                                                              "Auto change (use case of checked word)"};
inline constexpr TextKey kConditionalChangeActionText = {"ConditionalChangeActionStr",
                                                         "Conditionally change (use case of other word)"};
inline constexpr TextKey kConditionalChangePreserveCaseActionText = {
    "ConditionalChangePreserveCaseActionStr", "Conditionally change (use case of checked word)"};
inline constexpr TextKey kIgnoreActionText = {"IgnoreActionStr", "Ignore (skip)"};
inline constexpr TextKey kExcludeActionText = {"ExcludeActionStr", "Exclude (treat as misspelled)"};

}  // namespace orta::host

#endif

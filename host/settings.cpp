// The settings store over the platform's INI store, the text lookup and message box over the user
// interface, and LoadSettings / SaveAndEndSession over the spell state.

#include "host/settings.h"

#include <string.h>

#include <string>
#include <vector>

#include "engine/orta.h"
#include "engine/orta_chars.h"
#include "platform/kernel/file.h"
#include "platform/kernel/module.h"
#include "platform/kernel/profile.h"
#include "platform/text/cp1252.h"
#include "platform/ui/user_interface.h"

namespace orta::host {

namespace {

constexpr int kNumberTextSize = 20;  // a number setting is read into this many bytes
constexpr int kModulePathLogSize = 1024;
// The first recipe-field switch: in the settings table the two number settings come right before it.
constexpr uint32_t kIncludeTitleBit = 0x20000u;

HeldSettings g_held = {};

const char *SectionOf(int16_t user) {
    return user ? kUserSection : kMainSection;
}

// A settings file that cannot be read is logged once for as long as it stays the same file in the same
// state, not at every one of the dozens of reads of a load.
void NoteStoreProblem(const char *path, kernel::ProfileStatus status) {
    static std::string lastPath;
    static kernel::ProfileStatus lastStatus = kernel::ProfileStatus::kFound;
    static kernel::FileIdentity lastIdentity;
    const kernel::FileIdentity identity = kernel::IdentifyFile(path);
    if (lastPath == path && lastStatus == status && lastIdentity.SameFileAs(identity) &&
        lastIdentity.modified == identity.modified)
        return;
    lastPath = path;
    lastStatus = status;
    lastIdentity = identity;
    DebugLogU("settings file %s %s: read as defaults", path, kernel::ProfileStatusName(status));
}

// The stored value of key, or false when there is none (or the file cannot be read).
bool ReadStored(const char *section, const char *key, std::string *value) {
    LocateIniFile();
    const kernel::ProfileStatus status =
        kernel::ReadProfileString(g_held.iniFile, section, key ? key : "", value);
    if (status == kernel::ProfileStatus::kTooLarge || status == kernel::ProfileStatus::kReadError)
        NoteStoreProblem(g_held.iniFile, status);
    return status == kernel::ProfileStatus::kFound;
}

// Writes the entries of one section in one replacement of the settings file; what the failure log line
// and reason name as the key is keys (one key, or several joined).
bool WriteStoredEntries(const std::vector<kernel::ProfileEntry> &entries, const std::string &keys) {
    LocateIniFile();
    kernel::ClearFileError();
    const kernel::ProfileStatus status = kernel::WriteProfileStrings(g_held.iniFile, entries);
    if (status == kernel::ProfileStatus::kWritten) return true;
    // The store gives no reason for an entry it refuses before touching the file, and the caller shows
    // one whatever the failure.
    const std::string what = "cannot write " + keys + " to '" + g_held.iniFile + "': ";
    if (status == kernel::ProfileStatus::kBadName) {
        kernel::SetFileError(what + "the setting would not stay one line");
    } else if (kernel::LastFileError().empty()) {
        kernel::SetFileError(what + kernel::ProfileStatusName(status));
    }
    DebugLogU("can't write %s to %s: %s", keys.c_str(), g_held.iniFile, kernel::ProfileStatusName(status));
    return false;
}

bool WriteStored(const char *section, const char *key, const char *text) {
    return WriteStoredEntries({{section, key ? key : "", text}}, key ? key : "");
}

// Resolves each item of files against directory and joins them with commas (at most 1023 characters).
void ResolveList(const char *files, const char *directory, char *list) {
    list[0] = '\0';
    char item[kPathSize];
    bool first = true;
    for (const char *pos = files; (pos = NextListItem(pos, item, sizeof item)) != nullptr;) {
        if (!first) StrAppend(list, ",", kFileListSize);
        StrAppend(list, ResolveLexPath(item, directory), kFileListSize);
        first = false;
    }
}

// One message box for every item of list that the spell state could not open.
template <typename Find>
void ReportUnopened(const char *list, Find find) {
    char item[kPathSize];
    for (const char *pos = list; (pos = NextListItem(pos, item, sizeof item)) != nullptr;) {
        if (find(item) >= 0) continue;
        BusyCursor(0);
        // The path is the file system's bytes (UTF-8); the message is code page 1252.
        const std::string shown = text::FromUtf8(item).bytes;
        ShowMessage(kErrorOpeningLexText.key, kErrorOpeningLexText.def, nullptr, nullptr, shown.c_str());
        BusyCursor(1);
    }
}

// The main and user lexicon directories as the settings file gives them.
void ReadLexDirectories() {
    ReadSetting("MainLexPath", 0, "", g_held.mainLexDir, kPathSize);
    if (g_held.mainLexDir[0] == '\0') ReadSetting("LexPath", 0, ".", g_held.mainLexDir, kPathSize);
    char mainDir[kPathSize];
    StrCopy(mainDir, g_held.mainLexDir, sizeof mainDir);
    ReadSetting("UserLexPath", 1, mainDir, g_held.userLexDir, kPathSize);
}

}  // namespace

HeldSettings &Held() {
    return g_held;
}

// ---- Locating the file ---------------------------------------------------------------------------

std::string FindSettingsFile(const std::string &modulePath) {
    const std::string dir = kernel::DirectoryOf(modulePath);
    if (!dir.empty()) {
        const std::string beside = dir + kSettingsFileName;
        if (beside.size() < static_cast<size_t>(kPathSize) && kernel::IdentifyFile(beside).exists)
            return beside;
    }
    std::string name = kernel::ReadSystemProfileString(kMainSection, kProfileFileKey, kSettingsFileName);
    if (name.size() > static_cast<size_t>(kPathSize - 1)) name.resize(kPathSize - 1);
    // A bare name lies in the configuration directory, as the system profile does.
    if (!name.empty() && name.find('/') == std::string::npos && !IsAbsolutePath(name.c_str())) {
        const std::string config = kernel::ConfigDirectory();
        if (!config.empty()) name = config + "/" + name;
    }
    if (name.size() > static_cast<size_t>(kPathSize - 1)) name.resize(kPathSize - 1);
    return name;
}

void LocateIniFile() {
    if (g_held.iniFile[0] != '\0') return;
    StrCopy(g_held.iniFile, FindSettingsFile(kernel::OwnModulePath()).c_str(), sizeof g_held.iniFile);
}

void SetIniFile(const char *path) {
    StrCopy(g_held.iniFile, path ? path : "", sizeof g_held.iniFile);
}

// ---- Reading and writing -------------------------------------------------------------------------

void ReadSetting(const char *key, int16_t user, const char *def, char *buffer, int16_t size) {
    if (!buffer || size <= 0) return;
    std::string value;
    const char *source = def ? def : "";
    if (ReadStored(SectionOf(user), key, &value)) source = value.c_str();
    StrCopy(buffer, source, static_cast<size_t>(size));
}

int32_t ReadNumberSetting(const char *key, int16_t user, int32_t def) {
    char defText[kNumberTextSize];
    snprintf(defText, sizeof defText, "%u", static_cast<unsigned>(static_cast<uint32_t>(def)));
    char text[kNumberTextSize];
    ReadSetting(key, user, defText, text, sizeof text);
    return ParseDecimal(text);
}

bool WriteSetting(const char *key, int16_t user, const char *text) {
    return WriteStored(SectionOf(user), key, text ? text : "");
}

namespace {
std::string NumberText(int32_t value) {
    char text[kNumberTextSize];
    snprintf(text, sizeof text, "%u", static_cast<unsigned>(static_cast<uint32_t>(value)));
    return text;
}
}  // namespace

bool WriteNumberSetting(const char *key, int16_t user, int32_t value) {
    return WriteStored(SectionOf(user), key, NumberText(value).c_str());
}

bool WriteNumberSettings(int16_t user, const NumberSetting *settings, size_t count) {
    std::vector<std::string> texts;
    texts.reserve(count);
    std::vector<kernel::ProfileEntry> entries;
    std::string keys;
    for (size_t i = 0; i < count; ++i) {
        texts.push_back(NumberText(settings[i].value));
        keys += (i ? "," : "") + std::string(settings[i].key);
    }
    for (size_t i = 0; i < count; ++i)
        entries.push_back({SectionOf(user), settings[i].key, texts[i]});
    return WriteStoredEntries(entries, keys);
}

// ---- Texts, message boxes, the cursor ------------------------------------------------------------

void LookupText(const char *key, const char *def, char *buffer, int16_t size) {
    if (!buffer || size <= 0) return;
    std::string value;
    if (ReadStored(g_held.textSection, key, &value)) {
        StrCopy(buffer, text::FromUtf8(value).bytes.c_str(), static_cast<size_t>(size));
        return;
    }
    StrCopy(buffer, def ? def : "", static_cast<size_t>(size));
}

void ShowMessage(const char *key, const char *def, const char *titleKey, const char *defTitle,
                 const MessageArg &first, const MessageArg &second) {
    char format[kTextSize];
    LookupText(key, def, format, sizeof format);
    char title[kTextSize] = "";
    if (titleKey) LookupText(titleKey, defTitle, title, sizeof title);
    char message[kMessageSize];
    FormatMessageText(format, first, second, message, sizeof message);
    ui::CurrentUserInterface().ShowMessageBox(message, title);
}

void ShowFailure(const TextKey &message, const TextKey &title, const MessageArg &arg,
                 const std::string &reason) {
    if (reason.empty()) {
        ShowMessage(message.key, message.def, title.key, title.def, arg);
        return;
    }
    char format[kTextSize];
    LookupText(message.key, message.def, format, sizeof format);
    char text[kMessageSize];
    FormatMessageText(format, arg, MessageArg(), text, sizeof text);
    // The reason names files by the file system's bytes (UTF-8); the message is code page 1252.
    const std::string shown = text::FromUtf8(reason).bytes;
    ShowMessage(kFailureWithReasonText.key, kFailureWithReasonText.def, title.key, title.def, text,
                shown.c_str());
}

void BusyCursor(int16_t on) {
    static ui::Cursor remembered = ui::Cursor::kArrow;
    ui::UserInterface &interface = ui::CurrentUserInterface();
    if (on) {
        remembered = interface.SetCursor(ui::Cursor::kWait);
        interface.ShowCursor(true);
    } else {
        interface.ShowCursor(false);
        interface.SetCursor(remembered);
    }
}

// ---- Lists and paths -----------------------------------------------------------------------------

const char *NextListItem(const char *pos, char *buffer, int16_t size) {
    if (!pos || *pos == '\0') return nullptr;
    if (size < 2) {
        // Nothing fits: skip the item whole rather than hand back the same position for ever.
        if (buffer && size == 1) buffer[0] = '\0';
        while (*pos && *pos != ',')
            ++pos;
        return *pos == ',' ? pos + 1 : pos;
    }
    int16_t n = 0;
    while (*pos && *pos != ',' && n < size - 1)
        buffer[n++] = *pos++;
    buffer[n] = '\0';
    return *pos == ',' ? pos + 1 : pos;
}

bool IsAbsolutePath(const char *name) {
    return name && (name[0] == '/' || name[0] == '\\' || (name[0] != '\0' && name[1] == ':'));
}

const char *ResolveLexPath(const char *name, const char *directory) {
    static char resolved[kPathSize];
    if (IsAbsolutePath(name)) {
        StrCopy(resolved, name, sizeof resolved);
        return resolved;
    }
    StrCopy(resolved, directory ? directory : "", sizeof resolved);
    StrAppend(resolved, "/", sizeof resolved);
    StrAppend(resolved, name ? name : "", sizeof resolved);
    return resolved;
}

// ---- Everything at once --------------------------------------------------------------------------

namespace {

// SuggestionRanking in the user section: Specified or Best, letters compared without case. Absent, it
// is Specified; any other value is Specified too, said in one log line.
uint8_t ReadSuggestionRanking() {
    char value[64];
    ReadSetting("SuggestionRanking", 1, "Specified", value, sizeof value);
    if (CompareNoCase(value, "Best") == 0) return ORTA_RANKING_BEST;
    if (CompareNoCase(value, "Specified") != 0)
        DebugLogU("SuggestionRanking=%s is neither Specified nor Best: Specified", value);
    return ORTA_RANKING_SPECIFIED;
}

}  // namespace

void LoadSettings() {
    SpellState &state = TheSpellState();
    BusyCursor(1);
    state.ResetSpellState();

    ReadSetting("DebugFile", 0, "", g_held.hostLogFile, sizeof g_held.hostLogFile);
    SetDebugFileU(g_held.hostLogFile);
    SetDebugFile(g_held.hostLogFile);
    char modulePath[kModulePathLogSize];
    StrCopy(modulePath, kernel::OwnModulePath().c_str(), sizeof modulePath);
    DebugLogU("ORTA DLL file: %s", modulePath);
    g_held.clientId = kernel::ProcessId();
    DebugLogU("client id %lu", static_cast<unsigned long>(g_held.clientId));

    ReadLexDirectories();

    char files[kFileListSize];
    char list[kFileListSize];
    ReadSetting("UserLexFiles", 1, "", files, sizeof files);
    ResolveList(files, g_held.userLexDir, list);
    state.UseUserLexFiles(list);
    ReportUnopened(list, [&](const char *item) { return state.FindUserLexId(item); });

    ReadSetting("MainLexFiles", 0, "", files, sizeof files);
    ResolveList(files, g_held.mainLexDir, list);
    state.UseMainLexFiles(list);
    ReportUnopened(list, [&](const char *item) { return state.FindMainLexId(item); });

    // The settings table's order: the checking options, the two numbers, the recipe fields.
    for (const SpellOption &option : kSpellOptions) {
        if (option.bit == kIncludeTitleBit) {
            state.SetMinSuggestDepth(static_cast<int16_t>(ReadNumberSetting("MinSuggestDepth", 1, 50)));
            state.SetAutoCorrect(static_cast<uint16_t>(ReadNumberSetting("AutoCorrect", 1, 1)));
        }
        state.SetOption(option.bit, static_cast<int16_t>(ReadNumberSetting(option.key, 1, option.byDefault)));
    }
    state.SetSuggestionRanking(ReadSuggestionRanking());

    ReadSetting("HelpFile", 0, "orta.hlp", g_held.helpFile, sizeof g_held.helpFile);
    ReadSetting("StringTableName", 1, "English", g_held.textSection, sizeof g_held.textSection);
    BusyCursor(0);
}

bool SaveAndEndSession() {
    SpellState &state = TheSpellState();
    bool saved = true;
    if (state.sessionId >= 0) {
        std::vector<NumberSetting> options;
        for (const SpellOption &option : kSpellOptions)
            options.push_back({option.key, state.GetOption(option.bit)});
        saved = WriteNumberSettings(1, options.data(), options.size());
    }
    DebugLogU("client %lu terminating", static_cast<unsigned long>(g_held.clientId));
    state.EndSession();
    return saved;
}

// ---- The user dictionary -------------------------------------------------------------------------

const char *UserDictionaryPath() {
    static char path[kPathSize];
    ReadLexDirectories();
    char files[kPathSize];
    ReadSetting("UserLexFiles", 1, "", files, sizeof files);
    char *comma = strchr(files, ',');
    if (comma) *comma = '\0';
    // Resolved as the lexicon lists are, so that an absolute name is the file LoadSettings opened.
    StrCopy(path, ResolveLexPath(files, g_held.userLexDir), sizeof path);
    return path;
}

}  // namespace orta::host

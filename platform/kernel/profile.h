// The private-profile store: settings files in the INI form (a section name in square brackets, then
// "key=value" lines), read and written by our own code. Section and key names are compared without case
// (ASCII letters); a write changes only the line of its key and keeps every other line, comment, blank
// and order, and the file is replaced whole through the atomic file layer. Values are bytes (UTF-8 in
// practice): converting them is the caller's business.
#ifndef ORTA_PLATFORM_KERNEL_PROFILE_H
#define ORTA_PLATFORM_KERNEL_PROFILE_H

#include <stddef.h>

#include <string>
#include <string_view>
#include <vector>

namespace orta::kernel {

// A settings file is a small text; anything larger than this is refused whole, so that a reader can be
// pointed at any file without running out of memory.
inline constexpr size_t kMaxProfileSize = 1 << 20;

enum class ProfileStatus {
    kFound,       // read: the key is there (its value is given)
    kNotFound,    // read: the file has no such key in such a section
    kNoFile,      // read: there is no file (every key reads as missing)
    kWritten,     // write: the file now holds the value
    kTooLarge,    // the file is larger than kMaxProfileSize; nothing read, nothing written
    kReadError,   // the file exists but cannot be read (or is not a regular file); nothing written
    kBadName,     // write: the section, key or value could not be stored as one line (nothing written)
    kWriteError,  // write: the new file could not be written or put in place; the old one is unchanged
};

// A short name for log lines ("too large").
const char *ProfileStatusName(ProfileStatus status);

// ---- On a file's contents (what the file functions below use; also the fuzzers' way in) ------------

// Looks key up in section: the first "key=value" line of the first section of that name that has one.
// Blanks (spaces, tabs) around names and values are not part of them; lines whose first non-blank byte
// is ";" or "#" are comments; a UTF-8 byte order mark at the start is ignored. True when found.
bool FindProfileValue(std::string_view contents, std::string_view section, std::string_view key,
                      std::string *value);

// Whether section, key and value can be written: none holds a line break or NUL, the section no "]",
// and the key is not empty, holds no "=", does not start like a section or comment line and has no
// blanks at its ends (they would be lost when it is read).
bool IsWritableEntry(std::string_view section, std::string_view key, std::string_view value);

// The contents with key set to value in section: the key's line is rewritten (keeping its indent and
// the spelling of its name); a missing key is added after the last entry of the first section of that
// name; a missing section is added at the end. Every other byte stays. The entry must be writable.
std::string SetProfileValue(std::string_view contents, std::string_view section, std::string_view key,
                            std::string_view value);

// ---- On files ------------------------------------------------------------------------------------

// kFound (with *value), kNotFound, kNoFile, kTooLarge or kReadError (the reason in LastFileError()).
ProfileStatus ReadProfileString(const std::string &path, std::string_view section, std::string_view key,
                                std::string *value);

// kWritten, or kBadName, kTooLarge, kReadError, kWriteError with the file unchanged and the reason in
// kernel::LastFileError(). A missing file is created. The file is replaced under the file layer's write
// policy (through links, keeping its rights; a read-only one is refused), while holding the settings
// lock that every settings writer of the user takes, so that no writer's key is lost to another's.
ProfileStatus WriteProfileString(const std::string &path, std::string_view section, std::string_view key,
                                 std::string_view value);

// Several keys in one replacement of the file, all or none: what WriteProfileString does for one.
struct ProfileEntry {
    std::string_view section, key, value;
};
ProfileStatus WriteProfileStrings(const std::string &path, const std::vector<ProfileEntry> &entries);

// ---- The system profile -------------------------------------------------------------------------

// The user's configuration directory for ORTA: $XDG_CONFIG_HOME/orta when that is an absolute path,
// else $HOME/.config/orta; "" when neither is known. Bare file names of the profile functions are
// resolved in it.
std::string ConfigDirectory();

// The system profile file: ConfigDirectory() + "/profile.ini" ("" when there is no directory).
std::string SystemProfilePath();

// Reads key of section from the system profile, with a default for anything missing or unreadable.
std::string ReadSystemProfileString(std::string_view section, std::string_view key, std::string_view def);

}  // namespace orta::kernel

#endif

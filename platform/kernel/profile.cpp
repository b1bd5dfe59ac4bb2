// The INI store over the file layer: parsing and rewriting work on the whole contents in memory (at most
// kMaxProfileSize bytes), and a write replaces the file through ReplacementFile.

#include "platform/kernel/profile.h"

#include <stdlib.h>

#include <string>
#include <vector>

#include "platform/kernel/file.h"
#include "platform/kernel/named_mutex.h"

namespace orta::kernel {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

char FoldAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    return true;
}

// One line of the file: its text without the line end, and the line end as it was ("\n", "\r\n" or
// "" for a last line without one).
struct Line {
    std::string_view text;
    std::string_view end;
};

std::vector<Line> SplitLines(std::string_view contents) {
    std::vector<Line> lines;
    size_t pos = 0;
    while (pos < contents.size()) {
        const size_t nl = contents.find('\n', pos);
        if (nl == std::string_view::npos) {
            lines.push_back({contents.substr(pos), {}});
            break;
        }
        size_t stop = nl;
        if (stop > pos && contents[stop - 1] == '\r') --stop;
        lines.push_back({contents.substr(pos, stop - pos), contents.substr(stop, nl + 1 - stop)});
        pos = nl + 1;
    }
    return lines;
}

enum class LineKind { kOther, kSection, kEntry };

// What a line is, with the section's name or the entry's key and value.
struct Parsed {
    LineKind kind = LineKind::kOther;
    std::string_view name;   // section name or key
    std::string_view value;  // entry value
};

Parsed ParseLine(std::string_view text, bool first) {
    if (first && text.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        text.remove_prefix(kByteOrderMark.size());
    Parsed parsed;
    const std::string_view body = Trim(text);
    if (body.empty() || body.front() == ';' || body.front() == '#') return parsed;
    if (body.front() == '[') {
        std::string_view name = body.substr(1);
        const size_t close = name.find(']');
        if (close != std::string_view::npos) name = name.substr(0, close);
        parsed.kind = LineKind::kSection;
        parsed.name = Trim(name);
        return parsed;
    }
    const size_t eq = body.find('=');
    if (eq == std::string_view::npos) return parsed;
    parsed.name = Trim(body.substr(0, eq));
    if (parsed.name.empty()) return parsed;
    parsed.kind = LineKind::kEntry;
    parsed.value = Trim(body.substr(eq + 1));
    return parsed;
}

bool HasLineBreakOrNul(std::string_view s) {
    return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// How much of a file is read: the whole file when it is at most kMaxProfileSize bytes.
ProfileStatus ReadContents(const std::string &path, std::string *contents) {
    switch (ReadWholeFile(path, kMaxProfileSize, contents)) {
        case ReadResult::kOk:
            return ProfileStatus::kFound;
        case ReadResult::kMissing:
            return ProfileStatus::kNoFile;
        case ReadResult::kTooLarge:
            return ProfileStatus::kTooLarge;
        case ReadResult::kNotAFile:
        case ReadResult::kError:
            break;
    }
    return ProfileStatus::kReadError;
}

}  // namespace

const char *ProfileStatusName(ProfileStatus status) {
    switch (status) {
        case ProfileStatus::kFound:
            return "found";
        case ProfileStatus::kNotFound:
            return "not found";
        case ProfileStatus::kNoFile:
            return "no file";
        case ProfileStatus::kWritten:
            return "written";
        case ProfileStatus::kTooLarge:
            return "too large";
        case ProfileStatus::kReadError:
            return "can't be read";
        case ProfileStatus::kBadName:
            return "entry can't be written as one line";
        case ProfileStatus::kWriteError:
            return "can't be written";
    }
    return "?";
}

bool FindProfileValue(std::string_view contents, std::string_view section, std::string_view key,
                      std::string *value) {
    bool inSection = false, first = true;
    for (const Line &line : SplitLines(contents)) {
        const Parsed parsed = ParseLine(line.text, first);
        first = false;
        if (parsed.kind == LineKind::kSection) {
            inSection = SameName(parsed.name, section);
        } else if (inSection && parsed.kind == LineKind::kEntry && SameName(parsed.name, key)) {
            value->assign(parsed.value);
            return true;
        }
    }
    return false;
}

bool IsWritableEntry(std::string_view section, std::string_view key, std::string_view value) {
    if (HasLineBreakOrNul(section) || HasLineBreakOrNul(key) || HasLineBreakOrNul(value)) return false;
    if (section.find(']') != std::string_view::npos || Trim(section) != section) return false;
    if (key.empty() || Trim(key) != key || key.find('=') != std::string_view::npos) return false;
    return key.front() != '[' && key.front() != ';' && key.front() != '#';
}

std::string SetProfileValue(std::string_view contents, std::string_view section, std::string_view key,
                            std::string_view value) {
    const std::vector<Line> lines = SplitLines(contents);
    // New lines take the file's own line end.
    const std::string_view newEnd = !lines.empty() && lines.front().end == "\r\n" ? "\r\n" : "\n";

    size_t keyLine = SIZE_MAX;      // the entry to rewrite
    size_t insertAfter = SIZE_MAX;  // last header or entry of the first section of that name
    bool inSection = false, inFirstSection = false, seenSection = false;
    for (size_t i = 0; i < lines.size() && keyLine == SIZE_MAX; ++i) {
        const Parsed parsed = ParseLine(lines[i].text, i == 0);
        if (parsed.kind == LineKind::kSection) {
            inSection = SameName(parsed.name, section);
            inFirstSection = inSection && !seenSection;
            if (inFirstSection) {
                seenSection = true;
                insertAfter = i;
            }
        } else if (inSection && parsed.kind == LineKind::kEntry) {
            if (SameName(parsed.name, key)) keyLine = i;
            if (inFirstSection) insertAfter = i;
        }
    }

    std::string out;
    out.reserve(contents.size() + section.size() + key.size() + value.size() + 8);
    auto newEntry = [&] {
        out.append(key);
        out += '=';
        out.append(value);
        out.append(newEnd);
    };
    for (size_t i = 0; i < lines.size(); ++i) {
        const Line &line = lines[i];
        if (i == keyLine) {
            // Keep what precedes "=" (indent and the name as spelled), replace what follows.
            const size_t eq = line.text.find('=');
            std::string_view head = line.text.substr(0, eq);
            while (!head.empty() && IsBlank(head.back()))
                head.remove_suffix(1);
            out.append(head);
            out += '=';
            out.append(value);
            out.append(line.end);
            continue;
        }
        out.append(line.text);
        out.append(line.end);
        if (keyLine == SIZE_MAX && i == insertAfter) {
            if (line.end.empty()) out.append(newEnd);
            newEntry();
        }
    }
    if (keyLine == SIZE_MAX && insertAfter == SIZE_MAX) {
        if (!lines.empty()) {
            if (lines.back().end.empty()) out.append(newEnd);
            if (!Trim(lines.back().text).empty()) out.append(newEnd);
        }
        out += '[';
        out.append(section);
        out += ']';
        out.append(newEnd);
        newEntry();
    }
    return out;
}

namespace {

// The one lock of every settings writer of the user: a write is a read, a change and a replacement, and
// another writer's replacement in between would lose its key.
constexpr char kSettingsLockName[] = "ORTA_Settings";

}  // namespace

ProfileStatus ReadProfileString(const std::string &path, std::string_view section, std::string_view key,
                                std::string *value) {
    std::string contents;
    const ProfileStatus status = ReadContents(path, &contents);
    if (status != ProfileStatus::kFound) return status;
    return FindProfileValue(contents, section, key, value) ? ProfileStatus::kFound : ProfileStatus::kNotFound;
}

ProfileStatus WriteProfileString(const std::string &path, std::string_view section, std::string_view key,
                                 std::string_view value) {
    return WriteProfileStrings(path, {{section, key, value}});
}

ProfileStatus WriteProfileStrings(const std::string &path, const std::vector<ProfileEntry> &entries) {
    for (const ProfileEntry &e : entries)
        if (!IsWritableEntry(e.section, e.key, e.value)) return ProfileStatus::kBadName;
    // A settings file behind a link is replaced where it really lies, so that the link stays.
    const std::string target = ResolveLinks(path);
    if (target.empty()) return ProfileStatus::kWriteError;

    // Our own configuration directory is made on first use, so that the first write can create the
    // file in it.
    const std::string config = ConfigDirectory();
    if (!config.empty() && DirectoryOf(target) == config + "/" && !IdentifyFile(config).exists &&
        !MakeDirectories(config, 0700))
        return ProfileStatus::kWriteError;
    // A lock that cannot exist (no private folder for it) does not stop the write; one held by another
    // writer past the wait does, with the reason.
    NamedMutex lock(kSettingsLockName);
    if (lock.valid() && !lock.Lock(kLockWaitMs)) return ProfileStatus::kWriteError;

    std::string contents;
    const ProfileStatus status = ReadContents(target, &contents);
    if (status != ProfileStatus::kFound && status != ProfileStatus::kNoFile) return status;
    std::string updated = std::move(contents);
    for (const ProfileEntry &e : entries)
        updated = SetProfileValue(updated, e.section, e.key, e.value);
    // Past the size a reader accepts, the file would lock itself out of every later read and write.
    if (updated.size() > kMaxProfileSize) {
        SetFileError("cannot write '" + target + "': it would be larger than " +
                     std::to_string(kMaxProfileSize) + " bytes");
        return ProfileStatus::kTooLarge;
    }
    ReplacementFile temp;
    if (!temp.Begin(target) || !temp.Write(updated) || !temp.Finish() || !temp.Commit())
        return ProfileStatus::kWriteError;
    return ProfileStatus::kWritten;
}

std::string ConfigDirectory() {
    const char *xdg = getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/orta";
    const char *home = getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.config/orta";
    return std::string();
}

std::string SystemProfilePath() {
    const std::string dir = ConfigDirectory();
    return dir.empty() ? dir : dir + "/profile.ini";
}

std::string ReadSystemProfileString(std::string_view section, std::string_view key, std::string_view def) {
    const std::string path = SystemProfilePath();
    std::string value;
    if (path.empty() || ReadProfileString(path, section, key, &value) != ProfileStatus::kFound)
        return std::string(def);
    return value;
}

}  // namespace orta::kernel

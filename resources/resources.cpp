// Loading the library's resources: the compiled-in scripts are parsed once, on first use, and each
// template or string is then found by id. The scripts are ours and fixed at build time, so a parse
// failure is a build mistake: it is logged and every lookup then finds nothing.

#include "resources/resources.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "platform/text/cp1252.h"
#include "resources/resource_text.h"

namespace orta::res {

namespace {

// Turns the two text scripts into dialog templates and strings, and hands them out by id. Each
// script is cut into lines, and a LineReader takes the fields of one line from left to right; the
// parse functions check the order of the fields and build the result in a local map, which reaches
// the caller only when the whole script was accepted. Resources keeps the parsed maps for the life
// of the process, and the Load functions copy single entries out of them. The reader's methods
// return none or false on a mismatch, and the parse functions turn that into one message with the
// line number.
struct StyleName {
    const char *name;
    std::uint32_t value;
};

// The match is exact, case included, and a name missing here fails the whole dialog script, so a
// style must be added before a script can use it. NOT is handled by Styles and has no entry.
constexpr StyleName kStyles[] = {
    {"WS_POPUP", win::WS_POPUP},
    {"WS_CHILD", win::WS_CHILD},
    {"WS_VISIBLE", win::WS_VISIBLE},
    {"WS_DISABLED", win::WS_DISABLED},
    {"WS_CAPTION", win::WS_CAPTION},
    {"WS_BORDER", win::WS_BORDER},
    {"WS_VSCROLL", win::WS_VSCROLL},
    {"WS_SYSMENU", win::WS_SYSMENU},
    {"WS_GROUP", win::WS_GROUP},
    {"WS_TABSTOP", win::WS_TABSTOP},
    {"DS_MODALFRAME", win::DS_MODALFRAME},
    {"DS_CONTEXTHELP", win::DS_CONTEXTHELP},
    {"ES_MULTILINE", win::ES_MULTILINE},
    {"ES_AUTOHSCROLL", win::ES_AUTOHSCROLL},
    {"ES_NOHIDESEL", win::ES_NOHIDESEL},
    {"ES_READONLY", win::ES_READONLY},
    {"LBS_NOTIFY", win::LBS_NOTIFY},
    {"LBS_SORT", win::LBS_SORT},
    {"CBS_DROPDOWN", win::CBS_DROPDOWN},
    {"CBS_DROPDOWNLIST", win::CBS_DROPDOWNLIST},
    {"CBS_SORT", win::CBS_SORT},
    {"BS_PUSHBUTTON", win::BS_PUSHBUTTON},
    {"BS_DEFPUSHBUTTON", win::BS_DEFPUSHBUTTON},
    {"BS_AUTOCHECKBOX", win::BS_AUTOCHECKBOX},
};

struct ClassName {
    const char *name;
    win::WindowClass cls;
};

// The class names a CONTROL line may use; any other name makes ParseControl refuse the line.
constexpr ClassName kClasses[] = {
    {"EDIT", win::WindowClass::kEdit},         {"BUTTON", win::WindowClass::kButton},
    {"STATIC", win::WindowClass::kStatic},     {"LISTBOX", win::WindowClass::kListBox},
    {"COMBOBOX", win::WindowClass::kComboBox},
};

// Reads one line of a script, field by field: names, numbers, quoted texts, "," and "|".
class LineReader {
  public:
    explicit LineReader(std::string_view line) : line_(line) {}

    bool AtEnd() {
        SkipBlanks();
        return pos_ >= line_.size();
    }
    // On a mismatch only blanks are consumed, so a caller can probe for an optional separator and
    // go on reading from the same field.
    bool Take(char c) {
        SkipBlanks();
        if (pos_ < line_.size() && line_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    std::optional<std::string> Name() {
        SkipBlanks();
        const std::size_t start = pos_;
        while (pos_ < line_.size() &&
               (std::isalnum(static_cast<unsigned char>(line_[pos_])) || line_[pos_] == '_'))
            ++pos_;
        // A leading digit is refused so that a number is not taken for a name; the position goes
        // back to the start of the field.
        if (pos_ == start || std::isdigit(static_cast<unsigned char>(line_[start]))) {
            pos_ = start;
            return std::nullopt;
        }
        return std::string(line_.substr(start, pos_ - start));
    }
    std::optional<int> Number() {
        SkipBlanks();
        const std::size_t start = pos_;
        if (pos_ < line_.size() && line_[pos_] == '-') ++pos_;
        while (pos_ < line_.size() && std::isdigit(static_cast<unsigned char>(line_[pos_])))
            ++pos_;
        // At most nine characters are accepted, a minus sign included, so atoi cannot overflow.
        // Two such values also add up within a 32-bit int (999999999 + 999999999 = 1999999998),
        // which Position relies on.
        if (pos_ == start || (pos_ == start + 1 && line_[start] == '-') || pos_ - start > 9) {
            pos_ = start;
            return std::nullopt;
        }
        return std::atoi(std::string(line_.substr(start, pos_ - start)).c_str());
    }
    // A quoted UTF-8 text, given back in code page 1252; none when it is not closed or code page 1252
    // cannot hold it.
    std::optional<std::string> Text() {
        SkipBlanks();
        if (pos_ >= line_.size() || line_[pos_] != '"') return std::nullopt;
        std::string utf8;
        for (++pos_;; ++pos_) {
            if (pos_ >= line_.size()) return std::nullopt;
            if (line_[pos_] == '"') {
                // A doubled quote stands for one quote inside the text: "say ""hi""" gives say
                // "hi". The extra step here skips the second quote and the loop's own step moves
                // past it.
                if (pos_ + 1 < line_.size() && line_[pos_ + 1] == '"') {
                    utf8 += '"';
                    ++pos_;
                    continue;
                }
                ++pos_;
                break;
            }
            utf8 += line_[pos_];
        }
        std::string cp1252;
        // Unlike Name and Number, a failed Text does not restore the position, so the caller has
        // to give up the line.
        if (!text::Utf8ToCp1252Exact(utf8, &cp1252)) return std::nullopt;
        return cp1252;
    }
    // style [| style]...: names of the style table, each optionally after NOT, joined into *set and
    // *cleared.
    bool Styles(std::uint32_t *set, std::uint32_t *cleared) {
        // At least one style is needed, and one must follow each bar, so a trailing bar fails. On
        // failure *set and *cleared may already hold the earlier names.
        do {
            std::optional<std::string> name = Name();
            if (!name) return false;
            bool negate = false;
            if (*name == "NOT") {
                negate = true;
                name = Name();
                if (!name) return false;
            }
            const StyleName *found = nullptr;
            for (const StyleName &s : kStyles)
                if (*name == s.name) found = &s;
            if (found == nullptr) return false;
            (negate ? *cleared : *set) |= found->value;
        } while (Take('|'));
        return true;
    }

  private:
    void SkipBlanks() {
        // A carriage return counts as a blank, so scripts with CR LF line ends parse the same as
        // those with LF alone.
        while (pos_ < line_.size() && (line_[pos_] == ' ' || line_[pos_] == '\t' || line_[pos_] == '\r'))
            ++pos_;
    }
    // Only a view: the script text must outlive the reader.
    std::string_view line_;
    std::size_t pos_ = 0;
};

// The views point into script and stay valid only as long as its text. Empty lines are kept, so an
// index plus one is the line number in the script. A final newline adds no extra line.
std::vector<std::string_view> Lines(std::string_view script) {
    std::vector<std::string_view> lines;
    while (!script.empty()) {
        const std::size_t end = script.find('\n');
        // Without a newline end is npos, and substr then takes all that is left.
        lines.push_back(script.substr(0, end));
        if (end == std::string_view::npos) break;
        script.remove_prefix(end + 1);
    }
    return lines;
}

bool IsBlankOrComment(std::string_view line) {
    LineReader r(line);
    if (r.AtEnd()) return true;
    // AtEnd has ruled out a blank line, so a character is found and the index is valid. A # counts
    // only as the first character after blanks; after a field it is leftover text and fails the
    // line.
    const std::size_t first = line.find_first_not_of(" \t\r");
    return line[first] == '#';
}

// x, y, width, height into a rectangle (left, top, right, bottom).
bool Position(LineReader &r, win::Rect *rect) {
    std::optional<int> v[4];
    for (int i = 0; i < 4; ++i) {
        if (i > 0 && !r.Take(',')) return false;
        v[i] = r.Number();
        if (!v[i]) return false;
    }
    // The corner may be negative but the size may not. For example 10, 20, 50, 14 becomes left 10,
    // top 20, right 60, bottom 34.
    if (*v[2] < 0 || *v[3] < 0) return false;
    *rect = {*v[0], *v[1], *v[0] + *v[2], *v[1] + *v[3]};
    return true;
}

// Reads what follows the CONTROL keyword. *item is written only after the whole line has been
// accepted.
bool ParseControl(LineReader &r, win::DialogItem *item) {
    const std::optional<int> id = r.Number();
    if (!id || !r.Take(',')) return false;
    const std::optional<std::string> cls = r.Name();
    if (!cls || !r.Take(',')) return false;
    const ClassName *found = nullptr;
    for (const ClassName &c : kClasses)
        if (*cls == c.name) found = &c;
    if (found == nullptr) return false;
    const std::optional<std::string> text = r.Text();
    if (!text || !r.Take(',')) return false;
    win::Rect rect;
    if (!Position(r, &rect)) return false;
    // Controls are visible children unless the line says otherwise. Cleared bits are removed last,
    // so NOT wins wherever it stands: a lone NOT WS_VISIBLE leaves just WS_CHILD.
    std::uint32_t set = win::WS_CHILD | win::WS_VISIBLE;
    std::uint32_t cleared = 0;
    // The style list is optional, but once the comma is there a valid list must follow.
    if (r.Take(',') && !r.Styles(&set, &cleared)) return false;
    if (!r.AtEnd()) return false;
    item->id = *id;
    item->cls = found->cls;
    item->text = *text;
    item->rect = rect;
    item->style = set & ~cleared;
    return true;
}

// Takes the zero-based line index and reports it from one. It returns false so that a parser can
// report and leave in one statement; error may be null.
bool Fail(std::string *error, std::size_t line, const char *what) {
    if (error) *error = "line " + std::to_string(line + 1) + ": " + what;
    return false;
}

struct Loaded {
    std::map<int, win::DialogTemplate> dialogs;
    std::map<int, std::string> strings;
};

const Loaded &Resources() {
    // A function-local static is initialised once even when several threads arrive together, and
    // the reference stays good until the program exits. The scripts fail separately: an error in
    // one leaves its map empty while the other still serves lookups.
    static const Loaded loaded = [] {
        Loaded l;
        std::string error;
        if (!ParseDialogScript(kDialogScript, &l.dialogs, &error))
            std::fprintf(stderr, "orta: dialog resources: %s\n", error.c_str());
        if (!ParseStringScript(kStringScript, &l.strings, &error))
            std::fprintf(stderr, "orta: string resources: %s\n", error.c_str());
        return l;
    }();
    return loaded;
}

}  // namespace

bool ParseDialogScript(std::string_view script, std::map<int, win::DialogTemplate> *out, std::string *error) {
    std::map<int, win::DialogTemplate> dialogs;
    const std::vector<std::string_view> lines = Lines(script);
    bool open = false;  // inside a DIALOG block, of id openId
    int openId = 0;
    win::DialogTemplate current;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        if (IsBlankOrComment(lines[n])) continue;
        LineReader r(lines[n]);
        const std::optional<std::string> keyword = r.Name();
        if (!keyword) return Fail(error, n, "expected a keyword");
        if (*keyword == "DIALOG") {
            if (open) return Fail(error, n, "DIALOG inside a DIALOG block");
            const std::optional<int> id = r.Number();
            if (!id || !r.Take(',') || !Position(r, &current.rect) || !r.AtEnd())
                return Fail(error, n, "expected DIALOG id, x, y, width, height");
            // Checked at the DIALOG line rather than at END, so the message names the line that
            // repeats the id.
            if (dialogs.count(*id) != 0) return Fail(error, n, "dialog id used twice");
            open = true;
            openId = *id;
            continue;
        }
        if (!open) return Fail(error, n, "outside a DIALOG block");
        if (*keyword == "END") {
            if (!r.AtEnd()) return Fail(error, n, "text after END");
            dialogs[openId] = std::move(current);
            // Starts the next block from defaults; otherwise a dialog without its own STYLE,
            // CAPTION or FONT would begin with whatever the move left behind.
            current = {};
            open = false;
        } else if (*keyword == "STYLE") {
            // A dialog's style starts from zero, with no defaults as for controls, and a second
            // STYLE line in a block replaces the first.
            std::uint32_t set = 0;
            std::uint32_t cleared = 0;
            if (!r.Styles(&set, &cleared) || !r.AtEnd()) return Fail(error, n, "bad STYLE");
            current.style = set & ~cleared;
        } else if (*keyword == "CAPTION") {
            const std::optional<std::string> text = r.Text();
            if (!text || !r.AtEnd()) return Fail(error, n, "bad CAPTION");
            current.caption = *text;
        } else if (*keyword == "FONT") {
            const std::optional<int> points = r.Number();
            std::optional<std::string> face;
            if (points && r.Take(',')) face = r.Text();
            // face stays empty when the point size or the comma is missing, so testing it first
            // keeps *points from being read without a value.
            if (!face || *points <= 0 || !r.AtEnd()) return Fail(error, n, "expected FONT points, \"face\"");
            current.pointSize = *points;
            current.fontName = *face;
        } else if (*keyword == "CONTROL") {
            win::DialogItem item;
            if (!ParseControl(r, &item))
                return Fail(error, n, "expected CONTROL id, CLASS, \"text\", x, y, w, h");
            // Items keep the order of the script.
            current.items.push_back(std::move(item));
        } else {
            return Fail(error, n, "unknown keyword");
        }
    }
    // A block can be open only after some line was read, so size() - 1 does not wrap; the message
    // names the last line.
    if (open) return Fail(error, lines.size() - 1, "DIALOG block without END");
    *out = std::move(dialogs);
    return true;
}

bool ParseStringScript(std::string_view script, std::map<int, std::string> *out, std::string *error) {
    std::map<int, std::string> strings;
    const std::vector<std::string_view> lines = Lines(script);
    for (std::size_t n = 0; n < lines.size(); ++n) {
        if (IsBlankOrComment(lines[n])) continue;
        LineReader r(lines[n]);
        const std::optional<int> id = r.Number();
        // The text follows the id after optional blanks, with no comma, and is read only when the
        // id was good.
        const std::optional<std::string> text = id ? r.Text() : std::nullopt;
        if (!text || !r.AtEnd()) return Fail(error, n, "expected id \"text\"");
        if (!strings.emplace(*id, *text).second) return Fail(error, n, "string id used twice");
    }
    *out = std::move(strings);
    return true;
}

// Gives the caller a copy it may change freely; *out is left alone when the id is unknown.
bool LoadDialogTemplate(int id, win::DialogTemplate *out) {
    const auto &dialogs = Resources().dialogs;
    const auto it = dialogs.find(id);
    if (it == dialogs.end()) return false;
    *out = it->second;
    return true;
}

bool LoadResourceString(int id, std::string *out) {
    const auto &strings = Resources().strings;
    const auto it = strings.find(id);
    if (it == strings.end()) return false;
    *out = it->second;
    return true;
}

// An unknown id gives an empty string, the same as an entry with empty text; LoadResourceString
// tells the two apart.
std::string ResourceString(int id) {
    std::string text;
    LoadResourceString(id, &text);
    return text;
}

}  // namespace orta::res

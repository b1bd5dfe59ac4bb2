// Whole-file input through the file layer, the encodings of text inputs, buffered standard output and
// the wording of failures for the `orta` tool.
#include "tools/orta/tool_io.h"

#include <errno.h>
#include <string.h>
#include <unistd.h>

#include <cstdio>
#include <utility>
#include <vector>

#include "engine/orta.h"
#include "platform/kernel/file.h"

namespace orta::tool {

namespace {

// How the file layer, and the messages, call standard input.
constexpr char kStandardInput[] = "standard input";

}  // namespace

// The quotes are added here, so callers put the result into a sentence as it is.
std::string DescribeInput(const std::string &path) {
    return path == "-" ? kStandardInput : "'" + path + "'";
}

// Reads the layer's latest error, so call it straight after the failure. The path must be spelled
// as the layer spells it, which is why standard input is passed by its phrase and not as "-". For
// path a.txt, a sentence ending in "'a.txt': Permission denied" gives "Permission denied".
std::string FileReason(const std::string &path, const std::string &fallback) {
    const std::string &sentence = kernel::LastFileError();
    if (sentence.empty()) return fallback;
    // The layer names a path in quotes, and at times standard input without them.
    std::vector<std::string> names = {"'" + path + "': "};
    if (path == kStandardInput) names.push_back(path + ": ");
    // The quoted form is tried first, and the text after its first occurrence is what remains.
    for (const std::string &named : names) {
        const size_t at = sentence.find(named);
        if (at != std::string::npos) return sentence.substr(at + named.size());
    }
    return sentence;
}

bool ReadInputFile(const std::string &path, std::string *contents, std::string *error) {
    // Without this, a failure that leaves no reason of its own could be reported with the reason
    // of an earlier one.
    kernel::ClearFileError();
    const kernel::ReadResult r =
        kernel::ReadWholeFile(path, kMaxInputBytes, contents, kernel::FileKind::kRegularOrStream);
    if (r == kernel::ReadResult::kOk) return true;
    // The size limit is worded here and not taken from the layer; the figure must follow
    // kMaxInputBytes if that changes.
    std::string reason = r == kernel::ReadResult::kTooLarge
                             ? "it is larger than 64 MiB, the most orta reads"
                             : FileReason(path == "-" ? kStandardInput : path, "it cannot be read");
    *error = "cannot read " + DescribeInput(path) + ": " + reason;
    return false;
}

bool ReadCheckedInput(const std::string &path, text::Encoding encoding, std::string *raw, std::string *error) {
    if (!ReadInputFile(path, raw, error)) return false;
    // Only UTF-8 is checked; the one-byte encodings pass as they are. When the check fails, *raw
    // already holds the contents.
    if (encoding == text::Encoding::kUtf8) {
        const size_t bad = text::FirstInvalidUtf8(*raw);
        if (bad != std::string::npos) {
            *error = DescribeInput(path) + " is not valid UTF-8 at byte " + std::to_string(bad) +
                     "; say --encoding latin1 or cp1252 if that is what it is";
            return false;
        }
    }
    return true;
}

// *text is assigned only on success. The parameter shares its name with the namespace, but text::
// still finds the namespace, since lookup before :: ignores variables.
bool ReadInputText(const std::string &path, text::Encoding encoding, text::Cp1252Text *text,
                   std::string *error) {
    std::string raw;
    if (!ReadCheckedInput(path, encoding, &raw, error)) return false;
    *text = text::FromText(raw, encoding);
    return true;
}

bool ParseEncoding(std::string_view name, text::Encoding *encoding) {
    std::string n(name);
    // Folds ASCII letters only, so the locale has no say in which names match.
    for (char &c : n)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (n == "utf8" || n == "utf-8") {
        *encoding = text::Encoding::kUtf8;
    } else if (n == "latin1" || n == "latin-1" || n == "iso-8859-1" || n == "iso8859-1") {
        *encoding = text::Encoding::kLatin1;
    } else if (n == "cp1252" || n == "windows-1252") {
        *encoding = text::Encoding::kCp1252;
    } else {
        return false;
    }
    return true;
}

const char *EncodingName(text::Encoding encoding) {
    switch (encoding) {
        case text::Encoding::kLatin1:
            return "Latin-1";
        case text::Encoding::kCp1252:
            return "code page 1252";
        case text::Encoding::kUtf8:
            // Leaves the switch for the return below, which also gives any value outside the
            // enumerators a name.
            break;
    }
    return "UTF-8";
}

// Alternates between a run of valid text and one bad byte until nothing is left: the bytes 61 FF
// 62 come out as a\xFFb. A backslash in the text is not escaped, so the result is for reading and
// cannot be turned back.
std::string Printable(std::string_view text) {
    std::string out;
    while (!text.empty()) {
        const size_t bad = text::FirstInvalidUtf8(text);
        const std::string_view good = text.substr(0, bad);
        for (const char c : good) {
            // Where char is signed, bytes from 0x80 up would be negative and pass for control
            // characters; the cast keeps UTF-8 letters whole.
            const auto b = static_cast<unsigned char>(c);
            if (b < 0x20 || b == 0x7F) {
                char hex[8];
                snprintf(hex, sizeof hex, "\\x%02X", b);
                out += hex;
            } else {
                out += c;
            }
        }
        if (bad == std::string_view::npos) break;
        char hex[8];
        snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(text[bad]));
        out += hex;
        // Drops just the bad byte, so the bytes after it are judged afresh and each pass shortens
        // the text.
        text.remove_prefix(bad + 1);
    }
    return out;
}

std::string ResultCodeText(int code) {
    return std::string(ORTA_ResultName(code)) + " (" + std::to_string(code) + ")";
}

void PrintError(std::string_view message) {
    std::string line = "orta: ";
    line += message;
    line += '\n';
    fwrite(line.data(), 1, line.size(), stderr);
}

// write may take only part of the buffer: if 4096 of 65536 bytes go out, the next call starts at
// offset 4096. An interrupted call is repeated; any other error is kept in error_ and ends the
// writing for good.
void Output::Flush() {
    size_t done = 0;
    while (error_ == 0 && done < buffer_.size()) {
        const ssize_t n = write(STDOUT_FILENO, buffer_.data() + done, buffer_.size() - done);
        if (n < 0) {
            if (errno != EINTR) error_ = errno;
        } else {
            done += static_cast<size_t>(n);
        }
    }
    // Emptied after a failure too, so later output cannot pile up in memory.
    buffer_.clear();
}

// Call this before the object goes away: the destructor flushes too, but has no way to report an
// error. The descriptor itself stays open.
bool Output::Close() {
    Flush();
    if (error_ != 0) PrintError(std::string("cannot write to standard output: ") + strerror(error_));
    return error_ == 0;
}

}  // namespace orta::tool

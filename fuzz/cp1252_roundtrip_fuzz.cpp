// Fuzz target for the UTF-8 <-> code page 1252 conversion: any bytes read as UTF-8 must come back
// byte for byte (and be well-formed exactly up to the first invalid byte), also around an edit
// elsewhere, any bytes read as code page 1252 must keep every byte through UTF-8 and back, and any bytes
// read in an 8-bit encoding must come back from it byte for byte.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_files.h"
#include "fuzz/fuzz_input.h"
#include "platform/text/cp1252.h"

namespace {

using namespace orta::text;
using orta_fuzz::Require;

enum Step { kEightBit, kAside, kInvalid };

std::string Consume(orta_fuzz::Input &in) {
    return in.Rest("text");
}

void Run(const std::string &bytes, orta_fuzz::Reach *reach) {
    const std::string_view in(bytes);
    for (unsigned char b : in)
        if (b >= 0x80) reach->Got(kEightBit);

    // As UTF-8: one byte per character (after NFC) or invalid byte, each with its place in the input,
    // and an exact return.
    const Cp1252Text t = FromUtf8(in);
    Require(t.bytes.size() <= in.size() && t.from.size() == t.bytes.size() + 1);
    Require(t.from.front() == 0 && t.from.back() == in.size());
    size_t placeholders = 0;
    for (size_t i = 0; i < t.bytes.size(); ++i) {
        Require(t.from[i] < t.from[i + 1]);
        placeholders += static_cast<unsigned char>(t.bytes[i]) == kPlaceholder;
    }
    if (placeholders > 0) reach->Got(kAside);
    Require(ToUtf8(t) == in);

    std::string exact;
    const bool ok = Utf8ToCp1252Exact(in, &exact);
    Require(ok == (placeholders == 0));
    if (ok) Require(exact == t.bytes);

    // Well-formed up to the first invalid byte, which is the first placeholder standing for one byte
    // that is not a character.
    const size_t bad = FirstInvalidUtf8(in);
    size_t firstAlone = std::string_view::npos;
    for (size_t i = 0; i < t.bytes.size() && firstAlone == std::string_view::npos; ++i) {
        char32_t cp = 0;
        if (static_cast<unsigned char>(t.bytes[i]) == kPlaceholder && !DecodeOne(t.SourceOf(i), &cp))
            firstAlone = t.from[i];
    }
    Require(bad == firstAlone);
    if (bad != std::string_view::npos) reach->Got(kInvalid);
    if (bad != std::string_view::npos) Require(FirstInvalidUtf8(in.substr(0, bad)) == std::string_view::npos);

    // An edit elsewhere leaves the text exactly as it was: words added after it (where the alignment
    // is certain) come back after it unchanged, and a control byte put in front of it (which neither
    // widens into a word nor aligns anywhere but in front of its own kind) before it.
    if (!t.bytes.empty()) {
        Cp1252Text edited = t;
        edited.bytes += "\x01zz yy";
        Require(ToUtf8(edited) == std::string(in) + "\x01zz yy");
        edited.bytes = "\x01" + t.bytes;
        Require(ToUtf8(edited) == "\x01" + std::string(in));
    }

    // As code page 1252: the placeholder comes back as a placeholder (kept aside as U+FFFD), every
    // other byte as itself.
    const std::string utf8 = Cp1252ToUtf8(in);
    Require(FromUtf8(utf8).bytes == in);

    // In the 8-bit encodings: one byte a character, each kept or put aside, and back exactly.
    for (Encoding e : {Encoding::kLatin1, Encoding::kCp1252}) {
        const Cp1252Text eight = FromText(in, e);
        Require(eight.bytes.size() == in.size());
        std::string back;
        Require(ToText(eight, &back) && back == in);
    }
}

}  // namespace

ORTA_FUZZ_TARGET(cp1252_roundtrip_fuzz, Consume, Run, {"converted bytes above ASCII", orta_fuzz::kMainPath},
                 {"kept characters aside", orta_fuzz::kBranch}, {"found invalid UTF-8", orta_fuzz::kBranch})

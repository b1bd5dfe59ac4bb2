// Fuzz target for the UTF-8 <-> code page 1252 conversion: any bytes read as UTF-8 must come back
// byte for byte (and be well-formed exactly up to the first byte kept aside alone), any bytes read as
// code page 1252 must keep every byte through UTF-8 and back, and any bytes read in an 8-bit encoding
// must come back from it byte for byte.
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

    // As UTF-8: one byte per character or invalid byte, one aside entry per placeholder, exact return.
    const Cp1252Text t = FromUtf8(in);
    Require(t.bytes.size() <= in.size());
    size_t placeholders = 0;
    for (unsigned char b : t.bytes)
        placeholders += b == kPlaceholder;
    Require(placeholders == t.aside.size());
    if (!t.aside.empty()) reach->Got(kAside);
    Require(ToUtf8(t.bytes, t.aside) == in);

    std::string exact;
    const bool ok = Utf8ToCp1252Exact(in, &exact);
    Require(ok == t.aside.empty());
    if (ok) {
        Require(exact == t.bytes);
        Require(Cp1252ToUtf8(exact) == in);
    }

    // Well-formed up to the first invalid byte, which is the first byte kept aside alone; nothing
    // aside alone means all of it is well-formed.
    const size_t bad = FirstInvalidUtf8(in);
    size_t at = 0, aside = 0, firstAlone = std::string_view::npos;
    for (unsigned char b : t.bytes) {
        const size_t length =
            b == kPlaceholder ? t.aside[aside++].size() : Cp1252ToUtf8(std::string(1, b)).size();
        if (b == kPlaceholder && length == 1) {
            firstAlone = at;
            break;
        }
        at += length;
    }
    Require(bad == firstAlone);
    if (bad != std::string_view::npos) reach->Got(kInvalid);
    if (bad != std::string_view::npos) Require(FirstInvalidUtf8(in.substr(0, bad)) == std::string_view::npos);

    // As code page 1252: the placeholder comes back as a placeholder (kept aside as U+FFFD), every
    // other byte as itself.
    const std::string utf8 = Cp1252ToUtf8(in);
    Require(FromUtf8(utf8).bytes == in);

    // In the 8-bit encodings: one byte a character, each kept or put aside, and back exactly.
    for (Encoding e : {Encoding::kLatin1, Encoding::kCp1252}) {
        const Cp1252Text eight = FromText(in, e);
        Require(eight.bytes.size() == in.size());
        std::string back;
        Require(ToText(eight.bytes, eight.aside, e, &back) && back == in);
    }
}

}  // namespace

ORTA_FUZZ_TARGET(cp1252_roundtrip_fuzz, Consume, Run, {"converted bytes above ASCII", orta_fuzz::kMainPath},
                 {"kept characters aside", orta_fuzz::kBranch}, {"found invalid UTF-8", orta_fuzz::kBranch})

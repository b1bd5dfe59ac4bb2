// Fuzz target for the UTF-8 <-> code page 1252 conversion: any bytes read as UTF-8 must come back
// byte for byte, and any bytes read as code page 1252 must keep every byte through UTF-8 and back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/text/cp1252.h"

namespace {

void Require(bool ok) {
    if (!ok) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    using namespace orta::text;
    const std::string_view in(reinterpret_cast<const char *>(data), size);

    // As UTF-8: one byte per character or invalid byte, one aside entry per placeholder, exact return.
    const Cp1252Text t = FromUtf8(in);
    Require(t.bytes.size() <= in.size());
    size_t placeholders = 0;
    for (unsigned char b : t.bytes)
        placeholders += b == kPlaceholder;
    Require(placeholders == t.aside.size());
    Require(ToUtf8(t.bytes, t.aside) == in);

    std::string exact;
    const bool ok = Utf8ToCp1252Exact(in, &exact);
    Require(ok == t.aside.empty());
    if (ok) {
        Require(exact == t.bytes);
        Require(Cp1252ToUtf8(exact) == in);
    }

    // As code page 1252: the placeholder comes back as a placeholder (kept aside as U+FFFD), every
    // other byte as itself.
    const std::string utf8 = Cp1252ToUtf8(in);
    Require(FromUtf8(utf8).bytes == in);
    return 0;
}

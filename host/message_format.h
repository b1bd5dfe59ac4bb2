// The formatter of message texts. A message text comes from the settings file, so it is outside input:
// it is never handed to printf. Its conversions are expanded only where they fit the arguments the
// caller gave, each with its kind (text or number); every other "%" sequence is written as it stands.
#ifndef ORTA_HOST_MESSAGE_FORMAT_H
#define ORTA_HOST_MESSAGE_FORMAT_H

#include <stddef.h>
#include <stdint.h>

namespace orta::host {

// One argument of a message: a text (code page 1252, terminated) or a 32-bit number, or nothing.
struct MessageArg {
    enum class Kind { kNone, kText, kNumber };
    Kind kind = Kind::kNone;
    const char *text = nullptr;
    int32_t number = 0;

    MessageArg() = default;
    MessageArg(const char *t) : kind(t ? Kind::kText : Kind::kNone), text(t) {}       // NOLINT: implicit
    MessageArg(int32_t n) : kind(Kind::kNumber), number(n) {}                         // NOLINT: implicit
    MessageArg(uint32_t n) : kind(Kind::kNumber), number(static_cast<int32_t>(n)) {}  // NOLINT: implicit
    // Wider numbers keep their low 32 bits, as a 32-bit argument would.
    MessageArg(long n) : kind(Kind::kNumber), number(static_cast<int32_t>(n)) {}                // NOLINT
    MessageArg(unsigned long n) : kind(Kind::kNumber), number(static_cast<int32_t>(n)) {}       // NOLINT
    MessageArg(long long n) : kind(Kind::kNumber), number(static_cast<int32_t>(n)) {}           // NOLINT
    MessageArg(unsigned long long n) : kind(Kind::kNumber), number(static_cast<int32_t>(n)) {}  // NOLINT
};

// Formats format with the two arguments into out (at most size - 1 characters, terminated; size 0
// writes nothing). A conversion is "%", flags from "-+ #0", a width and a "." precision of digits,
// an optional "l", and one of s d u x c; "%%" is one "%". The arguments are taken in order: a
// conversion expands when the next argument is of its kind (s: text; d u x c: number) and consumes
// it; otherwise it is written literally and the argument waits for the next conversion. Widths and
// precisions above 255 count as 255.
void FormatMessageText(const char *format, const MessageArg &first, const MessageArg &second, char *out,
                       size_t size);

}  // namespace orta::host

#endif

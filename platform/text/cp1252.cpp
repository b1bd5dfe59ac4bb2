// UTF-8 (and Latin-1) <-> code page 1252 at the edges of the system, with placeholders for what the code
// page cannot hold. The decoder accepts exactly the well-formed sequences of the Unicode standard (its table
// 3-7) and reads nothing past the end of its input.
#include "platform/text/cp1252.h"

#include <cstddef>
#include <iterator>
#include <utility>

namespace orta::text {
namespace {

constexpr char32_t kReplacementChar = 0xFFFD;
constexpr char32_t kMaxCodePoint = 0x10FFFF;

// Code page 1252 differs from Latin-1 (byte = code point) only in 0x80-0x9F, where Windows assigns these
// characters. The five bytes it leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the C1 control
// of the same value, as Windows and the WHATWG encoding standard map them, so every byte survives a trip
// to UTF-8 and back; 0x81 alone is taken by the placeholder, and U+0081 is therefore kept aside.
constexpr char32_t kHighHalf[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87: € . ‚ ƒ „ … † ‡
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F: ˆ ‰ Š ‹ Œ . Ž .
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97: . ‘ ’ “ ” • – —
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F: ˜ ™ š › œ . ž Ÿ
};
constexpr unsigned kHighHalfFirst = 0x80;
constexpr unsigned kLatin1Resume = 0xA0;

// UTF-8 shapes: lead byte ranges and the payload bits of lead and continuation bytes.
constexpr unsigned char kContinuationLow = 0x80;
constexpr unsigned char kContinuationHigh = 0xBF;
constexpr unsigned kContinuationBits = 6;
constexpr unsigned char kContinuationPayload = 0x3F;

constexpr bool IsPlaceholder(unsigned char b) {
    return b == kPlaceholder;
}

char32_t ByteToCodePoint(unsigned char b) {
    if (b >= kHighHalfFirst && b < kLatin1Resume) return kHighHalf[b - kHighHalfFirst];
    return b;
}

// The byte that holds cp, or -1 when code page 1252 cannot hold it (U+0081 included: its byte is the
// placeholder's).
int CodePointToByte(char32_t cp) {
    if (cp < kHighHalfFirst || (cp >= kLatin1Resume && cp <= 0xFF)) return static_cast<int>(cp);
    if (cp == kPlaceholder) return -1;
    for (unsigned i = 0; i < std::size(kHighHalf); ++i) {
        if (kHighHalf[i] == cp) return static_cast<int>(kHighHalfFirst + i);
    }
    return -1;
}

// Decodes the sequence that begins at p (p < end). Returns its length (1-4) with the code point in *cp,
// or 0 when the byte at p does not begin a well-formed sequence that ends before end: an invalid lead
// byte (C0, C1, F5-FF, a continuation byte), an overlong form, a surrogate, a value above U+10FFFF, or a
// sequence cut short by a wrong byte or by the end of the input.
size_t DecodeUtf8(const unsigned char *p, const unsigned char *end, char32_t *cp) {
    const unsigned char lead = p[0];
    if (lead < 0x80) {
        *cp = lead;
        return 1;
    }
    size_t trail;                            // continuation bytes that follow the lead
    unsigned char low = kContinuationLow;    // the range the first continuation byte must lie in: it is
    unsigned char high = kContinuationHigh;  // what excludes overlong forms, surrogates and > U+10FFFF
    char32_t value;
    if (lead >= 0xC2 && lead <= 0xDF) {
        trail = 1;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        trail = 2;
        value = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;   // below: overlong
        if (lead == 0xED) high = 0x9F;  // above: surrogates D800-DFFF
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        trail = 3;
        value = lead & 0x07;
        if (lead == 0xF0) low = 0x90;   // below: overlong
        if (lead == 0xF4) high = 0x8F;  // above: beyond U+10FFFF
    } else {
        return 0;
    }
    if (static_cast<size_t>(end - p) <= trail) return 0;
    for (size_t i = 1; i <= trail; ++i) {
        const unsigned char c = p[i];
        if (c < low || c > high) return 0;
        low = kContinuationLow;
        high = kContinuationHigh;
        value = (value << kContinuationBits) | (c & kContinuationPayload);
    }
    *cp = value;
    return trail + 1;
}

void AppendUtf8(char32_t cp, std::string *out) {
    if (cp > kMaxCodePoint || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacementChar;
    if (cp < 0x80) {
        out->push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out->push_back(static_cast<char>(0xC0 | (cp >> kContinuationBits)));
        out->push_back(static_cast<char>(0x80 | (cp & kContinuationPayload)));
    } else if (cp < 0x10000) {
        out->push_back(static_cast<char>(0xE0 | (cp >> (2 * kContinuationBits))));
        out->push_back(static_cast<char>(0x80 | ((cp >> kContinuationBits) & kContinuationPayload)));
        out->push_back(static_cast<char>(0x80 | (cp & kContinuationPayload)));
    } else {
        out->push_back(static_cast<char>(0xF0 | (cp >> (3 * kContinuationBits))));
        out->push_back(static_cast<char>(0x80 | ((cp >> (2 * kContinuationBits)) & kContinuationPayload)));
        out->push_back(static_cast<char>(0x80 | ((cp >> kContinuationBits) & kContinuationPayload)));
        out->push_back(static_cast<char>(0x80 | (cp & kContinuationPayload)));
    }
}

const unsigned char *Begin(std::string_view s) {
    return reinterpret_cast<const unsigned char *>(s.data());
}

}  // namespace

Cp1252Text FromUtf8(std::string_view utf8) {
    Cp1252Text result;
    result.bytes.reserve(utf8.size());
    const unsigned char *p = Begin(utf8);
    const unsigned char *const end = p + utf8.size();
    while (p < end) {
        char32_t cp = 0;
        size_t n = DecodeUtf8(p, end, &cp);
        int byte = n > 0 ? CodePointToByte(cp) : -1;
        if (byte >= 0) {
            result.bytes.push_back(static_cast<char>(byte));
        } else {
            if (n == 0) n = 1;  // one placeholder per invalid byte
            result.bytes.push_back(static_cast<char>(kPlaceholder));
            result.aside.emplace_back(reinterpret_cast<const char *>(p), n);
        }
        p += n;
    }
    return result;
}

std::string ToUtf8(std::string_view cp1252, const std::vector<std::string> &aside) {
    std::string out;
    out.reserve(cp1252.size());
    size_t next = 0;
    for (unsigned char b : cp1252) {
        if (IsPlaceholder(b)) {
            if (next < aside.size()) {
                out += aside[next++];
            } else {
                out += kReplacementUtf8;
            }
        } else {
            AppendUtf8(ByteToCodePoint(b), &out);
        }
    }
    return out;
}

bool Utf8ToCp1252Exact(std::string_view utf8, std::string *out) {
    std::string bytes;
    bytes.reserve(utf8.size());
    const unsigned char *p = Begin(utf8);
    const unsigned char *const end = p + utf8.size();
    while (p < end) {
        char32_t cp = 0;
        const size_t n = DecodeUtf8(p, end, &cp);
        if (n == 0) return false;
        const int byte = CodePointToByte(cp);
        if (byte < 0) return false;
        bytes.push_back(static_cast<char>(byte));
        p += n;
    }
    *out = std::move(bytes);
    return true;
}

std::string Cp1252ToUtf8(std::string_view cp1252) {
    return ToUtf8(cp1252, {});
}

size_t FirstInvalidUtf8(std::string_view utf8) {
    const unsigned char *const begin = Begin(utf8);
    const unsigned char *const end = begin + utf8.size();
    for (const unsigned char *p = begin; p < end;) {
        char32_t cp = 0;
        const size_t n = DecodeUtf8(p, end, &cp);
        if (n == 0) return static_cast<size_t>(p - begin);
        p += n;
    }
    return std::string_view::npos;
}

Cp1252Text FromText(std::string_view text, Encoding encoding) {
    if (encoding == Encoding::kUtf8) return FromUtf8(text);
    Cp1252Text result;
    result.bytes.reserve(text.size());
    for (const unsigned char b : text) {
        const int byte = CodePointToByte(encoding == Encoding::kLatin1 ? b : ByteToCodePoint(b));
        if (byte >= 0) {
            result.bytes.push_back(static_cast<char>(byte));
        } else {
            result.bytes.push_back(static_cast<char>(kPlaceholder));
            result.aside.emplace_back(1, static_cast<char>(b));
        }
    }
    return result;
}

bool ToText(std::string_view cp1252, const std::vector<std::string> &aside, Encoding encoding,
            std::string *out, size_t *at) {
    if (encoding == Encoding::kUtf8) {
        *out = ToUtf8(cp1252, aside);
        return true;
    }
    std::string bytes;
    bytes.reserve(cp1252.size());
    size_t next = 0;
    for (size_t i = 0; i < cp1252.size(); ++i) {
        const auto b = static_cast<unsigned char>(cp1252[i]);
        bool held = true;
        if (IsPlaceholder(b)) {
            held = next < aside.size();
            if (held) bytes += aside[next++];
        } else if (encoding == Encoding::kLatin1) {
            const char32_t cp = ByteToCodePoint(b);
            held = cp <= 0xFF;
            if (held) bytes.push_back(static_cast<char>(cp));
        } else {
            bytes.push_back(static_cast<char>(b));
        }
        if (!held) {
            if (at) *at = i;
            return false;
        }
    }
    *out = std::move(bytes);
    return true;
}

}  // namespace orta::text

// UTF-8 (and Latin-1) <-> code page 1252 at the edges of the system: NFC on the way in, the alignment of
// edited with converted bytes on the way out. The decoder accepts exactly the well-formed sequences of the
// Unicode standard (its table 3-7) and reads nothing past the end of its input; only such sequences ever
// reach the normalizer, so invalid bytes cannot be lost in it.
#include "platform/text/cp1252.h"

#include <utf8proc.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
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

// Below U+0300 every character is a starter that never joins what precedes it and NFC leaves alone; its
// UTF-8 lead byte is below 0xCC. So a character whose next one leads with a smaller byte is its own NFC.
constexpr char32_t kFirstJoining = 0x300;
constexpr unsigned char kFirstJoiningLead = 0xCC;
constexpr utf8proc_option_t kNfc = static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE);

// Collects converted bytes with their source offsets.
class Builder {
  public:
    Builder(std::string_view source, Encoding encoding) {
        t_.source = std::string(source);
        t_.encoding = encoding;
        t_.bytes.reserve(source.size());
        t_.from.reserve(source.size() + 1);
    }
    // One byte for the character cp, or a placeholder when the code page lacks it.
    void Add(char32_t cp, size_t at) {
        const int byte = CodePointToByte(cp);
        AddByte(byte >= 0 ? static_cast<unsigned char>(byte) : kPlaceholder, at);
    }
    void AddByte(unsigned char b, size_t at) {
        t_.bytes.push_back(static_cast<char>(b));
        t_.from.push_back(static_cast<uint32_t>(at));
    }
    // n characters of ASCII from source offset at, each its own byte.
    void AddAscii(const unsigned char *p, size_t n, size_t at) {
        t_.bytes.append(reinterpret_cast<const char *>(p), n);
        const size_t first = t_.from.size();
        t_.from.resize(first + n);
        for (size_t k = 0; k < n; ++k)
            t_.from[first + k] = static_cast<uint32_t>(at + k);
    }
    Cp1252Text Finish() {
        t_.from.push_back(static_cast<uint32_t>(t_.source.size()));
        t_.converted = t_.bytes;
        return std::move(t_);
    }

  private:
    Cp1252Text t_;
};

// A stretch of well-formed characters that NFC treats on its own: a character and every following one
// that may join it or be reordered with it. Converts it, joining into one byte only what NFC makes a
// character of the code page; everything else stays a character (or placeholder) of its own.
class Units {
  public:
    void Convert(std::string_view source, size_t begin, size_t end, Builder *out) {
        cps_.clear();
        starts_.clear();
        for (size_t at = begin; at < end;) {
            char32_t cp = 0;
            const size_t n = DecodeUtf8(Begin(source) + at, Begin(source) + end, &cp);
            cps_.push_back(static_cast<int32_t>(cp));
            starts_.push_back(at);
            at += n;
        }
        starts_.push_back(end);
        const size_t k = cps_.size();
        size_t joined = 0;  // how many of the unit's characters became its first byte
        if (Normalize(source.substr(begin, end - begin), &nfc_) && nfc_ != cps_ && !nfc_.empty() &&
            nfc_.size() <= k && CodePointToByte(static_cast<char32_t>(nfc_[0])) >= 0) {
            // NFC made a character the code page holds of the first j characters and left the rest as
            // they were (the usual base and marks, or a letter with a second mark NFC cannot join).
            const size_t j = k - nfc_.size() + 1;
            if (std::equal(nfc_.begin() + 1, nfc_.end(), cps_.begin() + static_cast<std::ptrdiff_t>(j)) &&
                Normalize(source.substr(begin, starts_[j] - begin), &head_) && head_.size() == 1 &&
                head_[0] == nfc_[0]) {
                out->Add(static_cast<char32_t>(nfc_[0]), begin);
                joined = j;
            }
        }
        for (size_t i = joined; i < k; ++i)
            out->Add(static_cast<char32_t>(cps_[i]), starts_[i]);
    }

  private:
    // The NFC form of well-formed UTF-8, as code points; false if the normalizer refuses it.
    bool Normalize(std::string_view utf8, std::vector<int32_t> *out) {
        out->resize(std::max<size_t>(out->capacity(), 16));
        for (;;) {
            const utf8proc_ssize_t n =
                utf8proc_decompose(reinterpret_cast<const utf8proc_uint8_t *>(utf8.data()),
                                   static_cast<utf8proc_ssize_t>(utf8.size()), out->data(),
                                   static_cast<utf8proc_ssize_t>(out->size()), kNfc);
            if (n < 0) return false;
            if (static_cast<size_t>(n) > out->size()) {
                out->resize(static_cast<size_t>(n));
                continue;
            }
            const utf8proc_ssize_t composed = utf8proc_normalize_utf32(out->data(), n, kNfc);
            if (composed < 0) return false;
            out->resize(static_cast<size_t>(composed));
            return true;
        }
    }

    std::vector<int32_t> cps_, nfc_, head_;
    std::vector<size_t> starts_;
};

// Whether a code page 1252 byte is part of a word, for widening an edit to the words it touches: a
// letter or digit of the code page, or an apostrophe.
bool IsWordByte(unsigned char b) {
    if ((b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b == '\'') return true;
    switch (b) {
        case 0x83:
        case 0x8A:
        case 0x8C:
        case 0x8E:
        case 0x92:
        case 0x9A:
        case 0x9C:
        case 0x9E:
        case 0x9F:
        case 0xAA:
        case 0xB5:
        case 0xBA:
            return true;
        default:
            return b >= 0xC0 && b != 0xD7 && b != 0xF7;
    }
}

// Converted bytes [i0, i1) became edited bytes [j0, j1).
struct Hunk {
    size_t i0, i1, j0, j1;
};

// Edits are corrections: a word replaced or removed here and there. Past the first difference the two
// texts agree again within a few words, so the nearest point where they agree for kAnchor bytes (or
// where both end) closes the edit. kWindow bounds how far that is looked for, and the work budget keeps
// texts that hardly agree at all linear: past it, the rest is taken as one edit.
constexpr size_t kAnchor = 4;
constexpr size_t kWindow = 256;
constexpr uint64_t kWorkPerByte = 16;
constexpr uint64_t kWorkFloor = uint64_t{1} << 20;

std::vector<Hunk> Align(std::string_view a, std::string_view b) {
    std::vector<Hunk> hunks;
    const size_t n = a.size(), m = b.size();
    size_t p = 0;
    while (p < n && p < m && a[p] == b[p])
        ++p;
    size_t s = 0;
    while (s < n - p && s < m - p && a[n - 1 - s] == b[m - 1 - s])
        ++s;
    const size_t aEnd = n - s, bEnd = m - s;
    auto agree = [&](size_t i, size_t j) {
        const size_t ra = aEnd - i, rb = bEnd - j;
        if (ra < kAnchor || rb < kAnchor) return ra == rb && a.substr(i, ra) == b.substr(j, rb);
        return a.substr(i, kAnchor) == b.substr(j, kAnchor);
    };
    uint64_t budget = kWorkPerByte * (n + m) + kWorkFloor;
    size_t i = p, j = p;
    while (i < aEnd || j < bEnd) {
        if (i < aEnd && j < bEnd && a[i] == b[j]) {
            ++i;
            ++j;
            continue;
        }
        size_t da = aEnd - i, db = bEnd - j;
        bool found = false;
        for (size_t t = 1; t <= kWindow && !found && budget > 0; ++t) {
            for (size_t x = 0; x <= t; ++x) {
                const size_t ia = i + x, jb = j + (t - x);
                if (ia > aEnd || jb > bEnd) continue;
                --budget;
                if (agree(ia, jb)) {
                    da = x;
                    db = t - x;
                    found = true;
                    break;
                }
            }
        }
        hunks.push_back({i, i + da, j, j + db});
        i += da;
        j += db;
    }
    return hunks;
}

// Widens each edit to the whole word of the edited text it falls in, merging edits that then meet, so
// that a corrected word is written whole from its code page 1252 form. An edit falls in the word beside
// it when its own first (or last) byte is a word byte: that of the new text, or for a deletion that of
// the text removed. Words added or removed whole leave their neighbours alone.
std::vector<Hunk> Widen(const std::vector<Hunk> &hunks, std::string_view converted, std::string_view edited) {
    const auto word = [](char c) { return IsWordByte(static_cast<unsigned char>(c)); };
    std::vector<Hunk> out;
    for (size_t k = 0; k < hunks.size(); ++k) {
        Hunk h = hunks[k];
        const size_t before = out.empty() ? 0 : out.back().j1;
        const size_t after = k + 1 < hunks.size() ? hunks[k + 1].j0 : edited.size();
        const bool inserts = h.j0 < h.j1;
        const bool left = inserts ? word(edited[h.j0]) : h.i0 < h.i1 && word(converted[h.i0]);
        const bool right = inserts ? word(edited[h.j1 - 1]) : h.i0 < h.i1 && word(converted[h.i1 - 1]);
        while (left && h.j0 > before && word(edited[h.j0 - 1])) {
            --h.j0;
            --h.i0;
        }
        while (right && h.j1 < after && word(edited[h.j1])) {
            ++h.j1;
            ++h.i1;
        }
        if (!out.empty() && out.back().j1 == h.j0) {
            out.back().i1 = h.i1;
            out.back().j1 = h.j1;
        } else {
            out.push_back(h);
        }
    }
    return out;
}

// Appends the edited byte b in the encoding; false when the encoding cannot hold it.
bool Encode(unsigned char b, Encoding encoding, std::string *out) {
    if (encoding == Encoding::kCp1252) {
        out->push_back(static_cast<char>(b));
        return true;
    }
    const char32_t cp = ByteToCodePoint(b);
    if (encoding == Encoding::kUtf8) {
        AppendUtf8(cp, out);
        return true;
    }
    if (cp > 0xFF) return false;
    out->push_back(static_cast<char>(cp));
    return true;
}

}  // namespace

Cp1252Text FromUtf8(std::string_view utf8) {
    Builder out(utf8, Encoding::kUtf8);
    Units units;
    const unsigned char *const s = Begin(utf8);
    const unsigned char *const end = s + utf8.size();
    size_t at = 0;
    while (at < utf8.size()) {
        // Most text is ASCII, and an ASCII character is its own NFC unless a mark follows it: a run of
        // them, but for its last, is taken at once.
        size_t ascii = at;
        while (ascii < utf8.size() && s[ascii] < 0x80)
            ++ascii;
        if (ascii - at > 1) {
            out.AddAscii(s + at, ascii - at - 1, at);
            at = ascii - 1;
        }
        char32_t cp = 0;
        const size_t n = DecodeUtf8(s + at, end, &cp);
        if (n == 0) {  // one placeholder per invalid byte
            out.AddByte(kPlaceholder, at++);
            continue;
        }
        size_t next = at + n;
        if (cp < kFirstJoining && (next == utf8.size() || s[next] < kFirstJoiningLead)) {
            out.Add(cp, at);
            at = next;
            continue;
        }
        // The characters that may join this one: those NFC may reorder (combining class above 0) or
        // compose with it (marks and jamo that continue its grapheme cluster).
        utf8proc_int32_t state = 0;
        char32_t previous = cp;
        while (next < utf8.size()) {
            char32_t c = 0;
            const size_t m = DecodeUtf8(s + next, end, &c);
            if (m == 0 || c < kFirstJoining) break;
            const bool breaks = utf8proc_grapheme_break_stateful(static_cast<utf8proc_int32_t>(previous),
                                                                 static_cast<utf8proc_int32_t>(c), &state);
            if (breaks && utf8proc_get_property(static_cast<utf8proc_int32_t>(c))->combining_class == 0)
                break;
            previous = c;
            next += m;
        }
        units.Convert(utf8, at, next, &out);
        at = next;
    }
    return out.Finish();
}

Cp1252Text FromText(std::string_view text, Encoding encoding) {
    if (encoding == Encoding::kUtf8) return FromUtf8(text);
    Builder out(text, encoding);
    for (size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        out.Add(encoding == Encoding::kLatin1 ? b : ByteToCodePoint(b), i);
    }
    return out.Finish();
}

Cp1252Text FromUtf8OrLatin1(std::string_view text) {
    return FromText(text,
                    FirstInvalidUtf8(text) == std::string_view::npos ? Encoding::kUtf8 : Encoding::kLatin1);
}

bool ToText(const Cp1252Text &t, std::string *out, size_t *at) {
    if (t.from.size() != t.converted.size() + 1 || t.from.back() != t.source.size()) {
        // Not made by a conversion (a text made empty and then set): it has no original to keep.
        Cp1252Text fresh;
        fresh.encoding = t.encoding;
        fresh.from = {0};
        fresh.bytes = t.bytes;
        return ToText(fresh, out, at);
    }
    if (t.bytes == t.converted) {
        *out = t.source;
        return true;
    }
    const std::string_view source(t.source), edited(t.bytes), converted(t.converted);
    const std::vector<Hunk> hunks = Widen(Align(converted, edited), converted, edited);
    // The placeholders the edits replaced give their originals, in order, to the placeholders of the
    // edited text: a placeholder a correction moved (from one edit to another) keeps its character.
    std::vector<size_t> released;
    for (const Hunk &h : hunks)
        for (size_t k = h.i0; k < h.i1; ++k)
            if (IsPlaceholder(static_cast<unsigned char>(converted[k]))) released.push_back(k);
    size_t next = 0;
    std::string result;
    result.reserve(t.source.size() + t.bytes.size() / 8);
    size_t i = 0;  // where the last edit ended in the converted bytes
    for (const Hunk &h : hunks) {
        result.append(source.substr(t.from[i], t.from[h.i0] - t.from[i]));
        for (size_t e = h.j0; e < h.j1; ++e) {
            const auto b = static_cast<unsigned char>(edited[e]);
            bool held = true;
            if (IsPlaceholder(b)) {
                if (next < released.size()) {
                    result.append(t.SourceOf(released[next++]));
                } else if (t.encoding == Encoding::kUtf8) {
                    result.append(kReplacementUtf8);
                } else {
                    held = false;
                }
            } else {
                held = Encode(b, t.encoding, &result);
            }
            if (!held) {
                if (at) *at = e;
                return false;
            }
        }
        i = h.i1;
    }
    result.append(source.substr(t.from[i]));
    *out = std::move(result);
    return true;
}

std::string ToUtf8(const Cp1252Text &t) {
    if (t.encoding != Encoding::kUtf8) return Cp1252ToUtf8(t.bytes);
    std::string out;
    ToText(t, &out);
    return out;
}

bool Utf8ToCp1252Exact(std::string_view utf8, std::string *out) {
    Cp1252Text t = FromUtf8(utf8);
    if (t.bytes.find(static_cast<char>(kPlaceholder)) != std::string::npos) return false;
    *out = std::move(t.bytes);
    return true;
}

std::string Cp1252ToUtf8(std::string_view cp1252) {
    std::string out;
    out.reserve(cp1252.size());
    for (const unsigned char b : cp1252) {
        if (IsPlaceholder(b))
            out += kReplacementUtf8;
        else
            AppendUtf8(ByteToCodePoint(b), &out);
    }
    return out;
}

bool Cp1252ToText(std::string_view cp1252, Encoding encoding, std::string *out, size_t *at) {
    Cp1252Text t;
    t.encoding = encoding;
    t.bytes = std::string(cp1252);
    return ToText(t, out, at);
}

std::string ByteToUtf8(unsigned char b) {
    return Cp1252ToUtf8(std::string_view(reinterpret_cast<const char *>(&b), 1));
}

std::string CodePointToUtf8(char32_t cp) {
    std::string out;
    if (cp > kMaxCodePoint || (cp >= 0xD800 && cp <= 0xDFFF)) return out;
    AppendUtf8(cp, &out);
    return out;
}

bool DecodeOne(std::string_view utf8, char32_t *cp) {
    if (utf8.empty()) return false;
    return DecodeUtf8(Begin(utf8), Begin(utf8) + utf8.size(), cp) == utf8.size();
}

std::string SeparatedForReading(const Cp1252Text &t) {
    std::string bytes = t.bytes;
    if (t.from.size() != bytes.size() + 1) return bytes;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (static_cast<unsigned char>(bytes[i]) != kPlaceholder) continue;
        char32_t cp = 0;
        if (t.encoding != Encoding::kUtf8 || (DecodeOne(t.SourceOf(i), &cp) && !IsLetterOrMark(cp)))
            bytes[i] = ' ';
    }
    return bytes;
}

std::string SourceUtf8(const Cp1252Text &t, size_t start, size_t end) {
    end = std::min(end, t.bytes.size());
    start = std::min(start, end);
    if (t.encoding != Encoding::kUtf8 || t.from.size() != t.bytes.size() + 1)
        return Cp1252ToUtf8(std::string_view(t.bytes).substr(start, end - start));
    return t.source.substr(t.from[start], t.from[end] - t.from[start]);
}

bool IsLetterOrMark(char32_t cp) {
    switch (utf8proc_category(static_cast<utf8proc_int32_t>(cp))) {
        case UTF8PROC_CATEGORY_LU:
        case UTF8PROC_CATEGORY_LL:
        case UTF8PROC_CATEGORY_LT:
        case UTF8PROC_CATEGORY_LM:
        case UTF8PROC_CATEGORY_LO:
        case UTF8PROC_CATEGORY_MN:
        case UTF8PROC_CATEGORY_MC:
        case UTF8PROC_CATEGORY_ME:
            return true;
        default:
            return false;
    }
}

size_t FirstInvalidUtf8(std::string_view utf8) {
    const unsigned char *const begin = Begin(utf8);
    const unsigned char *const end = begin + utf8.size();
    for (const unsigned char *p = begin; p < end;) {
        // ASCII, most of any text, is well-formed a byte at a time and never part of a longer sequence:
        // it is passed over eight bytes at a time.
        constexpr uint64_t kHighBits = 0x8080808080808080u;
        uint64_t eight = 0;
        while (end - p >= 8 && (memcpy(&eight, p, sizeof eight), (eight & kHighBits) == 0))
            p += sizeof eight;
        if (p == end) break;
        if (*p < 0x80) {
            ++p;
            continue;
        }
        char32_t cp = 0;
        const size_t n = DecodeUtf8(p, end, &cp);
        if (n == 0) return static_cast<size_t>(p - begin);
        p += n;
    }
    return std::string_view::npos;
}

std::vector<uint32_t> CharacterOffsets(const Cp1252Text &t) {
    std::vector<uint32_t> out(t.from.size());
    uint32_t characters = 0;
    for (size_t i = 0; i + 1 < t.from.size(); ++i) {
        out[i] = characters;
        const std::string_view original = t.SourceOf(i);
        if (t.encoding != Encoding::kUtf8 || original.size() == 1) {
            ++characters;
            continue;
        }
        for (const unsigned char c : original)  // well-formed here: one lead byte a character
            characters += (c & 0xC0) != 0x80;
    }
    if (!out.empty()) out.back() = characters;
    return out;
}

}  // namespace orta::text

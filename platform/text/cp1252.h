// The one conversion between UTF-8 (the terminal, text files, cookbook files, settings, word lists), or
// a text file's 8-bit encoding, and code page 1252 (all text inside ORTA). Nothing else converts. Text that
// code page 1252 cannot hold is never lost: each such character, and each byte of invalid UTF-8, becomes one
// placeholder byte and its original bytes are kept aside, in order, so that converting back is byte-exact.
#ifndef ORTA_PLATFORM_TEXT_CP1252_H
#define ORTA_PLATFORM_TEXT_CP1252_H

#include <string>
#include <string_view>
#include <vector>

namespace orta::text {

// 0x81 is left undefined by code page 1252 and has class 0 in the engine's CharClass table, so the engine
// never takes it into a word and never moves it past one.
inline constexpr unsigned char kPlaceholder = 0x81;

// What the replacement character U+FFFD looks like in UTF-8: written for a placeholder that has nothing
// left aside.
inline constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";

// Code page 1252 text with the originals of its placeholders.
struct Cp1252Text {
    std::string bytes;               // one byte per character (or per invalid input byte)
    std::vector<std::string> aside;  // the original UTF-8 bytes of each placeholder in bytes, in order
};

// Converts UTF-8 to code page 1252. Every character the code page holds becomes its byte. Every other
// character (including U+0081, whose byte is the placeholder) becomes one placeholder with its UTF-8
// sequence kept aside; every byte that does not begin a well-formed sequence (overlong forms, surrogates,
// values above U+10FFFF, stray continuation bytes, a sequence cut short) becomes one placeholder with
// that single byte kept aside. Never fails.
Cp1252Text FromUtf8(std::string_view utf8);

// Converts code page 1252 back to UTF-8, putting the next aside sequence, in order, at each placeholder.
// A placeholder with nothing left aside becomes U+FFFD; aside sequences left over at the end (their
// placeholders were removed from the text) are dropped. ToUtf8(FromUtf8(s).bytes, FromUtf8(s).aside)
// gives back s exactly, whatever bytes s holds.
std::string ToUtf8(std::string_view cp1252, const std::vector<std::string> &aside);

// For text where nothing can be kept aside (a word the user types, a replacement): converts UTF-8 to
// code page 1252 into *out and returns true, or returns false, leaving *out unchanged, when the text is
// not well-formed UTF-8 or holds a character the code page cannot (U+0081 included). On success *out
// never holds a placeholder.
bool Utf8ToCp1252Exact(std::string_view utf8, std::string *out);

// Converts code page 1252 to UTF-8 when nothing was kept aside: every placeholder becomes U+FFFD.
std::string Cp1252ToUtf8(std::string_view cp1252);

// Where utf8 stops being well-formed: the offset of the first byte that does not begin a well-formed
// sequence (the first byte FromUtf8 keeps aside alone), or npos when all of it is well-formed.
size_t FirstInvalidUtf8(std::string_view utf8);

// The encodings a person's text file may be in: UTF-8, or one byte a character in Latin-1 (ISO 8859-1,
// where a byte is its code point) or in code page 1252 itself.
enum class Encoding { kUtf8, kLatin1, kCp1252 };

// Converts text in any of the encodings as FromUtf8 converts UTF-8 (which it does for kUtf8): in an
// 8-bit encoding every byte is one character, and a character the code page cannot hold (Latin-1's
// controls 0x80-0x9F but the four whose bytes code page 1252 leaves to them; the byte 0x81 in either)
// becomes a placeholder with its byte kept aside. Never fails.
Cp1252Text FromText(std::string_view text, Encoding encoding);

// Converts back to the encoding, putting the aside bytes, in order, at the placeholders, so that
// ToText(FromText(s, e).bytes, FromText(s, e).aside, e) gives back s exactly. For UTF-8 this is ToUtf8
// and never fails. For an 8-bit encoding it fails, leaving *out unchanged and the offset in cp1252 of
// the culprit in *at (when given), at the first character the encoding cannot hold (in Latin-1, the
// characters of code page 1252's bytes 0x80-0x9F but the four controls) and at a placeholder with
// nothing left aside, since no replacement character exists there.
bool ToText(std::string_view cp1252, const std::vector<std::string> &aside, Encoding encoding,
            std::string *out, size_t *at = nullptr);

}  // namespace orta::text

#endif

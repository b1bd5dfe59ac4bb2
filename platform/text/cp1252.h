// The one conversion between UTF-8 (the terminal, text files, cookbook files, settings, word lists), or
// a text file's 8-bit encoding, and code page 1252 (all text inside ORTA). Nothing else converts. UTF-8 is
// brought to NFC first, so that a letter written as a base and a combining mark is the one byte the
// engine knows; converting back writes every unchanged byte's own original bytes, so nothing is lost.
#ifndef ORTA_PLATFORM_TEXT_CP1252_H
#define ORTA_PLATFORM_TEXT_CP1252_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orta::text {

// 0x81 is left undefined by code page 1252 and has class 0 in the engine's CharClass table, so the engine
// never takes it into a word and never moves it past one.
inline constexpr unsigned char kPlaceholder = 0x81;

// What the replacement character U+FFFD looks like in UTF-8: written for a placeholder that stands for
// nothing of the original text.
inline constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";

// The encodings a person's text file may be in: UTF-8, or one byte a character in Latin-1 (ISO 8859-1,
// where a byte is its code point) or in code page 1252 itself.
enum class Encoding { kUtf8, kLatin1, kCp1252 };

// Code page 1252 text and where each of its bytes came from. `bytes` is what ORTA works on and may be
// edited; the rest records the conversion, so that converting back can align the edited bytes with the
// converted ones and give each unchanged byte its own original bytes. Offsets are 32-bit: every reader
// of outside text limits it far below 4 GiB.
struct Cp1252Text {
    std::string bytes;           // one byte per character (after NFC) or per invalid input byte
    std::string source;          // the text as given
    std::string converted;       // bytes as the conversion made them, before any edit
    std::vector<uint32_t> from;  // from[i]: where converted byte i begins in source; one more, the end
    Encoding encoding = Encoding::kUtf8;

    // The original bytes of converted byte i: its character, the characters NFC joined into it, or
    // (for a placeholder) the character the code page lacks or the one invalid byte it stands for.
    std::string_view SourceOf(size_t i) const {
        return std::string_view(source).substr(from[i], from[i + 1] - from[i]);
    }
};

// Converts UTF-8 to code page 1252. Each well-formed stretch is brought to NFC where that makes a
// character the code page holds (a base and its marks become one byte); every character the code page
// holds becomes its byte, every other one (U+0081 included, whose byte is the placeholder) one
// placeholder, and every byte that does not begin a well-formed sequence (overlong forms, surrogates,
// values above U+10FFFF, stray continuation bytes, a sequence cut short) one placeholder of its own.
// Marks that NFC cannot join into a character of the code page stay as they were, a placeholder each.
// Never fails.
Cp1252Text FromUtf8(std::string_view utf8);

// Converts text in any of the encodings (FromUtf8 for kUtf8): in an 8-bit encoding every byte is one
// character, and a character the code page cannot hold (Latin-1's controls 0x80-0x9F but the four
// whose bytes code page 1252 leaves to them; the byte 0x81 in either) becomes a placeholder. Never fails.
Cp1252Text FromText(std::string_view text, Encoding encoding);

// Reads text as UTF-8 when it is well-formed, else as Latin-1 (every byte one character); the result's
// encoding says which.
Cp1252Text FromUtf8OrLatin1(std::string_view text);

// Converts t.bytes back to t.encoding into *out (a text not made by a conversion, such as one made
// empty and then set, as a text with no original). Where t.bytes still equals t.converted, each byte
// comes back as its own original bytes, so that an unedited text comes back exactly, whatever bytes it
// held. Each edited region, widened to the whole words it touches, is written as its code page 1252
// characters (in UTF-8: in NFC), its placeholders taking in order the originals of the placeholders
// the edits replaced; a placeholder beyond those is U+FFFD in UTF-8. Fails, leaving *out unchanged and
// the offset in t.bytes of the culprit in *at (when given), at an edited character an 8-bit encoding
// cannot hold (in Latin-1, code page 1252's bytes 0x80-0x9F but the four controls) or a placeholder
// there beyond those replaced, since no replacement character exists in those encodings.
bool ToText(const Cp1252Text &t, std::string *out, size_t *at = nullptr);

// ToText for a text read from UTF-8, which never fails. A text read in an 8-bit encoding is converted
// byte by byte, each placeholder as U+FFFD.
std::string ToUtf8(const Cp1252Text &t);

// For text where nothing can be kept aside (a word the user types, a replacement): converts UTF-8 (in
// NFC) to code page 1252 into *out and returns true, or returns false, leaving *out unchanged, when the
// text is not well-formed UTF-8 or holds a character the code page cannot (U+0081 included). On success
// *out never holds a placeholder.
bool Utf8ToCp1252Exact(std::string_view utf8, std::string *out);

// Converts code page 1252 to UTF-8 when there is no original to give back: every placeholder becomes
// U+FFFD.
std::string Cp1252ToUtf8(std::string_view cp1252);

// Converts code page 1252 text that has no original (a word, a suggestion) to an encoding, as ToText
// converts an edited region; false, with the culprit's offset in *at, where the encoding cannot hold it
// (a placeholder included, in an 8-bit encoding).
bool Cp1252ToText(std::string_view cp1252, Encoding encoding, std::string *out, size_t *at = nullptr);

// The UTF-8 form of one code page 1252 byte (U+FFFD for the placeholder).
std::string ByteToUtf8(unsigned char b);

// The UTF-8 form of a code point, or empty for a surrogate or a value above U+10FFFF.
std::string CodePointToUtf8(char32_t cp);

// Whether utf8 is exactly one well-formed sequence, with its code point in *cp.
bool DecodeOne(std::string_view utf8, char32_t *cp);

// Whether a character belongs inside a word: a letter or a combining mark, by its Unicode category.
bool IsLetterOrMark(char32_t cp);

// t.bytes as a checker that only reads should see them: each placeholder that stands for a character
// other than a letter or mark (a symbol, an emoji) becomes a space, so that it separates the words
// around it as it does in the text (good😀recieve is two words), while a placeholder for a letter keeps
// the word it touches one foreign word. One byte for one byte: offsets are unchanged. Text that is
// corrected and written back keeps its placeholders instead.
std::string SeparatedForReading(const Cp1252Text &t);

// The converted bytes [start, end) of an unedited t as the source holds them, in UTF-8 (for a text read in an
// 8-bit encoding, or not made by a conversion, the bytes themselves converted): a word with a character the
// code page lacks comes out with it.
std::string SourceUtf8(const Cp1252Text &t, size_t start, size_t end);

// Where utf8 stops being well-formed: the offset of the first byte that does not begin a well-formed
// sequence, or npos when all of it is well-formed.
size_t FirstInvalidUtf8(std::string_view utf8);

// For each converted byte of t (and its end), how many characters of t.source lie before it: a
// well-formed sequence or a byte of invalid UTF-8 is one character, and in an 8-bit encoding a byte
// is. After NFC one byte may stand for several characters of the source, so this is what an offset in
// the source's own characters needs.
std::vector<uint32_t> CharacterOffsets(const Cp1252Text &t);

}  // namespace orta::text

#endif

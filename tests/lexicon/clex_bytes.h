// Readable byte fixtures for the compressed lexicon tests: files are written out of hexadecimal and
// quoted text ("00 00 'cab' 00"), section by section, so that each test shows the bytes it is about.
#ifndef ORTA_TESTS_LEXICON_CLEX_BYTES_H
#define ORTA_TESTS_LEXICON_CLEX_BYTES_H

#include <stdint.h>

#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "support/log_file.h"

namespace orta_test {

// Bytes from a notation of hexadecimal digits (pairs, white space between them is ignored) and text in
// single quotes: "51 00 05 01 'ab' 00".
inline std::string Hex(std::string_view notation) {
    std::string out;
    int high = -1;
    for (size_t i = 0; i < notation.size(); ++i) {
        const char c = notation[i];
        if (c == '\'') {
            const size_t end = notation.find('\'', i + 1);
            if (end == std::string_view::npos) throw std::invalid_argument("unclosed quote");
            out.append(notation.substr(i + 1, end - i - 1));
            i = end;
            continue;
        }
        if (c == ' ' || c == '\n' || c == '|') continue;
        int v;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'a' && c <= 'f')
            v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        else
            throw std::invalid_argument(std::string("not a hex digit: ") + c);
        if (high < 0) {
            high = v;
        } else {
            out.push_back(static_cast<char>(high * 16 + v));
            high = -1;
        }
    }
    if (high >= 0) throw std::invalid_argument("odd number of hex digits");
    return out;
}

// One big-endian integer.
inline std::string Int(uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                       static_cast<char>(v)};
}

inline std::string Section(uint32_t id, const std::string &payload) {
    return Int(id) + Int(static_cast<uint32_t>(payload.size())) + payload;
}

inline const std::string kMagicBytes = Hex("51 00 05 01");

// Section 3 from two tables given as their bytes ("le\0").
inline std::string Suffixes(const std::string &simple, const std::string &extended) {
    return Section(3, Int(static_cast<uint32_t>(simple.size())) + simple +
                          Int(static_cast<uint32_t>(extended.size())) + extended);
}

// One index entry.
inline std::string Entry(std::string_view key, uint32_t offset, uint32_t size) {
    std::string k(key);
    k.resize(3, '\0');
    return k + Int(offset) + Int(size);
}

// Section 4 from packed entries.
inline std::string Index(uint32_t count, const std::string &entries) {
    return Section(4, Int(count) + entries);
}

// The file of FORMAT.md's worked example: "a" as a short word and the segment "cab" holding cab, cabin,
// cabinet and cable, with "le" as simple suffix 0.
inline const std::string kCabSegment = Hex("00 00  00 69 6E 00  02 65 74 00  00 02");
inline std::string WorkedExample() {
    return kMagicBytes + Section(1, Int(0x616D)) + Section(2, Int(0)) + Suffixes(std::string("le\0", 3), "") +
           Index(2, Entry("a", 0, 0) + Entry("cab", 0, 12)) + Section(5, kCabSegment);
}

}  // namespace orta_test

#endif

// Readable byte fixtures for the compressed lexicon tests: files are written out of hexadecimal and
// quoted text ("00 00 'cab' 00"), section by section, so that each test shows the bytes it is about,
// and given checksums by the tests' own reading of the rule for them in FORMAT.md.
#ifndef ORTA_TESTS_LEXICON_CLEX_BYTES_H
#define ORTA_TESTS_LEXICON_CLEX_BYTES_H

#include <stdint.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "lexicon/crc32c.h"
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

// The big-endian integer at byte at of s, which the caller has checked holds four bytes there.
inline uint32_t Be32(const std::string &s, size_t at) {
    return (uint32_t{static_cast<uint8_t>(s[at])} << 24) | (uint32_t{static_cast<uint8_t>(s[at + 1])} << 16) |
           (uint32_t{static_cast<uint8_t>(s[at + 2])} << 8) | uint32_t{static_cast<uint8_t>(s[at + 3])};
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

// Where the first section with this identifier starts in a file, and its size with its header;
// at == npos when there is none. Sections are walked by their length fields, so this is for files whose
// lengths are true, as Section makes them.
struct SectionSpan {
    size_t at = std::string::npos, size = 0;
};
inline SectionSpan FindSection(const std::string &file, uint32_t id) {
    for (size_t at = 4; at + 8 <= file.size();) {
        const size_t size = std::min<size_t>(8 + uint64_t{Be32(file, at + 4)}, file.size() - at);
        if (Be32(file, at) == id) return {at, size};
        at += size;
    }
    return {};
}

// Section 6 for a file that has none (and whose lengths are true): the CRC-32C of every byte but section
// 5's payload, then one per index entry of the CRC-32C of its segment. What it covers leaves this
// section out, so the same bytes are right wherever they are put.
inline std::string ChecksumSection(const std::string &file) {
    uint32_t tables = orta::Crc32c(file.data(), 4);
    std::string index, data;
    for (size_t at = 4; at < file.size();) {
        if (at + 8 > file.size()) {  // bytes after the last section count too
            tables = orta::Crc32cExtend(tables, file.data() + at, file.size() - at);
            break;
        }
        const uint32_t id = Be32(file, at);
        const size_t size = std::min<size_t>(8 + uint64_t{Be32(file, at + 4)}, file.size() - at);
        tables = orta::Crc32cExtend(tables, file.data() + at, id == 5 ? 8 : size);
        if (id == 4) index = file.substr(at + 8, size - 8);
        if (id == 5) data = file.substr(at + 8, size - 8);
        at += size;
    }
    std::string payload = Int(tables);
    for (size_t e = 4; e + 11 <= index.size(); e += 11) {
        const uint32_t offset = Be32(index, e + 3), size = Be32(index, e + 7);
        payload += Int(offset <= data.size() && size <= data.size() - offset
                           ? orta::Crc32c(data.data() + offset, size)
                           : 0);
    }
    return Section(6, payload);
}

// The file with section 6 put where the writer puts it, just before section 5.
inline std::string WithChecksums(std::string file) {
    const std::string checksums = ChecksumSection(file);
    file.insert(std::min(FindSection(file, 5).at, file.size()), checksums);
    return file;
}

// The file without its first section of this identifier.
inline std::string WithoutSection(std::string file, uint32_t id) {
    const SectionSpan span = FindSection(file, id);
    if (span.at != std::string::npos) file.erase(span.at, span.size);
    return file;
}

}  // namespace orta_test

#endif

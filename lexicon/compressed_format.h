// The constants of the compressed lexicon file format and the bounded helpers that read and write its
// integers, shared by the reader (compressed_lexicon.cpp) and the writer (compressed_writer.cpp). The
// format itself is described in FORMAT.md beside this file.
#ifndef ORTA_LEXICON_COMPRESSED_FORMAT_H
#define ORTA_LEXICON_COMPRESSED_FORMAT_H

#include <stddef.h>
#include <stdint.h>

#include <string>

namespace orta::clex {

// The first four bytes of every file: 51 00 05 01.
inline constexpr uint32_t kMagic = 0x51000501u;

// Section identifiers. Any other identifier is skipped by its length.
inline constexpr uint32_t kSectionLanguage = 1;
inline constexpr uint32_t kSectionValue = 2;  // one integer kept in the record, used by no operation
inline constexpr uint32_t kSectionSuffixes = 3;
inline constexpr uint32_t kSectionIndex = 4;
inline constexpr uint32_t kSectionSegments = 5;
// Extension sections: identifiers from 6 up, given out in turn as the format grows. A reader that does
// not know one skips it by its length like any other identifier.
inline constexpr uint32_t kSectionChecksums = 6;   // CRC-32C of the tables and of each segment
inline constexpr uint32_t kSectionCommonness = 7;  // a commonness class for each word
inline constexpr uint32_t kLastKnownSection = kSectionCommonness;

inline constexpr size_t kIntSize = 4;                       // every integer: unsigned, 32-bit, big-endian
inline constexpr size_t kSectionHeaderSize = 2 * kIntSize;  // identifier and payload length
// Section 7 begins with this head: the CRC-32C of the rest of it (the body), so that an open can cover
// the body with the checksum of the tables without reading it.
inline constexpr size_t kCommonnessHeadSize = kIntSize;
inline constexpr uint32_t kMaxCommonness = 99;  // classes are 1 to 99; 0 is "no class"
inline constexpr size_t kKeySize = 3;           // an index key: a word's first three bytes
inline constexpr size_t kIndexEntrySize = kKeySize + 2 * kIntSize;  // key, segment offset, segment size
inline constexpr uint32_t kMaxIndexEntries = 65535;
inline constexpr uint32_t kSuffixTableSizeMask = 0xFFFF;  // only the low 16 bits of T1 and T2 count
// A writer makes seven sections at most. Far more than that is no dictionary, and walking them one header at
// a time would let a large file of tiny sections stall an open.
inline constexpr uint32_t kMaxSections = 4096;

// Words: 1 to 63 bytes, none below 0x20, so that every byte below 0x20 can code the end of a word.
inline constexpr size_t kMaxWordBytes = 63;
inline constexpr uint8_t kFirstWordByte = 0x20;

// Terminators of a segment entry.
inline constexpr uint8_t kWordEnd = 0x00;          // the word ends
inline constexpr uint8_t kExtendedSuffix = 0x01;   // followed by one byte k: extended suffix k, then the end
inline constexpr uint8_t kFirstSimpleCode = 0x02;  // code c: simple suffix c - 2, then the end
inline constexpr uint8_t kLastSimpleCode = 0x1F;
inline constexpr size_t kMaxSimpleSuffixes = kLastSimpleCode - kFirstSimpleCode + 1;  // 30 codes
inline constexpr size_t kMaxExtendedSuffixes = 256;                                   // one index byte

// The value of the four bytes at p, which the caller has checked are there.
inline uint32_t DecodeBE32(const uint8_t *p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

// Reads a big-endian 32-bit value from [*p, limit) and moves *p past it; false, leaving *p alone, when
// fewer than four bytes are left.
inline bool GetBE32(const uint8_t **p, const uint8_t *limit, uint32_t *value) {
    if (limit - *p < static_cast<ptrdiff_t>(kIntSize)) return false;
    *value = DecodeBE32(*p);
    *p += kIntSize;
    return true;
}

// Appends value as four big-endian bytes.
inline void PutBE32(std::string *out, uint32_t value) {
    const char bytes[kIntSize] = {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
                                  static_cast<char>(value >> 8), static_cast<char>(value)};
    out->append(bytes, kIntSize);
}

}  // namespace orta::clex

#endif  // ORTA_LEXICON_COMPRESSED_FORMAT_H

// CRC-32C (the Castagnoli polynomial, bit-reversed, as iSCSI defines it): the checksum of the
// compressed lexicon format's checksum section. Table-driven, eight bytes a step, with no dependence on
// the processor's byte order or its CRC instructions.
#ifndef ORTA_LEXICON_CRC32C_H
#define ORTA_LEXICON_CRC32C_H

#include <stddef.h>
#include <stdint.h>

namespace orta {

// The CRC-32C of size bytes at data. Crc32c("123456789") is 0xE3069283; of no bytes, 0.
uint32_t Crc32c(const void *data, size_t size);

// The CRC-32C of the bytes that gave crc followed by these size bytes, so that a checksum can be taken
// piece by piece: Crc32cExtend(Crc32c(a), b) is Crc32c(a followed by b).
uint32_t Crc32cExtend(uint32_t crc, const void *data, size_t size);

// The CRC-32C of a followed by b from the two checksums and b's length alone, without b's bytes:
// Crc32cCombine(Crc32c(a), Crc32c(b), size of b) is Crc32c(a followed by b). About 32 steps for each
// bit of the length, so that a reader can fold a part of a file it does not read into a checksum.
uint32_t Crc32cCombine(uint32_t crcA, uint32_t crcB, uint64_t sizeB);

}  // namespace orta

#endif  // ORTA_LEXICON_CRC32C_H

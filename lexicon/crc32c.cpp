// CRC-32C by eight lookup tables (slicing by eight): the first folds one byte into the remainder, the
// others fold the bytes further ahead, so that eight bytes take eight independent lookups instead of a
// chain of eight dependent ones. The tables are made at compile time from the polynomial.

#include "lexicon/crc32c.h"

#include <array>

namespace orta {

namespace {

constexpr uint32_t kPolynomial = 0x82F63B78u;  // 0x1EDC6F41 with its bits reversed
constexpr size_t kSlices = 8;

using Tables = std::array<std::array<uint32_t, 256>, kSlices>;

constexpr Tables MakeTables() {
    Tables t{};
    for (uint32_t byte = 0; byte < 256; ++byte) {
        uint32_t r = byte;
        for (int bit = 0; bit < 8; ++bit)
            r = (r & 1) ? (r >> 1) ^ kPolynomial : r >> 1;
        t[0][byte] = r;
    }
    // t[s][b]: the remainder of byte b followed by s zero bytes.
    for (size_t s = 1; s < kSlices; ++s)
        for (uint32_t byte = 0; byte < 256; ++byte)
            t[s][byte] = (t[s - 1][byte] >> 8) ^ t[0][t[s - 1][byte] & 0xFF];
    return t;
}

constexpr Tables kTables = MakeTables();

// Polynomials over GF(2) modulo the CRC's, in its reflected order: bit 31 is x^0, bit 0 is x^31.
constexpr uint32_t kOne = 0x80000000u;

// a times b modulo the polynomial.
constexpr uint32_t MultiplyMod(uint32_t a, uint32_t b) {
    uint32_t product = 0;
    for (uint32_t m = kOne; m != 0; m >>= 1) {
        if (a & m) product ^= b;
        b = (b & 1) ? (b >> 1) ^ kPolynomial : b >> 1;
    }
    return product;
}

// kPowers[k]: x to the power 2^k, modulo the polynomial, for every bit of a 64-bit count of bytes
// taken as a count of bits (k from 3 to 66).
using Powers = std::array<uint32_t, 67>;
constexpr Powers MakePowers() {
    Powers p{};
    p[0] = kOne >> 1;  // x^1
    for (size_t k = 1; k < p.size(); ++k)
        p[k] = MultiplyMod(p[k - 1], p[k - 1]);
    return p;
}
constexpr Powers kPowers = MakePowers();

// Four bytes as a little-endian value: the order in which the reflected remainder takes them.
inline uint32_t Le32(const uint8_t *p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

}  // namespace

uint32_t Crc32cExtend(uint32_t crc, const void *data, size_t size) {
    const uint8_t *p = static_cast<const uint8_t *>(data);
    uint32_t r = ~crc;
    for (; size >= kSlices; p += kSlices, size -= kSlices) {
        const uint32_t low = r ^ Le32(p), high = Le32(p + 4);
        r = kTables[7][low & 0xFF] ^ kTables[6][(low >> 8) & 0xFF] ^ kTables[5][(low >> 16) & 0xFF] ^
            kTables[4][low >> 24] ^ kTables[3][high & 0xFF] ^ kTables[2][(high >> 8) & 0xFF] ^
            kTables[1][(high >> 16) & 0xFF] ^ kTables[0][high >> 24];
    }
    for (; size > 0; ++p, --size)
        r = kTables[0][(r ^ *p) & 0xFF] ^ (r >> 8);
    return ~r;
}

uint32_t Crc32cCombine(uint32_t crcA, uint32_t crcB, uint64_t sizeB) {
    // Appending sizeB bytes multiplies a's remainder by x^(8 sizeB); the initial and final inversions
    // cancel out in b's own checksum, which is added as it is.
    uint32_t shift = kOne;  // x^0
    for (size_t k = 3; sizeB != 0; sizeB >>= 1, ++k)
        if (sizeB & 1) shift = MultiplyMod(kPowers[k], shift);
    return MultiplyMod(shift, crcA) ^ crcB;
}

uint32_t Crc32c(const void *data, size_t size) {
    return Crc32cExtend(0, data, size);
}

}  // namespace orta

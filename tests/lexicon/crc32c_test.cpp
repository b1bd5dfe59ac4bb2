// CRC-32C as the compressed lexicon's checksums take it: the standard check value and the published
// test vectors, and the eight-byte steps against a plain bit-at-a-time remainder for every length and
// start around them, whole and piece by piece.

#include "lexicon/crc32c.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The definition itself, one bit at a time: what the tables must agree with.
uint32_t BitwiseCrc32c(const std::string &bytes) {
    uint32_t r = 0xFFFFFFFFu;
    for (unsigned char c : bytes) {
        r ^= c;
        for (int bit = 0; bit < 8; ++bit)
            r = (r & 1) ? (r >> 1) ^ 0x82F63B78u : r >> 1;
    }
    return ~r;
}

TEST(Crc32c, GivesTheCheckValueAndThePublishedVectors) {
    std::string ascending, descending;
    for (int i = 0; i < 32; ++i) {
        ascending += static_cast<char>(i);
        descending += static_cast<char>(31 - i);
    }
    const struct {
        const char *name;
        std::string bytes;
        uint32_t crc;
    } cases[] = {
        {"check value", "123456789", 0xE3069283u},
        {"no bytes", "", 0},
        {"32 zero bytes", std::string(32, '\0'), 0x8A9136AAu},
        {"32 bytes 0xFF", std::string(32, '\xFF'), 0x62A8AB43u},
        {"0 to 31", ascending, 0x46DD794Eu},
        {"31 to 0", descending, 0x113FDB5Cu},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(orta::Crc32c(c.bytes.data(), c.bytes.size()), c.crc) << c.name;
        EXPECT_EQ(BitwiseCrc32c(c.bytes), c.crc) << c.name;
    }
}

TEST(Crc32c, AgreesWithTheBitwiseRemainderAtEveryLengthStartAndSplit) {
    std::string buffer;
    for (int i = 0; i < 100; ++i)
        buffer += static_cast<char>(i * 151 + 17);
    // Starts 0 to 7 put the eight-byte steps at every alignment; lengths up to 80 end them at every
    // point of a step and leave every number of bytes for the byte-by-byte tail.
    for (size_t start = 0; start < 8; ++start)
        for (size_t length = 0; start + length <= 88; ++length) {
            const std::string bytes = buffer.substr(start, length);
            const uint32_t whole = orta::Crc32c(buffer.data() + start, length);
            ASSERT_EQ(whole, BitwiseCrc32c(bytes)) << "start " << start << " length " << length;
            for (size_t split = 0; split <= length; ++split)
                ASSERT_EQ(orta::Crc32cExtend(orta::Crc32c(bytes.data(), split), bytes.data() + split,
                                             length - split),
                          whole)
                    << "start " << start << " length " << length << " split " << split;
        }
}

TEST(Crc32c, CombiningTwoChecksumsGivesThatOfTheBytesOneAfterTheOther) {
    std::string buffer;
    for (int i = 0; i < 5000; ++i)
        buffer += static_cast<char>(i * 37 + i / 7);
    // Every split of short runs (each bit of a small length), and long second parts whose lengths set
    // many bits at once.
    for (size_t length = 0; length <= 40; ++length)
        for (size_t split = 0; split <= length; ++split) {
            const uint32_t a = orta::Crc32c(buffer.data(), split);
            const uint32_t b = orta::Crc32c(buffer.data() + split, length - split);
            ASSERT_EQ(orta::Crc32cCombine(a, b, length - split), orta::Crc32c(buffer.data(), length))
                << "length " << length << " split " << split;
        }
    for (size_t second : {255u, 256u, 1023u, 4095u, 4999u}) {
        const size_t first = buffer.size() - second;
        EXPECT_EQ(orta::Crc32cCombine(orta::Crc32c(buffer.data(), first),
                                      orta::Crc32c(buffer.data() + first, second), second),
                  BitwiseCrc32c(buffer))
            << second;
    }
    // A second part of zero bytes, long enough that only the highest powers of the table are used.
    const uint32_t zeros = orta::Crc32c(std::string(1 << 20, '\0').data(), 1 << 20);
    EXPECT_EQ(orta::Crc32cCombine(orta::Crc32c("123456789", 9), zeros, 1 << 20),
              orta::Crc32cExtend(orta::Crc32c("123456789", 9), std::string(1 << 20, '\0').data(), 1 << 20));
}

}  // namespace

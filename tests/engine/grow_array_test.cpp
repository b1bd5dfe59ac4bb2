// The shared growable array: the growth rule (growth + n when room runs out), a request that cannot be
// had leaving the old block in place, and release.

#include <gtest/gtest.h>
#include <stdint.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/grow_array.h"
#include "engine/orta.h"
#include "support/log_file.h"

namespace {

using orta_test::LogFile;

// Fills the first bytes of every element with a pattern derived from its index.
void Fill(GrowArray *array, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        auto *p = static_cast<unsigned char *>(GrowArray_At(array, i));
        for (uint32_t b = 0; b < array->elementSize; ++b)
            p[b] = static_cast<unsigned char>(i * 7 + b);
    }
}

bool Holds(const GrowArray *array, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        const auto *p = static_cast<const unsigned char *>(GrowArray_At(array, i));
        for (uint32_t b = 0; b < array->elementSize; ++b)
            if (p[b] != static_cast<unsigned char>(i * 7 + b)) return false;
    }
    return true;
}

TEST(GrowArray, CreateMakesRoomForInitialPlusGrowth) {
    GrowArray a;
    ASSERT_EQ(GrowArray_Create(&a, 16, 16, 32), 0);
    EXPECT_EQ(a.capacity, 48u);
    EXPECT_EQ(a.elementSize, 16u);
    EXPECT_EQ(a.growth, 32u);
    ASSERT_NE(a.data, nullptr);
    Fill(&a, 48);  // the whole capacity is usable (the sanitizer build sees an overrun)
    EXPECT_TRUE(Holds(&a, 48));
    GrowArray_Release(&a);
}

TEST(GrowArray, CreateWithNoInitialElementsHasNoRoomYet) {
    GrowArray a;
    ASSERT_EQ(GrowArray_Create(&a, 8, 0, 5), 0);
    EXPECT_EQ(a.capacity, 0u);
    ASSERT_EQ(GrowArray_MakeRoom(&a, 1), 0);
    EXPECT_EQ(a.capacity, 6u);
    GrowArray_Release(&a);
}

TEST(GrowArray, MakeRoomFollowsTheGrowthRule) {
    struct Step {
        uint32_t n;
        uint32_t capacity;  // after making room for n
        bool moves;         // a new block is needed
    };
    // Room for 16 with growth 32, then one element at a time past the end, then a jump.
    const std::vector<Step> steps = {
        {1, 48, false},  {48, 48, false},  {49, 81, true},  {81, 81, false},
        {82, 114, true}, {300, 332, true}, {0, 332, false}, {332, 332, false},
    };
    GrowArray a;
    ASSERT_EQ(GrowArray_Create(&a, 12, 16, 32), 0);
    uint32_t used = 16;
    Fill(&a, used);
    for (const Step &s : steps) {
        SCOPED_TRACE("n=" + std::to_string(s.n));
        void *before = a.data;
        ASSERT_EQ(GrowArray_MakeRoom(&a, s.n), 0);
        EXPECT_EQ(a.capacity, s.capacity);
        if (!s.moves) {
            EXPECT_EQ(a.data, before);
        }
        // The elements in use come along into the new block.
        EXPECT_TRUE(Holds(&a, used));
        used = s.n > used ? s.n : used;
        Fill(&a, used);
    }
    GrowArray_Release(&a);
}

TEST(GrowArray, ZeroGrowthGivesExactlyWhatIsAsked) {
    GrowArray a;
    ASSERT_EQ(GrowArray_Create(&a, 4, 1, 0), 0);
    EXPECT_EQ(a.capacity, 1u);
    ASSERT_EQ(GrowArray_MakeRoom(&a, 2), 0);
    EXPECT_EQ(a.capacity, 2u);
    ASSERT_EQ(GrowArray_MakeRoom(&a, 3), 0);
    EXPECT_EQ(a.capacity, 3u);
    GrowArray_Release(&a);
}

TEST(GrowArray, AtAddressesElementsByElementSize) {
    GrowArray a;
    ASSERT_EQ(GrowArray_Create(&a, 24, 3, 0), 0);
    auto *base = static_cast<char *>(a.data);
    EXPECT_EQ(GrowArray_At(&a, 0), base);
    EXPECT_EQ(GrowArray_At(&a, 2), base + 48);
    GrowArray_Release(&a);
}

// Requests whose byte size cannot be had, some of which wrap around when the element count or the byte
// count is computed in 32 bits (and would then "succeed" with a block smaller than asked for).
TEST(GrowArray, RequestThatCannotBeHadKeepsTheOldBlock) {
    struct Case {
        const char *name;
        uint32_t elementSize, initial, growth, n;
        bool small;  // elements small enough to fill, and growth small enough to retry with
    };
    const Case cases[] = {
        {"count wraps in 32 bits", 4096, 16, 32, UINT32_MAX - 10, true},
        {"growth plus n wraps to 0", 1, 0, UINT32_MAX, 1, false},
        {"bytes wrap in 32 bits", 1u << 20, 1, 0, 1u << 24, false},
        {"bytes beyond any memory", UINT32_MAX, 0, 0, UINT32_MAX, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GrowArray a;
        ASSERT_EQ(GrowArray_Create(&a, c.elementSize, c.initial, c.growth), 0);
        const uint32_t capacity = a.capacity;
        void *const block = a.data;
        if (c.small) Fill(&a, capacity);
        LogFile log;
        EXPECT_EQ(GrowArray_MakeRoom(&a, c.n), ORTA_ERR_NO_MEMORY);
        EXPECT_EQ(log.Lines(), std::vector<std::string>({"out of memory"}));
        EXPECT_EQ(a.capacity, capacity);
        EXPECT_EQ(a.data, block);
        if (c.small) {
            EXPECT_TRUE(Holds(&a, capacity));
            // A later request that can be had still works from the old block.
            ASSERT_EQ(GrowArray_MakeRoom(&a, capacity + 1), 0);
            EXPECT_EQ(a.capacity, capacity + 1 + c.growth);
            EXPECT_TRUE(Holds(&a, capacity));
        }
        GrowArray_Release(&a);
    }
}

TEST(GrowArray, CreateThatCannotBeHadLeavesAnEmptyArray) {
    LogFile log;
    GrowArray a;
    EXPECT_EQ(GrowArray_Create(&a, 1u << 20, 1u << 24, 0), ORTA_ERR_NO_MEMORY);
    EXPECT_EQ(log.Lines(), std::vector<std::string>({"out of memory"}));
    EXPECT_EQ(a.capacity, 0u);
    // It can still grow within reason, and be released.
    ASSERT_EQ(GrowArray_MakeRoom(&a, 2), 0);
    EXPECT_EQ(a.capacity, 2u);
    GrowArray_Release(&a);
}

TEST(GrowArray, ReleaseFreesTheBlockAndTheArrayCanGrowAgain) {
    GrowArray a;
    ASSERT_EQ(GrowArray_Create(&a, 8, 16, 32), 0);
    GrowArray_Release(&a);
    EXPECT_EQ(a.capacity, 0u);
    // A second release (an owner that releases on re-read and again on close) is harmless.
    GrowArray_Release(&a);
    EXPECT_EQ(a.capacity, 0u);
    ASSERT_EQ(GrowArray_MakeRoom(&a, 3), 0);
    EXPECT_EQ(a.capacity, 35u);
    Fill(&a, 35);
    EXPECT_TRUE(Holds(&a, 35));
    GrowArray_Release(&a);
}

}  // namespace

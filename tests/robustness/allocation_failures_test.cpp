// Allocations the engine handles, made to fail through its allocation switch: each failure gives
// ORTA_ERR_NO_MEMORY and its log line, leaves what it touched as it was (memory and file in step), and
// leaks nothing, which the sanitizer build's leak checker sees at the end of every case.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/alloc.h"
#include "engine/grow_array.h"
#include "engine/orta.h"
#include "lexicon/compressed_writer.h"
#include "support/log_file.h"
#include "support/test_files.h"

namespace {

using orta::ClearAllocationFaults;
using orta::FailAllocations;
using orta_test::LogFile;
using orta_test::ReadBytes;
using orta_test::TempDir;
using orta_test::WriteBytes;

using Lines = std::vector<std::string>;

bool EndsWith(const std::string &s, const std::string &tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// A session, turned off switches and a quiet log before and after each case.
class AllocationFailures : public ::testing::Test {
  protected:
    void SetUp() override {
        sid_ = ORTA_OpenSession();
        ASSERT_GE(sid_, 0);
    }
    void TearDown() override {
        ClearAllocationFaults();
        ORTA_CloseSession(sid_);
    }
    int16_t sid_ = -1;
};

TEST_F(AllocationFailures, GrowArrayKeepsItsBlockAndElements) {
    GrowArray a;
    ASSERT_EQ(GrowArray_Create(&a, sizeof(int), 2, 0), 0);
    static_cast<int *>(a.data)[0] = 11;
    static_cast<int *>(a.data)[1] = 22;
    void *const block = a.data;
    {
        LogFile log;
        FailAllocations(0);
        EXPECT_EQ(GrowArray_MakeRoom(&a, 3), ORTA_ERR_NO_MEMORY);
        EXPECT_EQ(log.Lines(), Lines({"out of memory"}));
    }
    EXPECT_EQ(a.data, block);
    EXPECT_EQ(a.capacity, 2u);
    EXPECT_EQ(static_cast<int *>(a.data)[1], 22);
    ASSERT_EQ(GrowArray_MakeRoom(&a, 3), 0);  // the switch fired once only
    EXPECT_EQ(static_cast<int *>(a.data)[0], 11);
    EXPECT_EQ(static_cast<int *>(a.data)[1], 22);
    GrowArray_Release(&a);

    LogFile log;
    FailAllocations(0);
    EXPECT_EQ(GrowArray_Create(&a, sizeof(int), 4, 4), ORTA_ERR_NO_MEMORY);
    EXPECT_EQ(a.data, nullptr);
    EXPECT_EQ(a.capacity, 0u);
    EXPECT_EQ(log.Lines(), Lines({"out of memory"}));
}

// The record fails first, then the copy of the text: neither leaves a block behind or a slot taken.
TEST_F(AllocationFailures, BlocksThatCannotBeHadTakeNoSlot) {
    char text[] = "one two";
    const struct {
        int after;
        int16_t copy;
        const char *line;
    } cases[] = {
        {0, 0, "ORTA_OpenBlock: out of memory"},
        {0, 1, "ORTA_OpenBlock: out of memory"},
        {1, 1, "BlockOpen: out of memory"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        LogFile log;
        FailAllocations(c.after);
        EXPECT_EQ(ORTA_OpenBlock(sid_, text, 7, 8, c.copy), ORTA_ERR_NO_MEMORY);
        ClearAllocationFaults();
        EXPECT_EQ(log.Lines(), Lines({c.line}));
        EXPECT_EQ(ORTA_CloseBlock(sid_, 0), ORTA_ERR_BAD_BLOCK);
    }
    const int16_t blk = ORTA_OpenBlock(sid_, text, 7, 8, 1);
    EXPECT_EQ(blk, 0);
    char word[64];
    EXPECT_EQ(ORTA_GetBlockWord(sid_, blk, word, sizeof word), ' ');
    EXPECT_STREQ(word, "one");
}

TEST_F(AllocationFailures, SuggestWithoutACandidateListGivesAnEmptyList) {
    const int16_t lex = ORTA_CreateLex(sid_, nullptr, 0x616D);
    ASSERT_GE(lex, 0);
    ASSERT_EQ(ORTA_AddToLex(sid_, lex, "receive", IgnoreAction, nullptr), 0);
    char out[256] = "stale";
    uint16_t scores[8] = {};
    LogFile log;
    FailAllocations(0);
    EXPECT_EQ(ORTA_Suggest(sid_, "recieve", 50, out, sizeof out, scores, 8), ORTA_ERR_NO_MEMORY);
    ClearAllocationFaults();
    EXPECT_EQ(out[0], '\0');
    EXPECT_EQ(log.Lines(), Lines({"ORTA_Suggest: out of memory"}));
    EXPECT_EQ(ORTA_Suggest(sid_, "recieve", 50, out, sizeof out, scores, 8), 0);
    EXPECT_STREQ(out, "receive");
}

// Every allocation of opening a user dictionary, and of a change that first reads back what another
// writer put in the file, fails in turn. A failed open takes no slot; a failed change writes nothing,
// and the same change afterwards keeps the other writer's words as well as its own, and the comment
// line, which stays before its word or, when that word goes, before the next one.
TEST_F(AllocationFailures, EachAllocationOfAUserDictionaryFailsInTurn) {
    const std::string original = "#LID 24941\r\napple\r\n# fruit\r\nbanana\tcBanane\r\ncherry\r\n";
    const std::string outside =
        "#LID 24941\r\napple\r\n# fruit\r\nbanana\tcBanane\r\ncherry\r\ndamson\r\nelder\r\n";
    struct Change {
        const char *name;
        int16_t (*run)(int16_t sid, int16_t lex);
        std::string written;
        bool done = false;
        int failed = 0;  // turns in which the change failed: the switch reached it
    };
    Change changes[] = {
        {"add",
         [](int16_t sid, int16_t lex) { return ORTA_AddToLex(sid, lex, "fig", IgnoreAction, nullptr); },
         "#LID 24941\r\napple\ti\r\n# "
         "fruit\r\nbanana\tcBanane\r\ncherry\ti\r\ndamson\ti\r\nelder\ti\r\nfig\ti\r\n"},
        {"delete", [](int16_t sid, int16_t lex) { return ORTA_DelFromLex(sid, lex, "banana"); },
         "#LID 24941\r\napple\ti\r\n# fruit\r\ncherry\ti\r\ndamson\ti\r\nelder\ti\r\n"},
    };
    bool opened = false;
    int openFailed = 0;
    for (int after = 0; after < 40; ++after) {
        SCOPED_TRACE("allocation " + std::to_string(after) + " fails");
        TempDir dir;
        const std::string path = dir.File("user.dic");
        WriteBytes(path, original);
        if (!opened) {
            LogFile log;
            FailAllocations(after);
            const int16_t lex = ORTA_OpenLex(sid_, path.c_str(), 0);
            ClearAllocationFaults();
            if (lex >= 0) {
                opened = true;
                ORTA_CloseLex(sid_, lex);
            } else {
                ++openFailed;
                EXPECT_EQ(lex, ORTA_ERR_NO_MEMORY);
                const Lines lines = log.Lines();
                ASSERT_FALSE(lines.empty());
                EXPECT_TRUE(EndsWith(lines.back(), "out of memory")) << ::testing::PrintToString(lines);
                EXPECT_EQ(ORTA_CloseLex(sid_, 0), ORTA_ERR_BAD_LEXICON);
            }
            EXPECT_EQ(ReadBytes(path), original);
        }
        for (Change &c : changes) {
            if (c.done) continue;
            SCOPED_TRACE(c.name);
            const int16_t lex = ORTA_OpenLex(sid_, path.c_str(), 0);
            ASSERT_EQ(lex, 0);
            // Another writer's new file: a new inode, so this change must read it first.
            WriteBytes(path + ".new", outside);
            ASSERT_EQ(rename((path + ".new").c_str(), path.c_str()), 0);
            LogFile log;
            FailAllocations(after);
            const int16_t rc = c.run(sid_, lex);
            ClearAllocationFaults();
            if (rc == 0) {
                c.done = true;
            } else {
                ++c.failed;
                EXPECT_EQ(rc, ORTA_ERR_NO_MEMORY);
                const Lines lines = log.Lines();
                ASSERT_FALSE(lines.empty());
                EXPECT_TRUE(EndsWith(lines.back(), "out of memory")) << ::testing::PrintToString(lines);
                EXPECT_EQ(ReadBytes(path), outside);
                ASSERT_EQ(c.run(sid_, lex), 0);
            }
            EXPECT_EQ(ReadBytes(path), c.written);
            // Memory holds what the file holds.
            char other[64];
            EXPECT_EQ(ORTA_FindLexWord(sid_, lex, "elder", other, sizeof other), IgnoreAction);
            ORTA_CloseLex(sid_, lex);
        }
    }
    for (const Change &c : changes) {
        EXPECT_TRUE(c.done) << c.name << ": the switch was still reached after 40 allocations";
        EXPECT_GT(c.failed, 0) << c.name;
    }
    EXPECT_TRUE(opened) << "the switch was still reached after 40 allocations";
    EXPECT_GT(openFailed, 0);
}

// A segment of a main dictionary that cannot be loaded, and the table of its checkpoints: the look-up
// gives the code and its line, and the next one loads the segment.
TEST_F(AllocationFailures, SegmentsThatCannotBeLoaded) {
    TempDir dir;
    const std::string path = dir.File("main.lex");
    std::vector<std::string> words;
    for (int i = 0; i < 400; ++i)
        words.push_back("word" + orta_test::Letters(static_cast<size_t>(i % 7 + 1)) + std::to_string(i));
    std::string image, error;
    orta::CLexWriteStats stats;
    ASSERT_TRUE(orta::BuildCLex(words, orta::CLexWriterOptions(), &image, &stats, &error)) << error;
    ASSERT_TRUE(orta::WriteCLexFile(path, image, &error)) << error;
    const int16_t lex = ORTA_OpenLex(sid_, path.c_str(), 0);
    ASSERT_GE(lex, 0);
    char other[64];
    bool found = false;
    for (int after = 0; after < 10 && !found; ++after) {
        SCOPED_TRACE("allocation " + std::to_string(after) + " fails");
        LogFile log;
        FailAllocations(after);
        const int16_t rc = ORTA_FindLexWord(sid_, lex, words[123].c_str(), other, sizeof other);
        ClearAllocationFaults();
        if (rc >= 0) {
            found = true;
            EXPECT_EQ(after, 2) << "the segment and its checkpoints are the look-up's two allocations";
            break;
        }
        EXPECT_EQ(rc, ORTA_ERR_NO_MEMORY);
        EXPECT_EQ(log.Lines(), Lines({"loadSeg: out of memory"}));
        EXPECT_GE(ORTA_FindLexWord(sid_, lex, words[123].c_str(), other, sizeof other), 0);
        // Unloaded again for the next turn: a fresh open.
        ORTA_CloseLex(sid_, lex);
        ASSERT_EQ(ORTA_OpenLex(sid_, path.c_str(), 0), lex);
    }
    EXPECT_TRUE(found);
}

}  // namespace

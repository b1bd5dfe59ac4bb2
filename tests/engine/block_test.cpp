// Text blocks: opening in place and as a copy, reading the word at the cursor, moving on, replacing and
// deleting words, block information, identifier checks with their log lines, and sweeps over arbitrary
// bytes that walk and edit blocks while checking what every operation promises.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/orta.h"
#include "engine/orta_chars.h"
#include "support/log_file.h"
#include "support/test_files.h"

using namespace std::string_literals;  // "..."s keeps NUL bytes inside literals

namespace {

using orta_test::Letters;
using orta_test::Show;

// Fills buffers before a call. A byte that must not be written is expected to hold this value
// afterwards.
constexpr char kGuard = '#';
// Extra bytes behind the size given to the engine. A write that runs over by up to this many lands
// in memory the test owns and is reported as a failed check.
constexpr size_t kGuardBytes = 16;

// The cast matters because char may be signed: '\xE9' would otherwise index the table at -23.
bool IsWordStart(char c) {
    return (CharClass[static_cast<uint8_t>(c)] & (CC_LETTER | CC_DIGIT)) != 0;
}
bool IsSpace(char c) {
    return (CharClass[static_cast<uint8_t>(c)] & CC_SPACE) != 0;
}
// Both the plain apostrophe and 0x92, the curly one of Windows-1252, count.
bool IsApos(char c) {
    return c == '\'' || c == '\x92';
}

// The tests' own model of where the cursor should come to rest. It returns text.size() when no
// letter or digit follows, as the engine does with its cursor: "..." gives 3.
size_t FirstWordStart(const std::string &text, size_t from) {
    while (from < text.size() && !IsWordStart(text[from]))
        ++from;
    return from;
}

// The four outputs of ORTA_GetBlockInfo, in the order in which that call takes them.
struct Info {
    uint32_t length, capacity, cursor, words;
};

// result is the byte that follows the word, 0 at the end of the text, or a negative error code. On
// an error word stays empty.
struct Read {
    int16_t result;
    std::string word;
};

// Gives each test a session of its own and keeps the buffers of blocks opened in place. The engine
// works directly on those buffers, so the fixture owns them and files them by block id, where Text
// and GuardsIntact look them up. Members are destroyed after TearDown, so the buffers outlast the
// session that uses them.
class BlockTest : public ::testing::Test {
  protected:
    void SetUp() override {
        sid_ = ORTA_OpenSession();
        ASSERT_GE(sid_, 0);
    }
    void TearDown() override {
        // A session id below 0 means that SetUp got none, and there is nothing to close.
        if (sid_ >= 0) ORTA_CloseSession(sid_);
    }

    void SetSplitHyphens(bool on) { ORTA_SetOption(sid_, SplitHyphenatedWords, on ? 1 : 0); }

    // Opens a block on the caller's buffer: capacity bytes (or the text, if longer), then guard bytes.
    int16_t OpenInPlace(const std::string &text, uint32_t capacity) {
        // The capacity may be smaller than the text in a test of a refused open, so the allocation
        // takes the larger of the two. Otherwise the copy below would overrun it.
        auto buf = std::make_unique<std::vector<char>>(std::max<size_t>(capacity, text.size()) + kGuardBytes,
                                                       kGuard);
        std::memcpy(buf->data(), text.data(), text.size());
        const int16_t id = ORTA_OpenBlock(sid_, buf->data(), static_cast<uint32_t>(text.size()), capacity, 0);
        // Only an open block needs its buffer kept. After a refused open the buffer is freed on
        // return. A reused id drops the buffer of the closed block that had it before.
        if (id >= 0 && id < ORTA_MAX_BLOCKS) {
            buffers_[id] = std::move(buf);
            capacities_[id] = capacity;
        }
        return id;
    }

    // Opens a block on its own copy. The source holds exactly the text and is gone when this returns, so
    // a block that reads past the length or keeps the caller's bytes shows under AddressSanitizer.
    int16_t OpenCopy(const std::string &text, uint32_t capacity) {
        std::vector<char> src(text.begin(), text.end());
        // The data pointer of an empty vector may be null. This gives the engine a real address
        // even for an empty text.
        char none = 0;
        return ORTA_OpenBlock(sid_, src.empty() ? &none : src.data(), static_cast<uint32_t>(text.size()),
                              capacity, 1);
    }

    // The text of an in-place block as the engine reports its length.
    std::string Text(int16_t blk) { return std::string(buffers_[blk]->data(), GetInfo(blk).length); }

    // Checks from the capacity on, not from the length: the bytes between the two belong to the
    // block, and the engine may use them.
    bool GuardsIntact(int16_t blk) {
        const std::vector<char> &buf = *buffers_[blk];
        return std::all_of(buf.begin() + capacities_[blk], buf.end(), [](char c) { return c == kGuard; });
    }

    Info GetInfo(int16_t blk) {
        Info info{};
        EXPECT_EQ(ORTA_GetBlockInfo(sid_, blk, &info.length, &info.capacity, &info.cursor, &info.words), 0);
        return info;
    }
    // Outputs that are not wanted are passed as null, which the engine accepts. Asking for the
    // cursor alone leaves out the word count.
    uint32_t Cursor(int16_t blk) {
        uint32_t cursor = 0;
        EXPECT_EQ(ORTA_GetBlockInfo(sid_, blk, nullptr, nullptr, &cursor, nullptr), 0);
        return cursor;
    }
    uint32_t Length(int16_t blk) {
        uint32_t length = 0;
        EXPECT_EQ(ORTA_GetBlockInfo(sid_, blk, &length, nullptr, nullptr, nullptr), 0);
        return length;
    }

    // Reads the word with a buffer of the given size and checks that nothing past the size was written.
    Read Get(int16_t blk, int16_t size = ORTA_WORD_SIZE) {
        // A size of 0 or less gives a buffer of guard bytes only, so any write at all is found by
        // the loop below.
        std::vector<char> buf(static_cast<size_t>(std::max<int16_t>(size, 0)) + kGuardBytes, kGuard);
        const int16_t r = ORTA_GetBlockWord(sid_, blk, buf.data(), size);
        for (size_t i = std::max<int16_t>(size, 0); i < buf.size(); ++i) {
            EXPECT_EQ(buf[i], kGuard) << "word buffer of size " << size << " written at " << i;
        }
        Read read{r, ""};
        // The length is bounded by size in case no terminator was written. With size 0 the buffer
        // holds nothing but guard bytes and must not be read as a word.
        if (r >= 0 && size > 0) read.word = std::string(buf.data(), strnlen(buf.data(), size));
        return read;
    }

    int16_t Next(int16_t blk) { return ORTA_NextBlockWord(sid_, blk); }
    // The engine gets a terminated string, so a replacement holding a NUL byte would end there.
    int16_t Replace(int16_t blk, const std::string &text) {
        return ORTA_ReplaceBlockWord(sid_, blk, text.c_str());
    }

    // Moves the cursor on by n words, each move expected to succeed.
    void Advance(int16_t blk, int n) {
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(Next(blk), 0);
    }

    // Runs f with a fresh log and returns the lines it wrote.
    std::vector<std::string> LogOf(const std::function<void()> &f) {
        // Cleared just before the call, so that lines from opening or moving in the same test are
        // not counted as those of f.
        log_.Clear();
        f();
        return log_.Lines();
    }

    orta_test::LogFile log_;
    int16_t sid_ = -1;
    // Indexed by block id. An entry has to stay alive as long as its block is open, because the
    // engine holds a pointer into it.
    std::unique_ptr<std::vector<char>> buffers_[ORTA_MAX_BLOCKS];
    // The capacity each block was opened with, which is where its guard bytes begin.
    uint32_t capacities_[ORTA_MAX_BLOCKS] = {};
};

using Lines = std::vector<std::string>;

// ---- Opening -----------------------------------------------------------------------------------------

TEST_F(BlockTest, OpenNeedsCapacityAtLeastLength) {
    // The text is 12 bytes long. A capacity of 11 is refused and 12 is accepted, with the same
    // verdict for both ways of opening.
    for (int16_t copy : {0, 1}) {
        SCOPED_TRACE(copy ? "copy" : "in place");
        std::string text = "Hello, world";
        std::vector<char> buf(text.begin(), text.end());
        int16_t id = 0;
        EXPECT_EQ(LogOf([&] { id = ORTA_OpenBlock(sid_, buf.data(), 12, 11, copy); }),
                  Lines{"BlockOpen: buffer too small"});
        EXPECT_EQ(id, ORTA_ERR_BUFFER_TOO_SMALL);
        // A refused open must not have written to the caller's buffer either.
        EXPECT_EQ(std::string(buf.begin(), buf.end()), text);

        // The failed open left slot 0 empty.
        id = ORTA_OpenBlock(sid_, buf.data(), 12, 12, copy);
        ASSERT_EQ(id, 0);
        const Info info = GetInfo(id);
        EXPECT_EQ(info.length, 12u);
        EXPECT_EQ(info.capacity, 12u);
        EXPECT_EQ(info.cursor, 0u);
        EXPECT_EQ(Get(id).word, "Hello");
        EXPECT_EQ(ORTA_CloseBlock(sid_, id), 0);
    }
}

TEST_F(BlockTest, CursorStartsOnTheFirstLetterOrDigit) {
    struct Case {
        std::string text;
        uint32_t cursor;
    };
    // Bytes that are neither letter nor digit are skipped, so "'tis" starts at 1; 0x9C is a letter
    // and starts at 0. With no word the cursor is the length, as in "..." with 3. Some literals
    // are split after a hex escape because the escape takes every hex digit that follows: "\x8542"
    // would not be the byte 0x85 and "42".
    const Case cases[] = {
        {"Hello", 0},
        {"  Hello", 2},
        {"'tis", 1},
        {"\x92quote", 1},
        {"\xA0\x85"
         "42",
         2},
        {"\0\0ab"s, 2},
        {" \t\r\n-x", 5},
        {"...", 3},
        {"", 0},
        {"\x9C"
         "ufs",
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(Show(c.text));
        const int16_t id = OpenInPlace(c.text, static_cast<uint32_t>(c.text.size() + 1));
        // Always slot 0, since each round closes its block before the next one opens.
        ASSERT_EQ(id, 0);
        EXPECT_EQ(Cursor(id), c.cursor);
        EXPECT_EQ(ORTA_CloseBlock(sid_, id), 0);
    }
}

TEST_F(BlockTest, FourBlocksPerSessionAndSlotsAreReused) {
    for (int16_t want = 0; want < ORTA_MAX_BLOCKS; ++want)
        EXPECT_EQ(OpenCopy("one", 8), want);

    int16_t id = 0;
    EXPECT_EQ(LogOf([&] { id = OpenCopy("one", 8); }), Lines{"ORTA_OpenBlock: too many blocks"});
    EXPECT_EQ(id, ORTA_ERR_TOO_MANY_BLOCKS);

    EXPECT_EQ(ORTA_CloseBlock(sid_, 1), 0);
    // Only slot 1 is free at this point, so its id has to come back.
    EXPECT_EQ(OpenCopy("two", 8), 1);
    EXPECT_EQ(ORTA_CloseBlock(sid_, 3), 0);
    EXPECT_EQ(ORTA_CloseBlock(sid_, 0), 0);
    // The slots were freed in the order 3, 0 and are handed out as 0, 3: the lowest free one comes
    // first, not the one that has been free longest.
    EXPECT_EQ(OpenCopy("three", 8), 0);
    EXPECT_EQ(OpenCopy("four", 8), 3);
    EXPECT_EQ(Get(1).word, "two");
    EXPECT_EQ(Get(0).word, "three");

    // Each session has its own four slots.
    const int16_t other = ORTA_OpenSession();
    ASSERT_GE(other, 0);
    std::vector<char> text = {'x', 'y'};
    // Slot 0 is available here although all four blocks of the first session are open.
    EXPECT_EQ(ORTA_OpenBlock(other, text.data(), 2, 2, 0), 0);
    EXPECT_EQ(ORTA_CloseSession(other), 0);
}

TEST_F(BlockTest, CopyKeepsItsOwnBytes) {
    std::vector<char> src = {'a', ' ', 'c', 'a', 't', ' ', 'b'};
    const int16_t id = ORTA_OpenBlock(sid_, src.data(), 7, 32, 1);
    ASSERT_EQ(id, 0);
    std::fill(src.begin(), src.end(), 'z');  // the caller may reuse its buffer at once

    EXPECT_EQ(Get(id).word, "a");
    ASSERT_EQ(Next(id), 0);
    EXPECT_EQ(Get(id).word, "cat");
    // The new length is 7 - 3 + 5 = 9. That is more than the 7 bytes of the source but below the
    // capacity of 32, so only a block with its own storage can take it.
    EXPECT_EQ(Replace(id, "tiger"), 0);  // grows beyond the caller's 7 bytes, inside the copy
    EXPECT_EQ(std::string(src.begin(), src.end()), "zzzzzzz");

    const Info info = GetInfo(id);
    EXPECT_EQ(info.length, 9u);
    EXPECT_EQ(info.capacity, 32u);
    // The cursor remains on the first byte of the replacement, so the same word can be read again
    // before moving on.
    EXPECT_EQ(info.cursor, 2u);
    EXPECT_EQ(info.words, 3u);
    EXPECT_EQ(Get(id).word, "tiger");
    ASSERT_EQ(Next(id), 0);
    EXPECT_EQ(Get(id).word, "b");
}

TEST_F(BlockTest, InPlaceEditsChangeTheCallersBuffer) {
    const int16_t id = OpenInPlace("a cat b", 16);
    ASSERT_EQ(id, 0);
    Advance(id, 1);
    EXPECT_EQ(Replace(id, "tiger"), 0);
    // Nine bytes is the new length. They are read straight from the caller's memory, without
    // asking the engine.
    EXPECT_EQ(std::string(buffers_[id]->data(), 9), "a tiger b");
    char deleted[16];
    // The result is the offset where the removed text began: the space at 1, not the word at 2.
    EXPECT_EQ(ORTA_DelBlockWord(sid_, id, deleted, sizeof deleted), 1);
    EXPECT_EQ(std::string(buffers_[id]->data(), 3), "a b");
    EXPECT_EQ(Length(id), 3u);
    EXPECT_TRUE(GuardsIntact(id));
}

TEST_F(BlockTest, ClosingTheSessionClosesItsBlocks) {
    ASSERT_EQ(OpenInPlace("one two", 8), 0);
    ASSERT_EQ(OpenCopy("three", 8), 1);
    EXPECT_EQ(ORTA_CloseSession(sid_), 0);
    // The new session may get the id of the closed one. Its slots must be empty all the same,
    // which the log line for block 0 checks.
    sid_ = ORTA_OpenSession();
    ASSERT_GE(sid_, 0);

    Read read{};
    EXPECT_EQ(LogOf([&] { read = Get(0); }), Lines{"ORTA_GetBlockWord: bad block id 0"});
    EXPECT_EQ(read.result, ORTA_ERR_BAD_BLOCK);
    // Slot 0 can be taken again, so closing the session released it.
    EXPECT_EQ(OpenCopy("four", 8), 0);
    // The caller's buffer of the in-place block is the caller's: left alone, never freed.
    EXPECT_EQ(std::string(buffers_[0]->data(), 7), "one two");
}

// ---- Reading the word at the cursor --------------------------------------------------------------------

TEST_F(BlockTest, ReadsTheWordAtTheCursor) {
    // Each text is opened afresh and read once from its first word. The table fixes what belongs
    // to a word and which byte is reported as following it.
    struct Case {
        std::string text;
        // When hyphens are joined, a hyphen belongs to the word only between two word characters:
        // "well-known" is one word, while "well-", "well- known" and "well--known" all stop at
        // "well".
        bool splitHyphens;
        // An apostrophe at the end is dropped when it directly follows an s or S, so "dogs'" reads
        // "dogs" and the apostrophe is the byte after it. In "cat'" it stays, and in "dogs''" both
        // stay, since the last one follows an apostrophe.
        std::string word;
        int byte;  // the byte after the word as returned; 0 at the end of the text
    };
    // In these cases a final full stop stays with a word that has another one inside, such as
    // "e.g." or "U.S.A.", and is left out of "end." and "etc.". Only one is kept: "e.g.." reads
    // "e.g." with '.' as the next byte.
    const Case cases[] = {
        {"Hello, world", true, "Hello", ','},
        {"e.g. the end", true, "e.g.", ' '},
        {"end.", true, "end", '.'},
        {"etc. and", true, "etc", '.'},
        {"U.S.A. today", true, "U.S.A.", ' '},
        {"e.g.", true, "e.g.", 0},
        {"e.g..", true, "e.g.", '.'},
        {"a.b", true, "a.b", 0},
        {"3.14 cups", true, "3.14", ' '},
        {"well-known", true, "well", '-'},
        {"well-known", false, "well-known", 0},
        {"well-", false, "well", '-'},
        {"well- known", false, "well", '-'},
        {"well--known", false, "well", '-'},
        {"co-op's", false, "co-op's", 0},
        {"it's", true, "it's", 0},
        {"o'clock.", true, "o'clock", '.'},
        {"it\x92s", true, "it\x92s", 0},
        {"dogs' bone", true, "dogs", '\''},
        {"DOGS\x92 bone", true, "DOGS", 0x92},
        {"dogs'.", true, "dogs", '\''},
        {"cat' x", true, "cat'", ' '},
        {"s' x", true, "s", '\''},
        {"dogs''", true, "dogs''", 0},
        {"'tis", true, "tis", 0},
        {"42nd", true, "42nd", 0},
        {"b\x9C"
         "uf \x9C"
         "ufs",
         true,
         "b\x9C"
         "uf",
         ' '},
        {"\x8A"
         "a\x9A"
         "ka",
         true,
         "\x8A"
         "a\x9A"
         "ka",
         0},
        {"Z\x9E"
         "e",
         true,
         "Z\x9E"
         "e",
         0},
        {"caf\xE9\xBB", true, "caf\xE9", 0xBB},
        {"na\xEFve\xA0x", true, "na\xEFve", 0xA0},
        {"x\x85y", true, "x", 0x85},
        {"ab\0cd"s, true, "ab", 0},
        {"\0\0ab"s, true, "ab", 0},
        {"\xD7"
         "2",
         true, "2", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(Show(c.text) + (c.splitHyphens ? " splitting hyphens" : " joining hyphens"));
        SetSplitHyphens(c.splitHyphens);
        const int16_t id = OpenInPlace(c.text, static_cast<uint32_t>(c.text.size() + 1));
        ASSERT_EQ(id, 0);
        const uint32_t cursor = Cursor(id);
        const Read read = Get(id);
        EXPECT_EQ(Show(read.word), Show(c.word));
        // Bytes from 0x80 up come back as positive numbers, for instance 0x92 as 146, so they
        // can't be mistaken for the negative error codes.
        EXPECT_EQ(read.result, c.byte);
        EXPECT_EQ(Cursor(id), cursor) << "reading does not move the cursor";
        // Reading must not put a terminator or anything else into the text.
        EXPECT_EQ(Text(id), c.text);
        EXPECT_EQ(ORTA_CloseBlock(sid_, id), 0);
    }
}

TEST_F(BlockTest, WordIsCutToTheBufferSize) {
    struct Case {
        std::string text;
        int16_t size;
        std::string word;
        int byte;  // when cut, the first byte not taken
    };
    // The size includes the terminator: 5 leaves room for "Hell" and reports 'o'. With 1 there is
    // room for the terminator alone, and the first byte of the word is reported. The apostrophe
    // dropped from "dogs'" does not come back when there is room for it, so sizes 5 and 6 give the
    // same result.
    const Case cases[] = {
        {"Hello world", 1, "", 'H'},     {"  Hi", 1, "", 'H'},
        {"Hello world", 2, "H", 'e'},    {"Hello world", 3, "He", 'l'},
        {"Hello world", 5, "Hell", 'o'}, {"Hello world", 6, "Hello", ' '},
        {"e.g. x", 4, "e.g", '.'},       {"e.g. x", 5, "e.g.", ' '},
        {"dogs' x", 5, "dogs", '\''},    {"dogs' x", 6, "dogs", '\''},
        {"s' x", 3, "s", '\''},          {"caf\xE9s", 5, "caf\xE9", 's'},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(Show(c.text) + " size " + std::to_string(c.size));
        const int16_t id = OpenInPlace(c.text, static_cast<uint32_t>(c.text.size() + 1));
        ASSERT_EQ(id, 0);
        const Read read = Get(id, c.size);
        EXPECT_EQ(Show(read.word), Show(c.word));
        EXPECT_EQ(read.result, c.byte);
        EXPECT_EQ(ORTA_CloseBlock(sid_, id), 0);
    }
}

TEST_F(BlockTest, WordBufferOfSizeZeroIsNotWritten) {
    const int16_t id = OpenInPlace("Hello world", 12);
    ASSERT_EQ(id, 0);
    const Read read = Get(id, 0);  // Get checks that no byte of the buffer was written
    // Only success is required here; which byte is reported for a size of 0 is left open.
    EXPECT_GE(read.result, 0);
    EXPECT_EQ(Cursor(id), 0u);
    EXPECT_EQ(Get(id).word, "Hello");
}

// A word of more than 63 characters is one long word: read cut to the buffer, stepped over whole in
// one move, counted once, and its extent is all of it.
TEST_F(BlockTest, LongWordsAreOneWordHoweverLong) {
    // 63 letters just fill the default buffer with its terminator and 64 is the first length that
    // does not fit. 100000 is beyond any 16-bit number, so a length or cursor kept in 16 bits
    // would fail.
    for (size_t n : {63u, 64u, 70u, 100000u}) {
        SCOPED_TRACE(std::to_string(n) + " letters");
        const std::string word = Letters(n);
        const int16_t id = OpenInPlace(word + " end", static_cast<uint32_t>(n + 8));
        ASSERT_EQ(id, 0);

        Read read = Get(id);
        EXPECT_EQ(read.word, word.substr(0, 63));
        // At 63 the whole word is taken and the space follows. For the longer ones the next byte
        // is the first letter that found no room.
        EXPECT_EQ(read.result, n == 63 ? ' ' : word[63]);
        // A larger buffer of the caller's takes more of the word.
        read = Get(id, 128);
        // 127 characters fit now. substr stops at the end of the word, so the words of 63, 64 and
        // 70 letters are expected whole.
        EXPECT_EQ(read.word, word.substr(0, 127));
        EXPECT_EQ(read.result, n <= 127 ? ' ' : word[127]);
        // Starts at 99 because the expected start is 0, which an output left unwritten must not
        // match.
        uint32_t start = 99, length = 0;
        EXPECT_EQ(ORTA_GetBlockWordExtent(sid_, id, &start, &length),
                  n == 63 ? ORTA_WORD_PLAIN : ORTA_WORD_LONG);
        EXPECT_EQ(start, 0u);
        EXPECT_EQ(length, n);

        ASSERT_EQ(Next(id), 0);
        // The move passes n letters and one space. It goes by the whole word, not by the 63
        // characters that were read.
        EXPECT_EQ(Cursor(id), n + 1);
        EXPECT_EQ(Get(id).word, "end");
        EXPECT_EQ(Next(id), ORTA_ERR_NOT_FOUND);
        EXPECT_EQ(GetInfo(id).words, 2u);
        EXPECT_EQ(ORTA_CloseBlock(sid_, id), 0);
    }
}

TEST_F(BlockTest, HyphenOptionTakesEffectOnAnOpenBlock) {
    const int16_t id = OpenCopy("well-known cook", 16);
    ASSERT_EQ(id, 0);
    EXPECT_EQ(Get(id).word, "well");
    EXPECT_EQ(GetInfo(id).words, 3u);

    // The result is the value the option had before the call, so the three calls in this test
    // return 1, 0 and 1.
    EXPECT_EQ(ORTA_SetOption(sid_, SplitHyphenatedWords, 0), 1);
    Read read = Get(id);
    // The block was opened while hyphens split words. The word is found again at each read, so the
    // new setting applies without opening the block again.
    EXPECT_EQ(read.word, "well-known");
    EXPECT_EQ(read.result, ' ');
    EXPECT_EQ(GetInfo(id).words, 2u);

    EXPECT_EQ(ORTA_SetOption(sid_, SplitHyphenatedWords, 1), 0);
    read = Get(id);
    EXPECT_EQ(read.word, "well");
    EXPECT_EQ(read.result, '-');

    EXPECT_EQ(ORTA_SetOption(sid_, SplitHyphenatedWords, 0), 1);
    ASSERT_EQ(Next(id), 0);
    // "well-known " is 11 bytes. With splitting on, the same move would have stopped at 5, on
    // "known".
    EXPECT_EQ(Cursor(id), 11u);
    EXPECT_EQ(Get(id).word, "cook");
}

// ---- Words of other kinds: runs with placeholders, addresses, long words -------------------------------

// One word of a walk: its whole text and its kind.
struct Token {
    std::string text;
    int16_t kind;
};

TEST_F(BlockTest, EachKindOfWordIsOneWordOfTheWalk) {
    // Short names for the kinds, to keep the table readable.
    constexpr int16_t P = ORTA_WORD_PLAIN, F = ORTA_WORD_FOREIGN, A = ORTA_WORD_ADDRESS, L = ORTA_WORD_LONG;
    struct Case {
        std::string text;
        // Option bits to switch for the case. Without them addresses are not recognised and
        // hyphens split words.
        uint32_t on, off;
        std::vector<Token> words;
    };
    // Two of these and a hyphen make 81 characters, which is over 63 and so a long word. Each half
    // alone is a plain one.
    const std::string long40 = Letters(40);
    const Case cases[] = {
        // A placeholder before, inside or after a run makes the run one foreign word; the run starts at its
        // first letter or digit (a placeholder before it stays outside). Alone it only separates.
        {"\x81\xF3"
         "d\x81 x",
         0,
         0,
         {{"\xF3"
           "d\x81",
           F},
          {"x", P}}},
        {"ab\x81\x81"
         "cd. ef",
         0,
         0,
         {{"ab\x81\x81"
           "cd",
           F},
          {"ef", P}}},
        {"caf\x81 au lait", 0, 0, {{"caf\x81", F}, {"au", P}, {"lait", P}}},
        {"\x81"
         "2024 \x81 a \x81",
         0,
         0,
         {{"2024", F}, {"a", P}}},
        // A hyphen or full stop joins only a word character, never a placeholder.
        {"x-\x81y z.\x81", 0, SplitHyphenatedWords, {{"x", P}, {"y", F}, {"z", P}}},
        {Letters(70) + "\x81", 0, 0, {{Letters(70) + "\x81", F}}},
        // Addresses, when the option is on; trailing punctuation is not theirs.
        {"see https://example.com/cake?x=1&y=2#top. Then",
         IgnoreAddresses,
         0,
         {{"see", P}, {"https://example.com/cake?x=1&y=2#top", A}, {"Then", P}}},
        {"www.example.com, then", IgnoreAddresses, 0, {{"www.example.com", A}, {"then", P}}},
        {"(mail jo.smith@mail.example.org)",
         IgnoreAddresses,
         0,
         {{"mail", P}, {"jo.smith@mail.example.org", A}}},
        {"'/usr/share/dict' ~/recipes/cake.txt",
         IgnoreAddresses,
         0,
         {{"usr/share/dict", A}, {"recipes/cake.txt", A}}},
        {"C:\\Users\\me\\x.txt", IgnoreAddresses, 0, {{"C:\\Users\\me\\x.txt", A}}},
        {"http://" + Letters(80) + ".org", IgnoreAddresses, 0, {{"http://" + Letters(80) + ".org", A}}},
        {"\xF3"
         "d\x81@poczta.pl",
         IgnoreAddresses,
         0,
         {{"\xF3"
           "d\x81@poczta.pl",
           A}}},
        // Look-alikes that are not addresses.
        {"and/or 1/2 e.g. cook@ a:b x@y. http:// z",
         IgnoreAddresses,
         0,
         {{"and", P},
          {"or", P},
          {"1", P},
          {"2", P},
          {"e.g.", P},
          {"cook", P},
          {"a", P},
          {"b", P},
          {"x", P},
          {"y", P},
          {"http", P},
          {"z", P}}},
        // With the option off an address is words, as it always was.
        {"https://www.example.com/a/b", 0, 0, {{"https", P}, {"www.example.com", P}, {"a", P}, {"b", P}}},
        // Long words: a run joined by hyphens counts whole; split, its parts are plain.
        {long40 + "-" + long40 + " x", 0, SplitHyphenatedWords, {{long40 + "-" + long40, L}, {"x", P}}},
        {long40 + "-" + long40, SplitHyphenatedWords, 0, {{long40, P}, {long40, P}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(Show(c.text));
        // Both options are cleared first so that nothing is carried over from the previous case.
        // Splitting is then turned on again below unless the case switches it off.
        ORTA_SetOption(sid_, IgnoreAddresses | SplitHyphenatedWords, 0);
        if (c.on) ORTA_SetOption(sid_, c.on, 1);
        if (c.off) ORTA_SetOption(sid_, c.off, 0);
        if (!(c.off & SplitHyphenatedWords)) SetSplitHyphens(true);
        const int16_t id = OpenCopy(c.text, static_cast<uint32_t>(c.text.size()));
        ASSERT_EQ(id, 0);
        std::vector<Token> walked;
        size_t from = 0;
        // At most one round for each byte and one more, so a cursor that fails to move can't keep
        // the test running.
        for (size_t i = 0; i <= c.text.size(); ++i) {
            uint32_t start = 0, length = 0;
            const int16_t kind = ORTA_GetBlockWordExtent(sid_, id, &start, &length);
            if (kind == ORTA_ERR_NOT_FOUND) break;
            ASSERT_GE(kind, 0);
            EXPECT_EQ(start, Cursor(id)) << "a word lies at the cursor";
            // Words come in order and do not overlap: none starts before the end of the previous
            // extent.
            EXPECT_GE(start, from);
            const std::string whole = c.text.substr(start, length);
            const Read read = Get(id);
            // The extent gives the whole word while the read is cut to the default buffer. The
            // address with 80 letters is 91 characters long, so only its first 63 are compared
            // here.
            EXPECT_EQ(Show(read.word), Show(whole.substr(0, 63)));
            walked.push_back({whole, kind});
            from = start + length;
            if (Next(id) != 0) break;
        }
        EXPECT_EQ(walked.size(), c.words.size());
        // Goes up to the shorter list, so that a wrong number of words, already reported above,
        // does not lead to an access past the end.
        for (size_t i = 0; i < std::min(walked.size(), c.words.size()); ++i) {
            EXPECT_EQ(Show(walked[i].text), Show(c.words[i].text)) << "word " << i;
            EXPECT_EQ(walked[i].kind, c.words[i].kind) << "word " << i << " " << Show(walked[i].text);
        }
        // The walk has used up the block by now, and the count must still cover the whole text.
        EXPECT_EQ(GetInfo(id).words, c.words.size());
        EXPECT_EQ(ORTA_CloseBlock(sid_, id), 0);
    }
}

TEST_F(BlockTest, ExtentWritesOnlyTheOutputsGivenAndFindsNothingAtTheEnd) {
    const int16_t id = OpenCopy("  caf\x81 x.", 10);
    ASSERT_EQ(id, 0);
    // A value that no offset in this short text can have, so an output that was not written is
    // recognised.
    uint32_t start = 0xDEADBEEF, length = 0xDEADBEEF;
    EXPECT_EQ(ORTA_GetBlockWordExtent(sid_, id, &start, nullptr), ORTA_WORD_FOREIGN);
    EXPECT_EQ(start, 2u);
    EXPECT_EQ(length, 0xDEADBEEFu);
    EXPECT_EQ(ORTA_GetBlockWordExtent(sid_, id, nullptr, &length), ORTA_WORD_FOREIGN);
    // Three letters and the placeholder. The two spaces before the word are not part of it.
    EXPECT_EQ(length, 4u);
    EXPECT_EQ(ORTA_GetBlockWordExtent(sid_, id, nullptr, nullptr), ORTA_WORD_FOREIGN);
    EXPECT_EQ(Cursor(id), 2u) << "the cursor does not move";
    ASSERT_EQ(Next(id), 0);
    EXPECT_EQ(ORTA_GetBlockWordExtent(sid_, id, &start, &length), ORTA_WORD_PLAIN);
    EXPECT_EQ(start, 7u);
    // The full stop after "x" is outside the extent: the word is at 7 and the text ends at 9.
    EXPECT_EQ(length, 1u);
    EXPECT_EQ(Next(id), ORTA_ERR_NOT_FOUND);
    // Set again because both outputs were filled by the calls above. On an error neither may be
    // written.
    start = length = 0xDEADBEEF;
    EXPECT_EQ(ORTA_GetBlockWordExtent(sid_, id, &start, &length), ORTA_ERR_NOT_FOUND);
    EXPECT_EQ(start, 0xDEADBEEFu);
    EXPECT_EQ(length, 0xDEADBEEFu);
    EXPECT_EQ(ORTA_CloseBlock(sid_, id), 0);
    // An empty text, punctuation only, and placeholders without a letter or digit: none of them
    // has a word to give an extent for.
    for (const std::string &text : {""s, "  ...  "s, "\x81\x81"s}) {
        ASSERT_EQ(OpenCopy(text, static_cast<uint32_t>(text.size())), 0);
        EXPECT_EQ(ORTA_GetBlockWordExtent(sid_, 0, &start, &length), ORTA_ERR_NOT_FOUND) << Show(text);
        EXPECT_EQ(ORTA_CloseBlock(sid_, 0), 0);
    }
}

// ---- Moving to the next word ----------------------------------------------------------------------------

TEST_F(BlockTest, NextWalksWordByWordToTheEnd) {
    struct Case {
        std::string text;
        bool splitHyphens;
        std::vector<std::string> words;
        // The offset of each word in the text. For "one two, three 4" they are 0, 4, 9 and 15, as
        // the comma and the space after "two" are passed in one move.
        std::vector<uint32_t> cursors;
    };
    const Case cases[] = {
        {"one two, three 4", true, {"one", "two", "three", "4"}, {0, 4, 9, 15}},
        {"  lead and trail  ", true, {"lead", "and", "trail"}, {2, 7, 11}},
        {"the. the", true, {"the", "the"}, {0, 5}},
        {"dogs' bone", true, {"dogs", "bone"}, {0, 6}},
        {"e.g. the end.", true, {"e.g.", "the", "end"}, {0, 5, 9}},
        {"well-known", true, {"well", "known"}, {0, 5}},
        {"well-known", false, {"well-known"}, {0}},
        {"1,5 kg", true, {"1", "5", "kg"}, {0, 2, 4}},
        {"b\x9C"
         "uf \x9C"
         "ufs",
         true,
         {"b\x9C"
          "uf",
          "\x9C"
          "ufs"},
         {0, 5}},
        {"caf\xE9\0cr\xE8me\xA0\x9C"
         "uf\x85x"s,
         true,
         {"caf\xE9", "cr\xE8me",
          "\x9C"
          "uf",
          "x"},
         {0, 5, 11, 15}},
        {"single", true, {"single"}, {0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(Show(c.text) + (c.splitHyphens ? " splitting hyphens" : " joining hyphens"));
        SetSplitHyphens(c.splitHyphens);
        const int16_t id = OpenCopy(c.text, static_cast<uint32_t>(c.text.size()));
        ASSERT_EQ(id, 0);
        for (size_t i = 0; i < c.words.size(); ++i) {
            EXPECT_EQ(Cursor(id), c.cursors[i]) << "word " << i;
            EXPECT_EQ(Show(Get(id).word), Show(c.words[i])) << "word " << i;
            // The move from the last word already reports that nothing was found, so a caller can
            // loop on the result without a further read.
            EXPECT_EQ(Next(id), i + 1 < c.words.size() ? 0 : ORTA_ERR_NOT_FOUND) << "word " << i;
        }
        // Exhausted: every further read and move finds nothing, and the cursor stays in the text.
        EXPECT_EQ(Get(id).result, ORTA_ERR_NOT_FOUND);
        EXPECT_EQ(Next(id), ORTA_ERR_NOT_FOUND);
        EXPECT_EQ(Next(id), ORTA_ERR_NOT_FOUND);
        EXPECT_EQ(Get(id).result, ORTA_ERR_NOT_FOUND);
        // The cursor stands at the end of the text even when other bytes follow the last word:
        // "e.g. the end." ends at 13, not at 12.
        EXPECT_EQ(Cursor(id), c.text.size());
        EXPECT_EQ(ORTA_CloseBlock(sid_, id), 0);
    }
}

TEST_F(BlockTest, BlocksWithoutWordsFindNothing) {
    // The s suffix keeps the length of the literal. Without it the text of two NUL bytes would
    // become an empty string and repeat the first case.
    for (const std::string &text : {""s, "   "s, ".,;!?"s, "\x85\x92\xA0"s, "\0\0"s, "'''"s, "-\xD7\xF7"s}) {
        SCOPED_TRACE(Show(text));
        const int16_t id = OpenInPlace(text, static_cast<uint32_t>(text.size() + 4));
        ASSERT_EQ(id, 0);
        EXPECT_EQ(Get(id).result, ORTA_ERR_NOT_FOUND);
        EXPECT_EQ(Next(id), ORTA_ERR_NOT_FOUND);
        // With no word to put it in place of, the new text is not inserted, though the capacity
        // leaves 4 bytes free.
        EXPECT_EQ(Replace(id, "word"), ORTA_ERR_NOT_FOUND);
        EXPECT_EQ(Text(id), text);
        char deleted[8] = "#######";
        EXPECT_EQ(ORTA_DelBlockWord(sid_, id, deleted, sizeof deleted), ORTA_ERR_NOT_FOUND);
        // Not even a terminator is written when nothing was deleted.
        EXPECT_STREQ(deleted, "#######");
        EXPECT_EQ(Text(id), text);
        EXPECT_EQ(GetInfo(id).words, 0u);
        EXPECT_EQ(ORTA_CloseBlock(sid_, id), 0);
    }
}

// ---- Replacing the word at the cursor ---------------------------------------------------------------------

TEST_F(BlockTest, ReplaceNeedsTheNewLengthBelowCapacity) {
    // A replacement fits only if the new length is strictly less than the capacity. One byte stays
    // spare, although opening allows the length to equal the capacity.
    struct Case {
        std::string text;
        uint32_t capacity;
        int advance;
        std::string replacement;
        bool fits;
        std::string after;
    };
    // "lion" in a block of 8 gives 7 - 3 + 4 = 8 and is refused. In a full block of 3 a shorter
    // word or an empty one still fits, since the new length is 2 or 0.
    const Case cases[] = {
        {"a cat b", 9, 1, "tiger", false, "a cat b"},  // 7 - 3 + 5 = 9 is not below 9
        {"a cat b", 10, 1, "tiger", true, "a tiger b"},
        {"cat", 3, 0, "dog", false, "cat"},  // a same-length word does not fit a full block
        {"cat", 4, 0, "dog", true, "dog"},
        {"cat", 3, 0, "ox", true, "ox"},
        {"cat", 3, 0, "", true, ""},
        {"a cat b", 8, 1, "lion", false, "a cat b"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(Show(c.text) + " capacity " + std::to_string(c.capacity) + " <- " + Show(c.replacement));
        // In place, where the bytes can be seen.
        int16_t id = OpenInPlace(c.text, c.capacity);
        ASSERT_EQ(id, 0);
        Advance(id, c.advance);
        const uint32_t cursor = Cursor(id);
        int16_t result = 0;
        const Lines lines = LogOf([&] { result = Replace(id, c.replacement); });
        EXPECT_EQ(result, c.fits ? 0 : ORTA_ERR_BUFFER_TOO_SMALL);
        // A replacement that fits must also leave the log empty.
        EXPECT_EQ(lines, c.fits ? Lines{} : Lines{"BlockInsertText: buffer too small"});
        EXPECT_EQ(Show(Text(id)), Show(c.after));
        // Holds for both outcomes: after success the cursor is at the start of the new word, which
        // is where the old one began.
        EXPECT_EQ(Cursor(id), cursor);
        EXPECT_TRUE(GuardsIntact(id));
        EXPECT_EQ(ORTA_CloseBlock(sid_, id), 0);

        // As a copy: the same verdict, the same length.
        id = OpenCopy(c.text, c.capacity);
        ASSERT_EQ(id, 0);
        Advance(id, c.advance);
        EXPECT_EQ(Replace(id, c.replacement), c.fits ? 0 : ORTA_ERR_BUFFER_TOO_SMALL);
        // The bytes of a copy are not visible to the test, so the length stands in for the text.
        EXPECT_EQ(Length(id), c.after.size());
        EXPECT_EQ(Cursor(id), cursor);
        EXPECT_EQ(ORTA_CloseBlock(sid_, id), 0);
    }
}

TEST_F(BlockTest, ReplaceWorksOnTheScannedWord) {
    // Longer than the 63 characters a default read returns, to show that the replacement goes by
    // the whole extent.
    const std::string seventy = Letters(70);
    struct Case {
        std::string text;
        bool splitHyphens;
        int advance;
        std::string replacement, after;
        uint32_t cursor;
        std::string wordAfter;
    };
    // The bytes replaced are those the scan counts as the word. The full stop of "end." therefore
    // stays and gives "fin.", while the stops of "e.g." go with it. The hyphen option decides
    // whether "-known" stays.
    const Case cases[] = {
        // The apostrophe that the scan drops stays in the text.
        {"the dogs' bone", true, 1, "cats", "the cats' bone", 4, "cats"},
        {"end. x", true, 0, "fin", "fin. x", 0, "fin"},
        {"a e.g. b", true, 1, "eg", "a eg b", 2, "eg"},
        {"a well-known b", false, 1, "famous", "a famous b", 2, "famous"},
        {"a well-known b", true, 1, "famous", "a famous-known b", 2, "famous"},
        {"a caf\xE9 b", true, 1, "th\xE9", "a th\xE9 b", 2, "th\xE9"},
        {"a cat b", true, 1, "big cat", "a big cat b", 2, "big"},
        {"a\0cat\0b"s, true, 1, "dog", "a\0dog\0b"s, 2, "dog"},
        // A word of any other kind goes whole: a long word, a run with placeholders.
        {seventy + " b", true, 0, "x", "x b", 0, "x"},
        {"a \xF3"
         "d\x81z b",
         true, 1, "x", "a x b", 2, "x"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(Show(c.text) + " <- " + Show(c.replacement));
        SetSplitHyphens(c.splitHyphens);
        // With 16 bytes to spare the capacity plays no part here; the largest growth in the table
        // is 4 bytes, from "cat" to "big cat".
        const int16_t id = OpenInPlace(c.text, static_cast<uint32_t>(c.text.size() + 16));
        ASSERT_EQ(id, 0);
        Advance(id, c.advance);
        EXPECT_EQ(Replace(id, c.replacement), 0);
        EXPECT_EQ(Show(Text(id)), Show(c.after));
        EXPECT_EQ(Cursor(id), c.cursor) << "the cursor is on the first byte of the new text";
        // The new text is scanned like any other, so after "big cat" the word at the cursor is
        // just "big".
        EXPECT_EQ(Show(Get(id).word), Show(c.wordAfter));
        EXPECT_TRUE(GuardsIntact(id));
        EXPECT_EQ(ORTA_CloseBlock(sid_, id), 0);
    }
}

TEST_F(BlockTest, ReplaceWithNothingLeavesTheCursorBeforeTheNextWord) {
    const int16_t id = OpenInPlace("a cat b", 16);
    ASSERT_EQ(id, 0);
    Advance(id, 1);
    EXPECT_EQ(Replace(id, ""), 0);
    EXPECT_EQ(Text(id), "a  b");
    // The cursor is on the second space and no longer on a word, as the blanks on both sides were
    // left in place.
    EXPECT_EQ(Cursor(id), 2u);
    const Read read = Get(id);
    // Reading looks forward from the cursor to the next word and finds "b" at 3, while the cursor
    // itself stays at 2.
    EXPECT_EQ(read.word, "b");
    EXPECT_EQ(read.result, 0);

    // The next replace finds the word after the cursor and puts the new text where that word was.
    EXPECT_EQ(Replace(id, "dog"), 0);
    EXPECT_EQ(Text(id), "a  dog");
    // Unlike a read, a replacement moves the cursor to the word it found, from 2 to 3.
    EXPECT_EQ(Cursor(id), 3u);
    EXPECT_EQ(Next(id), ORTA_ERR_NOT_FOUND);
}

// ---- Deleting the word at the cursor ----------------------------------------------------------------------

TEST_F(BlockTest, DeleteTakesTheWhiteSpaceBeforeTheWord) {
    const std::string seventy = Letters(70);
    struct Case {
        std::string text;
        bool splitHyphens;
        int advance;
        std::string deleted, after;
        // The value returned: the offset at which the removed text began, which is before the word
        // if white space was taken with it.
        int32_t start;
        // Where the cursor lands: on the next word, or at the end of the text if there is none.
        // Deleting "Hello" leaves " world" with the cursor at 1.
        uint32_t cursor;
    };
    // Deleting does not use the same word limits as reading. "well-known" loses only "well" even
    // when hyphens are joined, and "e.g." loses only its first letter. The apostrophe of "dogs'",
    // which a read drops, is deleted with the word.
    const Case cases[] = {
        {"a bc d", true, 1, " bc", "a d", 1, 2},
        {"Hello world", true, 0, "Hello", " world", 0, 1},
        {"Hello world", true, 1, " world", "Hello", 5, 5},
        {"one  two", true, 1, "  two", "one", 3, 3},
        {"a, bc", true, 1, " bc", "a,", 2, 2},
        {"a\t\r\n bc d", true, 1, "\t\r\n bc", "a d", 1, 2},
        // Once the word has begun, hyphens and full stops end it; apostrophes do not.
        {"a well-known b", false, 1, " well", "a-known b", 1, 2},
        {"x e.g. y", true, 1, " e", "x.g. y", 1, 2},
        {"x dogs' y", true, 1, " dogs'", "x y", 1, 2},
        {"x it\x92s y", true, 1, " it\x92s", "x y", 1, 2},
        // Class-0 bytes before a word are not white space and stay.
        {"a\x85"
         "bc d",
         true, 1, "bc", "a\x85 d", 2, 3},
        {"a\0bc"s, true, 1, "bc", "a\0"s, 2, 2},
        {"a\xA0"
         "bc",
         true, 1, "bc", "a\xA0", 2, 2},
        {"a caf\xE9 b", true, 1, " caf\xE9", "a b", 1, 2},
        // The whole word goes, however long.
        {"a " + seventy + " b", true, 1, " " + seventy, "a b", 1, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(Show(c.text) + " word " + std::to_string(c.advance));
        SetSplitHyphens(c.splitHyphens);
        const int16_t id = OpenInPlace(c.text, static_cast<uint32_t>(c.text.size() + 1));
        ASSERT_EQ(id, 0);
        Advance(id, c.advance);
        // Roomy enough for the longest case, a space and 70 letters, so nothing is cut in this
        // test.
        char deleted[128];
        std::memset(deleted, kGuard, sizeof deleted);
        EXPECT_EQ(ORTA_DelBlockWord(sid_, id, deleted, sizeof deleted), c.start);
        // The array is read up to its terminator. Since it was filled with guard bytes, this also
        // shows that the engine wrote one.
        EXPECT_EQ(Show(deleted), Show(c.deleted));
        EXPECT_EQ(Show(Text(id)), Show(c.after));
        EXPECT_EQ(Cursor(id), c.cursor);
        EXPECT_TRUE(GuardsIntact(id));
        EXPECT_EQ(ORTA_CloseBlock(sid_, id), 0);
    }
}

TEST_F(BlockTest, DeletedTextIsCutToItsBuffer) {
    struct Case {
        int16_t size;
        std::string deleted;
    };
    // The deleted text is 3 bytes, so 4 is the smallest size that holds all of it with the
    // terminator.
    const Case cases[] = {{1, ""}, {2, " "}, {3, " b"}, {4, " bc"}, {64, " bc"}};
    for (const Case &c : cases) {
        SCOPED_TRACE("size " + std::to_string(c.size));
        // The capacity equals the length. Unlike a replacement, a deletion needs no spare byte.
        const int16_t id = OpenInPlace("a bc d", 6);
        ASSERT_EQ(id, 0);
        Advance(id, 1);
        std::vector<char> buf(c.size + kGuardBytes, kGuard);
        EXPECT_EQ(ORTA_DelBlockWord(sid_, id, buf.data(), c.size), 1);
        EXPECT_EQ(std::string(buf.data()), c.deleted);
        EXPECT_TRUE(std::all_of(buf.begin() + c.size, buf.end(), [](char x) { return x == kGuard; }));
        EXPECT_EQ(Text(id), "a d") << "the cut is of the copy only";
        EXPECT_EQ(ORTA_CloseBlock(sid_, id), 0);
    }

    // Size 0 writes nothing; no buffer at all is fine too.
    int16_t id = OpenInPlace("a bc d", 6);
    ASSERT_EQ(id, 0);
    Advance(id, 1);
    char untouched[4] = "###";
    EXPECT_EQ(ORTA_DelBlockWord(sid_, id, untouched, 0), 1);
    EXPECT_STREQ(untouched, "###");
    EXPECT_EQ(Text(id), "a d");
    EXPECT_EQ(ORTA_CloseBlock(sid_, id), 0);

    id = OpenInPlace("a bc d", 6);
    ASSERT_EQ(id, 0);
    Advance(id, 1);
    // The caller may not care for the deleted text; the deletion itself is the same.
    EXPECT_EQ(ORTA_DelBlockWord(sid_, id, nullptr, 0), 1);
    EXPECT_EQ(Text(id), "a d");
}

TEST_F(BlockTest, DeleteUntilTheBlockIsEmpty) {
    const int16_t id = OpenInPlace("Hello big world", 16);
    ASSERT_EQ(id, 0);
    char deleted[16];
    EXPECT_EQ(ORTA_DelBlockWord(sid_, id, deleted, sizeof deleted), 0);
    EXPECT_STREQ(deleted, "Hello");
    // After the first deletion the text is " big world" with the cursor on "big" at 1. The space
    // before it goes too, so this one and the next begin at 0 as well.
    EXPECT_EQ(ORTA_DelBlockWord(sid_, id, deleted, sizeof deleted), 0);
    EXPECT_STREQ(deleted, " big");
    EXPECT_EQ(ORTA_DelBlockWord(sid_, id, deleted, sizeof deleted), 0);
    EXPECT_STREQ(deleted, " world");
    EXPECT_EQ(Length(id), 0u);
    EXPECT_EQ(ORTA_DelBlockWord(sid_, id, deleted, sizeof deleted), ORTA_ERR_NOT_FOUND);
    EXPECT_EQ(Get(id).result, ORTA_ERR_NOT_FOUND);
}

TEST_F(BlockTest, DeleteWithoutAWordRemovesNothing) {
    // White space and a full stop after the cursor, no word: the cursor goes back over the white space.
    int16_t id = OpenInPlace("a cat .", 8);
    ASSERT_EQ(id, 0);
    Advance(id, 1);
    // Replacing "cat" with nothing is a way to get the cursor between words, here onto the second
    // space.
    ASSERT_EQ(Replace(id, ""), 0);
    ASSERT_EQ(Text(id), "a  .");
    ASSERT_EQ(Cursor(id), 2u);
    char deleted[8] = "#######";
    EXPECT_EQ(ORTA_DelBlockWord(sid_, id, deleted, sizeof deleted), ORTA_ERR_NOT_FOUND);
    EXPECT_STREQ(deleted, "#######");
    EXPECT_EQ(Text(id), "a  .");
    // Nothing is deleted, but the cursor has moved: the byte at 1 is a space and is passed, the
    // one at 0 is a letter and stops it.
    EXPECT_EQ(Cursor(id), 1u);
    EXPECT_EQ(ORTA_CloseBlock(sid_, id), 0);

    // Only white space: the cursor starts at the end and goes back to 0.
    id = OpenInPlace("   ", 4);
    ASSERT_EQ(id, 0);
    ASSERT_EQ(Cursor(id), 3u);
    EXPECT_EQ(ORTA_DelBlockWord(sid_, id, deleted, sizeof deleted), ORTA_ERR_NOT_FOUND);
    EXPECT_EQ(Text(id), "   ");
    EXPECT_EQ(Cursor(id), 0u);
    EXPECT_EQ(ORTA_CloseBlock(sid_, id), 0);

    // An exhausted block.
    id = OpenInPlace("one two ", 9);
    ASSERT_EQ(id, 0);
    Advance(id, 1);
    EXPECT_EQ(Next(id), ORTA_ERR_NOT_FOUND);
    EXPECT_EQ(ORTA_DelBlockWord(sid_, id, deleted, sizeof deleted), ORTA_ERR_NOT_FOUND);
    EXPECT_EQ(Text(id), "one two ");
    // The cursor was at 8, the end of the text, and went back over the one space there.
    EXPECT_EQ(Cursor(id), 7u);
}

// ---- Block information ----------------------------------------------------------------------------------

TEST_F(BlockTest, InfoWritesOnlyTheOutputsGiven) {
    const int16_t id = OpenCopy("one two", 20);
    ASSERT_EQ(id, 0);
    Advance(id, 1);
    // One variable serves all four calls. The expected values 7, 20, 4 and 2 differ from each
    // other, so an output that was not written would still hold the one before and fail.
    uint32_t value = 0xDEADBEEF;
    EXPECT_EQ(ORTA_GetBlockInfo(sid_, id, &value, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(value, 7u);
    EXPECT_EQ(ORTA_GetBlockInfo(sid_, id, nullptr, &value, nullptr, nullptr), 0);
    EXPECT_EQ(value, 20u);
    EXPECT_EQ(ORTA_GetBlockInfo(sid_, id, nullptr, nullptr, &value, nullptr), 0);
    EXPECT_EQ(value, 4u);
    EXPECT_EQ(ORTA_GetBlockInfo(sid_, id, nullptr, nullptr, nullptr, &value), 0);
    EXPECT_EQ(value, 2u);
    EXPECT_EQ(ORTA_GetBlockInfo(sid_, id, nullptr, nullptr, nullptr, nullptr), 0);
}

TEST_F(BlockTest, WordCount) {
    struct Case {
        std::string text;
        bool splitHyphens;
        uint32_t words;
    };
    // Runs of more than 63 characters count once: 127 letters, "x" and 64 letters make three
    // words. A NUL byte separates words like any other byte of no class and does not end the text.
    const Case cases[] = {
        {"one two, three 4", true, 4},
        {"", true, 0},
        {"  ...  ", true, 0},
        {"e.g. the end.", true, 3},
        {"well-known", true, 2},
        {"well-known", false, 1},
        {Letters(70), true, 1},
        {Letters(127) + " x " + Letters(64), true, 3},
        {"b\x9C"
         "uf \x9C"
         "ufs",
         true, 2},
        {"dogs' bone", true, 2},
        {"ab\0cd"s, true, 2},
        {"x\xA0y\x85z", true, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(Show(c.text) + (c.splitHyphens ? " splitting hyphens" : " joining hyphens"));
        SetSplitHyphens(c.splitHyphens);
        const int16_t id = OpenCopy(c.text, static_cast<uint32_t>(c.text.size() + 1));
        ASSERT_EQ(id, 0);
        EXPECT_EQ(GetInfo(id).words, c.words);
        EXPECT_EQ(ORTA_CloseBlock(sid_, id), 0);
    }
}

TEST_F(BlockTest, WordCountLeavesTheCursorWhereItWas) {
    const int16_t id = OpenCopy("one two three", 13);
    ASSERT_EQ(id, 0);
    Advance(id, 1);
    // The count covers the whole text although the cursor is already on the second word.
    Info info = GetInfo(id);
    EXPECT_EQ(info.words, 3u);
    EXPECT_EQ(info.cursor, 4u);
    EXPECT_EQ(Cursor(id), 4u);
    EXPECT_EQ(Get(id).word, "two");
    ASSERT_EQ(Next(id), 0);
    EXPECT_EQ(Get(id).word, "three");

    // Counting an exhausted block does not bring it back.
    EXPECT_EQ(Next(id), ORTA_ERR_NOT_FOUND);
    info = GetInfo(id);
    EXPECT_EQ(info.words, 3u);
    // The cursor is still at the end, 13. If counting had left it elsewhere, the read below would
    // find a word again.
    EXPECT_EQ(info.cursor, 13u);
    EXPECT_EQ(Get(id).result, ORTA_ERR_NOT_FOUND);
    EXPECT_EQ(Next(id), ORTA_ERR_NOT_FOUND);
}

// New text may come from the block's own buffer (a caller replacing a word with another word of the
// same text): it is read before the text moves.
TEST_F(BlockTest, ReplacementTakenFromTheBlocksOwnBuffer) {
    struct Case {
        const char *text;
        // In the first case the word "a" becomes "bcdef", so the rest of the text moves on by 4
        // bytes and covers the place the new text was read from.
        size_t from;  // offset of the new text inside the buffer
        const char *expected;
    };
    const Case cases[] = {
        {"a bcdef", 2, "bcdef bcdef"},  // grows: the tail moves over the new text's bytes
        {"abcdef g", 7, "g g"},         // shrinks
        {"abc xyz", 4, "xyz xyz"},      // same length
    };
    for (const Case &c : cases) {
        const int16_t blk = OpenInPlace(c.text, 32);
        ASSERT_GE(blk, 0);
        char *buffer = buffers_[blk]->data();
        // This byte is just past the text but well inside the capacity of 32, so the block's own
        // text is not changed by it.
        buffer[strlen(c.text)] = '\0';  // the new text is terminated inside the buffer
        EXPECT_EQ(ORTA_ReplaceBlockWord(sid_, blk, buffer + c.from), 0) << c.text;
        EXPECT_EQ(Text(blk), c.expected) << c.text;
        ORTA_CloseBlock(sid_, blk);
    }
}

// Offsets are returned as non-negative 32-bit values, so a block of 2 GiB or more is refused.
TEST_F(BlockTest, CapacityAboveTwoGibibytesIsRefused) {
    // The sizes given below are far beyond this one byte, so the refusal has to come before
    // anything is read or reserved.
    char one = 'x';
    // Both start as 0, a valid block id, so the checks below fail if a call gives no error.
    int16_t inPlace = 0, copied = 0;
    EXPECT_EQ(LogOf([&] {
                  inPlace = ORTA_OpenBlock(sid_, &one, 1, 0x80000000u, 0);
                  copied = ORTA_OpenBlock(sid_, &one, 0, 0xFFFFFFFFu, 1);
              }),
              Lines({"BlockOpen: out of memory", "BlockOpen: out of memory"}));
    EXPECT_EQ(inPlace, ORTA_ERR_NO_MEMORY);
    EXPECT_EQ(copied, ORTA_ERR_NO_MEMORY);
    EXPECT_EQ(ORTA_OpenBlock(sid_, &one, 1, 1, 0), 0);  // no slot was kept by the failures
}

// ---- Identifiers ------------------------------------------------------------------------------------------

struct BlockOp {
    const char *name;
    std::function<int32_t(int16_t sid, int16_t blk)> call;
};

// The calls keep the two pointers, so both buffers have to outlive the returned list: word with at
// least 16 bytes and outputs with 4 values. ORTA_OpenBlock is not in the list, as it takes no
// block id.
std::vector<BlockOp> BlockOps(char *word, uint32_t *outputs) {
    return {
        {"ORTA_CloseBlock", [](int16_t s, int16_t b) { return ORTA_CloseBlock(s, b); }},
        {"ORTA_GetBlockWord", [word](int16_t s, int16_t b) { return ORTA_GetBlockWord(s, b, word, 16); }},
        {"ORTA_NextBlockWord", [](int16_t s, int16_t b) { return ORTA_NextBlockWord(s, b); }},
        {"ORTA_ReplaceBlockWord", [](int16_t s, int16_t b) { return ORTA_ReplaceBlockWord(s, b, "x"); }},
        {"ORTA_DelBlockWord", [word](int16_t s, int16_t b) { return ORTA_DelBlockWord(s, b, word, 16); }},
        {"ORTA_GetBlockInfo",
         [outputs](int16_t s, int16_t b) {
             return ORTA_GetBlockInfo(s, b, &outputs[0], &outputs[1], &outputs[2], &outputs[3]);
         }},
        {"ORTA_GetBlockWordExtent",
         [outputs](int16_t s, int16_t b) { return ORTA_GetBlockWordExtent(s, b, &outputs[0], &outputs[1]); }},
    };
}

TEST_F(BlockTest, BadSessionIdentifiers) {
    ASSERT_EQ(OpenInPlace("one two", 8), 0);
    // An id that was good until a moment ago. It has to be refused like one that was never given
    // out.
    const int16_t closed = ORTA_OpenSession();
    ASSERT_GE(closed, 0);
    ASSERT_EQ(ORTA_CloseSession(closed), 0);

    char word[16];
    uint32_t outputs[4];
    std::vector<BlockOp> ops = BlockOps(word, outputs);
    std::vector<char> text = {'a', 'b', 'c'};
    ops.push_back(
        {"ORTA_OpenBlock", [&text](int16_t s, int16_t) { return ORTA_OpenBlock(s, text.data(), 3, 3, 0); }});

    for (int16_t bad : {int16_t{-1}, int16_t{16}, closed, int16_t{-32768}, int16_t{32767}}) {
        // The session is checked first: an existing block and an impossible one must both give the
        // message about the session.
        for (int16_t blk : {int16_t{0}, int16_t{9}}) {
            for (const BlockOp &op : ops) {
                SCOPED_TRACE(std::string(op.name) + " session " + std::to_string(bad) + " block " +
                             std::to_string(blk));
                std::memset(word, kGuard, sizeof word);
                // Filled again before each call, so that a write by one operation is not blamed on
                // another.
                std::fill(outputs, outputs + 4, 0xDEADBEEF);
                int32_t result = 0;
                // Exactly one line is expected, with the name of the function the caller used and
                // the id it passed.
                EXPECT_EQ(LogOf([&] { result = op.call(bad, blk); }),
                          Lines{std::string(op.name) + ": bad session id " + std::to_string(bad)});
                EXPECT_EQ(result, ORTA_ERR_BAD_SESSION);
                EXPECT_TRUE(std::all_of(word, word + sizeof word, [](char c) { return c == kGuard; }));
                EXPECT_TRUE(std::all_of(outputs, outputs + 4, [](uint32_t v) { return v == 0xDEADBEEF; }));
            }
        }
    }
    // The good session's block was not touched by any of it.
    EXPECT_EQ(Text(0), "one two");
    EXPECT_EQ(Cursor(0), 0u);
    // Slot 1 is still the next free one, so the refused calls to ORTA_OpenBlock did not take a
    // slot in this session.
    EXPECT_EQ(OpenCopy("x", 1), 1);
}

TEST_F(BlockTest, BadBlockIdentifiers) {
    ASSERT_EQ(OpenInPlace("one two", 8), 0);
    ASSERT_EQ(OpenInPlace("closed", 8), 1);
    ASSERT_EQ(ORTA_CloseBlock(sid_, 1), 0);

    char word[16];
    uint32_t outputs[4];
    const std::vector<BlockOp> ops = BlockOps(word, outputs);
    // Besides the extremes: 4 is one past the last slot, 1 was closed just now and 2 was never
    // opened.
    for (int16_t bad : {int16_t{-1}, int16_t{4}, int16_t{1}, int16_t{2}, int16_t{-32768}, int16_t{32767}}) {
        for (const BlockOp &op : ops) {
            SCOPED_TRACE(std::string(op.name) + " block " + std::to_string(bad));
            std::memset(word, kGuard, sizeof word);
            std::fill(outputs, outputs + 4, 0xDEADBEEF);
            int32_t result = 0;
            EXPECT_EQ(LogOf([&] { result = op.call(sid_, bad); }),
                      Lines{std::string(op.name) + ": bad block id " + std::to_string(bad)});
            EXPECT_EQ(result, ORTA_ERR_BAD_BLOCK);
            EXPECT_TRUE(std::all_of(word, word + sizeof word, [](char c) { return c == kGuard; }));
            EXPECT_TRUE(std::all_of(outputs, outputs + 4, [](uint32_t v) { return v == 0xDEADBEEF; }));
        }
    }
    // Block 0 is open during all of these calls and must not be used in place of the bad one.
    EXPECT_EQ(Text(0), "one two");
    EXPECT_EQ(Cursor(0), 0u);
}

// ---- Sweeps over arbitrary bytes
// ----------------------------------------------------------------------------

// Walks a block from its cursor to the end, checking each read and move against the text itself:
// every word is the text at the first letter or digit from the cursor, the byte returned is the byte
// after it, its extent starts there and holds the word read, a move lands on the next letter or digit
// after the extent. Returns the number of words read.
uint32_t CheckedWalk(int16_t sid, int16_t blk, const std::string &text) {
    // The walk begins wherever the cursor is. For the result to match the engine's word count, it
    // must be called on a block that has not been moved yet.
    uint32_t words = 0;
    uint32_t cursor = 0;
    ORTA_GetBlockInfo(sid, blk, nullptr, nullptr, &cursor, nullptr);
    // Each step must move at least one byte on, so a correct walk returns before this limit and
    // reaching it is a failure.
    for (size_t step = 0; step <= text.size() + 1; ++step) {
        char word[ORTA_WORD_SIZE];
        const int16_t r = ORTA_GetBlockWord(sid, blk, word, sizeof word);
        const size_t start = FirstWordStart(text, cursor);
        if (start >= text.size()) {
            EXPECT_EQ(r, ORTA_ERR_NOT_FOUND) << "at " << cursor;
            // A read that finds nothing and a move that finds nothing have to go together.
            EXPECT_EQ(ORTA_NextBlockWord(sid, blk), ORTA_ERR_NOT_FOUND);
            return words;
        }
        EXPECT_EQ(start, cursor) << "a walk keeps the cursor on a letter or digit";
        const size_t len = strnlen(word, sizeof word);
        EXPECT_GE(len, 1u);
        EXPECT_LE(len, 63u);
        EXPECT_EQ(Show(std::string(word, len)), Show(text.substr(start, len)));
        // The byte is taken from the text by the length of the word as read, so this holds for
        // words cut to the buffer too.
        EXPECT_EQ(r, start + len < text.size() ? static_cast<uint8_t>(text[start + len]) : 0)
            << "at " << start;
        uint32_t extentStart = 0, extent = 0;
        const int16_t kind = ORTA_GetBlockWordExtent(sid, blk, &extentStart, &extent);
        EXPECT_TRUE(kind >= ORTA_WORD_PLAIN && kind <= ORTA_WORD_LONG) << kind;
        EXPECT_EQ(extentStart, start);
        // The word read may be shorter than the extent, when it was cut to 63 characters, but
        // never longer.
        EXPECT_GE(extent, len);
        EXPECT_LE(start + extent, text.size());
        ++words;

        const int16_t moved = ORTA_NextBlockWord(sid, blk);
        uint32_t next = 0;
        ORTA_GetBlockInfo(sid, blk, nullptr, nullptr, &next, nullptr);
        // The next word is looked for after the whole extent. Starting from the end of the word as
        // read would expect a stop inside a long word.
        const size_t expected = FirstWordStart(text, start + extent);
        EXPECT_EQ(next, expected);
        EXPECT_EQ(moved, expected < text.size() ? 0 : ORTA_ERR_NOT_FOUND);
        // A cursor that did not advance has already failed the check above; leaving here avoids
        // reading the same word again and again.
        if (moved != 0 || next <= cursor) return words;
        cursor = next;
    }
    ADD_FAILURE() << "the walk did not end";
    return words;
}

TEST_F(BlockTest, EveryByteValueWalksAndDeletesToTheEnd) {
    for (int b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        // The byte is put alone, between letters, and next to a full stop, a hyphen and an
        // apostrophe with s, so that each rule for joining meets all 256 values.
        const std::string texts[] = {
            std::string(8, c),
            "ab"s + c + "cd" + c + c + "e" + c,
            c + "x"s + c + "." + c + "y-" + c + "'s" + c + "s'" + c,
        };
        for (bool split : {true, false}) {
            SetSplitHyphens(split);
            for (const std::string &text : texts) {
                SCOPED_TRACE(Show(text) + (split ? " splitting hyphens" : " joining hyphens"));
                // The capacity has no byte to spare, so the scan can't rely on anything after the
                // text.
                int16_t id = OpenCopy(text, static_cast<uint32_t>(text.size()));
                ASSERT_EQ(id, 0);
                // Counted before the walk, which also shows that counting leaves the cursor on the
                // first word.
                const uint32_t counted = GetInfo(id).words;
                EXPECT_EQ(CheckedWalk(sid_, id, text), counted);
                ASSERT_EQ(ORTA_CloseBlock(sid_, id), 0);

                id = OpenInPlace(text, static_cast<uint32_t>(text.size()));
                ASSERT_EQ(id, 0);
                uint32_t length = Length(id);
                // Every successful deletion takes at least one byte, so there can't be more of
                // them than this.
                for (size_t i = 0; i <= text.size(); ++i) {
                    char deleted[32];
                    if (ORTA_DelBlockWord(sid_, id, deleted, sizeof deleted) < 0) break;
                    const uint32_t now = Length(id);
                    ASSERT_LT(now, length) << "a successful delete removes bytes";
                    length = now;
                }
                // The cursor began on the first word and each deletion leaves it on the next one.
                // Once a deletion finds none, there can be no word left before the cursor either.
                EXPECT_EQ(GetInfo(id).words, 0u);
                EXPECT_TRUE(GuardsIntact(id));
                ASSERT_EQ(ORTA_CloseBlock(sid_, id), 0);
            }
        }
    }
}

// Bytes that matter to the scan, mixed with any byte at all.
char RandomByte(std::mt19937 &rng) {
    // Letters, digits, joiners, separators, the placeholder byte and the characters that addresses
    // are made of.
    static const char kBytes[] = "abcXYZ09 .-'\x92\x8A\x9C\xE9\xDF\xFF\xA0\x85\t\n,\x81:/\\@w";
    if (rng() % 2) return static_cast<char>(rng() % 256);
    // The size less one leaves out the terminator of the literal. NUL bytes still come up through
    // the draw over all 256 values.
    return kBytes[rng() % (sizeof kBytes - 1)];
}

TEST_F(BlockTest, RandomTextsWalkToTheEnd) {
    // The seed is fixed and the generator gives the same numbers with every standard library, so a
    // failing round can be repeated.
    std::mt19937 rng(20240611);
    for (int round = 0; round < 400; ++round) {
        std::string text;
        // From 0 to 159 bytes, so empty texts are tried as well as words longer than the default
        // buffer.
        const size_t length = rng() % 160;
        for (size_t i = 0; i < length; ++i)
            text += RandomByte(rng);
        SetSplitHyphens(rng() % 2);
        ORTA_SetOption(sid_, IgnoreAddresses, rng() % 2);
        SCOPED_TRACE("round " + std::to_string(round) + " " + Show(text));
        // Between 0 and 7 spare bytes, which includes blocks that are exactly full.
        const int16_t id = OpenCopy(text, static_cast<uint32_t>(text.size() + rng() % 8));
        ASSERT_EQ(id, 0);
        const uint32_t counted = GetInfo(id).words;
        EXPECT_EQ(CheckedWalk(sid_, id, text), counted);
        ASSERT_EQ(ORTA_CloseBlock(sid_, id), 0);
        // Stops at the first bad round. Its text is in the trace, and the rounds after it would
        // only repeat the message.
        if (HasFailure()) return;
    }
}

// Random reads, moves, replacements and deletions on in-place blocks. Each result is checked against
// the text as it was before the call: a replacement swaps exactly the word's extent when the new length
// stays below the capacity, a deletion removes the white space before the word and the word up to its
// first byte that is neither letter, digit nor apostrophe, and every failure leaves text and length.
TEST_F(BlockTest, RandomEditsKeepTheBlockConsistent) {
    std::mt19937 rng(77);
    for (int round = 0; round < 300; ++round) {
        std::string text;
        const size_t initial = rng() % 80;
        for (size_t i = 0; i < initial; ++i)
            text += RandomByte(rng);
        // The little room to spare, 0 to 23 bytes, makes replacements fail about as readily as
        // they succeed over 60 steps.
        const uint32_t capacity = static_cast<uint32_t>(text.size() + rng() % 24);
        SetSplitHyphens(rng() % 2);
        const int16_t id = OpenInPlace(text, capacity);
        ASSERT_EQ(id, 0);

        for (int step = 0; step < 60; ++step) {
            // The text and cursor as they are before the operation. The expected result of each
            // case is worked out from these and not from the engine's later answers.
            const std::string before = Text(id);
            const uint32_t cursor = Cursor(id);
            // Checked before the cursor is used below as an index into the text.
            ASSERT_LE(cursor, before.size());
            // May lie beyond the cursor: after a replacement with nothing, the cursor can rest on
            // a byte that starts no word.
            const size_t start = FirstWordStart(before, cursor);
            const Read scanned = Get(id);
            // Stays 0 when there is no word, as the engine then leaves the output alone.
            uint32_t extent = 0;
            ORTA_GetBlockWordExtent(sid_, id, nullptr, &extent);
            SCOPED_TRACE("round " + std::to_string(round) + " step " + std::to_string(step) + " " +
                         Show(before) + " cursor " + std::to_string(cursor));
            // A word is found exactly when a letter or digit is left from the cursor on. The cases
            // below rely on this to choose between the two results.
            ASSERT_EQ(scanned.result < 0, start >= before.size());

            switch (rng() % 6) {
                case 0: {  // read with any buffer size
                    // Sizes from 0 to 79, on both sides of the default. For 0 only the guard bytes
                    // checked in Get matter.
                    const int16_t size = static_cast<int16_t>(rng() % 80);
                    const Read read = Get(id, size);
                    if (start >= before.size()) {
                        EXPECT_EQ(read.result, ORTA_ERR_NOT_FOUND);
                    } else if (size > 0) {
                        const size_t len = read.word.size();
                        EXPECT_LE(len, static_cast<size_t>(size - 1));
                        EXPECT_EQ(Show(read.word), Show(before.substr(start, len)));
                        EXPECT_EQ(read.result, start + len < before.size()
                                                   ? static_cast<uint8_t>(before[start + len])
                                                   : 0);
                    }
                    break;
                }
                case 1: {  // move on
                    const int16_t moved = Next(id);
                    // Without a word ahead the move still takes the cursor to the end of the text.
                    const size_t expected =
                        start >= before.size() ? before.size() : FirstWordStart(before, start + extent);
                    EXPECT_EQ(Cursor(id), expected);
                    EXPECT_EQ(moved, expected < before.size() ? 0 : ORTA_ERR_NOT_FOUND);
                    break;
                }
                case 2: {  // replace with a short random text
                    std::string replacement;
                    // The length is drawn once, from 0 to 9. NUL bytes are thrown away and drawn
                    // again, since the string handed over would end at the first one.
                    for (size_t n = rng() % 10; replacement.size() < n;) {
                        const char c = RandomByte(rng);
                        if (c != '\0') replacement += c;
                    }
                    const int16_t result = Replace(id, replacement);
                    if (start >= before.size()) {
                        EXPECT_EQ(result, ORTA_ERR_NOT_FOUND);
                        EXPECT_EQ(Text(id), before);
                        break;
                    }
                    const size_t len = extent;
                    // For a text of 10 bytes, a word of 3 and a replacement of 5 the new length is
                    // 12, so the capacity has to be at least 13.
                    if (before.size() - len + replacement.size() < capacity) {
                        EXPECT_EQ(result, 0);
                        EXPECT_EQ(Show(Text(id)),
                                  Show(before.substr(0, start) + replacement + before.substr(start + len)));
                        // The cursor is put on the new text even if it was before the word.
                        EXPECT_EQ(Cursor(id), start);
                    } else {
                        EXPECT_EQ(result, ORTA_ERR_BUFFER_TOO_SMALL);
                        EXPECT_EQ(Text(id), before);
                        // Refused for lack of room, the call does not move the cursor to the word
                        // either.
                        EXPECT_EQ(Cursor(id), cursor);
                    }
                    break;
                }
                case 3: {  // delete
                    // A model of the deletion made from the text alone. It goes back from the
                    // cursor over white space to find where the removal begins.
                    size_t from = cursor;
                    while (from > 0 && IsSpace(before[from - 1]))
                        --from;
                    size_t end = from;
                    // Until the first letter or digit is seen, every byte is passed over and
                    // belongs to the removal. With the cursor at 2 in "x  .y", all of "  .y" goes,
                    // full stop included. After that the first byte that is neither word character
                    // nor apostrophe ends it.
                    bool seen = false;
                    for (; end < before.size(); ++end) {
                        if (seen && !IsWordStart(before[end]) && !IsApos(before[end])) break;
                        if (IsWordStart(before[end])) seen = true;
                    }
                    const int16_t size = static_cast<int16_t>(rng() % 40);
                    std::vector<char> deleted(size + kGuardBytes, kGuard);
                    const int32_t result = ORTA_DelBlockWord(sid_, id, deleted.data(), size);
                    EXPECT_TRUE(std::all_of(deleted.begin() + size, deleted.end(),
                                            [](char c) { return c == kGuard; }));
                    if (!seen) {
                        EXPECT_EQ(result, ORTA_ERR_NOT_FOUND);
                        EXPECT_EQ(Text(id), before);
                        // The step back over white space remains even though nothing was deleted.
                        EXPECT_EQ(Cursor(id), from);
                        break;
                    }
                    EXPECT_EQ(result, static_cast<int32_t>(from));
                    const std::string after = before.substr(0, from) + before.substr(end);
                    EXPECT_EQ(Show(Text(id)), Show(after));
                    // The cursor goes to the next word in the shortened text, or to its end.
                    EXPECT_EQ(Cursor(id), FirstWordStart(after, from));
                    if (size > 0) {
                        const std::string taken = before.substr(from, end - from);
                        const std::string got(deleted.data(), strnlen(deleted.data(), size));
                        // The removed text can hold a NUL byte before the word, and the copy is
                        // read only up to the first one. The expected text is therefore cut there,
                        // or at size - 1 if that comes first.
                        EXPECT_EQ(Show(got),
                                  Show(taken.substr(
                                      0, std::min<size_t>(size - 1, strnlen(taken.c_str(), taken.size())))));
                    }
                    break;
                }
                case 4: {  // count
                    const Info info = GetInfo(id);
                    EXPECT_EQ(info.cursor, cursor);
                    EXPECT_EQ(info.length, before.size());
                    EXPECT_EQ(Cursor(id), cursor);
                    break;
                }
                // Nothing is checked in this case itself. The next step scans the same block and
                // takes the extent under the new setting.
                case 5:  // an option changes under the open block
                    if (rng() % 2)
                        SetSplitHyphens(rng() % 2);
                    else
                        ORTA_SetOption(sid_, IgnoreAddresses, rng() % 2);
                    break;
            }
            // These hold after every operation, whether it succeeded or not: the text stays within
            // its capacity and no byte beyond it is written.
            ASSERT_LE(Length(id), capacity);
            ASSERT_TRUE(GuardsIntact(id));
            // The block is left open here; TearDown closes the session and its blocks with it.
            if (HasFailure()) return;
        }
        ASSERT_EQ(ORTA_CloseBlock(sid_, id), 0);
    }
}

}  // namespace

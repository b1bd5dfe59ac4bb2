// The lexicon interface of a session through the public header: the 32 slots and their reuse, opening
// files of either kind, creating text lexicons with and without a file, the working word of add and find,
// the case rule of lookups, lists and information, the identifier checks of all nine operations and the
// log lines each one writes. Also holds the builder of small compressed lexicon files that the checking
// tests of this program use.

#include <gtest/gtest.h>
#include <stdint.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "engine/orta.h"
#include "lexicon/compressed_lexicon_bytes.h"
#include "support/log_file.h"
#include "support/test_files.h"

namespace {

using orta_test::Exists;
using orta_test::Letters;
using orta_test::ReadBytes;
using orta_test::WriteBytes;

using orta_test::LogFile;
using orta_test::TempDir;
using Lines = std::vector<std::string>;

// Text lexicons write the language in decimal on their first line: 0x6672 is the 26226 and 0x7878
// the 30840 that the tests below expect after "#LID". 0x616D is also the language of a text file
// that has no such line.
constexpr uint16_t kAm = 0x616D;
constexpr uint16_t kBr = 0x6272;
constexpr uint16_t kFr = 0x6672;
constexpr uint16_t kAny = 0x7878;

// ---- Compressed lexicon files -----------------------------------------------------------------------

constexpr uint32_t kMagic = 0x51000501;

// Shifts by 24, 16, 8 and 0, so the highest byte comes first whatever the byte order of the
// machine: the magic number becomes 51 00 05 01.
void PutBigEndian32(std::string &out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>((value >> shift) & 0xFF);
}

// The length is that of the payload alone, without the eight bytes of id and length. An empty
// payload still gives a section, of just those eight bytes.
void PutSection(std::string &out, uint32_t id, const std::string &payload) {
    PutBigEndian32(out, id);
    PutBigEndian32(out, static_cast<uint32_t>(payload.size()));
    out += payload;
}

// Where plain char is signed, an accented letter such as 0xE9 would be negative and sort before
// 'a'. The index keys and the words of a segment both need the order of unsigned bytes.
bool ByteLess(const std::string &a, const std::string &b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    });
}

}  // namespace

// Groups the words by their first three bytes, codes each group against its previous word and puts
// the sections together. It stands outside the unnamed namespace so that other test files can link
// to it. The result uses no suffixes and has no checksum section; without data it ends after an
// index that still points to its segments.
std::string orta_test::CompressedLexiconBytes(uint16_t language, const std::vector<std::string> &words,
                                              bool withData) {
    // Index key (three bytes; a word of one or two bytes padded with zeros) -> the words of its segment.
    std::map<std::string, std::vector<std::string>, bool (*)(const std::string &, const std::string &)>
        segments(&ByteLess);
    for (const std::string &word : words) {
        std::string key = word.substr(0, 3);
        // substr gives one or two bytes for a short word, and the padding makes the key three:
        // "an" becomes 'a' 'n' 0.
        key.resize(3, '\0');
        // Looking the key up creates its entry, which is all a short word needs. Its list stays
        // empty and later gives an index entry without a segment.
        std::vector<std::string> &segment = segments[key];
        if (word.size() >= 3) segment.push_back(word);
    }
    std::string index, data;
    PutBigEndian32(index, static_cast<uint32_t>(segments.size()));
    // The map walks its keys in byte order, the order the index must have.
    for (auto &[key, list] : segments) {
        std::sort(list.begin(), list.end(), ByteLess);
        list.erase(std::unique(list.begin(), list.end()), list.end());
        std::string segment, previous;
        for (const std::string &word : list) {
            // The first three bytes are the key and are not coded again, so the comparison starts
            // after them. For the first word nothing is compared and the count stays 0. "cabinet"
            // after "cabin" stops at 5 and is written as 2, "et", NUL.
            size_t common = 3;
            while (!previous.empty() && common < previous.size() && common < word.size() &&
                   previous[common] == word[common])
                ++common;
            segment += static_cast<char>(common - 3);
            segment += word.substr(common);
            segment += '\0';
            previous = word;
        }
        index += key;
        // The offset is the size of the data before this segment is added, so the append must come
        // last. For "London", "cab", "cabin", "cabinet", "cable" and "paris" the segments have 5,
        // 14 and 4 bytes and start at 0, 5 and 19. A short word gets 0 and 0.
        PutBigEndian32(index, segment.empty() ? 0 : static_cast<uint32_t>(data.size()));
        PutBigEndian32(index, static_cast<uint32_t>(segment.size()));
        data += segment;
    }
    std::string file, value;
    PutBigEndian32(file, kMagic);
    PutBigEndian32(value, language);
    PutSection(file, 1, value);
    PutSection(file, 2, std::string(4, '\0'));
    PutSection(file, 3, std::string(8, '\0'));  // no simple and no extended suffixes
    PutSection(file, 4, index);
    // Left out, the file keeps its magic number and its index but lacks the segments. That gives
    // the tests a damaged file still recognisable as compressed.
    if (withData) PutSection(file, 5, data);
    return file;
}

namespace {

// ---- Helpers ---------------------------------------------------------------------------------------

struct Entry {
    // The word, the code of its action and its other word, as one entry of a list. The action is
    // an int so that it prints as a number: 105 for IgnoreAction, 97 for AutoChange.
    std::string word;
    int action;
    std::string other;
    bool operator==(const Entry &) const = default;
};

// GoogleTest prints entries with this when two lists differ; without it a failure would show raw
// bytes.
std::ostream &operator<<(std::ostream &out, const Entry &e) {
    return out << "{\"" << e.word << "\", " << e.action << ", \"" << e.other << "\"}";
}

struct Info {
    uint32_t size;
    uint16_t format;
    uint16_t language;
};

struct Found {
    // Either the action of the entry that was found or an error code, just as ORTA_FindLexWord
    // returned it.
    int16_t result;
    std::string other;
};

// Runs the test body inside a directory and goes back to where it was when it leaves.
class InDirectory {
  public:
    explicit InDirectory(const std::string &dir) {
        char buf[4096];
        // If the current directory cannot be read, the name stays empty and the destructor does
        // not try to go back.
        if (getcwd(buf, sizeof buf)) previous_ = buf;
        EXPECT_EQ(chdir(dir.c_str()), 0) << dir;
    }
    ~InDirectory() {
        if (!previous_.empty() && chdir(previous_.c_str()) != 0) ADD_FAILURE() << "cannot go back";
    }
    // A copy would change the directory back a second time, when its own life ends.
    InDirectory(const InDirectory &) = delete;
    InDirectory &operator=(const InDirectory &) = delete;

  private:
    std::string previous_;
};

class LexiconInterface : public ::testing::Test {
  protected:
    void SetUp() override {
        sid_ = ORTA_OpenSession();
        // Several tests rely on the number itself: they expect "Session 0 closed" in the log and
        // use session 1 as one that is not open.
        ASSERT_EQ(sid_, 0);
    }
    void TearDown() override {
        // A test that closes the session itself sets the identifier to -1 or opens a new session
        // in its place, so that none is closed twice.
        if (sid_ >= 0) ORTA_CloseSession(sid_);
    }

    // Writes a file into the test's directory and returns its path.
    std::string Put(const std::string &name, const std::string &bytes) {
        const std::string path = dir_.File(name);
        WriteBytes(path, bytes);
        return path;
    }

    // Without a path the lexicon exists in memory only.
    int16_t Temp(uint16_t language = kAm) { return ORTA_CreateLex(sid_, nullptr, language); }
    int16_t Open(const std::string &path, uint32_t budget = 0) {
        return ORTA_OpenLex(sid_, path.c_str(), budget);
    }
    int16_t Add(int16_t lex, const std::string &word, uint16_t action = IgnoreAction,
                const char *other = nullptr) {
        return ORTA_AddToLex(sid_, lex, word.c_str(), action, other);
    }
    Found Find(int16_t lex, const std::string &word, int16_t size = ORTA_WORD_SIZE) {
        // Eight bytes more than the size passed on, all filled with 0x7F. The loop below then
        // shows any write past the size, and for size 0 any write at all.
        std::vector<char> buf(static_cast<size_t>(std::max<int16_t>(size, 0)) + 8, '\x7f');
        const int16_t r = ORTA_FindLexWord(sid_, lex, word.c_str(), buf.data(), size);
        for (size_t i = std::max<int16_t>(size, 0); i < buf.size(); ++i)
            EXPECT_EQ(buf[i], '\x7f') << "other-word buffer of size " << size << " written at " << i;
        Found found{r, ""};
        // strnlen stops at the size, so an answer left without its NUL is not read into the guard
        // bytes.
        if (size > 0) found.other = std::string(buf.data(), strnlen(buf.data(), size));
        return found;
    }

    Info GetInfo(int16_t lex) {
        // The outputs start with values no test expects, so one that the call fails to write shows
        // up in the comparison.
        Info info{0xDEADBEEF, 0xBEEF, 0xBEEF};
        EXPECT_EQ(ORTA_GetLexInfo(sid_, lex, &info.size, &info.format, &info.language), 0);
        return info;
    }

    // The entries as ORTA_GetLex lists them, in a buffer of exactly the size ORTA_GetLexInfo reports.
    std::vector<Entry> List(int16_t lex) {
        const uint32_t size = GetInfo(lex).size;
        std::vector<char> buf(size + 8, '\x7f');
        const int32_t n = ORTA_GetLex(sid_, lex, buf.data(), size);
        EXPECT_GE(n, 0);
        std::vector<Entry> entries;
        size_t pos = 0;
        // The position is bounded as well as the count, so a count larger than the list does not
        // lead the loop out of the buffer.
        for (int32_t i = 0; i < n && pos < size; ++i) {
            const std::string item(buf.data() + pos);
            pos += item.size() + 1;
            const size_t tab = item.find('\t');
            if (tab == std::string::npos) {
                ADD_FAILURE() << "no TAB in " << item;
                continue;
            }
            const std::string data = item.substr(tab + 1);
            // After the TAB come one byte of action and then the other word: "teh" TAB "athe"
            // gives 97, which is 'a', and "the". The byte is read as unsigned so that the number
            // cannot turn negative.
            entries.push_back({item.substr(0, tab), data.empty() ? 0 : static_cast<unsigned char>(data[0]),
                               data.empty() ? "" : data.substr(1)});
        }
        // One NUL more follows the last entry, so the size is the sum of the entries plus 1, and
        // an empty lexicon has size 1.
        EXPECT_EQ(pos + 1, size) << "the size reported is not the size the list needs";
        EXPECT_EQ(buf[size], '\x7f') << "the list wrote past its size";
        return entries;
    }

    // Runs f with a fresh log and returns the lines it wrote.
    Lines LogOf(const std::function<void()> &f) {
        // Clearing drops the lines of everything before, so a call whose log matters must be made
        // inside f. Checks placed within f still count as part of the test.
        log_.Clear();
        f();
        return log_.Lines();
    }

    LogFile log_;
    TempDir dir_;
    int16_t sid_ = -1;
};

// ---- Slots ------------------------------------------------------------------------------------------

TEST_F(LexiconInterface, SlotsAreFilledLowestFirstAndReused) {
    const std::string path = Put("words.txt", "apple\r\n");
    EXPECT_EQ(Temp(), 0);
    EXPECT_EQ(Temp(), 1);
    EXPECT_EQ(Open(path), 2);
    ASSERT_EQ(Add(1, "old"), 0);

    EXPECT_EQ(LogOf([&] { EXPECT_EQ(ORTA_CloseLex(sid_, 1), 0); }), Lines{"ORTA_CloseLex: 1 closed"});
    // A closed identifier is refused as such; the word that was stored under it plays no part.
    EXPECT_EQ(Find(1, "old").result, ORTA_ERR_BAD_LEXICON);

    // The freed identifier comes back first, and it now names the new lexicon only.
    EXPECT_EQ(Open(path), 1);
    // Slot 1 held "old" before. Finding only "apple" now shows that nothing of the closed lexicon
    // remains in the reused slot.
    EXPECT_EQ(Find(1, "old").result, ORTA_ERR_NOT_FOUND);
    EXPECT_EQ(Find(1, "apple").result, IgnoreAction);
    // The first open of the file still holds slot 2, so the lowest free one is 3. The same file is
    // open twice here, in slots 1 and 2.
    EXPECT_EQ(Temp(), 3);
    EXPECT_EQ(ORTA_CloseLex(sid_, 0), 0);
    EXPECT_EQ(Temp(), 0);
}

TEST_F(LexiconInterface, ThirtyTwoLexiconsAndNoMore) {
    const std::string path = Put("words.txt", "apple\r\n");
    // Fills the slots with both kinds by turns: even ones are temporary, odd ones hold the file.
    // Slot 31 is therefore a file lexicon, which the lookup of "apple" further down relies on.
    for (int16_t i = 0; i < ORTA_MAX_LEXICONS; ++i)
        ASSERT_EQ(i % 2 ? Open(path) : Temp(), i);

    const std::string fresh = dir_.File("fresh.tlx");
    // This file does not exist, so an open that looked at the path first would report a file error
    // rather than the lack of a slot.
    const std::string missing = dir_.File("missing.tlx");
    EXPECT_EQ(LogOf([&] { EXPECT_EQ(Temp(), ORTA_ERR_TOO_MANY_LEXICONS); }),
              Lines{"ORTA_CreateLex: too many lexicons"});
    // The slot is looked for before anything else: no file is made, no file is probed.
    EXPECT_EQ(LogOf([&] { EXPECT_EQ(ORTA_CreateLex(sid_, fresh.c_str(), kFr), ORTA_ERR_TOO_MANY_LEXICONS); }),
              Lines{"ORTA_CreateLex: too many lexicons"});
    EXPECT_FALSE(Exists(fresh));
    EXPECT_EQ(LogOf([&] { EXPECT_EQ(Open(path), ORTA_ERR_TOO_MANY_LEXICONS); }),
              Lines{"ORTA_OpenLex: too many lexicons"});
    EXPECT_EQ(LogOf([&] { EXPECT_EQ(Open(missing), ORTA_ERR_TOO_MANY_LEXICONS); }),
              Lines{"ORTA_OpenLex: too many lexicons"});

    // The lexicons already open are untouched, and a freed slot is handed out again.
    EXPECT_EQ(Find(31, "apple").result, IgnoreAction);
    ASSERT_EQ(ORTA_CloseLex(sid_, 17), 0);
    // Only slot 17 was free, so this takes it and the next call finds the table full again.
    EXPECT_EQ(Temp(), 17);
    EXPECT_EQ(Temp(), ORTA_ERR_TOO_MANY_LEXICONS);
}

// ---- Opening ----------------------------------------------------------------------------------------

TEST_F(LexiconInterface, AnyReadableFileThatIsNotCompressedOpensAsATextLexicon) {
    struct Case {
        const char *name;
        std::string bytes;
        uint16_t language;
        std::vector<Entry> entries;
    };
    // A line without a TAB is an entry with action 105 and no other word. A file without a #LID
    // line takes the language kAm, and so does 1033, while the unknown number 77 is kept as it
    // stands. Entries come back sorted whatever the order in the file.
    const Case cases[] = {
        {"plain word list", "apple\r\nbanana\r\n", kAm, {{"apple", 105, ""}, {"banana", 105, ""}}},
        {"plain list in any order", "pear\r\nApple\r\n", kAm, {{"Apple", 105, ""}, {"pear", 105, ""}}},
        {"sentinel line", "#LID 26226\r\nteh\tathe\r\nzut\r\n", kFr, {{"teh", 97, "the"}, {"zut", 105, ""}}},
        {"sentinel line with a Windows identifier", "#LID 1033\r\nzut\r\n", kAm, {{"zut", 105, ""}}},
        {"sentinel line with an unknown number", "#LID 77\r\n", 77, {}},
        {"empty file", "", kAm, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Put("lexicon.txt", c.bytes);
        int16_t lex = -1;
        EXPECT_EQ(LogOf([&] { lex = Open(path); }), Lines{"ORTA_OpenLex: " + path + " opened; id=0"});
        ASSERT_EQ(lex, 0);
        const Info info = GetInfo(lex);
        EXPECT_EQ(info.format, 1);
        EXPECT_EQ(info.language, c.language);
        EXPECT_EQ(List(lex), c.entries);
        EXPECT_EQ(ReadBytes(path), c.bytes) << "opening changed the file";
        // Closing frees slot 0 for the next round, whose log line expects id=0 again.
        ASSERT_EQ(ORTA_CloseLex(sid_, lex), 0);
    }
}

TEST_F(LexiconInterface, FailedOpenLeavesTheSlotEmpty) {
    ASSERT_EQ(Temp(), 0);
    const std::string missing = dir_.File("missing.tlx");
    const std::string directory = dir_.File("sub");
    ASSERT_EQ(mkdir(directory.c_str(), 0700), 0);
    for (const std::string &path : {missing, directory}) {
        SCOPED_TRACE(path);
        // Starts as 0, the identifier of an open lexicon, so the expected error can only come from
        // the call itself.
        int16_t lex = 0;
        const Lines lines = LogOf([&] { lex = Open(path); });
        EXPECT_EQ(lex, ORTA_ERR_FILE_OPEN);
        // One failure, one line, naming the file; nothing claims it was opened.
        ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
        EXPECT_NE(lines[0].find(path), std::string::npos) << lines[0];
        EXPECT_EQ(lines[0].find("opened"), std::string::npos) << lines[0];
    }
    // Opening a missing file must not create it. The next line then shows that neither failure
    // used up a slot.
    EXPECT_FALSE(Exists(missing));
    EXPECT_EQ(Temp(), 1);
}

// ---- Creating ---------------------------------------------------------------------------------------

TEST_F(LexiconInterface, TemporaryLexiconLivesInMemoryOnly) {
    // Goes into the empty test directory, so that a file written under a relative name would land
    // where the last check looks for it.
    InDirectory here(dir_.path());
    int16_t lex = -1;
    EXPECT_EQ(LogOf([&] { lex = Temp(kFr); }), Lines{"ORTA_CreateLex: temp. lex created; id=0"});
    ASSERT_EQ(lex, 0);
    const Info info = GetInfo(lex);
    // An empty list is just its final NUL, hence the size 1.
    EXPECT_EQ(info.size, 1u);
    EXPECT_EQ(info.format, 1);
    EXPECT_EQ(info.language, kFr);

    EXPECT_EQ(Add(lex, "teh", AutoChange, "the"), 0);
    EXPECT_EQ(Add(lex, "zut"), 0);
    EXPECT_EQ(ORTA_DelFromLex(sid_, lex, "zut"), 0);
    EXPECT_EQ(List(lex), std::vector<Entry>({{"teh", 97, "the"}}));
    EXPECT_EQ(ORTA_ClearLex(sid_, lex), 0);
    EXPECT_EQ(GetInfo(lex).size, 1u);
    EXPECT_EQ(LogOf([&] { EXPECT_EQ(Temp(kAny), 1); }), Lines{"ORTA_CreateLex: temp. lex created; id=1"});
    EXPECT_EQ(GetInfo(1).language, kAny);
    EXPECT_EQ(LogOf([&] { EXPECT_EQ(ORTA_CloseLex(sid_, lex), 0); }), Lines{"ORTA_CloseLex: 0 closed"});

    EXPECT_TRUE(std::filesystem::is_empty(dir_.path())) << "a temporary lexicon wrote a file";
}

TEST_F(LexiconInterface, CreateWithAPathWritesTheSentinelLine) {
    const std::string path = dir_.File("user.tlx");
    int16_t lex = -1;
    EXPECT_EQ(LogOf([&] { lex = ORTA_CreateLex(sid_, path.c_str(), kAny); }),
              Lines{"ORTA_CreateLex: " + path + " created; id=0"});
    ASSERT_EQ(lex, 0);
    // The language is written in decimal, 0x7878 as 30840, and the line ends with CR and LF like
    // the entries after it.
    EXPECT_EQ(ReadBytes(path), "#LID 30840\r\n");
    const Info info = GetInfo(lex);
    EXPECT_EQ(info.size, 1u);
    EXPECT_EQ(info.format, 1);
    EXPECT_EQ(info.language, kAny);

    // Every change goes to the file at once; closing writes nothing more.
    EXPECT_EQ(Add(lex, "teh", AutoChange, "the"), 0);
    // An entry in the file has the form of a list item, word, TAB, action letter and other word,
    // but ends with CR LF where the list has a NUL.
    EXPECT_EQ(ReadBytes(path), "#LID 30840\r\nteh\tathe\r\n");
    ASSERT_EQ(ORTA_CloseLex(sid_, lex), 0);
    EXPECT_EQ(ReadBytes(path), "#LID 30840\r\nteh\tathe\r\n");

    ASSERT_EQ(Open(path), 0);
    // The language is not passed to the open, so it can only come from the first line of the file.
    EXPECT_EQ(GetInfo(0).language, kAny);
    EXPECT_EQ(List(0), std::vector<Entry>({{"teh", 97, "the"}}));
}

TEST_F(LexiconInterface, FailedCreateLeavesTheSlotEmpty) {
    ASSERT_EQ(Temp(), 0);
    const std::string existing = Put("user.tlx", "apple\r\n");
    int16_t lex = 0;
    EXPECT_EQ(LogOf([&] { lex = ORTA_CreateLex(sid_, existing.c_str(), kFr); }),
              Lines{"lexicons " + existing + " exists"});
    EXPECT_EQ(lex, ORTA_ERR_FILE_EXISTS);
    // Creating refuses a path that is already taken and leaves the content of that file as it was.
    EXPECT_EQ(ReadBytes(existing), "apple\r\n");

    const std::string nowhere = dir_.File("no/such/dir/user.tlx");
    EXPECT_EQ(LogOf([&] { lex = ORTA_CreateLex(sid_, nowhere.c_str(), kFr); }),
              Lines{"can't create " + nowhere});
    EXPECT_EQ(lex, ORTA_ERR_FILE_CREATE);

    // Slot 0 is held by the first lexicon; getting 1 here shows that both failed calls gave back
    // the slot they had looked for.
    EXPECT_EQ(Temp(), 1);
}

// ---- Adding, deleting, finding ------------------------------------------------------------------------

TEST_F(LexiconInterface, EveryActionIsStoredAndFoundWithItsOtherWord) {
    struct Case {
        const char *word;
        uint16_t action;
        const char *other;
        const char *stored;
    };
    const Case cases[] = {
        {"teh", AutoChange, "the", "the"},
        {"recieve", AutoChangePreserveCase, "receive", "receive"},
        {"fone", ConditionalChange, "phone", "phone"},
        {"nite", ConditionalChangePreserveCase, "night", "night"},
        {"alot", ExcludeAction, "a lot", "a lot"},
        {"zut", IgnoreAction, nullptr, ""},
        {"bof", ExcludeAction, nullptr, ""},
    };
    const int16_t lex = Temp();
    ASSERT_EQ(lex, 0);
    std::vector<Entry> expected;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.word);
        // A successful add writes no log line.
        EXPECT_EQ(LogOf([&] { EXPECT_EQ(Add(lex, c.word, c.action, c.other), 0); }), Lines{});
        const Found found = Find(lex, c.word);
        EXPECT_EQ(found.result, c.action);
        EXPECT_EQ(found.other, c.stored);
        expected.push_back({c.word, c.action, c.stored});
    }
    // The list comes back in word order while the cases are in no order, so the expected entries
    // are sorted before they are compared.
    std::sort(expected.begin(), expected.end(),
              [](const Entry &a, const Entry &b) { return a.word < b.word; });
    EXPECT_EQ(List(lex), expected);

    // Adding a word again replaces its action and other word.
    ASSERT_EQ(Add(lex, "teh", IgnoreAction), 0);
    EXPECT_EQ(Find(lex, "teh").result, IgnoreAction);
    EXPECT_EQ(Find(lex, "teh").other, "");
    // The size of the list is unchanged, so the second "teh" took the place of the first.
    EXPECT_EQ(List(lex).size(), expected.size());
}

TEST_F(LexiconInterface, UnknownActionIsRefusedAndLoggedAsASigned16BitValue) {
    struct Case {
        uint16_t action;
        const char *logged;
    };
    // The action is unsigned 16-bit but logged as signed, so 65535 appears as -1 and 32768 as
    // -32768. The values 0x161 and 0x141 would pass for valid letters if only their low byte were
    // looked at.
    const Case cases[] = {
        {120, "120"},   {0, "0"},          {1, "1"}, {0x161, "353"},  // 0x161 has the low byte of AutoChange
        {0x141, "321"},  // ... and this one of AutoChangePreserveCase
        {65535, "-1"},  {32768, "-32768"},
    };
    const int16_t lex = Temp();
    ASSERT_EQ(Add(lex, "keep", ExcludeAction, "kept"), 0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.action);
        // Also for a word that is there: the refusal comes before the old entry is replaced.
        for (const char *word : {"keep", "new"}) {
            EXPECT_EQ(LogOf([&] { EXPECT_EQ(Add(lex, word, c.action, "x"), ORTA_ERR_UNKNOWN_ACTION); }),
                      Lines{std::string("ORTA_AddToLex: unknown action ") + c.logged});
        }
        // Neither word may leave a trace: "keep" has its old action and other word, and "new" is
        // not in the list.
        EXPECT_EQ(List(lex), std::vector<Entry>({{"keep", 101, "kept"}}));
    }
}

TEST_F(LexiconInterface, AddAndFindUseTheWorkingWordDeleteTheWordAsGiven) {
    const int16_t lex = Temp();
    // The test depends on this option being on in a fresh session; the last part turns it off.
    ASSERT_EQ(ORTA_GetOption(sid_, StripPossessives), 1);
    ASSERT_EQ(Add(lex, "dog's"), 0);
    EXPECT_EQ(List(lex), std::vector<Entry>({{"dog", 105, ""}}));
    // The ending is taken off in each of these forms: apostrophe and s, with either apostrophe, s
    // and apostrophe, and the apostrophe alone. All of them look up "dog".
    for (const char *word : {"dog", "dog's", "dog\x92s", "dogs'", "dog'"})
        EXPECT_EQ(Find(lex, word).result, IgnoreAction) << word;
    EXPECT_EQ(Find(lex, "DOG'S").result, ORTA_ERR_NOT_FOUND);  // "DOG", and CaseSensitive is on
    // The other word is stored as given, possessive and all.
    ASSERT_EQ(Add(lex, "teh's", AutoChange, "the's"), 0);
    EXPECT_EQ(Find(lex, "teh").other, "the's");

    // Deleting takes the word as given: "dog's" is not an entry, "dog" is.
    EXPECT_EQ(LogOf([&] { EXPECT_EQ(ORTA_DelFromLex(sid_, lex, "dog's"), ORTA_ERR_NOT_FOUND); }),
              Lines{"dog's not found"});
    EXPECT_EQ(Find(lex, "dog").result, IgnoreAction);
    EXPECT_EQ(ORTA_DelFromLex(sid_, lex, "dog"), 0);
    // The lookup strips "dog's" to "dog", and that entry has just been deleted.
    EXPECT_EQ(Find(lex, "dog's").result, ORTA_ERR_NOT_FOUND);

    // Without StripPossessives the word is kept whole.
    ORTA_SetOption(sid_, StripPossessives, 0);
    ASSERT_EQ(Add(lex, "cat's"), 0);
    EXPECT_EQ(Find(lex, "cat's").result, IgnoreAction);
    // Only the whole "cat's" was stored this time, so "cat" alone is not an entry.
    EXPECT_EQ(Find(lex, "cat").result, ORTA_ERR_NOT_FOUND);
    EXPECT_EQ(ORTA_DelFromLex(sid_, lex, "cat's"), 0);
}

// Additions are stored with the straight apostrophe; either apostrophe finds and deletes them.
TEST_F(LexiconInterface, AdditionsAreStoredWithTheStraightApostrophe) {
    const int16_t lex = Temp();
    ASSERT_EQ(Add(lex, "don\x92t"), 0);
    ASSERT_EQ(Add(lex, "o'clock"), 0);
    EXPECT_EQ(List(lex), std::vector<Entry>({{"don't", 105, ""}, {"o'clock", 105, ""}}));
    // The literal is split after \x92 because the c of "clock" would otherwise be read as another
    // hex digit.
    for (const char *word : {"don't", "don\x92t", "o\x92" "clock"})
        EXPECT_EQ(Find(lex, word).result, IgnoreAction) << word;
    // Adding the other form replaces the entry rather than adding a second one.
    ASSERT_EQ(Add(lex, "o\x92" "clock", AutoChange, "of the clock"), 0);
    EXPECT_EQ(List(lex), std::vector<Entry>({{"don't", 105, ""}, {"o'clock", 97, "of the clock"}}));
    EXPECT_EQ(LogOf([&] { EXPECT_EQ(ORTA_DelFromLex(sid_, lex, "don\x92t"), 0); }), Lines{});
    // The first delete removed the entry although it was stored with the straight apostrophe. The
    // second finds nothing, and its log line quotes the word as it was given, curly apostrophe
    // included.
    EXPECT_EQ(LogOf([&] { EXPECT_EQ(ORTA_DelFromLex(sid_, lex, "don\x92t"), ORTA_ERR_NOT_FOUND); }),
              Lines{"don\x92t not found"});
}

TEST_F(LexiconInterface, WordsAreAddedAndFoundByTheirFirst63Characters) {
    const int16_t lex = Temp();
    const std::string longWord = Letters(70);
    ASSERT_EQ(Add(lex, longWord, AutoChange, "short"), 0);
    EXPECT_EQ(List(lex), std::vector<Entry>({{Letters(63), 97, "short"}}));
    EXPECT_EQ(Find(lex, longWord).result, AutoChange);
    EXPECT_EQ(Find(lex, Letters(63)).result, AutoChange);
    // The part that differs lies after the 63rd character, so the word is cut to the same 63 as
    // the stored entry.
    EXPECT_EQ(Find(lex, Letters(64) + "zzz").result, AutoChange);
    // One character short of the stored word: the cut makes long words equal but does not make a
    // shorter prefix match.
    EXPECT_EQ(Find(lex, Letters(62)).result, ORTA_ERR_NOT_FOUND);
    // Deleting is by the word as given, so the long form is not an entry.
    EXPECT_EQ(ORTA_DelFromLex(sid_, lex, longWord.c_str()), ORTA_ERR_NOT_FOUND);
    EXPECT_EQ(ORTA_DelFromLex(sid_, lex, Letters(63).c_str()), 0);
}

TEST_F(LexiconInterface, FindComparesCaseOnlyWithCaseSensitive) {
    const int16_t lex = Temp();
    ASSERT_EQ(Add(lex, "Apple"), 0);
    struct Case {
        const char *word;
        int16_t exact, anyCase;
    };
    const Case cases[] = {
        {"Apple", IgnoreAction, IgnoreAction},
        {"apple", ORTA_ERR_NOT_FOUND, IgnoreAction},
        {"APPLE", ORTA_ERR_NOT_FOUND, IgnoreAction},
        {"aPpLe", ORTA_ERR_NOT_FOUND, IgnoreAction},
        {"Apples", ORTA_ERR_NOT_FOUND, ORTA_ERR_NOT_FOUND},
    };
    // The option is set before each lookup, since it takes effect on the call and not on what is
    // stored: the same entry answers both ways.
    for (const Case &c : cases) {
        ORTA_SetOption(sid_, CaseSensitive, 1);
        EXPECT_EQ(Find(lex, c.word).result, c.exact) << c.word;
        ORTA_SetOption(sid_, CaseSensitive, 0);
        EXPECT_EQ(Find(lex, c.word).result, c.anyCase) << c.word;
    }
    // Ignoring case, the first entry in the lexicon's order answers: capitals sort first.
    ASSERT_EQ(Add(lex, "apple", ExcludeAction, "pomme"), 0);
    // 'A' is 0x41 and 'a' is 0x61, so "Apple" with IgnoreAction stands before "apple" and answers,
    // although an entry with the exact case exists. With case on again, "apple" gives its own
    // action.
    EXPECT_EQ(Find(lex, "apple").result, IgnoreAction);
    ORTA_SetOption(sid_, CaseSensitive, 1);
    EXPECT_EQ(Find(lex, "apple").result, ExcludeAction);
    EXPECT_EQ(Find(lex, "apple").other, "pomme");
}

TEST_F(LexiconInterface, FindCutsTheOtherWordToItsBuffer) {
    const int16_t lex = Temp();
    ASSERT_EQ(Add(lex, "teh", AutoChange, "there"), 0);
    struct Case {
        int16_t size;
        const char *other;
    };
    // "there" needs 6 bytes with its NUL, so 64 and 6 hold it whole. Size 4 leaves room for "the",
    // size 1 for the NUL alone, and size 0 for nothing. The action is returned whatever the size.
    for (const Case &c : {Case{64, "there"}, Case{6, "there"}, Case{4, "the"}, Case{1, ""}, Case{0, ""}}) {
        const Found found = Find(lex, "teh", c.size);  // checks that nothing past the size is written
        EXPECT_EQ(found.result, AutoChange) << c.size;
        EXPECT_EQ(found.other, c.other) << c.size;
    }
}

// ---- Lists, information, clearing, closing -------------------------------------------------------------

TEST_F(LexiconInterface, ListNeedsTheSizeThatInfoReports) {
    const int16_t lex = Temp();
    // One byte is enough for an empty list, the final NUL. The second byte is there to show that
    // nothing is written past the size given.
    char one[2] = {'\x7f', '\x7f'};
    EXPECT_EQ(ORTA_GetLex(sid_, lex, one, 1), 0);
    EXPECT_EQ(one[0], '\0');
    EXPECT_EQ(one[1], '\x7f');

    ASSERT_EQ(Add(lex, "zut"), 0);
    ASSERT_EQ(Add(lex, "teh", AutoChange, "the"), 0);
    // "teh" TAB "athe" NUL takes 9 bytes, "zut" TAB "i" NUL takes 6, and the final NUL makes 16.
    EXPECT_EQ(GetInfo(lex).size, 16u);
    std::vector<char> buf(20, '\x7f');
    EXPECT_EQ(ORTA_GetLex(sid_, lex, buf.data(), 16), 2);
    // Compares 17 bytes, the full list and the first byte after it, which must still be 0x7F. The
    // length is given because the text has NULs inside.
    EXPECT_EQ(std::string(buf.data(), 17), std::string("teh\tathe\0zut\ti\0\0\x7f", 17));
    // One byte less than the list needs is refused with an error; the list is not cut as the other
    // word of a lookup is.
    EXPECT_EQ(LogOf([&] { EXPECT_EQ(ORTA_GetLex(sid_, lex, buf.data(), 15), ORTA_ERR_BUFFER_TOO_SMALL); }),
              Lines{"buffer too small"});
}

TEST_F(LexiconInterface, InfoWritesOnlyTheOutputsGiven) {
    const int16_t lex = Temp(kFr);
    ASSERT_EQ(Add(lex, "zut"), 0);  // "zut" TAB "i" NUL, and the final NUL: 7 bytes
    // The three low bits choose which outputs are passed, so 0 to 7 covers every combination, from
    // none to all three. Number 5, for example, asks for the size and the language.
    for (int given = 0; given < 8; ++given) {
        SCOPED_TRACE(given);
        uint32_t size = 0xDEADBEEF;
        uint16_t format = 0xBEEF, language = 0xBEEF;
        EXPECT_EQ(ORTA_GetLexInfo(sid_, lex, given & 1 ? &size : nullptr, given & 2 ? &format : nullptr,
                                  given & 4 ? &language : nullptr),
                  0);
        EXPECT_EQ(size, given & 1 ? 7u : 0xDEADBEEF);
        EXPECT_EQ(format, given & 2 ? 1 : 0xBEEF);
        EXPECT_EQ(language, given & 4 ? kFr : 0xBEEF);
    }
}

TEST_F(LexiconInterface, ClearEmptiesTheLexiconAndItsFile) {
    const std::string path = dir_.File("user.tlx");
    const int16_t lex = ORTA_CreateLex(sid_, path.c_str(), kFr);
    ASSERT_EQ(lex, 0);
    ASSERT_EQ(Add(lex, "teh", AutoChange, "the"), 0);
    ASSERT_EQ(Add(lex, "zut"), 0);
    EXPECT_EQ(LogOf([&] { EXPECT_EQ(ORTA_ClearLex(sid_, lex), 0); }), Lines{});
    EXPECT_EQ(GetInfo(lex).size, 1u);
    EXPECT_EQ(Find(lex, "teh").result, ORTA_ERR_NOT_FOUND);
    // The clear leaves the first line, so the file keeps its language while all entries are gone.
    EXPECT_EQ(ReadBytes(path), "#LID 26226\r\n");
    // The lexicon goes on working after a clear.
    ASSERT_EQ(Add(lex, "zut"), 0);
    EXPECT_EQ(ReadBytes(path), "#LID 26226\r\nzut\ti\r\n");
}

TEST_F(LexiconInterface, CloseWritesNothing) {
    const std::string path = dir_.File("user.tlx");
    const int16_t lex = ORTA_CreateLex(sid_, path.c_str(), kFr);
    ASSERT_EQ(Add(lex, "zut"), 0);
    // With the file gone, a close that wrote anything would bring it back or log an error. The two
    // checks below look for both.
    ASSERT_EQ(unlink(path.c_str()), 0);  // gone from outside
    EXPECT_EQ(LogOf([&] { EXPECT_EQ(ORTA_CloseLex(sid_, lex), 0); }), Lines{"ORTA_CloseLex: 0 closed"});
    EXPECT_FALSE(Exists(path));
    EXPECT_EQ(ORTA_CloseLex(sid_, lex), ORTA_ERR_BAD_LEXICON);
}

TEST_F(LexiconInterface, ClosingTheSessionClosesItsLexiconsInSlotOrder) {
    const std::string path = Put("words.txt", "apple\r\n");
    const std::string user = dir_.File("user.tlx");
    ASSERT_EQ(Temp(), 0);
    ASSERT_EQ(ORTA_CreateLex(sid_, user.c_str(), kFr), 1);
    ASSERT_EQ(Add(1, "zut"), 0);
    ASSERT_EQ(Temp(), 2);
    ASSERT_EQ(Open(path), 3);
    ASSERT_EQ(Temp(), 4);
    // Leaves a gap in the middle, so the expected log goes from 1 to 3 without a line for slot 2.
    ASSERT_EQ(ORTA_CloseLex(sid_, 2), 0);
    EXPECT_EQ(LogOf([&] { EXPECT_EQ(ORTA_CloseSession(sid_), 0); }),
              Lines({"ORTA_CloseLex: 0 closed", "ORTA_CloseLex: 1 closed", "ORTA_CloseLex: 3 closed",
                     "ORTA_CloseLex: 4 closed", "ORTA_CloseSession: Session 0 closed"}));
    EXPECT_EQ(ReadBytes(user), "#LID 26226\r\nzut\ti\r\n");
    EXPECT_EQ(ReadBytes(path), "apple\r\n");

    // A new session in the slot starts without lexicons.
    sid_ = ORTA_OpenSession();
    ASSERT_EQ(sid_, 0);
    EXPECT_EQ(Find(0, "apple").result, ORTA_ERR_BAD_LEXICON);
    EXPECT_EQ(Temp(), 0);
}

// ---- Identifier checks --------------------------------------------------------------------------------

struct Operation {
    const char *name;
    // Returns 32 bits because ORTA_GetLex does; the 16-bit results of the other operations fit as
    // they are.
    std::function<int32_t(int16_t sid, int16_t lex)> call;
};

// Every operation with arguments that would succeed for a good identifier; outputs go to buffers that
// the check must leave alone.
struct Outputs {
    char other[16];
    char list[16];
    uint32_t size;
    uint16_t format, language;
    Outputs() { Reset(); }
    void Reset() {
        memset(other, 'x', sizeof other);
        memset(list, 'x', sizeof list);
        size = 0xDEADBEEF;
        format = language = 0xBEEF;
    }
    // Compares every output with a freshly reset set, so the pattern is defined in Reset alone.
    bool Untouched() const {
        Outputs fresh;
        return memcmp(other, fresh.other, sizeof other) == 0 && memcmp(list, fresh.list, sizeof list) == 0 &&
               size == fresh.size && format == fresh.format && language == fresh.language;
    }
};

// The calls keep the pointer to the outputs, so that object must live as long as the returned
// list. ORTA_AddToLex appears twice, which makes eight entries for seven operations; the two that
// take no lexicon identifier are added by the session test.
std::vector<Operation> LexiconOperations(Outputs *out) {
    return {
        {"ORTA_CloseLex", [](int16_t s, int16_t l) { return ORTA_CloseLex(s, l); }},
        {"ORTA_ClearLex", [](int16_t s, int16_t l) { return ORTA_ClearLex(s, l); }},
        {"ORTA_AddToLex",
         [](int16_t s, int16_t l) { return ORTA_AddToLex(s, l, "zut", IgnoreAction, nullptr); }},
        // An unknown action too: the identifiers are checked first.
        {"ORTA_AddToLex", [](int16_t s, int16_t l) { return ORTA_AddToLex(s, l, "zut", 120, nullptr); }},
        {"ORTA_DelFromLex", [](int16_t s, int16_t l) { return ORTA_DelFromLex(s, l, "zut"); }},
        {"ORTA_FindLexWord",
         [out](int16_t s, int16_t l) {
             return ORTA_FindLexWord(s, l, "zut", out->other, sizeof out->other);
         }},
        {"ORTA_GetLex",
         [out](int16_t s, int16_t l) { return ORTA_GetLex(s, l, out->list, sizeof out->list); }},
        {"ORTA_GetLexInfo",
         [out](int16_t s, int16_t l) {
             return ORTA_GetLexInfo(s, l, &out->size, &out->format, &out->language);
         }},
    };
}

TEST_F(LexiconInterface, BadSessionIdIsCheckedFirstByAllNineOperations) {
    const std::string path = Put("words.txt", "zut\r\n");
    const std::string fresh = dir_.File("fresh.tlx");
    ASSERT_EQ(Open(path), 0);
    Outputs out;
    std::vector<Operation> operations = LexiconOperations(&out);
    operations.push_back(
        {"ORTA_OpenLex", [&](int16_t s, int16_t) { return ORTA_OpenLex(s, path.c_str(), 0); }});
    operations.push_back(
        {"ORTA_CreateLex", [](int16_t s, int16_t) { return ORTA_CreateLex(s, nullptr, kAm); }});
    operations.push_back(
        {"ORTA_CreateLex", [&](int16_t s, int16_t) { return ORTA_CreateLex(s, fresh.c_str(), kAm); }});
    for (const Operation &op : operations) {
        // Session 0 is the only one open, so 1 is refused as not open and the rest as numbers no
        // session here has, down to the ends of the 16-bit range.
        for (int16_t sid : {int16_t(-1), int16_t(16), int16_t(1), int16_t(-32768), int16_t(32767)}) {
            SCOPED_TRACE(std::string(op.name) + " " + std::to_string(sid));
            out.Reset();
            // Lexicon 0 exists in the open session, so only the session number can be the reason
            // for the refusal.
            EXPECT_EQ(LogOf([&] { EXPECT_EQ(op.call(sid, 0), ORTA_ERR_BAD_SESSION); }),
                      Lines{std::string(op.name) + ": bad session id " + std::to_string(sid)});
            EXPECT_TRUE(out.Untouched());
        }
    }
    // Creating with a path was refused five times above and must not have made the file.
    EXPECT_FALSE(Exists(fresh));
    // The session's own lexicon is as it was, and no slot was taken.
    EXPECT_EQ(List(0), std::vector<Entry>({{"zut", 105, ""}}));
    EXPECT_EQ(Temp(), 1);
}

TEST_F(LexiconInterface, BadLexiconIdIsCheckedBeforeAnythingElse) {
    ASSERT_EQ(Temp(), 0);
    ASSERT_EQ(Temp(), 1);
    ASSERT_EQ(Temp(), 2);
    ASSERT_EQ(ORTA_CloseLex(sid_, 1), 0);
    ASSERT_EQ(Add(0, "zut"), 0);
    Outputs out;
    for (const Operation &op : LexiconOperations(&out)) {
        // Covers identifiers next to the range on both sides, -1 and 32, the closed slot 1, slots
        // 3 and 31 that were not used, and the ends of the 16-bit range.
        for (int16_t lex : {int16_t(-1), int16_t(32), int16_t(1), int16_t(3), int16_t(31), int16_t(-32768),
                            int16_t(32767)}) {
            SCOPED_TRACE(std::string(op.name) + " " + std::to_string(lex));
            out.Reset();
            EXPECT_EQ(LogOf([&] { EXPECT_EQ(op.call(sid_, lex), ORTA_ERR_BAD_LEXICON); }),
                      Lines{std::string(op.name) + ": bad lex id " + std::to_string(lex)});
            EXPECT_TRUE(out.Untouched());
        }
        // A bad session and a bad lexicon: only the session is reported.
        EXPECT_EQ(LogOf([&] { EXPECT_EQ(op.call(5, 40), ORTA_ERR_BAD_SESSION); }),
                  Lines{std::string(op.name) + ": bad session id 5"});
    }
    EXPECT_EQ(List(0), std::vector<Entry>({{"zut", 105, ""}}));
    // Slot 1 is still the lowest free one, so none of the refused calls opened or closed a
    // lexicon.
    EXPECT_EQ(Temp(), 1);
}

// ---- Compressed lexicons --------------------------------------------------------------------------------

class CompressedLexicon : public LexiconInterface {
  protected:
    // A dictionary of British English with short words, a few segments and capitals.
    std::string PutDictionary(const std::string &name = "main.clx") {
        return Put(name, orta_test::CompressedLexiconBytes(
                             kBr, {"a", "an", "cab", "cabin", "cabinet", "cable", "paris", "London"}));
    }
};

TEST_F(CompressedLexicon, OpensWithFormatZeroAndTheLanguageOfItsFile) {
    const std::string path = PutDictionary();
    ASSERT_EQ(Temp(), 0);
    int16_t lex = -1;
    EXPECT_EQ(LogOf([&] { lex = Open(path); }), Lines{"ORTA_OpenLex: " + path + " opened; id=1"});
    ASSERT_EQ(lex, 1);
    const Info info = GetInfo(lex);
    // A compressed lexicon has no list to fetch, so its size is reported as 0; even an empty text
    // lexicon has 1.
    EXPECT_EQ(info.size, 0u);
    EXPECT_EQ(info.format, 0);
    EXPECT_EQ(info.language, kBr);
    EXPECT_EQ(LogOf([&] { EXPECT_EQ(ORTA_CloseLex(sid_, lex), 0); }), Lines{"ORTA_CloseLex: 1 closed"});
    EXPECT_EQ(Temp(), 1);
}

TEST_F(CompressedLexicon, FindAnswersIgnoreActionAndEmptiesTheOtherWord) {
    const int16_t lex = Open(PutDictionary());
    ASSERT_EQ(lex, 0);
    // "cabin's" is not in the file; it is found because the possessive is taken off before the
    // lookup, as it is for text lexicons.
    for (const char *word : {"cabin", "a", "an", "cable", "cabin's", "London"}) {
        const Found found = Find(lex, word);
        EXPECT_EQ(found.result, IgnoreAction) << word;
        EXPECT_EQ(found.other, "") << word;
    }
    // "cabbage" has the key of an existing segment and must be missed within it, while the two
    // letters of "ab" are missed in the index.
    EXPECT_EQ(Find(lex, "cabbage").result, ORTA_ERR_NOT_FOUND);
    EXPECT_EQ(Find(lex, "ab").result, ORTA_ERR_NOT_FOUND);
    // A size of 0 leaves the buffer alone (Find checks every byte past the size).
    EXPECT_EQ(Find(lex, "cabin", 0).result, IgnoreAction);
    char other[4] = "xyz";
    // Called directly, with a buffer whose content is known, to show that the text in it survives
    // a size of 0.
    EXPECT_EQ(ORTA_FindLexWord(sid_, lex, "cabin", other, 0), IgnoreAction);
    EXPECT_STREQ(other, "xyz");
    // The case flag follows CaseSensitive.
    EXPECT_EQ(Find(lex, "PARIS").result, ORTA_ERR_NOT_FOUND);
    EXPECT_EQ(Find(lex, "london").result, ORTA_ERR_NOT_FOUND);
    ORTA_SetOption(sid_, CaseSensitive, 0);
    EXPECT_EQ(Find(lex, "PARIS").result, IgnoreAction);
    EXPECT_EQ(Find(lex, "london").result, IgnoreAction);
    EXPECT_EQ(Find(lex, "AN").result, IgnoreAction);
}

TEST_F(CompressedLexicon, IsReadOnlyAndHasNoList) {
    const int16_t lex = Open(PutDictionary());
    ASSERT_EQ(lex, 0);
    EXPECT_EQ(LogOf([&] { EXPECT_EQ(ORTA_ClearLex(sid_, lex), ORTA_ERR_READ_ONLY); }),
              Lines{"ORTA_ClearLex: read only lex"});
    EXPECT_EQ(LogOf([&] { EXPECT_EQ(Add(lex, "zut"), ORTA_ERR_READ_ONLY); }),
              Lines{"ORTA_AddToLex: read only lex"});
    // Read-only is told before a bad action.
    EXPECT_EQ(LogOf([&] { EXPECT_EQ(Add(lex, "zut", 120), ORTA_ERR_READ_ONLY); }),
              Lines{"ORTA_AddToLex: read only lex"});
    EXPECT_EQ(LogOf([&] { EXPECT_EQ(ORTA_DelFromLex(sid_, lex, "cabin"), ORTA_ERR_READ_ONLY); }),
              Lines{"ORTA_DelFromLex: read only lex"});
    char list[64];
    // The buffer would be large enough, so the error is about the kind of lexicon and not about
    // its size.
    EXPECT_EQ(LogOf([&] { EXPECT_EQ(ORTA_GetLex(sid_, lex, list, sizeof list), ORTA_ERR_UNSUPPORTED); }),
              Lines{"ORTA_GetLex: unsupported action"});
    EXPECT_EQ(Find(lex, "cabin").result, IgnoreAction);
    EXPECT_EQ(Find(lex, "zut").result, ORTA_ERR_NOT_FOUND);
}

TEST_F(CompressedLexicon, ProbeThatFailsOtherwiseThanByFormatIsFinal) {
    // A path that cannot be opened is reported by the compressed probe alone.
    const std::string missing = dir_.File("missing.clx");
    EXPECT_EQ(LogOf([&] { EXPECT_EQ(Open(missing), ORTA_ERR_FILE_OPEN); }),
              Lines{missing + ": file open failed"});
    // A file that is a compressed lexicon by its magic number but cannot be opened as one is not tried
    // as a text lexicon.
    const std::string damaged =
        Put("damaged.clx", orta_test::CompressedLexiconBytes(kBr, {"cabin"}, /*withData=*/false));
    int16_t lex = 0;
    // Tried as a text lexicon, the file would open and take slot 0. The error, the single log line
    // and the free slot checked at the end show that it was not.
    const Lines lines = LogOf([&] { lex = Open(damaged); });
    EXPECT_EQ(lex, ORTA_ERR_LEX_FORMAT);
    EXPECT_EQ(lines, Lines{damaged + " invalid compressed lexicon"});
    EXPECT_EQ(Temp(), 0);
}

TEST_F(CompressedLexicon, BudgetIsPassedToTheOpen) {
    // One segment of 1200 bytes: 20 words of 61 letters that part after "cab", each coded in 60 bytes.
    std::vector<std::string> words;
    // The words part at the fourth letter, so no shared count is above 0. Each takes the count, 58
    // letters and the NUL, 60 bytes, and 20 of them make 1200.
    for (int i = 0; i < 20; ++i)
        words.push_back("cab" + std::string(1, static_cast<char>('a' + i)) + Letters(57));
    const std::string path = Put("big.clx", orta_test::CompressedLexiconBytes(kAm, words));
    EXPECT_EQ(LogOf([&] { EXPECT_EQ(Open(path, 1000), ORTA_ERR_NO_MEMORY); }),
              Lines{path + ": segment size 1200 > budget 1000"});
    // A budget of 0 does not refuse the segment, and neither does one of exactly its size on the
    // next line: only a segment larger than the budget is turned away.
    EXPECT_EQ(Open(path, 0), 0);
    EXPECT_EQ(Open(path, 1200), 1);
    EXPECT_EQ(Find(1, words[7]).result, IgnoreAction);
}

TEST_F(CompressedLexicon, FailedSegmentLoadIsWhatFindReturns) {
    const std::string path = PutDictionary();
    const int16_t lex = Open(path);
    ASSERT_EQ(lex, 0);
    // The file is removed after the open. The segment of "cabin" has not been loaded yet, so the
    // first lookup that needs it meets the missing file, and its error is returned in place of
    // "not found".
    ASSERT_EQ(unlink(path.c_str()), 0);
    EXPECT_EQ(Find(lex, "cabin").result, ORTA_ERR_FILE_CREATE);
    // Short words live in the index and need no segment.
    EXPECT_EQ(Find(lex, "an").result, IgnoreAction);
}

TEST_F(CompressedLexicon, SessionCloseClosesBothKindsInSlotOrder) {
    ASSERT_EQ(Open(PutDictionary()), 0);
    ASSERT_EQ(Temp(), 1);
    ASSERT_EQ(Open(PutDictionary("second.clx")), 2);
    ASSERT_EQ(Find(2, "cabin").result, IgnoreAction);  // a loaded segment to free
    // Slots 0 and 2 are compressed and slot 1 is a text lexicon; the lines follow the slot numbers
    // and not the kinds.
    EXPECT_EQ(LogOf([&] { EXPECT_EQ(ORTA_CloseSession(sid_), 0); }),
              Lines({"ORTA_CloseLex: 0 closed", "ORTA_CloseLex: 1 closed", "ORTA_CloseLex: 2 closed",
                     "ORTA_CloseSession: Session 0 closed"}));
    // The session is already closed, and -1 keeps TearDown from closing it again.
    sid_ = -1;
}

}  // namespace

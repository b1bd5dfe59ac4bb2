// Text lexicons in memory (order, lookup, add and delete, list, size, visit, growth) and in their files
// (the bytes written, every form of line read, bad input, re-reading after other writers, and failed
// writes on real files through the file layer's fault switches).

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdint.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/orta.h"
#include "lexicon/text_lexicon.h"
#include "platform/kernel/file.h"
#include "platform/kernel/named_mutex.h"
#include "support/log_file.h"
#include "support/test_files.h"

namespace {

using orta_test::Exists;
using orta_test::Names;
using orta_test::ReadBytes;
using orta_test::WriteBytes;

using orta::TLex;
using orta::kernel::ClearFileFaults;
using orta::kernel::CurrentTime;
using orta::kernel::FailFileStep;
using orta::kernel::FileStep;
using orta_test::LogFile;
using orta_test::TempDir;
using std::string_literals::operator""s;

constexpr int16_t kFr = 0x6672;
constexpr int16_t kAm = 0x616D;

// ---- Helpers ----------------------------------------------------------------------------------------

struct Entry {
    std::string word;
    int action;
    std::string other;
    bool operator==(const Entry &) const = default;
};

std::ostream &operator<<(std::ostream &out, const Entry &e) {
    return out << "{\"" << e.word << "\", " << e.action << ", \"" << e.other << "\"}";
}

// The entries as TLex_List gives them, in a buffer of exactly the size TLex_Size reports; checks on the
// way that the list fills that size exactly and writes nothing beyond it.
std::vector<Entry> Entries(const TLex *lex) {
    uint32_t size = 0;
    EXPECT_EQ(orta::TLex_Size(lex, &size), 0);
    std::vector<char> buf(size + 16, '\x7f');
    const int32_t n = orta::TLex_List(lex, buf.data(), size);
    EXPECT_EQ(n, static_cast<int32_t>(lex->count));
    std::vector<Entry> entries;
    if (n < 0) return entries;
    size_t pos = 0;
    for (int32_t i = 0; i < n && pos < size; ++i) {
        const std::string item(buf.data() + pos);
        pos += item.size() + 1;
        const size_t tab = item.find('\t');
        EXPECT_NE(tab, std::string::npos) << item;
        if (tab == std::string::npos) continue;
        const std::string data = item.substr(tab + 1);
        entries.push_back({item.substr(0, tab), data.empty() ? 0 : static_cast<unsigned char>(data[0]),
                           data.empty() ? "" : data.substr(1)});
    }
    EXPECT_EQ(pos + 1, size) << "TLex_Size is not the size the list needs";
    if (pos < size) {
        EXPECT_EQ(buf[pos], '\0');
    }
    EXPECT_EQ(buf[size], '\x7f') << "the list wrote past its size";
    return entries;
}

// A lexicon record that is closed when the test leaves, whatever happened to it.
class Lexicon {
  public:
    Lexicon() = default;
    ~Lexicon() {
        if (set_) orta::TLex_Close(&lex_);
    }
    Lexicon(const Lexicon &) = delete;
    Lexicon &operator=(const Lexicon &) = delete;

    int16_t Create(const char *path, int16_t language) {
        set_ = true;
        return orta::TLex_Create(&lex_, path, language);
    }
    int16_t Open(const std::string &path) {
        set_ = true;
        return orta::TLex_Open(&lex_, path.c_str());
    }
    TLex *get() { return &lex_; }
    TLex *operator->() { return &lex_; }
    std::vector<Entry> entries() const { return Entries(&lex_); }

  private:
    TLex lex_;
    bool set_ = false;
};

void SetModified(const std::string &path, int64_t seconds) {
    struct timespec times[2] = {{static_cast<time_t>(seconds), 0}, {static_cast<time_t>(seconds), 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// Replaces a file from outside the way another writer would: a new file renamed into place.
void ReplaceFromOutside(const std::string &path, const std::string &bytes, int64_t modified) {
    const std::string other = path + ".outside";
    WriteBytes(other, bytes);
    SetModified(other, modified);
    ASSERT_EQ(rename(other.c_str(), path.c_str()), 0);
}

// Rewrites a file in place (same inode), as an editor that truncates and writes would.
void RewriteInPlace(const std::string &path, const std::string &bytes, int64_t modified) {
    const int fd = open(path.c_str(), O_WRONLY | O_TRUNC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(fd);
    SetModified(path, modified);
}

// ---- Memory: a temporary lexicon ----------------------------------------------------------------------

class TextLexicon : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(lex_.Create(nullptr, kFr), 0); }
    void Insert(const char *word, uint8_t action, const char *other = nullptr) {
        ASSERT_EQ(orta::TLex_Insert(lex_.get(), word, action, other), 0) << word;
    }
    Lexicon lex_;
};

TEST_F(TextLexicon, NewTemporaryLexiconIsEmpty) {
    EXPECT_EQ(lex_->language, kFr);
    EXPECT_EQ(lex_->count, 0u);
    EXPECT_EQ(lex_->path[0], '\0');
    EXPECT_EQ(lex_->plain, 0);
    EXPECT_EQ(lex_->entries.capacity, 48u);
    char other[8] = "x";
    EXPECT_EQ(orta::TLex_Find(lex_.get(), "anything", 1, other, sizeof other), ORTA_ERR_NOT_FOUND);
    EXPECT_EQ(orta::TLex_Find(lex_.get(), "anything", 0, other, sizeof other), ORTA_ERR_NOT_FOUND);
    uint32_t size = 0;
    EXPECT_EQ(orta::TLex_Size(lex_.get(), &size), 0);
    EXPECT_EQ(size, 1u);
    char one = 'x';
    EXPECT_EQ(orta::TLex_List(lex_.get(), &one, 1), 0);
    EXPECT_EQ(one, '\0');
}

TEST_F(TextLexicon, CreationTimeIsTheTimeStamp) {
    const int64_t before = CurrentTime();
    Lexicon lex;
    ASSERT_EQ(lex.Create(nullptr, kAm), 0);
    EXPECT_GE(lex->timeStamp, before);
    EXPECT_LE(lex->timeStamp, CurrentTime());
}

TEST_F(TextLexicon, InsertKeepsUnsignedByteOrderWithEqualWordsNewestFirst) {
    Insert("b", IgnoreAction);
    Insert("\xe4", IgnoreAction);  // accented letters sort after z
    Insert("dup", AutoChange, "one");
    Insert("a", IgnoreAction);
    Insert("B", IgnoreAction);  // capitals before small letters
    Insert("dup", ConditionalChange, "two");
    Insert("z", IgnoreAction);
    Insert("ab", IgnoreAction);
    Insert("A", IgnoreAction);
    Insert("dup", IgnoreAction);
    Insert("", ExcludeAction);
    EXPECT_EQ(lex_.entries(), std::vector<Entry>({{"", 101, ""},
                                                  {"A", 105, ""},
                                                  {"B", 105, ""},
                                                  {"a", 105, ""},
                                                  {"ab", 105, ""},
                                                  {"b", 105, ""},
                                                  {"dup", 105, ""},
                                                  {"dup", 99, "two"},
                                                  {"dup", 97, "one"},
                                                  {"z", 105, ""},
                                                  {"\xe4", 105, ""}}));
}

TEST_F(TextLexicon, FindExactlyOrByFirstMatchIgnoringCase) {
    Insert("apple", IgnoreAction);
    Insert("Apple", ConditionalChange, "A2");
    Insert("APPLE", AutoChange, "A1");
    Insert("\xe9lan", AutoChangePreserveCase, "x");  // e acute
    Insert("\xc9lan", ExcludeAction);                // E acute, sorts first
    Insert("\xdf", ConditionalChangePreserveCase, "ss");
    struct Case {
        const char *word;
        int16_t caseFlag;
        int16_t result;
        const char *other;
    };
    const Case cases[] = {
        {"apple", 1, 105, ""},
        {"Apple", 1, 99, "A2"},
        {"APPLE", 1, 97, "A1"},
        {"aPPle", 1, ORTA_ERR_NOT_FOUND, ""},
        {"aPPle", 0, 97, "A1"},  // the first of the three in order
        {"apple", 0, 97, "A1"},  // even when an exact entry comes later
        {"\xe9LAN", 0, 101, ""},
        {"\xe9lan", 1, 65, "x"},
        {"\xff", 0, 67, "ss"},  // DF and FF pair up
        {"appl", 0, ORTA_ERR_NOT_FOUND, ""},
        {"apples", 0, ORTA_ERR_NOT_FOUND, ""},
        {"", 1, ORTA_ERR_NOT_FOUND, ""},
        {"", 0, ORTA_ERR_NOT_FOUND, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.word) + " case " + std::to_string(c.caseFlag));
        char other[64];
        memset(other, '?', sizeof other);
        EXPECT_EQ(orta::TLex_Find(lex_.get(), c.word, c.caseFlag, other, sizeof other), c.result);
        if (c.result >= 0) {
            EXPECT_STREQ(other, c.other);
        }
    }
}

TEST_F(TextLexicon, ExactFindBisectsAManyEntryLexicon) {
    std::vector<std::string> words;
    for (int i = 0; i < 200; ++i)
        words.push_back("w" + std::to_string(i * 7919 % 1000));
    std::mt19937 rng(7);
    std::shuffle(words.begin(), words.end(), rng);
    for (const std::string &w : words)
        Insert(w.c_str(), ConditionalChange, ("to" + w).c_str());
    for (const std::string &w : words) {
        char other[64] = {};
        ASSERT_EQ(orta::TLex_Find(lex_.get(), w.c_str(), 1, other, sizeof other), 99) << w;
        EXPECT_EQ(other, "to" + w);
    }
    EXPECT_EQ(orta::TLex_Find(lex_.get(), "w", 1, nullptr, 0), ORTA_ERR_NOT_FOUND);
    EXPECT_EQ(orta::TLex_Find(lex_.get(), "w9999", 1, nullptr, 0), ORTA_ERR_NOT_FOUND);
    EXPECT_EQ(orta::TLex_Find(lex_.get(), "a", 1, nullptr, 0), ORTA_ERR_NOT_FOUND);
    EXPECT_EQ(orta::TLex_Find(lex_.get(), "z", 1, nullptr, 0), ORTA_ERR_NOT_FOUND);
}

TEST_F(TextLexicon, FindCutsTheOtherWordToTheBuffer) {
    Insert("teh", AutoChange, "there");
    struct Case {
        int16_t size;
        std::string expect;  // what the buffer holds afterwards
    };
    const Case cases[] = {
        {100, "there"},    {6, "there"}, {5, "ther"},
        {4, "the"},        {1, ""},      {0, "untouched"},  // nothing written at all
        {-5, "untouched"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.size);
        char buf[100];
        strcpy(buf, "untouched");
        EXPECT_EQ(orta::TLex_Find(lex_.get(), "teh", 1, buf, c.size), 97);
        EXPECT_EQ(std::string(buf), c.expect);
    }
}

TEST_F(TextLexicon, OtherWordIsStoredAsItsFirst63Characters) {
    const std::string longer(70, 'o');
    Insert("ins", AutoChange, longer.c_str());
    ASSERT_EQ(orta::TLex_Add(lex_.get(), "add", ConditionalChange, longer.c_str()), 0);
    const std::string exact(63, 'p');
    ASSERT_EQ(orta::TLex_Add(lex_.get(), "fit", ConditionalChange, exact.c_str()), 0);
    EXPECT_EQ(lex_.entries(), std::vector<Entry>({{"add", 99, std::string(63, 'o')},
                                                  {"fit", 99, exact},
                                                  {"ins", 97, std::string(63, 'o')}}));
    char buf[100];
    EXPECT_EQ(orta::TLex_Find(lex_.get(), "add", 1, buf, sizeof buf), 99);
    EXPECT_EQ(std::string(buf), std::string(63, 'o'));
}

TEST_F(TextLexicon, RemoveTakesOnlyTheExactWord) {
    Insert("Apple", AutoChange, "x");
    Insert("apple", IgnoreAction);
    Insert("dup", AutoChange, "1");
    Insert("dup", AutoChange, "2");
    LogFile log;
    EXPECT_EQ(orta::TLex_Remove(lex_.get(), "apple"), 0);
    EXPECT_EQ(orta::TLex_Remove(lex_.get(), "APPLE"), ORTA_ERR_NOT_FOUND);
    EXPECT_EQ(orta::TLex_Remove(lex_.get(), "dup"), 0);
    EXPECT_EQ(lex_->count, 2u);
    const std::vector<Entry> left = lex_.entries();
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0], (Entry{"Apple", 97, "x"}));
    EXPECT_EQ(left[1].word, "dup");
    EXPECT_EQ(log.Lines(), std::vector<std::string>({"APPLE not found"}));
}

TEST_F(TextLexicon, AddReplacesTheEntryOfExactlyThisWord) {
    ASSERT_EQ(orta::TLex_Add(lex_.get(), "teh", AutoChange, "the"), 0);
    char buf[64];
    EXPECT_EQ(orta::TLex_Find(lex_.get(), "teh", 1, buf, sizeof buf), 97);
    EXPECT_STREQ(buf, "the");
    ASSERT_EQ(orta::TLex_Add(lex_.get(), "teh", IgnoreAction, nullptr), 0);
    EXPECT_EQ(lex_.entries(), std::vector<Entry>({{"teh", 105, ""}}));
    // Another case is another word.
    ASSERT_EQ(orta::TLex_Add(lex_.get(), "Apple", IgnoreAction, nullptr), 0);
    ASSERT_EQ(orta::TLex_Add(lex_.get(), "apple", ExcludeAction, nullptr), 0);
    EXPECT_EQ(lex_.entries(), std::vector<Entry>({{"Apple", 105, ""}, {"apple", 101, ""}, {"teh", 105, ""}}));
    EXPECT_EQ(orta::TLex_Find(lex_.get(), "APPLE", 0, buf, sizeof buf), 105);
    EXPECT_EQ(orta::TLex_Find(lex_.get(), "APPLE", 1, buf, sizeof buf), ORTA_ERR_NOT_FOUND);
}

TEST_F(TextLexicon, DeleteAndClear) {
    LogFile log;
    EXPECT_EQ(orta::TLex_Delete(lex_.get(), "zut"), ORTA_ERR_NOT_FOUND);
    EXPECT_TRUE(log.Lines().empty()) << "an empty lexicon deletes without a log line";
    ASSERT_EQ(orta::TLex_Add(lex_.get(), "Apple", AutoChange, "x"), 0);
    ASSERT_EQ(orta::TLex_Add(lex_.get(), "apple", IgnoreAction, nullptr), 0);
    EXPECT_EQ(orta::TLex_Delete(lex_.get(), "zut"), ORTA_ERR_NOT_FOUND);
    EXPECT_EQ(log.Lines(), std::vector<std::string>({"zut not found"}));
    EXPECT_EQ(orta::TLex_Delete(lex_.get(), "apple"), 0);
    EXPECT_EQ(lex_.entries(), std::vector<Entry>({{"Apple", 97, "x"}}));
    EXPECT_EQ(orta::TLex_Clear(lex_.get()), 0);
    EXPECT_EQ(lex_->count, 0u);
    EXPECT_TRUE(lex_.entries().empty());
}

TEST_F(TextLexicon, ListAndSizeAreExactToTheByte) {
    Insert("zut", IgnoreAction);
    Insert("teh", AutoChange, "the");
    uint32_t size = 0;
    ASSERT_EQ(orta::TLex_Size(lex_.get(), &size), 0);
    EXPECT_EQ(size, 16u);
    const std::string whole = "teh\tathe\0zut\ti\0\0"s;
    {
        std::vector<char> buf(32, '\x7f');
        EXPECT_EQ(orta::TLex_List(lex_.get(), buf.data(), 16), 2);
        EXPECT_EQ(std::string(buf.data(), 16), whole);
        EXPECT_EQ(buf[16], '\x7f');
    }
    struct Case {
        uint32_t size;
        size_t written;  // entries that fitted, in bytes
    };
    const Case shortCases[] = {{15, 9}, {10, 9}, {9, 0}, {1, 0}};
    for (const Case &c : shortCases) {
        SCOPED_TRACE(c.size);
        LogFile log;
        std::vector<char> buf(32, '\x7f');
        EXPECT_EQ(orta::TLex_List(lex_.get(), buf.data(), c.size), ORTA_ERR_BUFFER_TOO_SMALL);
        EXPECT_EQ(std::string(buf.data(), c.written), whole.substr(0, c.written));
        // An entry that does not fit, with the final terminator, is not begun (a terminator right
        // after the entries that fit would do no harm).
        EXPECT_TRUE(buf[c.written] == '\x7f' || buf[c.written] == '\0');
        for (size_t i = c.written + 1; i < buf.size(); ++i)
            ASSERT_EQ(buf[i], '\x7f') << "written past the entries that fit, at " << i;
        EXPECT_EQ(log.Lines(), std::vector<std::string>({"buffer too small"}));
    }
}

TEST_F(TextLexicon, EmptyListIntoNoBufferWritesNothing) {
    char buf = '\x7f';
    const int32_t r = orta::TLex_List(lex_.get(), &buf, 0);
    EXPECT_TRUE(r == 0 || r == ORTA_ERR_BUFFER_TOO_SMALL) << r;
    EXPECT_EQ(buf, '\x7f');
}

TEST_F(TextLexicon, ActionZeroEntryHasNoDataInListOrSize) {
    Insert("w", 0);
    Insert("teh", AutoChange, "the");
    uint32_t size = 0;
    ASSERT_EQ(orta::TLex_Size(lex_.get(), &size), 0);
    EXPECT_EQ(size, 13u);
    std::vector<char> buf(20, '\x7f');
    EXPECT_EQ(orta::TLex_List(lex_.get(), buf.data(), 13), 2);
    EXPECT_EQ(std::string(buf.data(), 13), "teh\tathe\0w\t\0\0"s);
    EXPECT_EQ(orta::TLex_List(lex_.get(), buf.data(), 12), ORTA_ERR_BUFFER_TOO_SMALL);
    char other[8] = "?";
    EXPECT_EQ(orta::TLex_Find(lex_.get(), "w", 1, other, sizeof other), 0);
    EXPECT_STREQ(other, "");
}

// ---- Visit ----------------------------------------------------------------------------------------

class Recorder : public orta::TLexCandidates {
  public:
    void Offer(const char *word, int score) override {
        events.push_back("offer " + std::string(word) + " " + std::to_string(score));
    }
    void Remove(const char *word) override { events.push_back("remove " + std::string(word)); }
    std::vector<std::string> events;
};

std::vector<std::string> scored;

int Score(const char *word, const char *candidate) {
    scored.push_back(std::string(word) + "/" + candidate);
    const std::string c = candidate;
    if (c == "tea") return 50;
    if (c == "tee") return 1;
    if (c == "ten") return 0;
    if (c == "tex") return -3;
    return 7;
}

TEST_F(TextLexicon, VisitOffersChangesExcludesAndScoredIgnoredWords) {
    Insert("zap", ExcludeAction);
    Insert("teh", ConditionalChangePreserveCase, "Tea");
    Insert("teh", ConditionalChange, "ten");
    Insert("teh", AutoChangePreserveCase, "The");
    Insert("teh", AutoChange, "the");
    Insert("Teh", AutoChange, "THE");  // equal only ignoring case: nothing
    Insert("tehs", AutoChange, "x");   // not equal: nothing
    Insert("bad", ExcludeAction);
    Insert("odd", 'x');  // an action read from a file: nothing
    Insert("nul", 0);
    Insert("tex", IgnoreAction);
    Insert("ten", IgnoreAction);
    Insert("tee", IgnoreAction);
    Insert("tea", IgnoreAction);
    Recorder rec;
    scored.clear();
    orta::TLex_Visit(lex_.get(), "teh", Score, &rec);
    EXPECT_EQ(rec.events, std::vector<std::string>({
                              "remove bad",
                              "offer tea 50",
                              "offer tee 1",
                              "offer the 99",
                              "offer The 99",
                              "offer ten 99",
                              "offer Tea 99",
                              "remove zap",
                          }));
    // The score is asked for ignored words only, with the word first.
    EXPECT_EQ(scored, std::vector<std::string>({"teh/tea", "teh/tee", "teh/ten", "teh/tex"}));
}

// ---- Growth -------------------------------------------------------------------------------------------

TEST_F(TextLexicon, CapacityGrowsToTheNeededCountPlus32) {
    EXPECT_EQ(lex_->entries.capacity, 48u);
    char word[16];
    for (int i = 1; i <= 82; ++i) {
        snprintf(word, sizeof word, "w%03d", i);
        Insert(word, IgnoreAction);
        const uint32_t expected = i <= 48 ? 48u : i <= 81 ? 81u : 114u;
        ASSERT_EQ(lex_->entries.capacity, expected) << "after insertion " << i;
        ASSERT_EQ(lex_->count, static_cast<uint32_t>(i));
    }
    // Clearing keeps the room.
    EXPECT_EQ(orta::TLex_Clear(lex_.get()), 0);
    EXPECT_EQ(lex_->count, 0u);
    EXPECT_EQ(lex_->entries.capacity, 114u);
    Insert("again", IgnoreAction);
    EXPECT_EQ(lex_.entries(), std::vector<Entry>({{"again", 105, ""}}));
}

TEST_F(TextLexicon, CloseFreesEverything) {
    Insert("a", AutoChange, "b");
    TLex other;
    ASSERT_EQ(orta::TLex_Create(&other, nullptr, kAm), 0);
    ASSERT_EQ(orta::TLex_Insert(&other, "x", IgnoreAction, nullptr), 0);
    orta::TLex_Close(&other);
    EXPECT_EQ(other.count, 0u);
    EXPECT_EQ(other.entries.capacity, 0u);
}

// A lexicon without a path changes memory only: not even a temporary file appears.
TEST_F(TextLexicon, TemporaryLexiconTouchesNoFile) {
    TempDir dir;
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    const int16_t add = orta::TLex_Add(lex_.get(), "a", IgnoreAction, nullptr);
    const int16_t del = orta::TLex_Delete(lex_.get(), "a");
    const int16_t add2 = orta::TLex_Add(lex_.get(), "b", IgnoreAction, nullptr);
    const int16_t clear = orta::TLex_Clear(lex_.get());
    const std::vector<std::string> names = Names(".");
    ASSERT_EQ(chdir(cwd), 0);
    EXPECT_EQ(add, 0);
    EXPECT_EQ(del, 0);
    EXPECT_EQ(add2, 0);
    EXPECT_EQ(clear, 0);
    EXPECT_TRUE(names.empty());
}

// ---- Files --------------------------------------------------------------------------------------------

// The language identifiers a sentinel line may carry, with the codes they stand for.
struct Identifier {
    int32_t identifier;
    int16_t code;
};
constexpr Identifier kIdentifiers[] = {
    {1033, 0x616D}, {2057, 0x6272}, {1027, 0x7363}, {1029, 0x637A}, {1030, 0x6461},
    {1043, 0x6475}, {1035, 0x6669}, {1036, 0x6672}, {1031, 0x6765}, {1038, 0x6875},
    {1040, 0x6974}, {1044, 0x6362}, {2068, 0x6364}, {1045, 0x706C}, {1046, 0x7062},
    {2070, 0x706F}, {1049, 0x7275}, {1034, 0x7370}, {1053, 0x7377},
    // Dictionaries added since: Canadian and Australian English, Irish, Scottish Gaelic, Galician,
    // Basque, Icelandic, Faroese, Estonian, Swiss German.
    {4105, 0x636E}, {3081, 0x6175}, {2108, 0x6761}, {1169, 0x6764}, {1110, 0x676C},
    {1069, 0x6575}, {1039, 0x6973}, {1080, 0x666F}, {1061, 0x6574}, {2055, 0x6368},
};

class LexFiles : public ::testing::Test {
  protected:
    void SetUp() override { ClearFileFaults(); }
    void TearDown() override { ClearFileFaults(); }

    // Writes a lexicon file from outside, with a modification time in the past so that the lexicon's
    // own writes are always later.
    void Put(const std::string &bytes) {
        WriteBytes(path_, bytes);
        SetModified(path_, CurrentTime() - 100);
    }

    TempDir dir_;
    const std::string path_ = dir_.File("user.tlx");
};

TEST_F(LexFiles, CreateWritesTheSentinelLineAlone) {
    struct Case {
        int16_t language;
        std::string bytes;
        int16_t reopened;  // the language the written file gives back
    };
    std::vector<Case> cases = {
        {kFr, "#LID 26226\r\n", kFr},
        {ORTA_ANY_LANGUAGE, "#LID 30840\r\n", ORTA_ANY_LANGUAGE},
        {kAm, "#LID 24941\r\n", kAm},
        {static_cast<int16_t>(0xF000), "#LID -4096\r\n", static_cast<int16_t>(0xF000)},
        {-1, "#LID -1\r\n", -1},
        {0, "#LID 0\r\n", 0},
        {1036, "#LID 1036\r\n", kFr},  // a number that reads as an identifier
    };
    // Every code of the table is written as its own value and reads back as itself.
    for (const Identifier &id : kIdentifiers)
        cases.push_back({id.code, "#LID " + std::to_string(id.code) + "\r\n", id.code});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.language);
        TempDir dir;
        const std::string path = dir.File("new.tlx");
        LogFile log;
        const int64_t before = CurrentTime();
        Lexicon lex;
        ASSERT_EQ(lex.Create(path.c_str(), c.language), 0);
        EXPECT_EQ(ReadBytes(path), c.bytes);
        EXPECT_EQ(Names(dir.path()), std::vector<std::string>({"new.tlx", "new.tlx.lock"}));
        EXPECT_TRUE(log.Lines().empty());
        EXPECT_EQ(lex->language, c.language);
        EXPECT_EQ(lex->plain, 0);
        EXPECT_EQ(lex->count, 0u);
        EXPECT_STREQ(lex->path, path.c_str());
        EXPECT_GE(lex->timeStamp, before);
        EXPECT_LE(lex->timeStamp, CurrentTime());
        Lexicon again;
        ASSERT_EQ(again.Open(path), 0);
        EXPECT_EQ(again->language, c.reopened);
        EXPECT_EQ(again->plain, 0);
        EXPECT_EQ(again->count, 0u);
    }
}

TEST_F(LexFiles, CreateOverAnExistingFileIsRefused) {
    Put("apple\r\n");
    LogFile log;
    Lexicon lex;
    EXPECT_EQ(lex.Create(path_.c_str(), kFr), ORTA_ERR_FILE_EXISTS);
    EXPECT_EQ(log.Lines(), std::vector<std::string>({"lexicons " + path_ + " exists"}));
    EXPECT_EQ(ReadBytes(path_), "apple\r\n");
    EXPECT_EQ(Names(dir_.path()), std::vector<std::string>({"user.tlx"}));
}

TEST_F(LexFiles, CreateWhereNoFileCanBeMade) {
    const std::string sub = dir_.File("sub");
    ASSERT_EQ(mkdir(sub.c_str(), 0700), 0);
    for (const std::string &path : {dir_.File("no/such/dir/u.tlx"), sub}) {
        SCOPED_TRACE(path);
        LogFile log;
        Lexicon lex;
        EXPECT_EQ(lex.Create(path.c_str(), kFr), ORTA_ERR_FILE_CREATE);
        EXPECT_EQ(log.Lines(), std::vector<std::string>({"can't create " + path}));
    }
    EXPECT_EQ(Names(dir_.path()), std::vector<std::string>({"sub"}));
    EXPECT_TRUE(Names(sub).empty());
}

TEST_F(LexFiles, CreateWithAFailingStepLeavesNoTemporaryFile) {
    struct Case {
        FileStep step;
        int16_t result;
    };
    const Case cases[] = {
        {FileStep::kCreate, ORTA_ERR_FILE_CREATE},
        {FileStep::kWrite, ORTA_ERR_FILE_WRITE},
        {FileStep::kFlush, ORTA_ERR_FILE_WRITE},
        {FileStep::kRename, ORTA_ERR_FILE_WRITE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.step));
        TempDir dir;
        Lexicon lex;
        FailFileStep(c.step);
        EXPECT_EQ(lex.Create(dir.File("new.tlx").c_str(), kFr), c.result);
        ClearFileFaults();
        for (const std::string &name : Names(dir.path()))
            EXPECT_TRUE(name == "new.tlx" || name == "new.tlx.lock") << name << " left behind";
    }
}

TEST_F(LexFiles, SentinelLineLanguage) {
    struct Case {
        std::string line;
        int16_t language;
    };
    std::vector<Case> cases;
    for (const Identifier &id : kIdentifiers)
        cases.push_back({"#LID " + std::to_string(id.identifier), id.code});
    const std::vector<Case> more = {
        // Numbers outside the table are the language themselves, in 16 bits.
        {"#LID 77", 77},
        {"#LID 26226", kFr},
        {"#LID 30840", ORTA_ANY_LANGUAGE},
        {"#LID 10360", 10360},
        {"#LID 70000", 4464},
        {"#LID 65535", -1},
        {"#LID -5", -5},
        {"#LID -1033", -1033},
        {"#LID 0001036", kFr},
        // The number ends at the first non-digit; no number gives 0.
        {"#LID 12abc", 12},
        {"#LID", 0},
        {"#", 0},
        {"# hello", 0},
        {"#LID abc", 0},
        {"#LID -", 0},
        {"#LID +12", 0},
        {"#LID --5", 0},
        // Only the second token counts; TAB, CR, LF and space separate tokens, nothing else does.
        {"#LID 1036 2057", kFr},
        {"#LID\t1036", kFr},
        {"#  \t 1036", kFr},
        {"#1036 2057", 0x6272},
        {std::string("#LID\x0b") + "1036", 0},  // vertical tab
        {std::string("#LID\xa0") + "1036", 0},  // no-break space
        // Tokens are cut at 9 characters, the rest counting as the next token.
        {"#LIDLIDLI 1036", kFr},
        {"#LIDLIDLID 1036", 0},
        {"#LIDLIDLI7 1036", 7},
        {"#LID 1234567891036", -13035},  // 123456789 in 16 bits
        {"#LID 99999999999999999999", static_cast<int16_t>(999999999 & 0xFFFF)},
    };
    cases.insert(cases.end(), more.begin(), more.end());
    for (const Case &c : cases) {
        for (const char *end : {"\r\n", "\n"}) {
            SCOPED_TRACE("\"" + c.line + "\" ending " + (end[0] == '\r' ? "CR LF" : "LF"));
            Put(c.line + end + "word" + end);
            int16_t language = 0x1234;
            EXPECT_EQ(orta::probeLexFile(path_.c_str(), &language), 0);
            EXPECT_EQ(language, c.language);
            Lexicon lex;
            ASSERT_EQ(lex.Open(path_), 0);
            EXPECT_EQ(lex->language, c.language);
            EXPECT_EQ(lex->plain, 0);
            EXPECT_EQ(lex.entries(), std::vector<Entry>({{"word", 105, ""}}));
        }
    }
}

TEST_F(LexFiles, LanguageIsWrittenBackAsItsCode) {
    struct Case {
        std::string first, written;
    };
    const Case cases[] = {
        {"#LID 1033", "#LID 24941"}, {"#LID 2057", "#LID 25202"}, {"#LID 77", "#LID 77"},
        {"#LID", "#LID 0"},          {"# notanumber", "#LID 0"},  {"#LID 65535", "#LID -1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.first);
        Put(c.first + "\r\nzut\r\n");
        Lexicon lex;
        ASSERT_EQ(lex.Open(path_), 0);
        ASSERT_EQ(orta::TLex_Add(lex.get(), "teh", AutoChange, "the"), 0);
        EXPECT_EQ(ReadBytes(path_), c.written + "\r\nteh\tathe\r\nzut\ti\r\n");
        Lexicon again;
        ASSERT_EQ(again.Open(path_), 0);
        EXPECT_EQ(again->language, lex->language);
    }
}

TEST_F(LexFiles, WordLinesGiveTheirEntries) {
    Put("#LID 26226\r\n"
        "teh\tathe\r\n"
        "word\tx\r\n"
        "ends\t\r\n"
        "solo\r\n"
        "multi\tb\tc d\r\n"
        "long\ta" +
        std::string(70, 'o') +
        "\r\n"
        "\tcnoword\r\n"
        "dup\tafirst\r\n"
        "dup\tcsecond\r\n"
        "Zed\t\xe9"
        "caf\xe9\r\n");
    Lexicon lex;
    ASSERT_EQ(lex.Open(path_), 0);
    EXPECT_EQ(lex->language, kFr);
    EXPECT_EQ(lex.entries(), std::vector<Entry>({
                                 {"", 99, "noword"},
                                 {"Zed", 0xE9, "caf\xe9"},
                                 {"dup", 99, "second"},  // read later, so placed before
                                 {"dup", 97, "first"},
                                 {"ends", 0, ""},
                                 {"long", 97, std::string(63, 'o')},
                                 {"multi", 'b', "\tc d"},
                                 {"solo", 105, ""},
                                 {"teh", 97, "the"},
                                 {"word", 120, ""},
                             }));
    char other[64] = "?";
    EXPECT_EQ(orta::TLex_Find(lex.get(), "ends", 1, other, sizeof other), 0);
    EXPECT_STREQ(other, "");
}

TEST_F(LexFiles, CommentAndEmptyLinesAddNothing) {
    Put("#LID 26226\r\n\r\n# a comment\r\n#\r\nteh\tathe\r\n\r\n\r\n#LID 1033\r\nzut\r\n# the end");
    Lexicon lex;
    ASSERT_EQ(lex.Open(path_), 0);
    EXPECT_EQ(lex->language, kFr);
    EXPECT_EQ(lex.entries(), std::vector<Entry>({{"teh", 97, "the"}, {"zut", 105, ""}}));
}

TEST_F(LexFiles, LastLineWithoutLineEnd) {
    struct Case {
        std::string bytes;
        std::vector<Entry> entries;
    };
    const Case cases[] = {
        {"#LID 26226\r\nteh\tathe\r\nzut", {{"teh", 97, "the"}, {"zut", 105, ""}}},
        {"#LID 26226\r\nteh\tathe", {{"teh", 97, "the"}}},
        {"#LID 26226\r\nlast\t", {{"last", 0, ""}}},
        {"#LID 26226", {}},
        {"apple\r\nbanana", {{"apple", 105, ""}, {"banana", 105, ""}}},
        {"apple", {{"apple", 105, ""}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bytes);
        Put(c.bytes);
        Lexicon lex;
        ASSERT_EQ(lex.Open(path_), 0);
        EXPECT_EQ(lex.entries(), c.entries);
    }
}

TEST_F(LexFiles, LineFeedAloneEndsALineAndIsWrittenBackAsCrLf) {
    Put("#LID 1036\nteh\tathe\n\n# note\nzut\n");
    Lexicon lex;
    ASSERT_EQ(lex.Open(path_), 0);
    EXPECT_EQ(lex->language, kFr);
    EXPECT_EQ(lex.entries(), std::vector<Entry>({{"teh", 97, "the"}, {"zut", 105, ""}}));
    ASSERT_EQ(orta::TLex_Add(lex.get(), "abc", IgnoreAction, nullptr), 0);
    EXPECT_EQ(ReadBytes(path_), "#LID 26226\r\nabc\ti\r\nteh\tathe\r\n\r\n# note\r\nzut\ti\r\n");
}

// ---- Line ends and kept lines ------------------------------------------------------------------------

// A change made in words: "+word" adds it ignored, "+word\tXother" with action X and the other word,
// "-word" deletes it.
int16_t Change(TLex *lex, const std::string &op) {
    const std::string rest = op.substr(1);
    if (op[0] == '-') return orta::TLex_Delete(lex, rest.c_str());
    const size_t tab = rest.find('\t');
    if (tab == std::string::npos) return orta::TLex_Add(lex, rest.c_str(), IgnoreAction, nullptr);
    const std::string other = rest.substr(tab + 2);
    return orta::TLex_Add(lex, rest.substr(0, tab).c_str(), static_cast<uint8_t>(rest[tab + 1]),
                          other.c_str());
}

// A file of some 2,300 bytes whose lines end in CR alone, as old editors write them: one addition keeps
// every word, and the file is written back with CR LF.
TEST_F(LexFiles, LinesEndingInCrAloneKeepEveryWord) {
    std::string bytes = "#LID 24941\r", written = "#LID 24941\r\n";
    std::vector<Entry> expected;
    for (int i = 0; bytes.size() < 2290; ++i) {
        const std::string word = "word" + std::to_string(1000 + i);
        bytes += word + "\ti\r";
        written += word + "\ti\r\n";
        expected.push_back({word, 105, ""});
    }
    Put(bytes);
    int16_t language = 0;
    ASSERT_EQ(orta::probeLexFile(path_.c_str(), &language), 0);
    EXPECT_EQ(language, kAm);
    Lexicon lex;
    ASSERT_EQ(lex.Open(path_), 0);
    EXPECT_EQ(lex->language, kAm);
    EXPECT_EQ(lex.entries(), expected);
    ASSERT_EQ(orta::TLex_Add(lex.get(), "zzz", IgnoreAction, nullptr), 0);
    EXPECT_EQ(ReadBytes(path_), written + "zzz\ti\r\n");
}

// Every line end a file may have, and the lines that are no entry of their own (comments, empty lines,
// lines holding a NUL) or whose entry can't hold all of it (long lines, long other words): each case
// reads the file, makes its changes and must leave exactly the bytes given. Kept lines stay before the
// entry that followed them (before the next one when that entry goes, at the end when none follows).
// Reading what was written gives the same entries, and writing that again the same bytes.
TEST_F(LexFiles, EveryLineEndAndKeptLineSurvivesChanges) {
    struct Case {
        const char *name;
        std::string file;
        std::vector<Entry> entries;    // as read
        std::vector<std::string> ops;  // see Change
        std::string written;           // the file after the changes
    };
    const std::string o70(70, 'o'), w300(300, 'w'), k5000 = "#" + std::string(4999, 'k');
    const std::vector<Case> cases = {
        {"CR alone, with an empty line",
         "#LID 26226\rteh\tathe\r\rzut",
         {{"teh", 97, "the"}, {"zut", 105, ""}},
         {"+abc"},
         "#LID 26226\r\nabc\ti\r\nteh\tathe\r\n\r\nzut\ti\r\n"},
        {"a mix of CR LF, LF, CR, LF CR and CR CR LF",
         "#LID 26226\nA\r\nB\rC\n\rD\r\r\nE\r\n",
         {{"A", 105, ""}, {"B", 105, ""}, {"C", 105, ""}, {"D", 105, ""}, {"E", 105, ""}},
         {"+F"},
         "#LID 26226\r\nA\ti\r\nB\ti\r\nC\ti\r\n\r\nD\ti\r\n\r\nE\ti\r\nF\ti\r\n"},
        {"NUL inside a word",
         "#LID 24941\r\nte\0h\tathe\r\nzut\r\n"s,
         {{"zut", 105, ""}},
         {"+abc", "-zut"},
         "#LID 24941\r\nabc\ti\r\nte\0h\tathe\r\n"s},
        {"NUL action byte before an other word: the word stays known, its line as read",
         "#LID 24941\r\nw\t\0other\r\nx\t\r\n"s,
         {{"w", 0, ""}, {"x", 0, ""}},
         {"+y"},
         "#LID 24941\r\nw\t\0other\r\nx\t\r\ny\ti\r\n"s},
        {"comments before, between and after entries",
         "#LID 24941\r\n# top\r\napple\r\n# about cherry\r\n\r\ncherry\tcCherry\r\n# end\r\n",
         {{"apple", 105, ""}, {"cherry", 99, "Cherry"}},
         {"+banana", "+date"},
         "#LID 24941\r\n# top\r\napple\ti\r\nbanana\ti\r\n# about "
         "cherry\r\n\r\ncherry\tcCherry\r\ndate\ti\r\n"
         "# end\r\n"},
        {"deleting the entry after comments moves them before the next one",
         "#LID 24941\r\n# top\r\napple\r\n# about cherry\r\ncherry\r\ndate\r\n# end\r\n",
         {{"apple", 105, ""}, {"cherry", 105, ""}, {"date", 105, ""}},
         {"-cherry", "-apple"},
         "#LID 24941\r\n# top\r\n# about cherry\r\ndate\ti\r\n# end\r\n"},
        {"deleting the last entry moves its comments to the end",
         "#LID 24941\r\napple\r\n# about cherry\r\ncherry\r\n# end\r\n",
         {{"apple", 105, ""}, {"cherry", 105, ""}},
         {"-cherry", "+zed"},
         "#LID 24941\r\napple\ti\r\nzed\ti\r\n# about cherry\r\n# end\r\n"},
        {"replacing a word keeps its comments before it, those of every entry of the word",
         "#LID 24941\r\n# one\r\nteh\tathe\r\n# two\r\nteh\tcten\r\n",
         {{"teh", 99, "ten"}, {"teh", 97, "the"}},
         {"+teh\tatee"},
         "#LID 24941\r\n# two\r\n# one\r\nteh\tatee\r\n"},
        {"a plain list keeps its comments",
         "apple\r\n# note\r\nbanana\r\n",
         {{"apple", 105, ""}, {"banana", 105, ""}},
         {"+cherry"},
         "apple\r\n# note\r\nbanana\r\ncherry\r\n"},
        {"a plain list's entry without a word is written as read",
         "x\r\n\tabc\r\n",
         {{"", 97, "bc"}, {"x", 105, ""}},
         {"+y"},
         "\tabc\r\nx\r\ny\r\n"},
        {"a plain list does not begin with a comment",
         "apple\r\n# note\r\nbanana\r\n",
         {{"apple", 105, ""}, {"banana", 105, ""}},
         {"-apple"},
         "\r\n# note\r\nbanana\r\n"},
        {"lines whose entry can't hold them are written as read",
         "#LID 24941\r\nlong\ta" + o70 + "\r\n" + w300 + "\r\n",
         {{"long", 97, std::string(63, 'o')}, {std::string(128, 'w'), 105, ""}},
         {"+b"},
         "#LID 24941\r\nb\ti\r\nlong\ta" + o70 + "\r\n" + w300 + "\r\n"},
        {"a changed entry from such a line is written from the entry",
         "#LID 24941\r\nlong\ta" + o70 + "\r\n",
         {{"long", 97, std::string(63, 'o')}},
         {"+long\tcshort"},
         "#LID 24941\r\nlong\tcshort\r\n"},
        {"a long kept line is kept whole",
         "#LID 24941\r\n" + k5000 + "\r\nx\r\n",
         {{"x", 105, ""}},
         {"+y"},
         "#LID 24941\r\n" + k5000 + "\r\nx\ti\r\ny\ti\r\n"},
        {"clearing removes the kept lines too",
         "#LID 24941\r\n# note\r\nx\r\n# end\r\n",
         {{"x", 105, ""}},
         {},
         "#LID 24941\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Put(c.file);
        Lexicon lex;
        ASSERT_EQ(lex.Open(path_), 0);
        EXPECT_EQ(lex.entries(), c.entries);
        for (const std::string &op : c.ops)
            ASSERT_EQ(Change(lex.get(), op), 0) << op;
        if (c.ops.empty()) {
            ASSERT_EQ(orta::TLex_Clear(lex.get()), 0);
        }
        EXPECT_EQ(orta_test::Show(ReadBytes(path_)), orta_test::Show(c.written));
        Lexicon again;
        ASSERT_EQ(again.Open(path_), 0);
        EXPECT_EQ(again.entries(), lex.entries());
        ASSERT_EQ(orta::writeLexFile(again.get()), 0);
        EXPECT_EQ(orta_test::Show(ReadBytes(path_)), orta_test::Show(c.written));
    }
}

// A line longer than the reader keeps would lose its end at the next rewrite: every change is refused,
// with the reason, and the file stays as it is; clearing, which keeps no line, still may.
TEST_F(LexFiles, ALineTooLongToKeepStopsChangesInsteadOfLosingItsEnd) {
    const std::string huge = "#" + std::string(orta::kLexKeptLineMax + 10, 'k');
    const std::string file = "#LID 24941\r\napple\r\n" + huge + "\r\nbanana\r\n";
    Put(file);
    Lexicon lex;
    ASSERT_EQ(lex.Open(path_), 0);
    EXPECT_EQ(lex.entries(), std::vector<Entry>({{"apple", 105, ""}, {"banana", 105, ""}}));
    for (const char *op : {"+cherry", "-apple"}) {
        SCOPED_TRACE(op);
        LogFile log;
        orta::kernel::ClearFileError();
        EXPECT_EQ(Change(lex.get(), op), ORTA_ERR_FILE_WRITE);
        EXPECT_NE(orta::kernel::LastFileError().find("its line 3 is longer than"), std::string::npos)
            << orta::kernel::LastFileError();
        EXPECT_EQ(ReadBytes(path_), file);
        EXPECT_EQ(lex.entries(), std::vector<Entry>({{"apple", 105, ""}, {"banana", 105, ""}}));
    }
    ASSERT_EQ(orta::TLex_Clear(lex.get()), 0);
    EXPECT_EQ(ReadBytes(path_), "#LID 24941\r\n");
    ASSERT_EQ(Change(lex.get(), "+cherry"), 0);
}

// The probe reads the first line as the reader does, whatever ends it.
TEST_F(LexFiles, ProbeAndReaderAgreeOnTheSentinelLine) {
    const std::string cases[] = {
        "#LID 1036\rword\r",
        "#LID\r1036\r",
        "#LID\n1036\n",
        "#LID\r\n1036\r\n",
        "#LID " + std::string(130, ' ') + "1036\r\n",
        "#\0LID 1036\r\n"s,
        "word\r#LID 1036\r",
    };
    for (const std::string &bytes : cases) {
        SCOPED_TRACE(orta_test::Show(bytes));
        Put(bytes);
        int16_t language = 0x1234;
        ASSERT_EQ(orta::probeLexFile(path_.c_str(), &language), 0);
        Lexicon lex;
        ASSERT_EQ(lex.Open(path_), 0);
        EXPECT_EQ(language, lex->language);
    }
}

TEST_F(LexFiles, LongLinesKeepTheirFirst128Characters) {
    const std::string w300(300, 'w');
    Put("#LID 1036" + std::string(300, ' ') + "junk\r\n" +  // a long sentinel line is one line too
        w300 + "\r\n" +                                     // one entry, not several
        std::string(127, 'v') + "\r\n" +                    // the CR is not part of the word
        std::string(128, 'u') + "\tax\r\n" +                // the TAB lies past the kept part
        std::string(60, 't') + "\ta" + std::string(200, 'o') + "\n" + "next\r\n");
    Lexicon lex;
    ASSERT_EQ(lex.Open(path_), 0);
    EXPECT_EQ(lex->language, kFr);
    EXPECT_EQ(lex.entries(), std::vector<Entry>({
                                 {"next", 105, ""},
                                 {std::string(60, 't'), 97, std::string(63, 'o')},
                                 {std::string(128, 'u'), 105, ""},
                                 {std::string(127, 'v'), 105, ""},
                                 {std::string(128, 'w'), 105, ""},
                             }));
}

TEST_F(LexFiles, LongFirstLineOfAPlainList) {
    Put(std::string(200, 'p') + "\r\nq\r\n");
    Lexicon lex;
    ASSERT_EQ(lex.Open(path_), 0);
    EXPECT_EQ(lex->plain, 1);
    EXPECT_EQ(lex.entries(), std::vector<Entry>({{std::string(128, 'p'), 105, ""}, {"q", 105, ""}}));
}

TEST_F(LexFiles, WrittenLinesAreCutAt128Characters) {
    Put("#LID 26226\r\n");
    Lexicon lex;
    ASSERT_EQ(lex.Open(path_), 0);
    // The longest entry that adding can make fills a line exactly and comes back whole.
    const std::string w63(63, 'w'), o63(63, 'o');
    ASSERT_EQ(orta::TLex_Add(lex.get(), w63.c_str(), AutoChange, o63.c_str()), 0);
    EXPECT_EQ(ReadBytes(path_), "#LID 26226\r\n" + w63 + "\ta" + o63 + "\r\n");
    // A longer word, inserted in memory only, is cut on the way out, keeping its TAB and action.
    const std::string long200(200, 'z');
    ASSERT_EQ(orta::TLex_Insert(lex.get(), long200.c_str(), AutoChange, "x"), 0);
    ASSERT_EQ(orta::TLex_Add(lex.get(), "b", IgnoreAction, nullptr), 0);
    EXPECT_EQ(ReadBytes(path_),
              "#LID 26226\r\nb\ti\r\n" + w63 + "\ta" + o63 + "\r\n" + std::string(126, 'z') + "\ta\r\n");
    Lexicon again;
    ASSERT_EQ(again.Open(path_), 0);
    EXPECT_EQ(again.entries(),
              std::vector<Entry>({{"b", 105, ""}, {w63, 97, o63}, {std::string(126, 'z'), 97, ""}}));
}

TEST_F(LexFiles, EntriesFromLongLinesComeBackTheSameAfterARewrite) {
    // Lines at and past what the reader keeps: each entry read must be the entry read again after
    // the lexicon writes the file (an ignored word is not turned into an action-0 entry, and no
    // entry loses its action to the cut).
    Put("#LID 26226\r\n" + std::string(127, 'v') + "\r\n" + std::string(140, 'u') + "\r\n" +
        std::string(125, 's') + "\tcsupper\r\n" + std::string(127, 'r') + "\t\r\n");
    Lexicon lex;
    ASSERT_EQ(lex.Open(path_), 0);
    const std::vector<Entry> read = lex.entries();
    ASSERT_EQ(orta::TLex_Add(lex.get(), "b", IgnoreAction, nullptr), 0);
    Lexicon again;
    ASSERT_EQ(again.Open(path_), 0);
    std::vector<Entry> back = again.entries();
    back.erase(std::remove(back.begin(), back.end(), Entry{"b", 105, ""}), back.end());
    EXPECT_EQ(back, read);
    // And once more: what was written reads and writes the same.
    ASSERT_EQ(orta::TLex_Delete(again.get(), "b"), 0);
    const std::string file = ReadBytes(path_);
    ASSERT_EQ(orta::TLex_Add(again.get(), "c", IgnoreAction, nullptr), 0);
    ASSERT_EQ(orta::TLex_Delete(again.get(), "c"), 0);
    EXPECT_EQ(ReadBytes(path_), file);
}

TEST_F(LexFiles, ActionZeroEntrySurvivesARewrite) {
    Put("#LID 26226\r\nw\t\r\n");
    Lexicon lex;
    ASSERT_EQ(lex.Open(path_), 0);
    ASSERT_EQ(orta::TLex_Add(lex.get(), "x", IgnoreAction, nullptr), 0);
    Lexicon again;
    ASSERT_EQ(again.Open(path_), 0);
    EXPECT_EQ(again.entries(), std::vector<Entry>({{"w", 0, ""}, {"x", 105, ""}}));
}

TEST_F(LexFiles, PlainListStaysPlain) {
    Put("apple\r\nbanana\r\n");
    int16_t language = 0;
    ASSERT_EQ(orta::probeLexFile(path_.c_str(), &language), 0);
    EXPECT_EQ(language, kAm);
    Lexicon lex;
    ASSERT_EQ(lex.Open(path_), 0);
    EXPECT_EQ(lex->language, kAm);
    EXPECT_EQ(lex->plain, 1);
    EXPECT_EQ(lex.entries(), std::vector<Entry>({{"apple", 105, ""}, {"banana", 105, ""}}));

    ASSERT_EQ(orta::TLex_Add(lex.get(), "cherry", AutoChange, "cherries"), 0);
    EXPECT_EQ(ReadBytes(path_), "apple\r\nbanana\r\ncherry\r\n");
    EXPECT_EQ(lex.entries(),
              std::vector<Entry>({{"apple", 105, ""}, {"banana", 105, ""}, {"cherry", 97, "cherries"}}));
    ASSERT_EQ(orta::TLex_Delete(lex.get(), "banana"), 0);
    EXPECT_EQ(ReadBytes(path_), "apple\r\ncherry\r\n");
    ASSERT_EQ(orta::TLex_Clear(lex.get()), 0);
    EXPECT_EQ(ReadBytes(path_), "");
    EXPECT_EQ(lex->plain, 1);
}

TEST_F(LexFiles, PlainListShapes) {
    struct Case {
        const char *name;
        std::string bytes;
        std::vector<Entry> entries;
    };
    const std::vector<Case> cases = {
        {"empty file", "", {}},
        {"comments and empty lines",
         "apple\r\n\r\n# note\r\n#LID 1036\r\nbanana",
         {{"apple", 105, ""}, {"banana", 105, ""}}},
        {"empty first line", "\r\n#LID 1036\r\nx\r\n", {{"x", 105, ""}}},
        {"word lines with actions", "teh\tathe\nzut\n", {{"teh", 97, "the"}, {"zut", 105, ""}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Put(c.bytes);
        int16_t language = 0;
        ASSERT_EQ(orta::probeLexFile(path_.c_str(), &language), 0);
        EXPECT_EQ(language, kAm);
        Lexicon lex;
        ASSERT_EQ(lex.Open(path_), 0);
        EXPECT_EQ(lex->language, kAm);
        EXPECT_EQ(lex->plain, 1);
        EXPECT_EQ(lex.entries(), c.entries);
    }
    // Written back, a plain list holds the words alone.
    Lexicon lex;
    ASSERT_EQ(lex.Open(path_), 0);
    ASSERT_EQ(orta::TLex_Add(lex.get(), "a", IgnoreAction, nullptr), 0);
    EXPECT_EQ(ReadBytes(path_), "a\r\nteh\r\nzut\r\n");
}

// A re-read that finds a sentinel line takes its language, but the lexicon stays a plain list.
TEST_F(LexFiles, PlainLexiconStaysPlainAfterReReadingASentinelLine) {
    Put("apple\r\n");
    Lexicon lex;
    ASSERT_EQ(lex.Open(path_), 0);
    ReplaceFromOutside(path_, "#LID 1036\r\nfoo\tcbar\r\n", lex->timeStamp + 10);
    ASSERT_EQ(orta::TLex_Add(lex.get(), "baz", IgnoreAction, nullptr), 0);
    EXPECT_EQ(lex->plain, 1);
    EXPECT_EQ(lex->language, kFr);
    EXPECT_EQ(lex.entries(), std::vector<Entry>({{"baz", 105, ""}, {"foo", 99, "bar"}}));
    EXPECT_EQ(ReadBytes(path_), "baz\r\nfoo\r\n");
}

TEST_F(LexFiles, CreateAddDeleteClearWriteTheWholeFile) {
    Lexicon lex;
    ASSERT_EQ(lex.Create(path_.c_str(), kFr), 0);
    ASSERT_EQ(orta::TLex_Add(lex.get(), "zut", IgnoreAction, nullptr), 0);
    ASSERT_EQ(orta::TLex_Add(lex.get(), "teh", AutoChange, "the"), 0);
    ASSERT_EQ(orta::TLex_Add(lex.get(), "Apple", ConditionalChangePreserveCase, "Pomme"), 0);
    ASSERT_EQ(orta::TLex_Add(lex.get(), "nix", ExcludeAction, nullptr), 0);
    EXPECT_EQ(ReadBytes(path_), "#LID 26226\r\nApple\tCPomme\r\nnix\te\r\nteh\tathe\r\nzut\ti\r\n");
    EXPECT_EQ(lex->timeStamp, orta::kernel::ModificationTime(path_));
    ASSERT_EQ(orta::TLex_Add(lex.get(), "teh", ConditionalChange, "ten"), 0);
    ASSERT_EQ(orta::TLex_Delete(lex.get(), "nix"), 0);
    EXPECT_EQ(ReadBytes(path_), "#LID 26226\r\nApple\tCPomme\r\nteh\tcten\r\nzut\ti\r\n");
    EXPECT_EQ(Names(dir_.path()), std::vector<std::string>({"user.tlx", "user.tlx.lock"}));
    LogFile log;
    EXPECT_EQ(orta::TLex_Delete(lex.get(), "nix"), ORTA_ERR_NOT_FOUND);
    EXPECT_EQ(log.Lines(), std::vector<std::string>({"nix not found"}));
    EXPECT_EQ(ReadBytes(path_), "#LID 26226\r\nApple\tCPomme\r\nteh\tcten\r\nzut\ti\r\n");
    ASSERT_EQ(orta::TLex_Clear(lex.get()), 0);
    EXPECT_EQ(ReadBytes(path_), "#LID 26226\r\n");
    EXPECT_EQ(lex->timeStamp, orta::kernel::ModificationTime(path_));
    // Closing writes nothing, not even what was put in memory only.
    ASSERT_EQ(orta::TLex_Insert(lex.get(), "memory", IgnoreAction, nullptr), 0);
    orta::TLex_Close(lex.get());
    EXPECT_EQ(ReadBytes(path_), "#LID 26226\r\n");
    ASSERT_EQ(lex.Open(path_), 0);
    EXPECT_TRUE(lex.entries().empty());
}

TEST_F(LexFiles, EmptyFile) {
    Put("");
    Lexicon lex;
    ASSERT_EQ(lex.Open(path_), 0);
    EXPECT_EQ(lex->count, 0u);
    EXPECT_EQ(lex->plain, 1);
    EXPECT_EQ(lex->language, kAm);
    ASSERT_EQ(orta::TLex_Add(lex.get(), "a", AutoChange, "b"), 0);
    EXPECT_EQ(ReadBytes(path_), "a\r\n");
}

TEST_F(LexFiles, OpenTakesTheFilesTimeAndPath) {
    Put("#LID 26226\r\n");
    SetModified(path_, 1234567890);
    Lexicon lex;
    ASSERT_EQ(lex.Open(path_), 0);
    EXPECT_EQ(lex->timeStamp, 1234567890);
    EXPECT_STREQ(lex->path, path_.c_str());
    EXPECT_EQ(lex->plain, 0);
}

TEST_F(LexFiles, WhatCannotBeOpened) {
    const std::string sub = dir_.File("sub");
    ASSERT_EQ(mkdir(sub.c_str(), 0700), 0);
    for (const std::string &path : {sub, dir_.File("missing.tlx")}) {
        SCOPED_TRACE(path);
        {
            LogFile log;
            Lexicon lex;
            EXPECT_EQ(lex.Open(path), ORTA_ERR_FILE_OPEN);
            EXPECT_EQ(log.Lines(), std::vector<std::string>({"file open error; file=" + path}));
        }
        LogFile log;
        int16_t language = 0x1234;
        EXPECT_EQ(orta::probeLexFile(path.c_str(), &language), ORTA_ERR_FILE_OPEN);
        EXPECT_EQ(log.Lines(), std::vector<std::string>({"open error; file=" + path}));
    }
}

// Files of any bytes open without a crash or an overread (the sanitizer build watches), give entries
// no longer than a kept line, and can be written and read again.
TEST_F(LexFiles, AnyBytesAreReadSafely) {
    std::vector<std::string> inputs = {
        "\0\0\0\0"s,
        "#\0LID 1036\r\n\0\r\n"s,
        "teh\0x\tafoo\r\n\0abc\r\nx\0\ty\r\n"s,
        "\t\t\t\r\n\t\r\n\t",
        "\r\r\r\r",
        "\n\n\n",
        "#LID 99999999999999999999999999999\r\nx\r\n",
        "#LID -99999999999\r\n",
        "#LID 10\0"
        "36\r\nx\r\n"s,
        "#",
        "#\r",
        "\xff\xfe\x00\x01"s,
        std::string(100000, 'a'),
        std::string(50000, '\t'),
        std::string(20000, '\n'),
        std::string(30000, '#'),
    };
    std::string all;
    for (int i = 0; i < 256; ++i)
        all += static_cast<char>(i);
    inputs.push_back(all + all + all);
    std::mt19937 rng(12345);
    for (int n = 0; n < 8; ++n) {
        std::string junk(1 + rng() % 5000, '\0');
        for (char &c : junk)
            c = static_cast<char>(rng() % (n % 2 ? 256 : 16) + (n % 2 ? 0 : 0x05));  // some rich in TAB/LF/CR
        inputs.push_back(junk);
    }
    for (size_t i = 0; i < inputs.size(); ++i) {
        SCOPED_TRACE("input " + std::to_string(i));
        Put(inputs[i]);
        int16_t language = 0;
        EXPECT_EQ(orta::probeLexFile(path_.c_str(), &language), 0);
        Lexicon lex;
        ASSERT_EQ(lex.Open(path_), 0);
        for (const Entry &e : lex.entries()) {
            EXPECT_LE(e.word.size(), 128u);
            EXPECT_LE(e.other.size(), 63u);
        }
        ASSERT_EQ(orta::TLex_Add(lex.get(), "zz", IgnoreAction, nullptr), 0);
        Lexicon again;
        ASSERT_EQ(again.Open(path_), 0);
        char other[64];
        EXPECT_EQ(orta::TLex_Find(again.get(), "zz", 1, other, sizeof other), 105);
    }
}

// ---- Other writers -----------------------------------------------------------------------------------

TEST_F(LexFiles, TwoProcessesAddingInTurnKeepBothWords) {
    Put("#LID 26226\r\nbase\r\n");
    Lexicon b;
    ASSERT_EQ(b.Open(path_), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        TLex a;
        int16_t rc = orta::TLex_Open(&a, path_.c_str());
        if (rc == 0) rc = orta::TLex_Add(&a, "alpha", AutoChange, "ALPHA");
        orta::TLex_Close(&a);
        _exit(rc == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "process A failed to add";
    ASSERT_EQ(ReadBytes(path_), "#LID 26226\r\nalpha\taALPHA\r\nbase\ti\r\n");
    ASSERT_EQ(orta::TLex_Add(b.get(), "beta", IgnoreAction, nullptr), 0);
    EXPECT_EQ(ReadBytes(path_), "#LID 26226\r\nalpha\taALPHA\r\nbase\ti\r\nbeta\ti\r\n");
    EXPECT_EQ(b.entries(),
              std::vector<Entry>({{"alpha", 97, "ALPHA"}, {"base", 105, ""}, {"beta", 105, ""}}));
}

TEST_F(LexFiles, ADeleteAfterAnotherProcessAddedKeepsItsWord) {
    Put("#LID 26226\r\nbase\r\n");
    Lexicon b;
    ASSERT_EQ(b.Open(path_), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        TLex a;
        int16_t rc = orta::TLex_Open(&a, path_.c_str());
        if (rc == 0) rc = orta::TLex_Add(&a, "alpha", IgnoreAction, nullptr);
        orta::TLex_Close(&a);
        _exit(rc == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "process A failed to add";
    ASSERT_EQ(orta::TLex_Delete(b.get(), "base"), 0);
    EXPECT_EQ(ReadBytes(path_), "#LID 26226\r\nalpha\ti\r\n");
}

// What another writer can do to the file between two changes of this lexicon, and whether the change
// must first re-read the file. The time stamps are set by hand so that "the same second" is certain.
TEST_F(LexFiles, ChangesOfOtherWritersAreReadBeforeTheNextChange) {
    struct Case {
        const char *name;
        void (*change)(const std::string &path, int64_t stamp);
        std::vector<Entry> entries;  // after adding "k"
    };
    const Case cases[] = {
        {"newer time, same inode and length",
         [](const std::string &p, int64_t t) { RewriteInPlace(p, "#LID 26226\r\nxyz\r\n", t + 5); },
         {{"k", 105, ""}, {"xyz", 105, ""}}},
        {"same second, another file of the same length",
         [](const std::string &p, int64_t t) { ReplaceFromOutside(p, "#LID 26226\r\nxyz\r\n", t); },
         {{"k", 105, ""}, {"xyz", 105, ""}}},
        {"same second, same inode, another length",
         [](const std::string &p, int64_t t) { RewriteInPlace(p, "#LID 26226\r\nabcd\r\n", t); },
         {{"abcd", 105, ""}, {"k", 105, ""}}},
        {"an older file put in its place",
         [](const std::string &p, int64_t t) { ReplaceFromOutside(p, "#LID 26226\r\nold\r\n", t - 50); },
         {{"k", 105, ""}, {"old", 105, ""}}},
        {"untouched: memory is current",
         [](const std::string &, int64_t) {},
         {{"abc", 105, ""}, {"k", 105, ""}, {"mem", 105, ""}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Put("#LID 26226\r\nabc\r\n");
        Lexicon lex;
        ASSERT_EQ(lex.Open(path_), 0);
        // An entry in memory only: it survives exactly when the file is not re-read.
        ASSERT_EQ(orta::TLex_Insert(lex.get(), "mem", IgnoreAction, nullptr), 0);
        c.change(path_, lex->timeStamp);
        // Lookups never re-read.
        EXPECT_EQ(orta::TLex_Find(lex.get(), "abc", 1, nullptr, 0), 105);
        LogFile log;
        ASSERT_EQ(orta::TLex_Add(lex.get(), "k", IgnoreAction, nullptr), 0);
        EXPECT_TRUE(log.Lines().empty());
        EXPECT_EQ(lex.entries(), c.entries);
        // What this lexicon wrote itself is current: the next change does not re-read it.
        ASSERT_EQ(orta::TLex_Insert(lex.get(), "mem2", IgnoreAction, nullptr), 0);
        ASSERT_EQ(orta::TLex_Add(lex.get(), "k2", IgnoreAction, nullptr), 0);
        std::vector<Entry> expected = c.entries;
        expected.push_back({"k2", 105, ""});
        expected.push_back({"mem2", 105, ""});
        std::sort(expected.begin(), expected.end(),
                  [](const Entry &a, const Entry &b) { return a.word < b.word; });
        EXPECT_EQ(lex.entries(), expected);
        Lexicon again;
        ASSERT_EQ(again.Open(path_), 0);
        EXPECT_EQ(again.entries(), expected);
        EXPECT_EQ(lex->timeStamp, orta::kernel::ModificationTime(path_));
    }
}

TEST_F(LexFiles, TwoLexiconsOnOneFileWithinOneSecond) {
    Put("#LID 26226\r\nbase\r\n");
    Lexicon one, two;
    ASSERT_EQ(one.Open(path_), 0);
    ASSERT_EQ(two.Open(path_), 0);
    for (int i = 0; i < 4; ++i) {
        Lexicon &writer = i % 2 ? two : one;
        const std::string word = "w" + std::to_string(i);
        ASSERT_EQ(orta::TLex_Add(writer.get(), word.c_str(), IgnoreAction, nullptr), 0);
    }
    EXPECT_EQ(ReadBytes(path_), "#LID 26226\r\nbase\ti\r\nw0\ti\r\nw1\ti\r\nw2\ti\r\nw3\ti\r\n");
    ASSERT_EQ(orta::TLex_Delete(one.get(), "w3"), 0);
    ASSERT_EQ(orta::TLex_Delete(two.get(), "w0"), 0);
    EXPECT_EQ(ReadBytes(path_), "#LID 26226\r\nbase\ti\r\nw1\ti\r\nw2\ti\r\n");
}

// Adding a word that another writer has meanwhile written with another action replaces it: the file
// is read first, and then the entry found in it gives way.
TEST_F(LexFiles, AddReReadsBeforeReplacingTheExistingEntry) {
    Put("#LID 26226\r\nteh\tathe\r\n");
    Lexicon one, two;
    ASSERT_EQ(one.Open(path_), 0);
    ASSERT_EQ(two.Open(path_), 0);
    ASSERT_EQ(orta::TLex_Add(two.get(), "zzz", IgnoreAction, nullptr), 0);
    ASSERT_EQ(orta::TLex_Add(one.get(), "teh", IgnoreAction, nullptr), 0);
    EXPECT_EQ(one.entries(), std::vector<Entry>({{"teh", 105, ""}, {"zzz", 105, ""}}));
    EXPECT_EQ(ReadBytes(path_), "#LID 26226\r\nteh\ti\r\nzzz\ti\r\n");
}

// A delete that re-reads and then finds nothing to delete still knows the file as it read it: the
// next change does not read it once more (which would lose what is only in memory).
TEST_F(LexFiles, DeleteOfAWordAnotherWriterRemovedIsNotFound) {
    for (const int64_t later : {5, 0}) {
        SCOPED_TRACE(later ? "newer file" : "another file within the second");
        Put("#LID 26226\r\nabc\r\nkeep\r\n");
        Lexicon lex;
        ASSERT_EQ(lex.Open(path_), 0);
        ReplaceFromOutside(path_, "#LID 26226\r\nkeep\r\n", lex->timeStamp + later);
        const std::string bytes = ReadBytes(path_);
        LogFile log;
        EXPECT_EQ(orta::TLex_Delete(lex.get(), "abc"), ORTA_ERR_NOT_FOUND);
        EXPECT_EQ(log.Lines(), std::vector<std::string>({"abc not found"}));
        EXPECT_EQ(lex.entries(), std::vector<Entry>({{"keep", 105, ""}}));
        EXPECT_EQ(ReadBytes(path_), bytes);
        EXPECT_EQ(lex->timeStamp, orta::kernel::ModificationTime(path_));
        ASSERT_EQ(orta::TLex_Insert(lex.get(), "mem", IgnoreAction, nullptr), 0);
        ASSERT_EQ(orta::TLex_Add(lex.get(), "k", IgnoreAction, nullptr), 0);
        EXPECT_EQ(ReadBytes(path_), "#LID 26226\r\nk\ti\r\nkeep\ti\r\nmem\ti\r\n");
    }
}

TEST_F(LexFiles, ClearDoesNotReReadFirst) {
    Put("#LID 26226\r\nabc\r\n");
    Lexicon lex;
    ASSERT_EQ(lex.Open(path_), 0);
    ReplaceFromOutside(path_, "#LID 2057\r\nabc\r\nother\r\n", lex->timeStamp + 5);
    ASSERT_EQ(orta::TLex_Clear(lex.get()), 0);
    EXPECT_EQ(lex->count, 0u);
    EXPECT_EQ(ReadBytes(path_), "#LID 26226\r\n");
}

TEST_F(LexFiles, ReReadThatCannotOpenTheFileStopsTheChange) {
    Put("#LID 26226\r\nabc\r\n");
    Lexicon lex;
    ASSERT_EQ(lex.Open(path_), 0);
    const std::vector<Entry> before = lex.entries();
    ASSERT_EQ(unlink(path_.c_str()), 0);
    ASSERT_EQ(mkdir(path_.c_str(), 0700), 0);
    SetModified(path_, lex->timeStamp + 10);
    for (int op = 0; op < 2; ++op) {
        SCOPED_TRACE(op ? "delete" : "add");
        LogFile log;
        const int16_t rc =
            op ? orta::TLex_Delete(lex.get(), "abc") : orta::TLex_Add(lex.get(), "k", IgnoreAction, nullptr);
        EXPECT_EQ(rc, ORTA_ERR_FILE_OPEN);
        EXPECT_EQ(log.Lines(), std::vector<std::string>({"syncLexFile: file open error; file=" + path_}));
        EXPECT_EQ(lex.entries(), before);
        EXPECT_EQ(Names(dir_.path()), std::vector<std::string>({"user.tlx", "user.tlx.lock"}));
        EXPECT_TRUE(Names(path_).empty());
    }
}

// ---- Processes at once -------------------------------------------------------------------------------

// Starts a child that holds the dictionary's lock until Release (or until it is killed), so that the
// lock's holder is another process, as it is for real.
class LockHolder {
  public:
    explicit LockHolder(const std::string &path) {
        int ready[2];
        if (pipe(ready) != 0 || pipe(release_) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(ready[0]);
            close(release_[1]);
            orta::kernel::FileLock lock(path);
            const char ok = lock.Lock(5000) ? 'y' : 'n';
            if (write(ready[1], &ok, 1) != 1) _exit(1);
            char c;
            while (read(release_[0], &c, 1) < 0 && errno == EINTR) {
            }
            _exit(0);
        }
        close(ready[1]);
        close(release_[0]);
        char ok = 0;
        if (read(ready[0], &ok, 1) == 1) held_ = ok == 'y';
        close(ready[0]);
    }
    ~LockHolder() { Release(); }
    bool held() const { return held_; }
    pid_t pid() const { return pid_; }
    void Release() {
        if (pid_ <= 0) return;
        close(release_[1]);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

  private:
    int release_[2] = {-1, -1};
    pid_t pid_ = -1;
    bool held_ = false;
};

// The time a change waits for the lock, shortened for a test and put back after it.
class ShortLockWait {
  public:
    explicit ShortLockWait(int ms) : saved_(orta::g_lexLockWaitMs) { orta::g_lexLockWaitMs = ms; }
    ~ShortLockWait() { orta::g_lexLockWaitMs = saved_; }

  private:
    int saved_;
};

// Four processes add their own words to one dictionary at the same moment, each through its own
// lexicon, and delete some of them again: no process may write another's words away. Each change holds
// the dictionary's lock from its re-read to its replacement; without it, most words were lost. Every
// word a process was told it added (and did not delete) must be in the file at the end, and every word
// it was told it deleted must not; the comment of the file stays too.
TEST(ProcessesAtOnce, EveryAcknowledgedWordIsInTheFile) {
    constexpr int kProcesses = 4, kWords = 300, kRounds = 3;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        TempDir dir;
        const std::string path = dir.File("user.dic");
        WriteBytes(path, "#LID 24941\r\n# shared by four\r\nbase\r\n");
        int ready[2], go[2];
        ASSERT_EQ(pipe(ready), 0);
        ASSERT_EQ(pipe(go), 0);
        std::vector<pid_t> children;
        for (int p = 0; p < kProcesses; ++p) {
            const pid_t pid = fork();
            ASSERT_GE(pid, 0);
            if (pid != 0) {
                children.push_back(pid);
                continue;
            }
            close(ready[0]);
            close(go[1]);
            // Words of this process only, in an order of this round's seed.
            std::mt19937 random(static_cast<unsigned>(7919 * round + p));
            std::vector<std::string> words;
            for (int i = 0; i < kWords; ++i)
                words.push_back(std::string(1, static_cast<char>('a' + p)) + "w" + std::to_string(i));
            std::shuffle(words.begin(), words.end(), random);
            FILE *report = fopen(dir.File("report" + std::to_string(p)).c_str(), "w");
            TLex lex;
            if (!report || orta::TLex_Open(&lex, path.c_str()) != 0) _exit(2);
            char c;
            if (write(ready[1], "r", 1) != 1 || read(go[0], &c, 1) != 0) _exit(3);  // all start at once
            for (size_t i = 0; i < words.size(); ++i) {
                const int16_t added = orta::TLex_Add(&lex, words[i].c_str(), IgnoreAction, nullptr);
                fprintf(report, added == 0 ? "+%s\n" : "!%s %d\n", words[i].c_str(), added);
                if (added == 0 && random() % 5 == 0) {
                    const int16_t deleted = orta::TLex_Delete(&lex, words[i].c_str());
                    fprintf(report, deleted == 0 ? "-%s\n" : "!%s %d\n", words[i].c_str(), deleted);
                }
            }
            orta::TLex_Close(&lex);
            fclose(report);
            _exit(0);
        }
        close(ready[1]);
        close(go[0]);
        for (int p = 0; p < kProcesses; ++p) {
            char c;
            ASSERT_EQ(read(ready[0], &c, 1), 1) << "a process could not open the dictionary";
        }
        close(ready[0]);
        close(go[1]);
        for (const pid_t pid : children) {
            int status = 0;
            ASSERT_EQ(waitpid(pid, &status, 0), pid);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        }
        Lexicon lex;
        ASSERT_EQ(lex.Open(path), 0);
        std::set<std::string> inFile;
        for (const Entry &e : lex.entries())
            inFile.insert(e.word);
        EXPECT_TRUE(inFile.count("base"));
        std::set<std::string> added, deleted;  // by the last answer for each word
        for (int p = 0; p < kProcesses; ++p) {
            std::istringstream report(ReadBytes(dir.File("report" + std::to_string(p))));
            for (std::string line; std::getline(report, line);) {
                EXPECT_NE(line[0], '!') << "a change failed: " << line;
                const std::string word = line.substr(1);
                if (line[0] == '+') {
                    added.insert(word);
                    deleted.erase(word);
                } else if (line[0] == '-') {
                    deleted.insert(word);
                    added.erase(word);
                }
            }
        }
        EXPECT_GT(deleted.size(), 0u);
        for (const std::string &word : added)
            EXPECT_TRUE(inFile.count(word)) << word << " was added but is not in the file";
        for (const std::string &word : deleted)
            EXPECT_FALSE(inFile.count(word)) << word << " was deleted but is in the file";
        EXPECT_EQ(inFile.size(), added.size() + 1);
        EXPECT_NE(ReadBytes(path).find("\r\n# shared by four\r\nbase\ti\r\n"), std::string::npos);
    }
}

// A change that can't have the lock within its wait fails without touching the file, and says which
// lock and which process holds it; once the lock is free, the same change goes through.
// Two programs making the same missing dictionary at once: the one that waited for the other's lock
// finds the dictionary made and says it exists (as if it had been there from the start), so that it
// opens it; it never fails to make it, and never writes over it.
TEST(ProcessesAtOnce, ADictionaryMadeWhileWaitingForTheLockExists) {
    TempDir dir;
    const std::string path = dir.File("user.dic");
    // The maker starts first, so that it holds nothing of the lock holder's; it makes the dictionary
    // once told to.
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(go[1]);
        char c;
        if (read(go[0], &c, 1) != 1) _exit(3);
        TLex lex;
        const int16_t made = orta::TLex_Create(&lex, path.c_str(), 0x7878);
        orta::TLex_Close(&lex);
        _exit(made == ORTA_ERR_FILE_EXISTS ? 0 : made == 0 ? 1 : 2);
    }
    close(go[0]);
    LockHolder holder(path);
    ASSERT_TRUE(holder.held());
    ASSERT_EQ(write(go[1], "g", 1), 1);
    close(go[1]);
    usleep(200000);  // the maker has looked for the file and waits for the lock
    const std::string made = "#LID 24941\r\nkept\r\n";
    WriteBytes(path, made);
    holder.Release();
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: it wrote over the file, 2: it failed";
    EXPECT_EQ(ReadBytes(path), made);
}

TEST(ProcessesAtOnce, AChangeThatCannotHaveTheLockIsRefused) {
    const std::string file = "#LID 24941\r\napple\r\nbanana\r\n";
    struct Case {
        const char *name;
        std::function<int16_t(TLex *)> run;
        std::vector<Entry> after;  // memory after the failure
        std::string written;       // the file once the lock is free
    };
    const Case cases[] = {
        {"add",
         [](TLex *l) { return orta::TLex_Add(l, "cherry", IgnoreAction, nullptr); },
         {{"apple", 105, ""}, {"banana", 105, ""}},
         "#LID 24941\r\napple\ti\r\nbanana\ti\r\ncherry\ti\r\n"},
        {"delete",
         [](TLex *l) { return orta::TLex_Delete(l, "apple"); },
         {{"apple", 105, ""}, {"banana", 105, ""}},
         "#LID 24941\r\nbanana\ti\r\n"},
        // Memory is empty after a failed clear, as after any failed clear; the next change reads the file.
        {"clear", [](TLex *l) { return orta::TLex_Clear(l); }, {}, "#LID 24941\r\n"},
    };
    ShortLockWait wait(50);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.File("user.dic");
        WriteBytes(path, file);
        Lexicon lex;
        ASSERT_EQ(lex.Open(path), 0);
        LockHolder holder(path);
        ASSERT_TRUE(holder.held());
        LogFile log;
        orta::kernel::ClearFileError();
        EXPECT_EQ(c.run(lex.get()), ORTA_ERR_FILE_WRITE);
        const std::string reason =
            "gave up waiting for the lock " + path + ".lock, held by process " + std::to_string(holder.pid());
        EXPECT_EQ(log.Lines(), std::vector<std::string>({"can't lock " + path + ": " + reason}));
        EXPECT_EQ(orta::kernel::LastFileError(), reason);
        EXPECT_EQ(ReadBytes(path), file);
        EXPECT_EQ(lex.entries(), c.after);
        holder.Release();
        ASSERT_EQ(c.run(lex.get()), 0);
        EXPECT_EQ(ReadBytes(path), c.written);
    }
}

// A lock file that can't be made or used stops every change, and the creation of a dictionary, before
// anything is written: without it the change could write another process's words away.
TEST(ProcessesAtOnce, ALockThatCannotBeMadeStopsTheChange) {
    struct Case {
        const char *name;
        std::function<void(const std::string &lockPath)> plant;
        std::string reason;  // after the lock's path
    };
    const Case cases[] = {
        {"a directory", [](const std::string &p) { ASSERT_EQ(mkdir(p.c_str(), 0700), 0); }, "Is a directory"},
        {"a link", [](const std::string &p) { ASSERT_EQ(symlink("elsewhere", p.c_str()), 0); },
         "Too many levels of symbolic links"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.File("user.dic"), lockPath = path + ".lock";
        const std::string file = "#LID 24941\r\napple\r\n";
        WriteBytes(path, file);
        Lexicon lex;
        ASSERT_EQ(lex.Open(path), 0);
        c.plant(lockPath);
        const std::string reason = "cannot open the lock '" + lockPath + "': " + c.reason;
        for (int op = 0; op < 3; ++op) {
            SCOPED_TRACE(op);
            LogFile log;
            const int16_t rc = op == 0   ? orta::TLex_Add(lex.get(), "pear", IgnoreAction, nullptr)
                               : op == 1 ? orta::TLex_Delete(lex.get(), "apple")
                                         : orta::TLex_Clear(lex.get());
            EXPECT_EQ(rc, ORTA_ERR_FILE_WRITE);
            EXPECT_EQ(log.Lines(), std::vector<std::string>({"can't lock " + path + ": " + reason}));
            EXPECT_EQ(ReadBytes(path), file);
        }
        const std::string fresh = dir.File("new.dic");
        c.plant(fresh + ".lock");
        LogFile log;
        Lexicon created;
        EXPECT_EQ(created.Create(fresh.c_str(), kAm), ORTA_ERR_FILE_CREATE);
        EXPECT_EQ(log.Lines(), std::vector<std::string>({"can't create " + fresh}));
        EXPECT_FALSE(Exists(fresh));
    }
}

// ---- Failed writes -----------------------------------------------------------------------------------

// Whether a path is one of the file layer's temporary files beside the dictionary.
bool IsTemporaryFileBeside(const std::string &temp, const std::string &path) {
    return orta::kernel::DirectoryOf(temp) == orta::kernel::DirectoryOf(path) &&
           orta::kernel::IsTemporaryFileName(orta::kernel::FileNameOf(temp));
}

struct WriteOp {
    const char *name;
    std::string file;                    // the file before
    std::function<int16_t(TLex *)> run;  // the change
    std::string written;                 // the file after the change succeeds
    bool empties;                        // a failed change leaves memory empty (clear)
};

// A dictionary of some 200 KiB, so that writing it takes more than one call of each write.
std::string BigDictionary() {
    std::string lines;
    char line[64];
    for (int i = 0; i < 5000; ++i) {
        snprintf(line, sizeof line, "w%04d\tc%s\r\n", i,
                 std::string(30, static_cast<char>('a' + i % 26)).c_str());
        lines += line;
    }
    return lines;
}

const std::vector<WriteOp> &WriteOps() {
    static const std::vector<WriteOp> ops = {
        {"add to a big dictionary", "#LID 26226\r\n" + BigDictionary(),
         [](TLex *l) { return orta::TLex_Add(l, "new", ConditionalChange, "neu"); },
         "#LID 26226\r\nnew\tcneu\r\n" + BigDictionary(), false},
        {"add a new word", "#LID 26226\r\nteh\tathe\r\nzut\r\n",
         [](TLex *l) { return orta::TLex_Add(l, "new", ConditionalChange, "neu"); },
         "#LID 26226\r\nnew\tcneu\r\nteh\tathe\r\nzut\ti\r\n", false},
        {"add over an existing word", "#LID 26226\r\nteh\tathe\r\nzut\r\n",
         [](TLex *l) { return orta::TLex_Add(l, "teh", IgnoreAction, nullptr); },
         "#LID 26226\r\nteh\ti\r\nzut\ti\r\n", false},
        {"delete", "#LID 26226\r\nteh\tathe\r\nzut\r\n", [](TLex *l) { return orta::TLex_Delete(l, "zut"); },
         "#LID 26226\r\nteh\tathe\r\n", false},
        {"delete the second of a case pair", "#LID 26226\r\nApple\tcApfel\r\napple\tapomme\r\n",
         [](TLex *l) { return orta::TLex_Delete(l, "apple"); }, "#LID 26226\r\nApple\tcApfel\r\n", false},
        {"clear", "#LID 26226\r\nteh\tathe\r\nzut\r\n", [](TLex *l) { return orta::TLex_Clear(l); },
         "#LID 26226\r\n", true},
        {"add to a plain list", "apple\r\nbanana\r\n",
         [](TLex *l) { return orta::TLex_Add(l, "cherry", AutoChange, "cherries"); },
         "apple\r\nbanana\r\ncherry\r\n", false},
    };
    return ops;
}

// Every step of the write fails in turn (each call of a step that a write makes more than once, too):
// the file keeps its bytes, memory is as before the change, the result and the log line say which
// step failed, and no temporary file is left. The same change then succeeds once the fault is gone.
TEST_F(LexFiles, EveryFailingWriteStepLeavesFileAndMemoryAsTheyWere) {
    struct Step {
        const char *name;
        FileStep step;
        int16_t result;
    };
    const Step steps[] = {
        {"create", FileStep::kCreate, ORTA_ERR_FILE_CREATE},
        {"write", FileStep::kWrite, ORTA_ERR_FILE_WRITE},
        {"flush", FileStep::kFlush, ORTA_ERR_FILE_WRITE},
        {"rename", FileStep::kRename, ORTA_ERR_FILE_WRITE},
    };
    for (const WriteOp &op : WriteOps()) {
        for (const Step &s : steps) {
            bool succeeded = false;
            for (int after = 0; after < 40 && !succeeded; ++after) {
                SCOPED_TRACE(std::string(op.name) + ", " + s.name + " fails after " + std::to_string(after));
                TempDir dir;
                const std::string path = dir.File("user.tlx");
                WriteBytes(path, op.file);
                SetModified(path, CurrentTime() - 100);
                Lexicon lex;
                ASSERT_EQ(lex.Open(path), 0);
                const std::vector<Entry> before = lex.entries();
                LogFile log;
                FailFileStep(s.step, after);
                const int16_t rc = op.run(lex.get());
                ClearFileFaults();
                if (rc == 0) {
                    // The write needs fewer calls of this step: the switch was never reached.
                    EXPECT_GT(after, 0) << "the first call of the step did not fail the change";
                    EXPECT_EQ(ReadBytes(path), op.written);
                    succeeded = true;
                    break;
                }
                EXPECT_EQ(rc, s.result);
                EXPECT_EQ(ReadBytes(path), op.file);
                EXPECT_EQ(lex.entries(), op.empties ? std::vector<Entry>{} : before);
                EXPECT_EQ(Names(dir.path()), std::vector<std::string>({"user.tlx", "user.tlx.lock"}));
                const std::vector<std::string> lines = log.Lines();
                ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
                const std::string &line = lines[0];
                std::string temp;
                if (s.step == FileStep::kCreate) {
                    const std::string head = "error opening ";
                    EXPECT_EQ(line.substr(0, head.size()), head) << line;
                    temp = line.substr(std::min(head.size(), line.size()));
                } else if (s.step == FileStep::kRename) {
                    const std::string head = "can't rename ", tail = " to " + path;
                    EXPECT_EQ(line.substr(0, head.size()), head) << line;
                    ASSERT_GT(line.size(), head.size() + tail.size()) << line;
                    EXPECT_EQ(line.substr(line.size() - tail.size()), tail) << line;
                    temp = line.substr(head.size(), line.size() - head.size() - tail.size());
                } else {
                    const std::string tail = ": file write err";
                    ASSERT_GT(line.size(), tail.size()) << line;
                    EXPECT_EQ(line.substr(line.size() - tail.size()), tail) << line;
                    temp = line.substr(0, line.size() - tail.size());
                }
                // A create that fails names the file it was to be made beside.
                EXPECT_TRUE(s.step == FileStep::kCreate ? temp == path : IsTemporaryFileBeside(temp, path))
                    << "temporary file " << temp;

                // Memory and file agree again: the same change now succeeds and writes what it should.
                ASSERT_EQ(op.run(lex.get()), 0);
                EXPECT_EQ(ReadBytes(path), op.written);
                EXPECT_EQ(Names(dir.path()), std::vector<std::string>({"user.tlx", "user.tlx.lock"}));
            }
            EXPECT_TRUE(succeeded) << op.name << ", " << s.name << ": the change never got through";
        }
    }
}

// Once the file has gone from outside, every change is refused and the path stays empty.
TEST_F(LexFiles, FileRemovedFromOutsideRefusesEveryChange) {
    for (const WriteOp &op : WriteOps()) {
        SCOPED_TRACE(op.name);
        TempDir dir;
        const std::string path = dir.File("user.tlx");
        WriteBytes(path, op.file);
        SetModified(path, CurrentTime() - 100);
        Lexicon lex;
        ASSERT_EQ(lex.Open(path), 0);
        const std::vector<Entry> before = lex.entries();
        ASSERT_EQ(unlink(path.c_str()), 0);
        for (int attempt = 0; attempt < 2; ++attempt) {
            LogFile log;
            EXPECT_EQ(op.run(lex.get()), ORTA_ERR_FILE_WRITE);
            EXPECT_EQ(log.Lines(), std::vector<std::string>({"can't remove " + path}));
            EXPECT_EQ(lex.entries(), op.empties ? std::vector<Entry>{} : before);
            EXPECT_FALSE(Exists(path));
            EXPECT_TRUE(Names(dir.path()).empty());
        }
    }
}

}  // namespace

// ---- Faults that would lose or corrupt a user's words ------------------------------------------------

namespace {

// A dictionary with three words on disk, opened.
struct ThreeWords {
    TempDir dir;
    std::string path = dir.File("user.dic");
    Lexicon lex;
    ThreeWords() {
        WriteBytes(path, "#LID 24941\r\napple\r\nbanana\r\ncherry\r\n");
        EXPECT_EQ(lex.Open(path), 0);
    }
};

TEST(UserWordsAreNeverLost, AFailedClearDoesNotLetTheNextAddWriteTheWordsAway) {
    ThreeWords d;
    FailFileStep(FileStep::kRename);
    EXPECT_EQ(orta::TLex_Clear(d.lex.get()), ORTA_ERR_FILE_WRITE);
    ClearFileFaults();
    EXPECT_EQ(d.lex->count, 0u);  // memory stays empty, as the clear asked
    // The next change reads the file again first, so the words it still holds survive.
    EXPECT_EQ(orta::TLex_Add(d.lex.get(), "date", IgnoreAction, nullptr), 0);
    EXPECT_EQ(ReadBytes(d.path), "#LID 24941\r\napple\ti\r\nbanana\ti\r\ncherry\ti\r\ndate\ti\r\n");
}

// Words that a file line cannot hold are refused for a dictionary with a file: written, they would
// come back as other words, other actions or a comment. A temporary lexicon keeps them.
TEST(UserWordsAreNeverLost, WordsTheFileCannotHoldAreRefused) {
    ThreeWords d;
    const std::pair<std::string, const char *> cases[] = {
        {"ab\ncd", nullptr}, {"ab\rcd", nullptr}, {"x\ty", nullptr},
        {"#tag", nullptr},   {"", nullptr},       {"teh", "the\r\nzzz"},
    };
    const std::string before = ReadBytes(d.path);
    for (const auto &[word, other] : cases) {
        LogFile log;
        EXPECT_EQ(orta::TLex_Add(d.lex.get(), word.c_str(), AutoChange, other), ORTA_ERR_FILE_WRITE)
            << orta_test::Show(word);
        EXPECT_EQ(log.Raw().substr(9), "TLex_Add: " + word + " can't be stored in " + d.path + "\n");
    }
    EXPECT_EQ(ReadBytes(d.path), before);
    EXPECT_EQ(d.lex->count, 3u);
    EXPECT_EQ(orta::TLex_Add(d.lex.get(), "a#b", IgnoreAction, "tab\tin the other word is fine"), 0);
    Lexicon temp;
    ASSERT_EQ(temp.Create(nullptr, kAm), 0);
    EXPECT_EQ(orta::TLex_Add(temp.get(), "x\ty", IgnoreAction, nullptr), 0);
}

// A file listing a word twice: adding replaces both entries, deleting removes both, and a delete
// that can't be written puts both back.
TEST(UserWordsAreNeverLost, EveryEntryOfAWordIsReplacedOrDeleted) {
    TempDir dir;
    const std::string path = dir.File("user.dic");
    WriteBytes(path, "#LID 24941\r\nteh\tathe\r\nteh\tatee\r\n");
    Lexicon lex;
    ASSERT_EQ(lex.Open(path), 0);
    FailFileStep(FileStep::kWrite);
    EXPECT_EQ(orta::TLex_Delete(lex.get(), "teh"), ORTA_ERR_FILE_WRITE);
    EXPECT_EQ(lex.entries(), std::vector<Entry>({{"teh", 'a', "tee"}, {"teh", 'a', "the"}}));
    EXPECT_EQ(orta::TLex_Add(lex.get(), "teh", IgnoreAction, nullptr), 0);
    EXPECT_EQ(lex.entries(), std::vector<Entry>({{"teh", 'i', ""}}));
    EXPECT_EQ(orta::TLex_Delete(lex.get(), "teh"), 0);
    EXPECT_EQ(ReadBytes(path), "#LID 24941\r\n");
}

TEST(UserWordsAreNeverLost, AReadErrorIsNotTakenForTheEndOfTheFile) {
    Lexicon lex;
    LogFile log;
    // Reading this file fails past its start; taken as a short file, the next change would write the
    // loss back.
    EXPECT_EQ(lex.Open("/proc/self/mem"), ORTA_ERR_FILE_READ);
    EXPECT_EQ(log.Lines(), std::vector<std::string>({"/proc/self/mem: read error"}));
}

// No dictionary is left behind; its lock stays, as every dictionary's lock does (removed, another process
// waiting on it could take it while a third made a new one).
TEST(UserWordsAreNeverLost, AFailedCreateLeavesNoFileBehind) {
    for (FileStep step : {FileStep::kWrite, FileStep::kFlush, FileStep::kRename}) {
        TempDir dir;
        const std::string path = dir.File("new.dic");
        Lexicon lex;
        FailFileStep(step);
        EXPECT_LT(lex.Create(path.c_str(), 0x7878), 0);
        ClearFileFaults();
        EXPECT_EQ(Names(dir.path()), std::vector<std::string>({"new.dic.lock"})) << static_cast<int>(step);
    }
}

// Paths longer than a lexicon keeps are refused: cut, they would name another file.
TEST(UserWordsAreNeverLost, PathsTooLongToKeepAreRefused) {
    TempDir dir;
    std::string folder = dir.path();
    while (folder.size() < 400) {
        folder += "/" + std::string(100, 'd');
        ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    }
    const std::string kept = folder + "/" + std::string(515 - folder.size() - 1, 'f');
    ASSERT_EQ(kept.size(), 515u);
    const std::string longer = kept + ".bak";
    WriteBytes(kept, "victim\n");
    WriteBytes(longer, "word\n");
    Lexicon open, create;
    EXPECT_EQ(open.Open(longer), ORTA_ERR_FILE_OPEN);
    EXPECT_EQ(create.Create((longer + "2").c_str(), kAm), ORTA_ERR_FILE_CREATE);
    EXPECT_EQ(ReadBytes(kept), "victim\n");
    Lexicon exact;
    EXPECT_EQ(exact.Open(kept), 0);  // 515 characters are kept whole
}

TEST(UserWordsAreNeverLost, ADictionaryReachedThroughALinkIsWrittenWhereItPoints) {
    TempDir dir;
    ASSERT_EQ(mkdir(dir.File("real").c_str(), 0700), 0);
    const std::string real = dir.File("real/user.dic"), link = dir.File("link.dic");
    WriteBytes(real, "#LID 24941\r\napple\r\n");
    ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
    Lexicon lex;
    ASSERT_EQ(lex.Open(link), 0);
    EXPECT_EQ(orta::TLex_Add(lex.get(), "pear", IgnoreAction, nullptr), 0);
    struct stat st;
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(ReadBytes(real), "#LID 24941\r\napple\ti\r\npear\ti\r\n");
    EXPECT_EQ(Names(dir.File("real")), std::vector<std::string>({"user.dic", "user.dic.lock"}));
}

TEST(UserWordsAreNeverLost, AReadOnlyDictionaryIsNotReplaced) {
    ThreeWords d;
    ASSERT_EQ(chmod(d.path.c_str(), 0444), 0);
    LogFile log;
    EXPECT_EQ(orta::TLex_Add(d.lex.get(), "date", IgnoreAction, nullptr), ORTA_ERR_FILE_WRITE);
    EXPECT_EQ(log.Lines(), std::vector<std::string>({"can't remove " + d.path}));
    EXPECT_EQ(ReadBytes(d.path), "#LID 24941\r\napple\r\nbanana\r\ncherry\r\n");
    EXPECT_EQ(d.lex->count, 3u);
}

// A long file in reverse order reads into the same order as word-by-word insertion gives, equal
// words last-read first (reading sorts once instead of shifting the array for every line).
TEST(UserWordsAreNeverLost, ALongReversedFileReadsInOrder) {
    TempDir dir;
    const std::string path = dir.File("big.dic");
    std::string bytes = "#LID 24941\r\n";
    const int n = 50000;
    for (int i = n; i > 0; --i)
        bytes += "w" + std::to_string(100000 + i) + "\r\n";
    bytes += "w100001\tadup\r\n";
    WriteBytes(path, bytes);
    Lexicon lex;
    ASSERT_EQ(lex.Open(path), 0);
    const std::vector<Entry> entries = lex.entries();
    ASSERT_EQ(entries.size(), static_cast<size_t>(n + 1));
    EXPECT_EQ(entries[0], (Entry{"w100001", 'a', "dup"}));  // read last, so first among equals
    EXPECT_EQ(entries[1], (Entry{"w100001", 'i', ""}));
    EXPECT_EQ(entries.back(), (Entry{"w" + std::to_string(100000 + n), 'i', ""}));
    EXPECT_TRUE(std::is_sorted(entries.begin(), entries.end(),
                               [](const Entry &a, const Entry &b) { return a.word < b.word; }));
}

}  // namespace

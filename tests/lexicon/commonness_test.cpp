// Commonness classes in compressed lexicons (section 7): the writer and the reader round trip over short
// words, long segments and class tables of every size; files without the section; the open, which reads
// only the section's head and refuses a hostile one; the body checked and decoded on the first question,
// where damage and hostile bodies make the classes unavailable with one line and leave lookups alone.

#include <gtest/gtest.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/orta.h"
#include "lexicon/clex_bytes.h"
#include "lexicon/clex_damage.h"
#include "lexicon/commonness_coder.h"
#include "lexicon/compressed_lexicon.h"
#include "lexicon/compressed_writer.h"
#include "lexicon/crc32c.h"
#include "lexicon/lexicon_int.h"
#include "support/log_file.h"

namespace {

using orta::CLex;
using orta_test::Be32;
using orta_test::Int;
using orta_test::LogFile;
using orta_test::Section;
using orta_test::TempDir;
using orta_test::WriteBytes;

using Classes = std::unordered_map<std::string, uint8_t>;

std::string Build(const std::vector<std::string> &words, const Classes *classes,
                  orta::CLexWriteStats *stats = nullptr) {
    orta::CLexWriterOptions options;
    options.commonness = classes;
    std::string image, error;
    EXPECT_TRUE(orta::BuildCLex(words, options, &image, stats, &error)) << error;
    return image;
}

// Short words, a chain of prefixes, and a segment of 300 words (far beyond its checkpoints' spacing).
std::vector<std::string> FixtureWords() {
    std::vector<std::string> words = {"a",     "I",         "an",       "ab",      "\xE0",
                                      "cab",   "cabin",     "cabins",   "cabinet", "cabinets",
                                      "cable", "\xE9t\xE9", "\xE9tais", "Paris",   "par"};
    for (int i = 0; i < 300; ++i)
        words.push_back("con" + std::to_string(i * 7919 % 1000) + (i % 2 ? "s" : ""));
    return words;
}

class Commonness : public ::testing::Test {
  protected:
    std::string Write(const std::string &bytes) {
        const std::string path = dir_.File("lex.clx");
        WriteBytes(path, bytes);
        return path;
    }
    TempDir dir_;
    LogFile log_;
};

TEST_F(Commonness, EveryWordGetsBackItsClassWhateverTheClassTable) {
    const std::vector<std::string> words = FixtureWords();
    auto classed = [&](auto classOf) {
        Classes c;
        for (size_t i = 0; i < words.size(); ++i)
            if (classOf(i) != 0) c[words[i]] = static_cast<uint8_t>(classOf(i));
        return c;
    };
    const struct {
        const char *name;
        Classes classes;
    } cases[] = {
        {"no word has a class", {}},
        {"every word one class", classed([](size_t) { return 50; })},
        {"a few classes, some words none",
         classed([](size_t i) { return i % 4 == 0 ? 0 : 10 + 10 * (i % 3); })},
        {"every class 1 to 99", classed([](size_t i) { return 1 + i % 99; })},
        {"only the short words", classed([&](size_t i) { return words[i].size() < 3 ? 20 + i : 0; })},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        orta::CLexWriteStats stats;
        const std::string path = Write(Build(words, &c.classes, &stats));
        EXPECT_EQ(stats.classedWords, c.classes.size());
        for (uint32_t budget : {0u, 1024u}) {  // with a budget, segments come and go between questions
            log_.Clear();
            CLex lex;
            ASSERT_EQ(orta::CLex_Open(&lex, path.c_str(), budget), 0) << log_.Raw();
            ASSERT_NE(lex.commonnessAt, 0u);
            EXPECT_EQ(lex.commonness, nullptr);  // nothing of the body until the first question
            for (const std::string &w : words) {
                const auto it = c.classes.find(w);
                EXPECT_EQ(orta::CLex_Commonness(&lex, w.c_str()), it == c.classes.end() ? 0 : it->second)
                    << w;
            }
            EXPECT_EQ(lex.commonnessWords, words.size());
            for (const char *missing : {"b", "ca", "cabi", "cabbage", "con", "con999x", "CAB", "zzzz"})
                EXPECT_EQ(orta::CLex_Commonness(&lex, missing), 0) << missing;
            EXPECT_TRUE(log_.Lines().empty()) << log_.Raw();
        }
    }
}

TEST_F(Commonness, AFileWithoutTheSectionOpensAndAnswersAsBefore) {
    const std::vector<std::string> words = FixtureWords();
    const std::string plain = Build(words, nullptr);
    EXPECT_EQ(orta_test::FindSection(plain, 7).at, std::string::npos);  // only when given classes
    const Classes classes = {{"cab", 10}};
    const std::string withClasses = Build(words, &classes);
    // The same file apart from section 7 and the checksum of the tables.
    EXPECT_EQ(orta_test::WithoutSection(orta_test::WithoutSection(withClasses, 7), 6),
              orta_test::WithoutSection(plain, 6));

    const std::string path = Write(plain);
    const std::vector<orta_test::CLexProbe> probes = orta_test::ProbesFor(words, 3);
    const orta_test::CLexAnswers before = orta_test::Answers(path, probes);
    ASSERT_EQ(before.opened, 0);
    EXPECT_EQ(orta_test::Answers(Write(withClasses), probes), before);

    Write(plain);
    log_.Clear();
    CLex lex;
    ASSERT_EQ(orta::CLex_Open(&lex, path.c_str(), 0), 0);
    EXPECT_EQ(orta::CLex_LoadCommonness(&lex), ORTA_ERR_NOT_FOUND);
    EXPECT_EQ(orta::CLex_Commonness(&lex, "cab"), 0);
    EXPECT_TRUE(log_.Lines().empty()) << log_.Raw();

    // Through the lexicon interface: a text lexicon has no classes; a compressed one has its own.
    orta::LexRecord text;
    text.format = orta::kTextLex;
    EXPECT_EQ(orta::LexCommonness(&text, "cab"), 0);
    orta::LexRecord compressed;
    compressed.format = orta::kCompressedLex;
    CLex classed;
    ASSERT_EQ(orta::CLex_Open(&classed, Write(withClasses).c_str(), 0), 0);
    compressed.compressed = &classed;
    EXPECT_EQ(orta::LexCommonness(&compressed, "cab"), 10);
    EXPECT_EQ(orta::LexCommonness(&compressed, "cabin"), 0);
    compressed.compressed = nullptr;
}

// The writer's checksum of the tables is over every byte of section 7, as FORMAT.md defines it: what a
// reader that reads the section whole computes (the tests' own reading of the rule), although our open
// reads only the head and takes the body's part from it.
TEST_F(Commonness, TheChecksumOfTheTablesCoversTheBodyAsAReaderOfEveryByteComputesIt) {
    const Classes classes = {{"cab", 10}, {"cabin", 20}, {"a", 30}};
    const std::string written = Build(FixtureWords(), &classes);
    const orta_test::SectionSpan checksums = orta_test::FindSection(written, 6);
    ASSERT_NE(checksums.at, std::string::npos);
    EXPECT_EQ(orta_test::ChecksumSection(orta_test::WithoutSection(written, 6)),
              written.substr(checksums.at, checksums.size));
    // And the open agrees with it wherever section 7 stands.
    const std::string moved =
        orta_test::WithoutSection(written, 7) +
        written.substr(orta_test::FindSection(written, 7).at, orta_test::FindSection(written, 7).size);
    for (const std::string &bytes :
         {written, orta_test::WithChecksums(orta_test::WithoutSection(moved, 6))}) {
        log_.Clear();
        CLex lex;
        ASSERT_EQ(orta::CLex_Open(&lex, Write(bytes).c_str(), 0), 0) << log_.Raw();
        EXPECT_EQ(orta::CLex_Commonness(&lex, "cabin"), 20);
    }
}

// A file as the writer makes it with section 7's payload replaced, section 6 made again over it.
std::string WithCommonnessPayload(const std::string &written, const std::string &payload) {
    const orta_test::SectionSpan span = orta_test::FindSection(written, 7);
    std::string file = orta_test::WithoutSection(written, 6);
    file.replace(span.at, span.size, Section(7, payload));
    return orta_test::WithChecksums(file);
}

// The same, with a body whose head matches it.
std::string WithBody(const std::string &written, const std::string &body) {
    return WithCommonnessPayload(written, Int(orta::Crc32c(body.data(), body.size())) + body);
}

TEST_F(Commonness, OpenRefusesAHostileHeadAsItRefusesHostileChecksums) {
    const Classes classes = {{"cab", 10}};
    const std::string written = Build({"a", "cab", "cabin"}, &classes);
    const orta_test::SectionSpan span = orta_test::FindSection(written, 7);
    std::string wrongHead = written;
    wrongHead[span.at + 8] ^= 0x01;  // the head's checksum
    std::string second = written;
    second.insert(span.at, written.substr(span.at, span.size));
    const std::string unchecked = orta_test::WithoutSection(orta_test::WithoutSection(written, 6), 7);
    const struct {
        const char *name;
        std::string bytes;
        int16_t result;
        std::string line;  // after the path
    } cases[] = {
        {"no head", WithCommonnessPayload(written, ""), ORTA_ERR_LEX_FORMAT,
         ": commonness section length 0 holds no checksum"},
        {"a head of 3 bytes", WithCommonnessPayload(written, "abc"), ORTA_ERR_LEX_FORMAT,
         ": commonness section length 3 holds no checksum"},
        {"a second section 7", orta_test::WithChecksums(orta_test::WithoutSection(second, 6)),
         ORTA_ERR_LEX_FORMAT, ": section 7 occurs twice"},
        {"a body beyond the end of the file, section 7 last",
         unchecked + Int(7) + Int(1000) + written.substr(span.at + 8, span.size - 8), ORTA_ERR_LEX_FORMAT,
         ": section 7 runs past the end of the file"},
        {"a head cut off by the end of the file", unchecked + Int(7) + Int(4) + "ab", ORTA_ERR_LEX_FORMAT,
         ": section 7 runs past the end of the file"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        log_.Clear();
        CLex lex;
        const std::string path = Write(c.bytes);
        EXPECT_EQ(orta::CLex_Open(&lex, path.c_str(), 0), c.result);
        EXPECT_EQ(log_.Lines(), std::vector<std::string>{path + c.line});
        EXPECT_EQ(lex.index, nullptr);
        EXPECT_EQ(lex.commonnessAt, 0u);
    }
    // A changed head is damage to the tables, which the checksum of section 6 sees.
    log_.Clear();
    CLex lex;
    EXPECT_EQ(orta::CLex_Open(&lex, Write(wrongHead).c_str(), 0), ORTA_ERR_LEX_FORMAT);
    ASSERT_EQ(log_.Lines().size(), 1u);
    EXPECT_NE(log_.Lines()[0].find(": damaged tables: checksum 0x"), std::string::npos) << log_.Raw();
}

// Bodies that match their head but break a rule of the body: each makes the classes unavailable with its
// reason, once, and changes nothing else.
TEST_F(Commonness, AHostileBodyLeavesNoClassesOneLineAndLookupsAsTheyWere) {
    const std::vector<std::string> words = {"a", "cab", "cabin", "cable"};  // four words
    const Classes classes = {{"cab", 10}, {"cabin", 20}};
    const std::string written = Build(words, &classes);
    const orta_test::SectionSpan span = orta_test::FindSection(written, 7);
    const std::string body = written.substr(span.at + 12, span.size - 12);
    // A body of one class (10) whose every context has symbol 1 alone: no stream bits at all.
    auto oneClass = [](uint32_t count, const std::string &tables) {
        return std::string(1, static_cast<char>(count)) + orta_test::Hex("01 0A") + tables + Int(0);
    };
    const std::string certain = orta_test::Hex("01 01 01 01 01 01 01 01");  // 4 contexts: 1 symbol, gap 1
    const struct {
        const char *name;
        std::string body;
        std::string why;
    } cases[] = {
        {"empty", "", "the word count is cut off"},
        {"word count of six bytes", orta_test::Hex("FF FF FF FF FF 01"), "the word count is cut off"},
        {"more words than the file can hold", orta_test::Hex("FF FF 03 00"),
         "it claims more words than the file can hold"},
        {"class table cut off", orta_test::Hex("04 03 0A 14"), "the class table is cut off"},
        {"class table of 100", orta_test::Hex("04 64"), "the class table is cut off or longer than 99"},
        {"class 0", orta_test::Hex("04 01 00"), "the class table is not classes 1 to 99 in ascending order"},
        {"class 100", orta_test::Hex("04 01 64"),
         "the class table is not classes 1 to 99 in ascending order"},
        {"classes not ascending", orta_test::Hex("04 02 14 0A"),
         "the class table is not classes 1 to 99 in ascending order"},
        {"more symbols than there are", orta_test::Hex("04 01 0A 03"),
         "a context lists more symbols than there are"},
        {"a symbol beyond the table", orta_test::Hex("04 01 0A 01 02"),
         "a context lists a symbol beyond the class table"},
        {"frequencies of 4096 before the last", orta_test::Hex("04 01 0A 02 00 80 20 00"),
         "the frequencies of a context do not add up to 4096"},
        {"a frequency of 0", orta_test::Hex("04 01 0A 02 00 00 00"),
         "the frequencies of a context do not add up to 4096"},
        {"frequency tables cut off", orta_test::Hex("04 01 0A 01 01"), "the frequency tables are cut off"},
        {"a frequency cut off", orta_test::Hex("04 01 0A 02 00 80"), "the frequency tables are cut off"},
        {"no stream", oneClass(4, certain).substr(0, 11), "the stream ends early"},
        {"a word in a context with no symbols", oneClass(4, orta_test::Hex("01 01 00 00 00 00 00 00")),
         "the stream holds a symbol its context does not have"},
        {"fewer words covered than the file has", oneClass(3, certain),
         "the file has more words than it covers"},
        {"more words covered than the file has", oneClass(5, certain),
         "it covers more words than the file has"},
        {"a byte after the last word", oneClass(4, certain) + "x", "the stream goes on after the last word"},
        {"the stream cut short", body.substr(0, body.size() - 1), "the stream ends early"},
    };
    const std::vector<orta_test::CLexProbe> probes = orta_test::ProbesFor(words, 1);
    const orta_test::CLexAnswers original = orta_test::Answers(Write(written), probes);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Write(WithBody(written, c.body));
        log_.Clear();
        CLex lex;
        ASSERT_EQ(orta::CLex_Open(&lex, path.c_str(), 0), 0) << log_.Raw();
        EXPECT_EQ(orta::CLex_LoadCommonness(&lex), ORTA_ERR_LEX_FORMAT);
        EXPECT_EQ(log_.Lines(), std::vector<std::string>{path + ": commonness unavailable: " + c.why});
        for (const std::string &w : words)
            EXPECT_EQ(orta::CLex_Commonness(&lex, w.c_str()), 0) << w;
        EXPECT_EQ(orta::CLex_LoadCommonness(&lex), ORTA_ERR_LEX_FORMAT);
        EXPECT_EQ(log_.Lines().size(), 1u) << log_.Raw();  // said once
        EXPECT_EQ(lex.commonness, nullptr);
        EXPECT_EQ(orta_test::Answers(path, probes), original);
    }
    // The well-formed one-class body reads: the hand-made bodies above differ from it in one thing each.
    const std::string path = Write(WithBody(written, oneClass(4, certain)));
    CLex lex;
    ASSERT_EQ(orta::CLex_Open(&lex, path.c_str(), 0), 0);
    EXPECT_EQ(orta::CLex_LoadCommonness(&lex), 0) << log_.Raw();
    EXPECT_EQ(orta::CLex_Commonness(&lex, "cable"), 10);
}

// Every single bit flip of a file with classes is refused at open, or leaves the classes as they were,
// or makes them unavailable with a line: never other classes. Lookups are judged as in the reader's sweep.
TEST_F(Commonness, EverySingleBitFlipLeavesTheClassesOrMakesThemUnavailable) {
    const std::vector<std::string> words = {"a",      "I",     "an",  "cab",    "cabin",
                                            "cabins", "cable", "par", "parting"};
    Classes classes;
    for (size_t i = 0; i < words.size(); ++i)
        if (i % 3 != 2) classes[words[i]] = static_cast<uint8_t>(10 + 5 * i);
    const std::string written = Build(words, &classes);
    const std::vector<orta_test::CLexProbe> probes = orta_test::ProbesFor(words, 1);
    const std::string path = Write(written);
    const orta_test::CLexAnswers original = orta_test::Answers(path, probes);
    size_t unavailable = 0;
    for (size_t bit = 0; bit < written.size() * 8; ++bit) {
        SCOPED_TRACE("byte " + std::to_string(bit / 8) + " bit " + std::to_string(bit % 8));
        std::string bad = written;
        bad[bit / 8] = static_cast<char>(bad[bit / 8] ^ (1 << (bit % 8)));
        WriteBytes(path, bad);
        log_.Clear();
        const orta_test::CLexAnswers now = orta_test::Answers(path, probes);
        const orta_test::CLexDamage damage = orta_test::JudgeDamage(original, now, log_.Lines(), path);
        ASSERT_NE(damage, orta_test::CLexDamage::kChanged);
        if (damage == orta_test::CLexDamage::kRefused) continue;
        log_.Clear();
        CLex lex;
        ASSERT_EQ(orta::CLex_Open(&lex, path.c_str(), 0), 0);
        const int16_t loaded = orta::CLex_LoadCommonness(&lex);
        for (const std::string &w : words) {
            const auto it = classes.find(w);
            EXPECT_EQ(orta::CLex_Commonness(&lex, w.c_str()),
                      loaded != 0 || it == classes.end() ? 0 : it->second)
                << w;
        }
        if (loaded == 0) continue;
        ++unavailable;
        EXPECT_EQ(loaded, ORTA_ERR_LEX_FORMAT);
        ASSERT_FALSE(log_.Lines().empty());
        EXPECT_NE(log_.Lines()[0].find(": commonness unavailable: "), std::string::npos) << log_.Raw();
    }
    EXPECT_GT(unavailable, 0u);
}

}  // namespace

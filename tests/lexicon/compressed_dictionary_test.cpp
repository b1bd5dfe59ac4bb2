// The real American English main dictionary that the build makes from Debian's word list: every word
// of the list that code page 1252 can hold is found in it, and words that are not in the list are not;
// and damage to it is refused or detected, never taken for other words. The dictionary folder comes
// from $ORTA_DICTS (set by scripts/test.sh), else the build tree's dicts folder; without the dictionary
// or the list the test skips, saying which is missing.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/orta.h"
#include "engine/orta_chars.h"
#include "lexicon/clex_damage.h"
#include "lexicon/compressed_lexicon.h"
#include "lexicon/compressed_writer.h"
#include "platform/text/cp1252.h"
#include "support/log_file.h"
#include "support/test_files.h"

namespace {

using orta_test::Exists;
using orta_test::ReadBytes;

constexpr char kWordList[] = "/usr/share/dict/american-english";

std::string DictionaryFolder() {
    const char *env = getenv("ORTA_DICTS");
    if (env && *env) return env;
#ifdef ORTA_BUILD_DICTS
    return ORTA_BUILD_DICTS;
#else
    return "";
#endif
}

// The words of the list as the dictionary build takes them: UTF-8 lines converted to code page 1252,
// those that cannot go in left out.
std::vector<std::string> ListWords(const std::string &path, size_t *left) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> words;
    std::string line, word;
    *left = 0;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        if (!orta::text::Utf8ToCp1252Exact(line, &word) ||
            orta::CheckCLexWord(word) != orta::CLexWordFault::kNone) {
            ++*left;
            continue;
        }
        words.push_back(word);
    }
    return words;
}

TEST(AmericanDictionary, FindsEveryWordOfItsListAndNoOther) {
    const std::string folder = DictionaryFolder();
    const std::string path = folder + "/am.lex";
    if (folder.empty() || !Exists(path))
        GTEST_SKIP() << "no American English dictionary at '" << path
                     << "': build it with dicts/build.sh, or point ORTA_DICTS at its folder";
    if (!Exists(kWordList)) GTEST_SKIP() << "no word list at " << kWordList << " (Debian package wamerican)";

    orta_test::LogFile log;
    orta::CLex lex;
    ASSERT_EQ(orta::CLex_Open(&lex, path.c_str(), 0), 0) << log.Raw();
    EXPECT_EQ(lex.language, 0x616D);
    size_t left = 0;
    const std::vector<std::string> words = ListWords(kWordList, &left);
    ASSERT_GT(words.size(), 50000u) << "the list looks too short to be the real one";
    EXPECT_LT(left * 100, words.size()) << "more than 1% of the list did not fit code page 1252";

    size_t missing = 0;
    for (const std::string &w : words) {
        if (orta::CLex_Lookup(&lex, w.c_str(), true) != IgnoreAction && ++missing <= 10)
            ADD_FAILURE() << "not found: " << orta::text::Cp1252ToUtf8(w);
    }
    EXPECT_EQ(missing, 0u);

    // Words made to be absent: every listed word with a letter added, another put in front, or cut
    // short, whenever the result is not itself listed; and a few that no English list holds.
    const std::unordered_set<std::string> in(words.begin(), words.end());
    size_t tried = 0;
    for (size_t i = 0; i < words.size(); i += 7) {
        const std::string &w = words[i];
        for (const std::string &miss : {w + "q", "zq" + w, w.substr(0, w.size() - 1)}) {
            if (miss.empty() || miss.size() > 63 || in.count(miss)) continue;
            ++tried;
            EXPECT_EQ(orta::CLex_Lookup(&lex, miss.c_str(), true), ORTA_ERR_NOT_FOUND)
                << orta::text::Cp1252ToUtf8(miss);
        }
    }
    EXPECT_GT(tried, 10000u);
    for (const char *miss : {"recieve", "teh", "qzxv", "zzzzzz", "Parisx",
                             "\xE9"
                             "\xE9"
                             "\xE9"})
        EXPECT_EQ(orta::CLex_Lookup(&lex, miss, true), ORTA_ERR_NOT_FOUND) << miss;

    // The same words through the case patterns.
    for (size_t i = 0; i < words.size(); i += 13) {
        std::string upper = words[i];
        for (char &c : upper)
            c = static_cast<char>(ToCapitalLetter(static_cast<uint8_t>(c)));
        EXPECT_EQ(orta::CLex_Lookup(&lex, upper.c_str(), false), IgnoreAction)
            << orta::text::Cp1252ToUtf8(upper);
    }
    EXPECT_TRUE(log.Lines().empty()) << log.Raw();
}

// Seeded single-bit flips anywhere in the file (a copy of it): each is refused at open, or the segment
// it hit says it is damaged and answers nothing, or no answer changes; never other words. A hundred of
// them: judging one loads every segment, some 50 ms.
TEST(AmericanDictionary, EverySampledBitFlipIsRefusedDetectedOrChangesNoAnswer) {
    using orta_test::CLexDamage;
    const std::string folder = DictionaryFolder();
    const std::string source = folder + "/am.lex";
    if (folder.empty() || !Exists(source))
        GTEST_SKIP() << "no American English dictionary at '" << source
                     << "': build it with dicts/build.sh, or point ORTA_DICTS at its folder";
    const std::string good = ReadBytes(source);
    {
        orta::CLex lex;
        orta_test::LogFile log;
        ASSERT_EQ(orta::CLex_Open(&lex, source.c_str(), 0), 0) << log.Raw();
        if (!lex.checksums)
            GTEST_SKIP() << "'" << source << "' has no checksums: it was made by an older writer; rebuild it "
                         << "with dicts/build.sh";
    }
    orta_test::TempDir dir;
    orta_test::LogFile log;
    const std::string path = dir.File("am.lex");
    orta_test::WriteBytes(path, good);
    const std::vector<orta_test::CLexProbe> probes =
        orta_test::ProbesFor(orta_test::WrittenWords(orta_test::Answers(path, {})), 7);
    const orta_test::CLexAnswers original = orta_test::Answers(path, probes);
    ASSERT_GT(probes.size(), 100000u);
    ASSERT_TRUE(log.Lines().empty()) << log.Raw();

    std::mt19937 random(20240611);
    orta_test::CLexDamageCounts counts;
    for (int flip = 0; flip < 100; ++flip) {
        const size_t bit = random() % (good.size() * 8);
        std::string bad = good;
        bad[bit / 8] = static_cast<char>(bad[bit / 8] ^ (1 << (bit % 8)));
        orta_test::WriteBytes(path, bad);
        log.Clear();
        const orta_test::CLexAnswers now = orta_test::Answers(path, probes);
        const CLexDamage damage = orta_test::JudgeDamage(original, now, log.Lines(), path);
        counts.Add(damage);
        EXPECT_NE(damage, CLexDamage::kChanged) << "byte " << bit / 8 << " bit " << bit % 8;
    }
    RecordProperty("flips", counts.Text());
    EXPECT_GT(counts[CLexDamage::kDetected], 0u) << counts.Text();
}

}  // namespace

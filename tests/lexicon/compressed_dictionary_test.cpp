// The real American English main dictionary that the build makes: damage to it is refused or detected,
// never taken for other words (main_dictionaries_test.cpp checks its words against its sources). The dictionary folder comes
// from $ORTA_DICTS (set by scripts/test.sh), else the build tree's dicts folder; without the dictionary
// the test skips, saying so.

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

std::string DictionaryFolder() {
    const char *env = getenv("ORTA_DICTS");
    if (env && *env) return env;
#ifdef ORTA_BUILD_DICTS
    return ORTA_BUILD_DICTS;
#else
    return "";
#endif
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

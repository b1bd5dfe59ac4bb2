// The fuzz targets' seeds replayed through the targets' own code, built with the normal compilers: every
// seed must reach its target's main path, and the seeds the generator lays out must be the committed
// ones, read back as the values they were laid out for and reach the steps they are there for. Also the
// seed writer against the real data provider, over every kind of value and every way a seed can be wrong.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "fuzz/fuzz_files.h"
#include "fuzz/replay.h"
#include "support/test_files.h"

namespace {

using orta_fuzz::Input;
using orta_fuzz::SeedLayout;
using orta_fuzz::SeedValues;
using orta_fuzz::Target;
using orta_fuzz::Transcript;
using orta_test::Show;

// Without the environment variable the path is relative to the working directory, so the program
// then has to be started from the folder that holds fuzz/.
std::string SourceDir() {
    const char *source = getenv("ORTA_TEST_SOURCE_DIR");
    return source ? source : ".";
}

std::string CorpusDir() {
    return SourceDir() + "/fuzz/corpus";
}

// Called only inside streamed assertion messages, which googletest evaluates on failure alone, so
// a passing run never builds this text.
std::string Listed(const Transcript &t) {
    std::string out;
    for (const auto &[name, value] : t)
        out += "  " + name + " = " + Show(value) + "\n";
    return out;
}

// The folder the targets write their files into goes when the program ends.
class RemoveScratch : public ::testing::Environment {
    // Runs once, after the last test, so scratch files stay available to every replay in between.
    void TearDown() override { std::filesystem::remove_all(orta_fuzz::ScratchDir()); }
};
// Registration has to happen before RUN_ALL_TESTS, which the initializer of a namespace-scope
// constant ensures. Googletest takes ownership of the object, so nothing here deletes it.
const auto *const kRemoveScratch = ::testing::AddGlobalTestEnvironment(new RemoveScratch);

// ---- The seed writer against the data provider ------------------------------------------------------

// Takes one value of every kind the way targets do, ending with the rest and what comes after it.
void TakeAll(Input &in) {
    // The names and bounds below are what the cases and the expected error texts refer to:
    // changing the range of "small", say, also changes "81 is outside -5 to 80".
    in.Int<uint32_t>("any");
    in.Int<int16_t>("small", -5, 80);
    in.Int<int32_t>("wide", 0, 2048);
    in.Int<uint64_t>("huge", 0, 1ull << 40);
    in.Int<uint8_t>("one", 7, 7);
    in.Bool("flag");
    // The count shares its name with the strings it governs, so a seed gives only the texts: four
    // texts under "name" make n 4, and none make it 0.
    const int n = in.Count("name", 0, 4);
    for (int i = 0; i < n; ++i)
        in.String("name", 6);
    in.Bytes("bytes", 300);
    in.Rest("rest");
    // Nothing is left once the rest is taken, so these two can only come back as 0 and an empty
    // text. A seed may name them only with those values.
    in.Int<int>("after", 0, 9);
    in.String("late", 5);
}

// Takes steps until the input runs out, as a walk does.
void TakeWalk(Input &in) {
    // With steps 0, 2, 5, 2, 1 the loop runs five times and takes "with" on the second and fourth
    // turns, so that seed has to give exactly two such texts.
    in.String("text", 100);
    while (in.More("step"))
        if (in.Int("step", 0, 5) == 2) in.String("with", 8);
}

// One function serves both writing and reading, so the two passes cannot drift apart in the order,
// names or ranges of what they take.
struct LayoutCase {
    const char *name;
    void (*take)(Input &);
    SeedValues values;
};

const LayoutCase kLayoutCases[] = {
    {"nothing given: least numbers and empty texts", TakeAll, SeedValues()},
    {"numbers at the ends of their ranges", TakeAll,
     SeedValues()
         .Number("any", 0xFFFFFFFFll)
         .Number("small", -5)
         .Number("wide", 2048)
         .Number("huge", 1ll << 40)
         .Number("flag", 1)},
    {"numbers inside their ranges", TakeAll,
     SeedValues().Number("any", 0x12345678).Number("small", 79).Number("wide", 256).Number("huge", 65537)},
    {"strings with backslashes, of the full length and empty", TakeAll,
     SeedValues()
         .Texts("name", {"a\\b", "\\\\", "", "sixsix"})
         .Text("bytes", std::string("\\\0\\ \xFF", 5))
         .Text("rest", "\\ \\")},
    {"values after the rest given at what they are", TakeAll,
     SeedValues().Text("rest", "end").Number("after", 0).Text("late", "")},
    {"a walk until its steps run out", TakeWalk,
     SeedValues()
         .Text("text", "Mix well.")
         .Numbers("step", {0, 2, 5, 2, 1})
         .Texts("with", {"\\", "stirwell"})},
    {"a walk of no steps", TakeWalk, SeedValues().Text("text", "")},
};

// Googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// LayoutCase; otherwise failures would show the parameter as raw bytes.
void PrintTo(const LayoutCase &c, std::ostream *os) {
    *os << c.name;
}

class SeedLayoutCases : public ::testing::TestWithParam<LayoutCase> {};

// The take function runs twice: first against the layout, which hands out the given values and
// notes them, then against the finished bytes. The transcripts must match entry for entry,
// including defaults for values the case left out.
TEST_P(SeedLayoutCases, TheProviderGivesBackEveryValueLaidOut) {
    const LayoutCase &c = GetParam();
    SeedLayout layout(c.values);
    Input writer(&layout);
    c.take(writer);
    std::string bytes, error;
    // Problems met while the values were being taken surface here, so the bytes are not worth
    // reading before this has succeeded.
    ASSERT_TRUE(layout.Finish(&bytes, &error)) << error;

    Transcript taken;
    Input reader(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
    reader.Record(&taken);
    c.take(reader);
    EXPECT_EQ(taken, layout.taken()) << "laid out:\n"
                                     << Listed(layout.taken()) << "read back from " << Show(bytes) << ":\n"
                                     << Listed(taken);
    // Every value given is among those handed out.
    for (const auto &[name, values] : c.values.values()) {
        // Entries are counted by name: the walk with five steps must show "step" five times. This
        // works only as long as Count and More add no entry under the name they are given.
        size_t found = 0;
        for (const auto &[n, v] : layout.taken())
            found += n == name;
        EXPECT_EQ(found, values.size()) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Values, SeedLayoutCases, ::testing::ValuesIn(kLayoutCases),
                         [](const ::testing::TestParamInfo<LayoutCase> &info) {
                             // Googletest accepts only letters, digits and underscores in a test
                             // name, so "a walk of no steps" becomes a_walk_of_no_steps. Two cases
                             // that differ only in punctuation would collide.
                             std::string name;
                             for (const char *p = info.param.name; *p; ++p)
                                 name += isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

TEST(SeedLayout, RefusesValuesTheTargetCannotTake) {
    const struct {
        SeedValues values;
        const char *error;
    } cases[] = {
        {SeedValues().Number("small", 81), "small: 81 is outside -5 to 80"},
        {SeedValues().Number("small", -6), "small: -6 is outside -5 to 80"},
        {SeedValues().Number("any", -1), "any: -1 is outside 0 to 4294967295"},
        {SeedValues().Texts("name", {"a", "b", "c", "d", "e"}),
         "name: the seed gives 5 values where the target takes 0 to 4"},
        {SeedValues().Text("name", "seven!!"), "name: a string of 7 bytes where the target takes 6 at most"},
        {SeedValues().Text("bytes", std::string(301, 'x')),
         "bytes: 301 bytes where the target takes 300 at most"},
        {SeedValues().Text("wide", "12"), "wide: the seed gives a text where the target takes a number"},
        {SeedValues().Number("rest", 3), "rest: the seed gives a number where the target takes a text"},
        {SeedValues().Numbers("wide", {1, 2}), "wide: the seed gives 2 values and the target takes 1"},
        {SeedValues().Number("typo", 1), "typo: the seed gives 1 values and the target takes 0"},
        {SeedValues().Number("after", 3),
         "after: a number the target takes after the rest, which is always its least"},
        {SeedValues().Text("late", "x"),
         "late: a text the target takes after the rest, which is always empty"},
    };
    // Each case has a single fault and leaves everything else at its default, so the one error
    // text can be compared exactly.
    for (const auto &c : cases) {
        SeedLayout layout(c.values);
        Input writer(&layout);
        TakeAll(writer);
        // The starting text proves that a failed Finish leaves the caller's output alone instead
        // of handing over a partial seed.
        std::string bytes = "untouched", error;
        EXPECT_FALSE(layout.Finish(&bytes, &error)) << c.error;
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(bytes, "untouched");
    }
}

TEST(SeedLayout, RefusesAWalkThatTakesMoreValuesThanGiven) {
    // Each step 2 takes a replacement; the seed gives one for two such steps.
    SeedLayout layout(SeedValues().Numbers("step", {2, 2}).Texts("with", {"a"}));
    Input writer(&layout);
    TakeWalk(writer);
    std::string bytes, error;
    EXPECT_FALSE(layout.Finish(&bytes, &error));
    EXPECT_EQ(error, "with: the target takes more than the 1 values the seed gives");
}

// ---- Every target's seeds ---------------------------------------------------------------------------

std::vector<std::string> TargetNames() {
    // A target's name is at once the test parameter, the test name's suffix and the corpus folder,
    // so it has to be made of letters, digits and underscores.
    std::vector<std::string> names;
    for (const Target &t : orta_fuzz::Targets())
        names.push_back(t.name);
    return names;
}

class TargetSeeds : public ::testing::TestWithParam<std::string> {
  protected:
    // The dereference relies on the parameter coming from TargetNames, so that the lookup finds
    // the target.
    const Target &target() const { return *orta_fuzz::FindTarget(GetParam()); }
    std::string Folder() const { return CorpusDir() + "/" + GetParam(); }
};

TEST_P(TargetSeeds, EverySeedReachesTheMainPathAndEveryStepIsReached) {
    // Steps are bits of a mask. A mask of 0 would make the comparison below hold for every seed,
    // hence the stop here.
    const uint32_t main = orta_fuzz::MainPath(target());
    ASSERT_NE(main, 0u) << "a target names the steps of its main path";
    ASSERT_TRUE(std::filesystem::is_directory(Folder())) << Folder();
    const std::vector<std::string> files = orta_test::Names(Folder());
    EXPECT_FALSE(files.empty()) << "no seed in " << Folder();
    uint32_t reached = 0;
    for (const std::string &file : files) {
        const orta_fuzz::Reach reach =
            orta_fuzz::Replay(target(), orta_test::ReadBytes(Folder() + "/" + file), nullptr);
        // Steps beyond the main path are fine. With main 0b011 and steps 0b101, the masked value
        // is 0b001, and the message names the step of bit 0b010.
        EXPECT_EQ(reach.steps & main, main)
            << GetParam() << "/" << file
            << " does not reach: " << orta_fuzz::StepNames(target(), main & ~reach.steps)
            << " (it reached: " << orta_fuzz::StepNames(target(), reach.steps) << ")";
        reached |= reach.steps;
    }
    // A step that no seed reaches is one that nothing shows the target still has.
    const uint32_t all = (1u << target().steps.size()) - 1;
    // The full mask has one low bit per step, so 5 steps give 31; the shift in a 32-bit value
    // allows at most 31 steps.
    EXPECT_EQ(reached, all) << "no seed reaches: " << orta_fuzz::StepNames(target(), all & ~reached);
}

TEST_P(TargetSeeds, LaidOutSeedsAreCommittedReadBackAndReachTheirSteps) {
    for (const orta_fuzz::Seed &seed : orta_fuzz::Seeds()) {
        // A target without laid-out seeds passes here; its committed files are still replayed by
        // the test above.
        if (seed.target != GetParam()) continue;
        SCOPED_TRACE(seed.target + "/" + seed.file);
        std::string bytes, error;
        Transcript laidOut;
        ASSERT_TRUE(orta_fuzz::LaySeed(seed, &bytes, &laidOut, &error)) << error;
        EXPECT_EQ(orta_test::ReadBytes(Folder() + "/" + seed.file), bytes)
            << "the committed seed is not the one laid out: cmake --build <build folder> --target fuzz_seeds "
               "writes it again";

        Transcript taken;
        const orta_fuzz::Reach reach = orta_fuzz::Replay(target(), bytes, &taken);
        // Equal bytes alone would not show that the target takes its values as the layout did;
        // this compares each name and value in order.
        EXPECT_EQ(taken, laidOut) << "laid out:\n" << Listed(laidOut) << "taken:\n" << Listed(taken);
        uint32_t wanted = orta_fuzz::MainPath(target());
        for (const std::string &step : seed.reaches) {
            const uint32_t bit = orta_fuzz::StepBit(target(), step);
            // An unknown step name yields no bit and would add nothing to wanted, so a misspelt
            // step would otherwise pass unnoticed.
            EXPECT_NE(bit, 0u) << "no step \"" << step << "\"";
            wanted |= bit;
        }
        EXPECT_EQ(reach.steps & wanted, wanted)
            << "does not reach: " << orta_fuzz::StepNames(target(), wanted & ~reach.steps);
    }
}

INSTANTIATE_TEST_SUITE_P(Fuzz, TargetSeeds, ::testing::ValuesIn(TargetNames()),
                         [](const ::testing::TestParamInfo<std::string> &info) { return info.param; });

TEST(FuzzTargets, EverySourceIsATargetWithSeedsAndEverySeedHasATarget) {
    std::set<std::string> sources;
    // The suffix is 9 characters long, and the size test keeps the subtraction from wrapping on
    // shorter names. Only ".cpp" is cut off: "abc_fuzz.cpp" gives "abc_fuzz", the form target
    // names have.
    for (const std::string &name : orta_test::Names(SourceDir() + "/fuzz"))
        if (name.size() > 9 && name.compare(name.size() - 9, 9, "_fuzz.cpp") == 0)
            sources.insert(name.substr(0, name.size() - 4));
    ASSERT_FALSE(sources.empty()) << SourceDir() + "/fuzz";
    std::set<std::string> targets;
    // A set swallows duplicates, so the result of each insert is checked; the comparison below
    // could not tell that a name came twice.
    for (const Target &t : orta_fuzz::Targets())
        EXPECT_TRUE(targets.insert(t.name).second) << t.name << " twice";
    EXPECT_EQ(targets, sources) << "every fuzz/*_fuzz.cpp is in the replay build (fuzz/CMakeLists.txt)";

    const std::vector<std::string> folders = orta_test::Names(CorpusDir());
    // Compared both ways: a source without a corpus folder fails, and so does an entry left in the
    // corpus after its source has gone.
    EXPECT_EQ(std::set<std::string>(folders.begin(), folders.end()), sources);
    // The per-target tests skip seeds of other targets, so a seed naming an unknown target would
    // be examined by none of them.
    for (const orta_fuzz::Seed &seed : orta_fuzz::Seeds())
        EXPECT_TRUE(orta_fuzz::FindTarget(seed.target)) << seed.target;
}

}  // namespace

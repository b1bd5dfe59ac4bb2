// The Enchant provider through Enchant's own tools. This Enchant loads providers only from its module
// directory (ENCHANT_MODULE_DIR); the test runs the tools in a private mount namespace where a folder
// holding just the build's module is mounted over that directory, so nothing is installed and no other
// process sees it. Enchant's configuration directory (ENCHANT_CONFIG_DIR, where it reads
// enchant.ordering and keeps personal word lists) is a temporary folder; ORTA's personal dictionaries go
// to its orta/ subfolder. What Enchant's tools do not show, the errors a dictionary reports, is read
// through a small client of the real Enchant library (enchant_probe.cpp). The main dictionaries are the
// fixtures made in the test; the built American English dictionary gets one run, asked only what any
// English word list gives.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "support/dictionaries.h"
#include "support/fixture_dictionaries.h"
#include "support/log_file.h"
#include "support/suggestions.h"
#include "support/tool_run.h"

namespace {

using orta_test::ReadBytes;
using orta_test::ShellQuote;
using orta_test::TempDir;
using orta_test::WriteBytes;

class EnchantProvider : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(dicts_.error(), "");
        if (system("command -v enchant-2 >/dev/null 2>&1 && command -v enchant-lsmod-2 >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "no enchant-2 (scripts/setup.sh)";
        mkdir(dir_.File("modules").c_str(), 0755);
        mkdir(dir_.File("config").c_str(), 0755);
        ASSERT_EQ(symlink(ORTA_ENCHANT_MODULE, dir_.File("modules/enchant_orta.so").c_str()), 0);
        WriteBytes(dir_.File("config/enchant.ordering"), "*:orta\n");
        // A namespace of our own: as root, or else as a user namespace's root.
        for (const char *unshare : {"unshare --mount", "unshare --user --map-root-user --mount"}) {
            if (Run(unshare, "true") == 0) {
                unshare_ = unshare;
                break;
            }
        }
        if (unshare_.empty()) GTEST_SKIP() << "no private mount namespace here";
    }

    // Runs a command in the namespace; its output goes to out.txt and err.txt.
    int Run(const std::string &unshare, const std::string &command) {
#ifdef ORTA_SANITIZER_PRELOAD
        const std::string preload = "LD_PRELOAD=" + ShellQuote(ORTA_SANITIZER_PRELOAD) + " ";
#else
        const std::string preload;
#endif
        const std::string inner = "mount --bind " + ShellQuote(dir_.File("modules")) + " " +
                                  ShellQuote(ENCHANT_MODULE_DIR) + " && " + preload + command;
        const std::string full = "ENCHANT_CONFIG_DIR=" + ShellQuote(dir_.File("config")) +
                                 " ORTA_DICTS=" + ShellQuote(folder_) + " " + unshare + " sh -c " +
                                 ShellQuote(inner) + " >" + ShellQuote(dir_.File("out.txt")) + " 2>" +
                                 ShellQuote(dir_.File("err.txt"));
        const int raw = system(full.c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    std::string Out() {
        return ReadBytes(dir_.File("out.txt"));
    }
    // The text both dictionaries check: two misspellings, a word with letters code page 1252 lacks and a
    // made-up word; `enchant-2 -l` lists the three misspellings in order and passes over the word in
    // Polish, which no dictionary of the code page can hold.
    void ListsTheTextsMisspellings() {
        WriteBytes(dir_.File("text.txt"),
                   "The cook recieve a reciepe\n\xC5\x81\xC3\xB3"
                   "d\xC5\xBA zorbix\n");
        ASSERT_EQ(Run(unshare_, "enchant-2 -d en_US -l " + ShellQuote(dir_.File("text.txt"))), 0)
            << ReadBytes(dir_.File("err.txt"));
        EXPECT_EQ(Out(), "recieve\nreciepe\nzorbix\n");
    }
    // Runs the Enchant client on the dictionary for tag with these commands; its output lines.
    std::vector<std::string> Probe(const std::string &tag, const std::vector<std::string> &commands) {
        std::string command = ShellQuote(ORTA_ENCHANT_PROBE) + " " + ShellQuote(tag);
        for (const std::string &c : commands)
            command += " " + ShellQuote(c);
        EXPECT_EQ(Run(unshare_, command), 0) << Out() << ReadBytes(dir_.File("err.txt"));
        return orta_test::Split(Out(), "\n");
    }
    std::string Personal() const {
        return dir_.File("config/orta/en_US.tlx");
    }

    const orta_test::FixtureDictionaries dicts_;
    std::string folder_ = dicts_.folder();  // the main dictionaries' folder, $ORTA_DICTS
    TempDir dir_;
    std::string unshare_;
};

// Against the built American English dictionary, what holds for any English word list: the misspellings
// and the word with letters code page 1252 lacks are listed, in order, and the intended word is among
// the first three suggestions.
TEST_F(EnchantProvider, FindsTheMisspellingsWithTheAmericanDictionary) {
    if (orta_test::AmericanDictionary().empty()) GTEST_SKIP() << "no am.lex";
    folder_ = orta_test::DictionaryFolder();
    ASSERT_NO_FATAL_FAILURE(ListsTheTextsMisspellings());
    WriteBytes(dir_.File("pipe.txt"), "recieve\n");
    ASSERT_EQ(Run(unshare_, "enchant-2 -d en_US -a <" + ShellQuote(dir_.File("pipe.txt"))), 0);
    const std::vector<std::string> lines = orta_test::Split(Out(), "\n");
    ASSERT_GE(lines.size(), 2u) << Out();
    orta_test::IspellMiss miss;
    ASSERT_TRUE(orta_test::ParseIspellMiss(lines[1], &miss)) << lines[1];
    EXPECT_EQ(miss.word, "recieve");
    EXPECT_TRUE(orta_test::AmongFirst(miss.offered, 3, std::string("receive"))) << lines[1];
}

// The provider is listed, offers a dictionary for each main dictionary of the folder under its tag, and
// is the one Enchant chooses for a bare language.
TEST_F(EnchantProvider, ListsTheProviderAndItsDictionaries) {
    ASSERT_EQ(Run(unshare_, "enchant-lsmod-2"), 0) << ReadBytes(dir_.File("err.txt"));
    EXPECT_EQ(Out(), "orta (ORTA Provider)\n");
    // A dictionary of a language the provider has no tag for is not offered.
    ASSERT_EQ(orta_test::MakeDictionary(dir_, "xx", "zorbix\n", dicts_.folder() + "/xx.lex"), "");
    ASSERT_EQ(Run(unshare_, "enchant-lsmod-2 -list-dicts"), 0);
    for (const char *listed : {"en_US (orta)\n", "en_GB (orta)\n", "fr_FR (orta)\n"})
        EXPECT_NE(Out().find(listed), std::string::npos) << listed << Out();
    EXPECT_EQ(Out().find("xx"), std::string::npos) << Out();
    ASSERT_EQ(Run(unshare_, "enchant-lsmod-2 -lang en"), 0);
    EXPECT_EQ(Out(), "en (orta)\n");
}

// A misspelling asked for again is answered alike until a word is added for the session or for good;
// then the word is offered too.
TEST_F(EnchantProvider, ARepeatedMisspellingIsAnsweredAlikeUntilAWordIsAdded) {
    ASSERT_NO_FATAL_FAILURE(ListsTheTextsMisspellings());
    WriteBytes(dir_.File("pipe.txt"), "flarn\nflarn\n@blorf\nflarn\n*zorbix\nflarn\n");
    ASSERT_EQ(Run(unshare_, "enchant-2 -d en_US -a <" + ShellQuote(dir_.File("pipe.txt"))), 0);
    std::vector<std::string> answers;
    for (const std::string &line : orta_test::Split(Out(), "\n"))
        if (line.rfind("& flarn ", 0) == 0) answers.push_back(line);
    ASSERT_EQ(answers.size(), 4u) << Out();
    EXPECT_EQ(answers[0], answers[1]);
    EXPECT_EQ(answers[1].find("blorf"), std::string::npos);
    EXPECT_NE(answers[2].find("blorf"), std::string::npos) << answers[2];
    EXPECT_EQ(answers[2].find("zorbix"), std::string::npos);
    EXPECT_NE(answers[3].find("zorbix"), std::string::npos) << answers[3];
}

// A text checked through the provider on the fixture dictionaries: the misspellings with ORTA's
// suggestions, words added to the personal list (and so to ORTA's personal dictionary, where a later
// process finds them) and a word with a letter code page 1252 lacks, which is reported and not crashed
// on.
TEST_F(EnchantProvider, ChecksSuggestsAndAddsWords) {
    ASSERT_NO_FATAL_FAILURE(ListsTheTextsMisspellings());

    WriteBytes(dir_.File("pipe.txt"), "recieve\n*zorbix\nzorbix\n");
    ASSERT_EQ(Run(unshare_, "enchant-2 -d en_US -a <" + ShellQuote(dir_.File("pipe.txt"))), 0);
    // After Enchant's version line: the fixture's whole list for recieve in the provider's ranking (Best:
    // receive, a swap, first; the order of the rest is the ranking's), nothing for the addition, the added
    // word correct.
    const std::string out = Out();
    const std::string answers = out.substr(out.find('\n') + 1);
    const std::string line = answers.substr(0, answers.find('\n'));
    EXPECT_EQ(line.rfind("& recieve 13 0: receive, ", 0), 0u) << line;
    std::set<std::string> offered;
    for (const std::string &w : orta_test::Split(line.substr(line.find(": ") + 2), ", "))
        offered.insert(w);
    EXPECT_EQ(offered, (std::set<std::string>{"receive", "relieve", "recede", "received", "recipe", "caf\xC3\xA9", "fine",
                                              "ruffle", "soda", "muffle", "color", "sodas", "world"}));
    EXPECT_EQ(answers.substr(answers.find('\n')), "\n\n*\n\n\n");
    EXPECT_EQ(ReadBytes(dir_.File("config/orta/en_US.tlx")), "#LID 24941\r\nzorbix\ti\r\n");
    // The folder made for it is the user's alone, as the words are.
    struct stat st;
    ASSERT_EQ(stat(dir_.File("config/orta").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // Enchant's own word list is removed: the word is still known, from ORTA's personal dictionary.
    unlink(dir_.File("config/en_US.dic").c_str());
    WriteBytes(dir_.File("text.txt"), "zorbix recieve\n");
    ASSERT_EQ(Run(unshare_, "enchant-2 -d en_US -l " + ShellQuote(dir_.File("text.txt"))), 0);
    EXPECT_EQ(Out(), "recieve\n");
}

// A word as a client hands it over is checked as the engine reads text in the dictionary's language:
// quantities and addresses are correct, look-alikes are not, a word with a letter code page 1252 lacks
// is passed over, a run longer than any word is misspelled.
TEST_F(EnchantProvider, ChecksWordsAsTextIsWritten) {
    const std::string run(100, 'q');
    EXPECT_EQ(Probe("en_US", {"?500g", "?2nd", "?2th", "?https://example.org/pie",
                              "?\xC5\x81\xC3\xB3"
                              "d\xC5\xBA",
                              "?" + run}),
              (std::vector<std::string>{"?500g correct", "?2nd correct", "?2th misspelled",
                                        "?https://example.org/pie correct",
                                        "?\xC5\x81\xC3\xB3"
                                        "d\xC5\xBA correct",
                                        "?" + run + " misspelled"}));
}

// A word longer than the engine keeps (63 bytes once in code page 1252) is refused with an error, in
// the personal dictionary and in the session alike, and no prefix of it is stored; the limit counts
// code page 1252 bytes, not UTF-8 ones.
TEST_F(EnchantProvider, RefusesWordsLongerThanTheEngineKeeps) {
    const std::string z64(64, 'z'), z63(63, 'z'), a63(63, 'a');
    // "\xC3\xA9" (e acute) is two bytes in UTF-8 and one in code page 1252.
    auto accented = [](int n) {
        std::string word;
        for (int i = 0; i < n; ++i)
            word += "\xC3\xA9";
        return word;
    };
    const std::string e40 = accented(40), e64 = accented(64);
    const std::string tooLong =
        " the word is 64 bytes long in code page 1252; ORTA's dictionaries keep words of at most 63";
    EXPECT_EQ(Probe("en_US", {"+" + z64, "=" + z64, "+" + e64, "+" + a63, "+" + e40, "?" + z63}),
              (std::vector<std::string>{"+" + z64 + tooLong, "=" + z64 + tooLong, "+" + e64 + tooLong,
                                        "+" + a63 + " ok", "+" + e40 + " ok", "?" + z63 + " misspelled"}));
    EXPECT_EQ(ReadBytes(Personal()),
              "#LID 24941\r\n" + a63 + "\ti\r\n" + std::string(40, '\xE9') + "\ti\r\n");
}

// A personal dictionary that can't be written is reported with the system's reason, and nothing is
// stored; once it can be, the same word goes in.
TEST_F(EnchantProvider, ReportsAPersonalDictionaryThatCannotBeWritten) {
    const std::string failed = "+zorbix cannot add the word to the personal dictionary: ";

    // Read-only: refused, not replaced behind its owner's back.
    mkdir(dir_.File("config/orta").c_str(), 0700);
    WriteBytes(Personal(), "#LID 24941\r\nsumac\ti\r\n");
    ASSERT_EQ(chmod(Personal().c_str(), 0444), 0);
    EXPECT_EQ(Probe("en_US", {"+zorbix"}),
              std::vector<std::string>{failed + "cannot write '" + Personal() + "': it is read-only"});
    EXPECT_EQ(ReadBytes(Personal()), "#LID 24941\r\nsumac\ti\r\n");
    ASSERT_EQ(chmod(Personal().c_str(), 0644), 0);
    EXPECT_EQ(Probe("en_US", {"+zorbix"}), std::vector<std::string>{"+zorbix ok"});
    EXPECT_EQ(ReadBytes(Personal()), "#LID 24941\r\nsumac\ti\r\nzorbix\ti\r\n");

    // Its folder can't be made: a file has the folder's name.
    ASSERT_EQ(system(("rm -rf " + ShellQuote(dir_.File("config/orta"))).c_str()), 0);
    WriteBytes(dir_.File("config/orta"), "not a folder");
    const std::vector<std::string> lines = Probe("en_US", {"+zorbix"});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind(failed + "cannot make the folder '" + dir_.File("config/orta/") + "': ", 0), 0u)
        << lines[0];
    EXPECT_EQ(ReadBytes(dir_.File("config/orta")), "not a folder");
}

}  // namespace

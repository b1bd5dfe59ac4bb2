// One user dictionary shared by many real processes at once, as people use it: four editors' pipes
// (`orta pipe -p`) and two host components that link the plug-in add a thousand distinct words each, all
// at the same time, in several seeded rounds; and a writer killed at random points over and over. Every
// word a process was told it added must be in the file afterwards, and nothing but the dictionary and
// its lock may stay beside it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/kernel/file.h"
#include "platform/kernel/named_mutex.h"
#include "platform/kernel/profile.h"
#include "support/dictionaries.h"
#include "support/log_file.h"
#include "support/test_files.h"

namespace {

using orta_test::Names;
using orta_test::ReadBytes;
using orta_test::TempDir;
using orta_test::WriteBytes;

constexpr int kWordsPerProcess = 1000;
constexpr char kEmptyDictionary[] = "#LID 24941\r\n";

// Runs argv in this (forked) process with standard input from in, output to the descriptor out and
// errors to err (either -1: left as they are). Never returns.
[[noreturn]] void Exec(const std::vector<std::string> &argv, const std::string &in, int out, int err) {
    const int i = open(in.c_str(), O_RDONLY);
    if (i < 0 || dup2(i, 0) < 0 || (out >= 0 && dup2(out, 1) < 0) || (err >= 0 && dup2(err, 2) < 0)) _exit(126);
    std::vector<char *> args;
    for (const std::string &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
}

// Starts argv[0] with standard input, output and error on the given files.
pid_t Start(const std::vector<std::string> &argv, const std::string &in, const std::string &out,
            const std::string &err) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (o < 0 || e < 0) _exit(126);
    Exec(argv, in, o, e);
}

int Wait(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Distinct words for each writer: its letter, then letters from the seeded generator, so that no two
// writers ever add the same word and no word is a prefix of another's.
std::vector<std::string> WordsFor(char who, std::mt19937 &random, int count) {
    std::vector<std::string> words;
    std::uniform_int_distribution<int> length(5, 12), letter(0, 25);
    std::set<std::string> seen;
    while (static_cast<int>(words.size()) < count) {
        std::string w = std::string("zq") + who;
        for (int n = length(random); n > 0; --n)
            w += static_cast<char>('a' + letter(random));
        if (seen.insert(w).second) words.push_back(w);
    }
    return words;
}

// The words a dictionary file holds, each on its line with the ignore action or alone.
std::set<std::string> WordsIn(const std::string &bytes) {
    std::set<std::string> words;
    std::istringstream in(bytes);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        words.insert(line.substr(0, line.find('\t')));
    }
    return words;
}

// Names beside the dictionary other than the dictionary, its lock and the settings file.
std::vector<std::string> Leftovers(const TempDir &dir) {
    std::vector<std::string> left;
    for (const std::string &name : Names(dir.path()))
        if (name != "shared.tlx" && name != "shared.tlx.lock" && name != "ORTA.INI" && name.rfind("in.", 0) != 0 &&
            name.rfind("out.", 0) != 0 && name.rfind("err.", 0) != 0)
            left.push_back(name);
    return left;
}

class SharedDictionary : public ::testing::Test {
  protected:
    void SetUp() override {
        if (orta_test::AmericanDictionary().empty()) GTEST_SKIP() << "no built American English dictionary";
        dict_ = dir_.File("shared.tlx");
        WriteBytes(dict_, kEmptyDictionary);
        WriteBytes(dir_.File("ORTA.INI"), orta_test::AmericanSettings(dict_));
    }

    std::vector<std::string> PipeCommand() const {
        return {ORTA_TOOL_PATH, "pipe", "-d", "en_US", "--dicts", orta_test::DictionaryFolder(), "-p", dict_};
    }
    std::vector<std::string> AdderCommand() const {
        return {ORTA_WORD_ADDER_PATH, dir_.File("ORTA.INI"), dict_};
    }

    TempDir dir_;
    std::string dict_;
};

// Four pipes and two plug-in components at once, three seeded rounds (the last on a dictionary that does
// not exist yet): every acknowledged word is in the file. A pipe says nothing for a word it added and names on standard error each word it could not
// store; a component answers each word.
TEST_F(SharedDictionary, SixWritersAtOnceLoseNoAcknowledgedWord) {
    for (unsigned seed = 1; seed <= 3; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        // The last round starts without the dictionary: the first writer to add makes it, the others
        // find it made.
        if (seed < 3)
            WriteBytes(dict_, kEmptyDictionary);
        else
            ASSERT_EQ(unlink(dict_.c_str()), 0);
        std::mt19937 random(seed);
        struct Writer {
            bool pipe;
            std::vector<std::string> words;
            pid_t pid = -1;
        };
        std::vector<Writer> writers;
        for (int i = 0; i < 6; ++i)
            writers.push_back({i < 4, WordsFor(static_cast<char>('a' + i), random, kWordsPerProcess)});
        for (size_t i = 0; i < writers.size(); ++i) {
            std::string input;
            for (const std::string &w : writers[i].words)
                input += (writers[i].pipe ? "*" : "") + w + "\n";
            const std::string n = std::to_string(i);
            WriteBytes(dir_.File("in." + n), input);
            writers[i].pid = Start(writers[i].pipe ? PipeCommand() : AdderCommand(), dir_.File("in." + n),
                                   dir_.File("out." + n), dir_.File("err." + n));
            ASSERT_GT(writers[i].pid, 0);
        }
        std::set<std::string> acknowledged;
        size_t refused = 0;
        for (size_t i = 0; i < writers.size(); ++i) {
            const std::string n = std::to_string(i);
            EXPECT_EQ(Wait(writers[i].pid), 0) << "writer " << n << ": " << ReadBytes(dir_.File("err." + n));
            const std::string out = ReadBytes(dir_.File("out." + n)), err = ReadBytes(dir_.File("err." + n));
            for (const std::string &w : writers[i].words) {
                const bool ok = writers[i].pipe ? err.find("'" + w + "'") == std::string::npos
                                                : out.find("+" + w + "\n") != std::string::npos;
                if (ok)
                    acknowledged.insert(w);
                else
                    ++refused;
            }
        }
        const std::set<std::string> inFile = WordsIn(ReadBytes(dict_));
        std::vector<std::string> lost;
        for (const std::string &w : acknowledged)
            if (!inFile.count(w)) lost.push_back(w);
        EXPECT_TRUE(lost.empty()) << lost.size() << " acknowledged words lost, the first " << lost.front();
        // Nobody needed to give up either: six writers take turns well within the lock's wait.
        EXPECT_EQ(refused, 0u);
        EXPECT_EQ(inFile.size(), 6u * kWordsPerProcess);
        EXPECT_TRUE(Leftovers(dir_).empty()) << ::testing::PrintToString(Leftovers(dir_));
    }
}

// A component killed at random points while it adds, 150 times over: the dictionary stays whole and
// holds every word it acknowledged, and the next addition leaves no temporary file of the dead behind.
TEST_F(SharedDictionary, KilledWritersLoseNothingAndLeaveNothingBehind) {
    std::mt19937 random(24);
    std::uniform_int_distribution<int> words(1, 40);
    std::set<std::string> acknowledged;
    for (int kill = 0; kill < 150; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        const std::vector<std::string> batch = WordsFor(static_cast<char>('a' + kill % 26), random, 60);
        std::string input;
        for (const std::string &w : batch)
            input += w + "\n";
        WriteBytes(dir_.File("in.k"), input);
        // Answers come through a pipe as they are made, so that the kill falls after a chosen answer.
        int answers[2];
        ASSERT_EQ(pipe(answers), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(answers[0]);
            Exec(AdderCommand(), dir_.File("in.k"), answers[1], -1);
        }
        close(answers[1]);
        const int killAfter = words(random);
        std::string pending;
        int seen = 0;
        char buffer[4096];
        while (seen < killAfter) {
            const ssize_t n = read(answers[0], buffer, sizeof buffer);
            if (n <= 0) break;
            pending.append(buffer, static_cast<size_t>(n));
            for (size_t nl; (nl = pending.find('\n')) != std::string::npos; pending.erase(0, nl + 1)) {
                const std::string line = pending.substr(0, nl);
                ASSERT_EQ(line[0], '+') << line;
                acknowledged.insert(line.substr(1));
                ++seen;
            }
        }
        ::kill(pid, SIGKILL);
        close(answers[0]);
        Wait(pid);
    }
    // The file is a dictionary with every acknowledged word.
    const std::string bytes = ReadBytes(dict_);
    ASSERT_EQ(bytes.rfind(kEmptyDictionary, 0), 0u);
    const std::set<std::string> inFile = WordsIn(bytes);
    size_t lost = 0;
    for (const std::string &w : acknowledged)
        lost += inFile.count(w) == 0;
    EXPECT_EQ(lost, 0u);
    // One more addition by a living writer sweeps what the dead left.
    WriteBytes(dir_.File("in.k"), "zzlast\n");
    const pid_t last = Start(AdderCommand(), dir_.File("in.k"), dir_.File("out.k"), dir_.File("err.k"));
    EXPECT_EQ(Wait(last), 0);
    EXPECT_EQ(ReadBytes(dir_.File("out.k")), "+zzlast\n");
    EXPECT_TRUE(Leftovers(dir_).empty()) << ::testing::PrintToString(Leftovers(dir_));
}

// The settings lock is one file, reused, whatever settings file it guards: writing many settings files
// leaves one lock, not one per file.
// Lock files of the system's temporary folder named as the settings locks once were.
size_t OldSettingsLocks() {
    size_t n = 0;
    for (const std::string &name : Names("/tmp"))
        n += name.rfind("ORTA_Settings_", 0) == 0;
    return n;
}

TEST(NamedLocks, OneFilePerNameWhateverTheyGuard) {
    TempDir dir;
    const size_t oldLocks = OldSettingsLocks();
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(orta::kernel::WriteProfileString(dir.File("s" + std::to_string(i) + ".ini"), "ORTA", "K", "v"),
                  orta::kernel::ProfileStatus::kWritten);
    const std::string folder = orta::kernel::NamedMutex::Directory();
    ASSERT_FALSE(folder.empty());
    std::vector<std::string> settingsLocks;
    for (const std::string &name : Names(folder))
        if (name.rfind("ORTA_Settings", 0) == 0) settingsLocks.push_back(name);
    EXPECT_EQ(settingsLocks, std::vector<std::string>({"ORTA_Settings.lock"}));
    // Nothing is added to the system's temporary folder.
    EXPECT_EQ(OldSettingsLocks(), oldLocks);
}

}  // namespace

// Two real processes sharing one user dictionary: each keeps its own session and lexicon open for the
// whole run and changes the file in turns, both within the same second, so that only what each can tell
// from the file itself (not its time) shows it the other's changes. Every word a process was told it
// added must be in the file at the end, and no word it was told it deleted may come back. Last, the
// smallest form of the fault this found, with two lexicons in one process.

#include <errno.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/engine_int.h"
#include "engine/orta.h"
#include "platform/kernel/named_mutex.h"
#include "support/log_file.h"
#include "support/test_files.h"

namespace {

using orta_test::Names;
using orta_test::ReadBytes;
using orta_test::TempDir;
using orta_test::WriteBytes;

constexpr int kRounds = 150;

// Reads one byte from fd, retrying after signals; false at the end of the pipe.
bool Take(int fd) {
    char c;
    for (;;) {
        const ssize_t n = read(fd, &c, 1);
        if (n == 1) return true;
        if (n < 0 && errno == EINTR) continue;
        return false;
    }
}

void Give(int fd) {
    const char c = 't';
    while (write(fd, &c, 1) < 0 && errno == EINTR) {
    }
}

// One word of a process: its letter, a kind and the round, all of one length, so that a turn that adds
// one and deletes another leaves the file exactly as long as before.
std::string Word(char who, char kind, int round) {
    char word[16];
    snprintf(word, sizeof word, "%c%c%04d", who, kind, round);
    return word;
}

// The life of one process: on each turn it adds a word for good, then trades the word it added the
// turn before for a new one (add the new, delete the old), and passes the turn on. What each call
// answered goes to its report file, one line a call: "+word", "-word", or "!word code".
[[noreturn]] void Writer(char who, const std::string &path, const std::string &report, int in, int out,
                         int lockWaitMs) {
    orta::g_sessionLockWaitMs = lockWaitMs;
    signal(SIGPIPE, SIG_IGN);  // the last turn is passed to a process that has already ended
    FILE *log = fopen(report.c_str(), "w");
    if (!log) _exit(2);
    const int16_t sid = ORTA_OpenSession();
    const int16_t lex = sid < 0 ? sid : ORTA_OpenLex(sid, path.c_str(), 0);
    if (lex < 0) {
        fprintf(log, "!open %d\n", lex);
        fclose(log);
        _exit(3);
    }
    auto note = [&](char op, const std::string &word, int16_t rc) {
        if (rc == 0)
            fprintf(log, "%c%s\n", op, word.c_str());
        else
            fprintf(log, "!%s %d\n", word.c_str(), rc);
        fflush(log);
    };
    for (int round = 0; round < kRounds; ++round) {
        if (!Take(in)) break;
        // A session opened and closed on every turn takes the system-wide lock, while the other process
        // may be doing the same.
        const int16_t extra = ORTA_OpenSession();
        if (extra < 0) fprintf(log, "!session %d\n", extra);
        if (round % 3 == 0) {
            const std::string kept = Word(who, 'k', round);
            note('+', kept, ORTA_AddToLex(sid, lex, kept.c_str(), IgnoreAction, nullptr));
        }
        const std::string traded = Word(who, 't', round);
        note('+', traded, ORTA_AddToLex(sid, lex, traded.c_str(), IgnoreAction, nullptr));
        if (round > 0) {
            const std::string old = Word(who, 't', round - 1);
            note('-', old, ORTA_DelFromLex(sid, lex, old.c_str()));
        }
        if (extra >= 0) ORTA_CloseSession(extra);
        Give(out);
    }
    ORTA_CloseSession(sid);
    fclose(log);
    _exit(0);
}

struct Report {
    std::set<std::string> added, deleted;  // by the last answer of each word
    std::vector<std::string> failures;
};

Report ReadReport(const std::string &path) {
    Report r;
    std::istringstream in(ReadBytes(path));
    for (std::string line; std::getline(in, line);) {
        if (line.empty()) continue;
        const std::string word = line.substr(1);
        if (line[0] == '+') {
            r.added.insert(word);
            r.deleted.erase(word);
        } else if (line[0] == '-') {
            r.deleted.insert(word);
            r.added.erase(word);
        } else {
            r.failures.push_back(line);
        }
    }
    return r;
}

// The words of a dictionary file with its "\ti" actions.
std::set<std::string> WordsIn(const std::string &bytes, std::string *bad) {
    std::set<std::string> words;
    std::istringstream in(bytes);
    bool first = true;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (first) {
            first = false;
            if (line != "#LID 24941") *bad += "first line " + line + "\n";
            continue;
        }
        const size_t tab = line.find('\t');
        if (tab == std::string::npos || line.substr(tab) != "\ti") *bad += "line " + line + "\n";
        if (!words.insert(line.substr(0, tab)).second) *bad += "twice: " + line + "\n";
    }
    return words;
}

struct Sharing {
    int lockWaitMs;
    bool holdLock;  // a third process holds the session lock for the whole run
};

class TwoProcesses : public ::testing::TestWithParam<Sharing> {};

TEST_P(TwoProcesses, TurnsWithinTheSameSecondLoseNoWord) {
    const Sharing run = GetParam();
    TempDir dir;
    const std::string path = dir.File("user.dic");
    WriteBytes(path, "#LID 24941\r\nbase\r\n");

    // The session lock of these processes only, held by a third one when the case asks for it.
    static const std::string lockName = "ORTA_Mutex_robust_" + std::to_string(getpid());
    const char *savedName = orta::g_sessionLockName;
    orta::g_sessionLockName = lockName.c_str();
    pid_t holder = -1;
    if (run.holdLock) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        holder = fork();
        ASSERT_GE(holder, 0);
        if (holder == 0) {
            close(ready[0]);
            orta::kernel::NamedMutex held(lockName);
            const char ok = held.Lock(5000) ? 'y' : 'n';
            if (write(ready[1], &ok, 1) != 1) _exit(1);
            for (;;)
                pause();
        }
        close(ready[1]);
        char ok = 0;
        ASSERT_EQ(read(ready[0], &ok, 1), 1);
        close(ready[0]);
        ASSERT_EQ(ok, 'y');
    }

    int toA[2], toB[2];
    ASSERT_EQ(pipe(toA), 0);
    ASSERT_EQ(pipe(toB), 0);
    const std::string reportA = dir.File("a.report"), reportB = dir.File("b.report");
    const pid_t a = fork();
    ASSERT_GE(a, 0);
    if (a == 0) {
        close(toA[1]);
        close(toB[0]);
        Writer('a', path, reportA, toA[0], toB[1], run.lockWaitMs);
    }
    const pid_t b = fork();
    ASSERT_GE(b, 0);
    if (b == 0) {
        close(toB[1]);
        close(toA[0]);
        Writer('b', path, reportB, toB[0], toA[1], run.lockWaitMs);
    }
    // Only the two writers keep the pipes open: when one ends, the other reads the end and stops.
    close(toA[0]);
    close(toB[0]);
    Give(toA[1]);
    close(toA[1]);
    close(toB[1]);
    int statusA = 0, statusB = 0;
    ASSERT_EQ(waitpid(a, &statusA, 0), a);
    ASSERT_EQ(waitpid(b, &statusB, 0), b);
    if (holder > 0) {
        kill(holder, SIGKILL);
        waitpid(holder, nullptr, 0);
    }
    orta::g_sessionLockName = savedName;
    unlink(orta::kernel::NamedMutex::PathFor(lockName).c_str());
    EXPECT_TRUE(WIFEXITED(statusA) && WEXITSTATUS(statusA) == 0) << statusA;
    EXPECT_TRUE(WIFEXITED(statusB) && WEXITSTATUS(statusB) == 0) << statusB;

    std::string bad;
    const std::set<std::string> words = WordsIn(ReadBytes(path), &bad);
    EXPECT_EQ(bad, "");
    EXPECT_TRUE(words.count("base"));
    for (const std::string &report : {reportA, reportB}) {
        const Report r = ReadReport(report);
        EXPECT_EQ(r.failures, std::vector<std::string>()) << report;
        EXPECT_EQ(r.added.size(), static_cast<size_t>(kRounds / 3 + (kRounds % 3 != 0) + 1)) << report;
        for (const std::string &w : r.added)
            EXPECT_TRUE(words.count(w)) << w << " was added but is not in the file";
        for (const std::string &w : r.deleted)
            EXPECT_FALSE(words.count(w)) << w << " was deleted but is back in the file";
    }
    EXPECT_EQ(Names(dir.path()),
              std::vector<std::string>({"a.report", "b.report", "user.dic", "user.dic.lock"}));
}

INSTANTIATE_TEST_SUITE_P(SessionLock, TwoProcesses,
                         ::testing::Values(Sharing{10000, false},  // the lock is free between turns
                                           Sharing{5,
                                                   true}),  // held elsewhere: each open waits, then goes on
                         [](const ::testing::TestParamInfo<Sharing> &info) {
                             return info.param.holdLock ? "LockHeldByAThirdProcess" : "LockFree";
                         });

}  // namespace

namespace {

// The smallest form of the same fault, in one process: while lexicon a waits, b replaces the file twice
// within the same second, and its second file is as long as the one a knows. Without a's own hold on
// the file it knows, the system may give that file's freed inode number to b's second file, which then
// looks unchanged to a; a's next change would write b's word away and bring back the one b deleted.
TEST(AnotherWriter, TwoReplacementsOfTheSameLengthAreStillSeen) {
    TempDir dir;
    const std::string path = dir.File("user.dic");
    WriteBytes(path, "#LID 24941\r\nbase\r\n");
    const int16_t sid = ORTA_OpenSession();
    ASSERT_GE(sid, 0);
    const int16_t a = ORTA_OpenLex(sid, path.c_str(), 0);
    const int16_t b = ORTA_OpenLex(sid, path.c_str(), 0);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE(round);
        // a's change comes after b's two of the round before: it must keep what b left.
        ASSERT_EQ(ORTA_AddToLex(sid, a, Word('a', 'k', round).c_str(), IgnoreAction, nullptr), 0);
        if (round > 0) {
            std::string bad;
            const std::set<std::string> words = WordsIn(ReadBytes(path), &bad);
            EXPECT_EQ(bad, "");
            EXPECT_TRUE(words.count(Word('b', 't', round - 1))) << "b's word is lost";
            if (round > 1) {
                EXPECT_FALSE(words.count(Word('b', 't', round - 2))) << "b's deleted word is back";
            }
        }
        ASSERT_EQ(ORTA_AddToLex(sid, b, Word('b', 't', round).c_str(), IgnoreAction, nullptr), 0);
        if (round > 0) {
            ASSERT_EQ(ORTA_DelFromLex(sid, b, Word('b', 't', round - 1).c_str()), 0);
        }
    }
    ORTA_CloseSession(sid);
}

}  // namespace

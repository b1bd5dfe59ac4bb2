// Writers of the project's files when the disk runs out: each writer runs in a process of its own whose
// file-size limit stops the new file at every length in turn, so that the write fails exactly where a
// full disk would fail it (the system call refuses the bytes). Whatever the cut, the path holds the old
// file or the new one, whole, with no temporary file left beside it, and a failure is reported as the
// one the writer promises. Then the settings store over the file layer's fault switches, step by step.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/orta.h"
#include "host/settings.h"
#include "lexicon/compressed_writer.h"
#include "platform/hostdocs/cookbook.h"
#include "platform/kernel/file.h"
#include "platform/kernel/profile.h"
#include "support/log_file.h"
#include "support/test_files.h"

namespace {

using orta_test::Names;
using orta_test::ReadBytes;
using orta_test::TempDir;
using orta_test::WriteBytes;

// What a writer's change answered: success, the failure it promises for a write that could not be
// made, or anything else.
enum Answer { kDone = 0, kWriteFailed = 1, kOther = 2 };

// Runs change in a child process whose files can't grow past limit bytes; its answer, or 100 and up
// when it died.
int RunLimited(rlim_t limit, const std::function<Answer()> &change) {
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        signal(SIGXFSZ, SIG_IGN);  // the write then fails with an error instead of ending the process
        const struct rlimit r = {limit, limit};
        if (setrlimit(RLIMIT_FSIZE, &r) != 0) _exit(3);
        _exit(change());
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

struct Writer {
    const char *name;
    const char *file;    // its name in the test's directory
    std::string before;  // the file before the change
    std::string after;   // the file the change writes
    std::function<Answer(const std::string &path)> change;
};

std::vector<Writer> Writers() {
    std::vector<Writer> writers;
    writers.push_back({"user dictionary", "user.dic", "#LID 24941\r\napple\r\ncherry\r\n",
                       "#LID 24941\r\napple\ti\r\nbanana\tcBanane\r\ncherry\ti\r\n",
                       [](const std::string &path) {
                           const int16_t sid = ORTA_OpenSession();
                           const int16_t lex = ORTA_OpenLex(sid, path.c_str(), 0);
                           if (lex < 0) return kOther;
                           const int16_t rc = ORTA_AddToLex(sid, lex, "banana", ConditionalChange, "Banane");
                           return rc == 0 ? kDone : rc == ORTA_ERR_FILE_WRITE ? kWriteFailed : kOther;
                       }});
    writers.push_back({"settings", "ORTA.INI", "; kept\n[ORTA User]\nAutoCorrect=1\nOther=x\n",
                       "; kept\n[ORTA User]\nAutoCorrect=0\nOther=x\n", [](const std::string &path) {
                           // The settings store writes through the profile store, which says how it went (the
                           // store's own log line could not be written under the same limit).
                           using orta::kernel::ProfileStatus;
                           const ProfileStatus status =
                               orta::kernel::WriteProfileString(path, "ORTA User", "AutoCorrect", "0");
                           return status == ProfileStatus::kWritten      ? kDone
                                  : status == ProfileStatus::kWriteError ? kWriteFailed
                                                                         : kOther;
                       }});
    writers.push_back({"cookbook", "cookbook.json",
                       R"({"sections": [{"recipes": [{"title": "Gratin", "notes": "Four chaud"}]}]})", "",
                       [](const std::string &path) {
                           orta::host::Cookbook book;
                           if (book.Open(path) != orta::host::CookbookResult::kOk) return kOther;
                           book.Recipes(0)[0]->SetTitle("Gratin dauphinois");
                           // A store that fails keeps the changes pending, for the next one.
                           if (book.CommitChanges(false) == 1) return book.pending() ? kOther : kDone;
                           return book.pending() ? kWriteFailed : kOther;
                       }});
    writers.push_back({"main dictionary", "am.lex", "the old dictionary's bytes", "", [](const std::string &path) {
                           std::string image, error;
                           if (!orta::BuildCLex({"apple", "banana", "cherry"}, {}, &image, nullptr, &error))
                               return kOther;
                           return orta::WriteCLexFile(path, image, &error) ? kDone : kWriteFailed;
                       }});
    return writers;
}

TEST(NoSpace, EveryCutOfTheNewFileLeavesTheOldOneWhole) {
    for (Writer &w : Writers()) {
        SCOPED_TRACE(w.name);
        if (w.after.empty()) {
            // The new bytes are whatever the writer makes of its change: learn them without a limit.
            TempDir dir;
            const std::string path = dir.File(w.file);
            WriteBytes(path, w.before);
            ASSERT_EQ(RunLimited(RLIM_INFINITY, [&] { return w.change(path); }), kDone);
            w.after = ReadBytes(path);
            ASSERT_NE(w.after, w.before);
        }
        bool succeeded = false;
        for (rlim_t limit = 0; limit <= w.after.size() && !succeeded; ++limit) {
            SCOPED_TRACE("new file stops at " + std::to_string(limit) + " bytes");
            TempDir dir;
            const std::string path = dir.File(w.file);
            WriteBytes(path, w.before);
            const int status = RunLimited(limit, [&] { return w.change(path); });
            ASSERT_TRUE(status == kDone || status == kWriteFailed) << "the writer answered " << status;
            const std::string now = ReadBytes(path);
            if (status == kDone) {
                EXPECT_EQ(limit, w.after.size()) << "success reported for a file that could not be whole";
                EXPECT_EQ(now, w.after);
                succeeded = true;
            } else {
                EXPECT_EQ(now, w.before);
            }
            // Nothing is left beside the file but the lock a user dictionary keeps.
            for (const std::string &name : Names(dir.path()))
                EXPECT_TRUE(name == w.file || name == std::string(w.file) + ".lock") << name;
        }
        EXPECT_TRUE(succeeded);
    }
}

}  // namespace

namespace {

// The settings store over the fault switches: every step of writing the file fails in turn, the old
// file stays, and the one log line says what could not be written where.
TEST(FailingSettingsWrite, EveryStepKeepsTheOldFileAndLogsIt) {
    using orta::kernel::FileStep;
    for (FileStep step : {FileStep::kCreate, FileStep::kWrite, FileStep::kFlush, FileStep::kRename}) {
        SCOPED_TRACE(static_cast<int>(step));
        TempDir dir;
        const std::string ini = dir.File("ORTA.INI");
        const std::string before = "; kept\n[ORTA User]\nAutoCorrect=1\n";
        WriteBytes(ini, before);
        orta::host::SetIniFile(ini.c_str());
        {
            orta_test::LogFile log;
            orta::kernel::FailFileStep(step);
            orta::host::WriteNumberSetting("AutoCorrect", 1, 0);
            orta::kernel::ClearFileFaults();
            EXPECT_EQ(log.Lines(),
                      std::vector<std::string>({"can't write AutoCorrect to " + ini + ": can't be written"}));
        }
        EXPECT_EQ(ReadBytes(ini), before);
        EXPECT_EQ(Names(dir.path()), std::vector<std::string>({"ORTA.INI"}));
        EXPECT_EQ(orta::host::ReadNumberSetting("AutoCorrect", 1, 7), 1);  // memory reads the file again
        orta::host::WriteNumberSetting("AutoCorrect", 1, 0);
        EXPECT_EQ(ReadBytes(ini), "; kept\n[ORTA User]\nAutoCorrect=0\n");
    }
}

}  // namespace

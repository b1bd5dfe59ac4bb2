// Every writer of the project's files against what a careless user or an attacker puts at its path: a
// symbolic link, a read-only file, a FIFO, a device, another user's file. The same table of writers runs
// through each case: the real file behind a link is written and the link stays; what is read-only, not
// a regular file or not ours to write is never changed, the writer says it failed, and nothing is left
// beside it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/orta.h"
#include "lexicon/compressed_writer.h"
#include "platform/hostdocs/cookbook.h"
#include "platform/kernel/file.h"
#include "platform/kernel/profile.h"
#include "support/log_file.h"
#include "support/test_files.h"

namespace {

using orta_test::Exists;
using orta_test::Names;
using orta_test::ReadBytes;
using orta_test::TempDir;
using orta_test::WriteBytes;

struct Writer {
    const char *name;
    std::string before;                                  // a valid file of its kind
    std::function<bool(const std::string &path)> change;  // true when it says the change is stored
};

std::vector<Writer> Writers() {
    std::vector<Writer> writers;
    writers.push_back({"user dictionary", "#LID 24941\r\napple\ti\r\n", [](const std::string &path) {
                           const int16_t sid = ORTA_OpenSession();
                           const int16_t lex = ORTA_OpenLex(sid, path.c_str(), 0);
                           const bool ok = lex >= 0 && ORTA_AddToLex(sid, lex, "banana", IgnoreAction, nullptr) == 0;
                           ORTA_CloseSession(sid);
                           return ok;
                       }});
    writers.push_back({"settings", "[ORTA User]\nAutoCorrect=1\n", [](const std::string &path) {
                           return orta::kernel::WriteProfileString(path, "ORTA User", "AutoCorrect", "0") ==
                                  orta::kernel::ProfileStatus::kWritten;
                       }});
    writers.push_back({"cookbook", R"({"sections": [{"recipes": [{"title": "Gratin"}]}]})",
                       [](const std::string &path) {
                           orta::host::Cookbook book;
                           if (book.Open(path) != orta::host::CookbookResult::kOk) return false;
                           book.Recipes(0)[0]->SetTitle("Gratin dauphinois");
                           return book.CommitChanges(false) == 1 && !book.pending();
                       }});
    writers.push_back({"main dictionary", "not a dictionary yet", [](const std::string &path) {
                           std::string image, error;
                           return orta::BuildCLex({"apple", "banana"}, {}, &image, nullptr, &error) &&
                                  orta::WriteCLexFile(path, image, &error);
                       }});
    return writers;
}

mode_t ModeOf(const std::string &path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

TEST(WritePolicy, ALinkIsWrittenThroughAndStays) {
    for (const Writer &w : Writers()) {
        SCOPED_TRACE(w.name);
        TempDir dir;
        const std::string real = dir.File("real");
        WriteBytes(real, w.before);
        ASSERT_EQ(chmod(real.c_str(), 0640), 0);
        ASSERT_EQ(symlink("real", dir.File("link").c_str()), 0);
        ASSERT_TRUE(w.change(dir.File("link")));
        EXPECT_NE(ReadBytes(real), w.before);
        EXPECT_TRUE(S_ISLNK(ModeOf(dir.File("link"))));
        EXPECT_EQ(ModeOf(real) & 07777, 0640u);
        for (const std::string &name : Names(dir.path()))
            EXPECT_TRUE(name == "real" || name == "link" || name == "real.lock") << name;
    }
}

// Read-only by its mode (for root too), a FIFO, a device: refused, unchanged, nothing left beside it.
TEST(WritePolicy, WhatMustNotBeReplacedIsRefusedAndUnchanged) {
    struct Target {
        const char *name;
        std::function<bool(const std::string &path, const std::string &before)> make;
    };
    const Target targets[] = {
        {"read-only file",
         [](const std::string &p, const std::string &b) {
             WriteBytes(p, b);
             return chmod(p.c_str(), 0444) == 0;
         }},
        {"FIFO", [](const std::string &p, const std::string &) { return mkfifo(p.c_str(), 0600) == 0; }},
        {"directory", [](const std::string &p, const std::string &) { return mkdir(p.c_str(), 0700) == 0; }},
        {"device",
         [](const std::string &p, const std::string &) {
             // The null device made here (root may); otherwise nothing to test.
             return mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
         }},
    };
    for (const Writer &w : Writers()) {
        for (const Target &t : targets) {
            SCOPED_TRACE(std::string(w.name) + " onto a " + t.name);
            TempDir dir;
            const std::string path = dir.File("target");
            if (!t.make(path, w.before)) {
                ASSERT_STREQ(t.name, "device") << "cannot make the target";
                continue;  // not root: mknod refused
            }
            const mode_t mode = ModeOf(path);
            const std::string bytes = S_ISREG(mode) ? ReadBytes(path) : "";
            // A FIFO must never be opened for writing or reading: the child is killed if it hangs.
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                alarm(20);
                _exit(w.change(path) ? 1 : 0);
            }
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status)) << "the writer hung or crashed";
            EXPECT_EQ(WEXITSTATUS(status), 0) << "the writer reported success";
            EXPECT_EQ(ModeOf(path), mode);
            if (S_ISREG(mode)) {
                EXPECT_EQ(ReadBytes(path), bytes);
            }
            for (const std::string &name : Names(dir.path()))
                EXPECT_TRUE(name == "target" || name == "target.lock") << name;
        }
    }
}

// A root-owned 0644 file in a folder everybody may write, without the sticky bit: another user could
// rename over it, the writers do not.
TEST(WritePolicy, AnotherUsersFileIsNotReplaced) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    for (const Writer &w : Writers()) {
        SCOPED_TRACE(w.name);
        TempDir dir;
        ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
        const std::string path = dir.File("target");
        WriteBytes(path, w.before);
        ASSERT_EQ(chmod(path.c_str(), 0644), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
            _exit(w.change(path) ? 1 : 0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "another user's change was reported stored";
        EXPECT_EQ(ReadBytes(path), w.before);
        struct stat st;
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, 0u);
        for (const std::string &name : Names(dir.path()))
            EXPECT_TRUE(name == "target" || name == "target.lock") << name;
    }
}

// Every writer's new file is on the disk before the rename puts it in place, and the rename is on the
// disk after it: the flush of the file, the rename, the flush of its folder, in that order, once.
TEST(WritePolicy, EveryWriterFlushesTheFileBeforeAndTheFolderAfterTheRename) {
    using orta::kernel::DiskStep;
    for (const Writer &w : Writers()) {
        SCOPED_TRACE(w.name);
        TempDir dir;
        const std::string path = dir.File("target");
        WriteBytes(path, w.before);
        orta::kernel::RecordDiskSteps(true);
        const bool ok = w.change(path);
        const std::vector<DiskStep> steps = orta::kernel::RecordedDiskSteps();
        orta::kernel::RecordDiskSteps(false);
        ASSERT_TRUE(ok);
        EXPECT_EQ(steps, std::vector<DiskStep>({DiskStep::kFlushFile, DiskStep::kRename, DiskStep::kFlushFolder}));
    }
}

// A new file gets the rights the user's mask leaves, so that another user can read a built dictionary.
TEST(WritePolicy, ANewFileGetsTheRightsTheMaskLeaves) {
    for (const Writer &w : Writers()) {
        if (std::string(w.name) == "user dictionary" || std::string(w.name) == "cookbook") continue;  // open only
        SCOPED_TRACE(w.name);
        TempDir dir;
        const mode_t old = umask(022);
        const bool ok = w.change(dir.File("new"));
        umask(old);
        ASSERT_TRUE(ok);
        EXPECT_EQ(ModeOf(dir.File("new")) & 07777, 0644u);
    }
}

}  // namespace

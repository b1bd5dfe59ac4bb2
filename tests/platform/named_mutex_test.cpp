// The system-wide named lock, with real processes: a holder that dies never leaves it taken.

#include "platform/kernel/named_mutex.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "platform/kernel/file.h"
#include "support/log_file.h"
#include "support/test_files.h"

namespace {

using orta::kernel::NamedMutex;

std::string UniqueName(const char *what) {
    return std::string("ORTA_Mutex_") + what + "_" + std::to_string(getpid());
}

// Starts a process that takes the lock and then waits to be killed; returns once it holds it.
pid_t StartHolder(const std::string &name) {
    int ready[2];
    if (pipe(ready) != 0) return -1;
    pid_t child = fork();
    if (child == 0) {
        close(ready[0]);
        NamedMutex held(name);
        char ok = held.Lock(5000) ? 'y' : 'n';
        if (write(ready[1], &ok, 1) != 1) _exit(1);
        for (;;)
            pause();
    }
    close(ready[1]);
    char ok = 0;
    if (read(ready[0], &ok, 1) != 1 || ok != 'y') {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        child = -1;
    }
    close(ready[0]);
    return child;
}

TEST(NamedMutex, KilledHolderReleasesTheLock) {
    const std::string name = UniqueName("killed");
    pid_t holder = StartHolder(name);
    ASSERT_GT(holder, 0);
    NamedMutex mine(name);
    ASSERT_TRUE(mine.valid());
    EXPECT_FALSE(mine.TryLock());
    EXPECT_FALSE(mine.Lock(30));  // a time-out, not a hang
    ASSERT_EQ(kill(holder, SIGKILL), 0);
    ASSERT_EQ(waitpid(holder, nullptr, 0), holder);
    EXPECT_TRUE(mine.TryLock());
    mine.Unlock();
    unlink(NamedMutex::PathFor(name).c_str());
}

TEST(NamedMutex, ReleasedLockCanBeTakenByTheNextHolder) {
    const std::string name = UniqueName("released");
    NamedMutex first(name), second(name);
    ASSERT_TRUE(first.Lock(1000));
    EXPECT_FALSE(second.TryLock());
    first.Unlock();
    EXPECT_TRUE(second.TryLock());
    second.Unlock();
    {
        NamedMutex scoped(name);
        ASSERT_TRUE(scoped.TryLock());
    }  // the destructor releases it
    EXPECT_TRUE(first.TryLock());
    first.Unlock();
    unlink(NamedMutex::PathFor(name).c_str());
}

TEST(NamedMutex, NamesThatWouldLeaveTheRuntimeDirectoryOpenNothing) {
    for (const char *bad : {"", "../escape", "a/b", "/etc/passwd"}) {
        NamedMutex m(bad);
        EXPECT_FALSE(m.valid()) << bad;
        EXPECT_FALSE(m.TryLock()) << bad;
        EXPECT_FALSE(m.Lock(10)) << bad;
    }
}

// Every process of the user finds the same lock, whatever its environment says.
TEST(NamedMutex, OneLockForTheUserWhateverTheEnvironment) {
    const std::string name = UniqueName("env");
    const std::string folder = NamedMutex::Directory();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(NamedMutex::PathFor(name), folder + "/" + name + ".lock");
    struct stat st;
    ASSERT_EQ(lstat(folder.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 077, 0u) << "the lock folder is not private";
    EXPECT_EQ(st.st_uid, getuid());
    orta_test::TempDir dir;
    setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
    setenv("TMPDIR", dir.path().c_str(), 1);
    pid_t holder = StartHolder(name);  // started with the changed environment
    unsetenv("XDG_RUNTIME_DIR");
    unsetenv("TMPDIR");
    ASSERT_GT(holder, 0);
    NamedMutex mine(name);
    EXPECT_FALSE(mine.TryLock());
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    EXPECT_TRUE(mine.TryLock());
    unlink(NamedMutex::PathFor(name).c_str());
}

// A link planted where the lock file goes is never followed, so nobody can make us create or lock a
// file of their choosing.
TEST(NamedMutex, DoesNotFollowALinkInPlaceOfItsFile) {
    orta_test::TempDir dir;
    const std::string name = UniqueName("planted");
    const std::string target = dir.File("victim");
    ASSERT_EQ(symlink(target.c_str(), NamedMutex::PathFor(name).c_str()), 0);
    NamedMutex m(name);
    EXPECT_FALSE(m.valid());
    struct stat st;
    EXPECT_NE(stat(target.c_str(), &st), 0) << "the link's target was created";
    unlink(NamedMutex::PathFor(name).c_str());
}

// A lock file that another user created first is ignored: they cannot make our opens wait on it.
TEST(NamedMutex, IgnoresALockFileOfAnotherUser) {
    if (getuid() != 0) GTEST_SKIP() << "needs root to make a file of another user";
    const std::string name = UniqueName("squatted");
    const std::string path = NamedMutex::PathFor(name);
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(fchown(fd, 1, 1), 0);
    ASSERT_EQ(flock(fd, LOCK_EX), 0);  // held by "them"
    NamedMutex m(name);
    EXPECT_FALSE(m.valid());
    EXPECT_FALSE(m.Lock(10));
    close(fd);
    unlink(path.c_str());
}

// A waiter that gives up names the lock and the process that holds it, and a waiter told to say so
// hears once that it waits when the wait is long enough to notice, with the same holder.
std::string g_noticed;
int g_notices = 0;
void Notice(const std::string &lock, pid_t holder) {
    g_noticed = lock + " " + std::to_string(holder);
    ++g_notices;
}

TEST(NamedMutex, AWaiterNamesTheHolder) {
    const std::string name = UniqueName("holder");
    const pid_t holder = StartHolder(name);
    ASSERT_GT(holder, 0);
    NamedMutex mine(name);
    EXPECT_EQ(mine.Holder(), holder);
    orta::kernel::SetLockWaitNotice(Notice);
    g_notices = 0;
    EXPECT_FALSE(mine.Lock(orta::kernel::kLockNoticeAfterMs / 2));  // too short a wait to be told
    EXPECT_EQ(g_notices, 0);
    EXPECT_FALSE(mine.Lock(orta::kernel::kLockNoticeAfterMs * 2));
    orta::kernel::SetLockWaitNotice(nullptr);
    EXPECT_EQ(g_notices, 1);
    EXPECT_EQ(g_noticed, name + " " + std::to_string(holder));
    EXPECT_EQ(orta::kernel::LastFileError(),
              "gave up waiting for the lock " + name + ", held by process " + std::to_string(holder));
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    EXPECT_TRUE(mine.Lock(50));
    EXPECT_EQ(mine.Holder(), getpid());
    unlink(NamedMutex::PathFor(name).c_str());
}

// The lock of a file lies beside it, is one lock for every way to the file, and stays after use.
TEST(FileLock, OneLockBesideTheFileForEveryPathToIt) {
    orta_test::TempDir dir;
    const std::string file = dir.File("user.tlx");
    ASSERT_EQ(symlink(file.c_str(), dir.File("link.tlx").c_str()), 0);
    {
        orta::kernel::FileLock first(file);
        orta::kernel::FileLock second(dir.File("link.tlx"));
        ASSERT_TRUE(first.valid());
        ASSERT_TRUE(second.valid());
        ASSERT_TRUE(first.Lock(100));
        EXPECT_FALSE(second.TryLock());
        EXPECT_EQ(second.Holder(), getpid());
        first.Unlock();
        EXPECT_TRUE(second.TryLock());
    }
    struct stat st;
    ASSERT_EQ(lstat(dir.File("user.tlx.lock").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_NE(lstat(dir.File("link.tlx.lock").c_str(), &st), 0);
}

TEST(FileLock, RefusesWhatIsNotARegularFileInItsPlace) {
    orta_test::TempDir dir;
    const std::string victim = dir.File("victim");
    ASSERT_EQ(symlink(victim.c_str(), dir.File("a.tlx.lock").c_str()), 0);
    ASSERT_EQ(mkdir(dir.File("b.tlx.lock").c_str(), 0700), 0);
    for (const char *name : {"a.tlx", "b.tlx"}) {
        orta::kernel::FileLock lock(dir.File(name));
        EXPECT_FALSE(lock.valid()) << name;
        EXPECT_FALSE(lock.Lock(10)) << name;
        EXPECT_FALSE(orta::kernel::LastFileError().empty());
    }
    struct stat st;
    EXPECT_NE(stat(victim.c_str(), &st), 0) << "the link's target was created";
}

// A writer that gives the lock back and takes it again at once, over and over, cannot keep a waiter out
// until it gives up: the waiter's turn comes within its wait, every time.
TEST(FileLock, AWaiterGetsItsTurnFromAWriterThatTakesItAgainAtOnce) {
    orta_test::TempDir dir;
    const std::string file = dir.File("user.tlx");
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t greedy = fork();
    ASSERT_GE(greedy, 0);
    if (greedy == 0) {
        orta::kernel::FileLock lock(file);
        bool told = false;
        for (;;) {
            if (!lock.Lock(10000)) _exit(1);
            if (!told) {
                told = write(ready[1], "y", 1) == 1;
            }
            usleep(3000);  // a change: re-read, rewrite, replace
            lock.Unlock();
        }
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    orta::kernel::FileLock mine(file);
    int turns = 0;
    for (int i = 0; i < 5; ++i) {
        if (mine.Lock(1000)) ++turns;
        usleep(3000);
        mine.Unlock();
    }
    kill(greedy, SIGKILL);
    waitpid(greedy, nullptr, 0);
    EXPECT_EQ(turns, 5);
}

// A lock file removed from outside locks nobody out: a process that opened it before it went takes the
// file at the path now, so that it and a process that opens the lock afresh never both hold it.
TEST(FileLock, ALockFileRemovedFromOutsideIsReplacedNotShared) {
    orta_test::TempDir dir;
    const std::string file = dir.File("user.tlx");
    for (const bool replaced : {false, true}) {
        SCOPED_TRACE(replaced ? "replaced by a new lock file" : "removed");
        orta::kernel::FileLock early(file);
        ASSERT_TRUE(early.valid());
        ASSERT_EQ(unlink(orta::kernel::FileLock::PathFor(file).c_str()), 0);
        // A process that opens the lock now makes a new file at the path.
        std::unique_ptr<orta::kernel::FileLock> fresh;
        if (replaced) fresh = std::make_unique<orta::kernel::FileLock>(file);
        ASSERT_TRUE(early.TryLock());
        if (!replaced) fresh = std::make_unique<orta::kernel::FileLock>(file);
        ASSERT_TRUE(fresh->valid());
        EXPECT_FALSE(fresh->TryLock()) << "two holders of one lock";
        early.Unlock();
        EXPECT_TRUE(fresh->TryLock());
    }
}

TEST(FileLock, AFileWithALongNameStillHasALock) {
    orta_test::TempDir dir;
    const std::string file = dir.File(std::string(252, 'n'));
    const std::string lockPath = orta::kernel::FileLock::PathFor(file);
    EXPECT_LE(orta::kernel::FileNameOf(lockPath).size(), 255u);
    EXPECT_EQ(orta::kernel::FileLock::PathFor(file), lockPath);  // the same name every time
    EXPECT_NE(orta::kernel::FileLock::PathFor(dir.File(std::string(251, 'n') + "m")), lockPath);
    orta::kernel::FileLock lock(file);
    ASSERT_TRUE(lock.valid()) << orta::kernel::LastFileError();
    EXPECT_TRUE(lock.Lock(100));
}

// Another user of a shared dictionary takes turns with us on the same lock, even when its file is
// read-only to them.
TEST(FileLock, AnotherUserWaitsOnTheSameLock) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    orta_test::TempDir dir;
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    const std::string file = dir.File("shared.tlx");
    orta::kernel::FileLock mine(file);
    ASSERT_TRUE(mine.Lock(100));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
        orta::kernel::FileLock theirs(file);
        if (!theirs.valid()) _exit(4);
        if (theirs.TryLock()) _exit(1);
        _exit(theirs.Lock(5000) ? 0 : 2);
    }
    usleep(100000);
    mine.Unlock();
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace

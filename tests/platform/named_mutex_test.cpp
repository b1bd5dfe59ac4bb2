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

#include <string>

#include "support/log_file.h"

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
    EXPECT_EQ(NamedMutex::PathFor(name), "/tmp/" + name + "." + std::to_string(getuid()) + ".lock");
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

}  // namespace

// The locks over flock(2). A lock on an open file description is released by the kernel when the last
// descriptor of it closes, which includes the death of the holder.

#include "platform/kernel/named_mutex.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <time.h>
#include <unistd.h>

#include "platform/kernel/file.h"

namespace orta::kernel {

namespace {

LockWaitNotice g_notice = nullptr;

void SleepMs(int ms) {
    struct timespec ts = {ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

long long NowMs() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Whether path is a real folder (not a link) of this user that nobody else may enter.
bool IsPrivateFolder(const std::string &path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() &&
           (st.st_mode & 077) == 0;
}

// Whether path is a real folder of this user (the runtime folder may be 0700 or stricter).
bool IsOwnFolder(const std::string &path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid();
}

// The private folder path, made when missing; "" when what is there is not ours and private.
std::string PrivateFolder(const std::string &path) {
    if (IsPrivateFolder(path)) return path;
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return std::string();
    return IsPrivateFolder(path) ? path : std::string();
}

// The process holding a whole-file lock on the file with this device and inode, as the system's table of
// locks lists it ("1: FLOCK  ADVISORY  WRITE 4242 fe:00:10952944 0 EOF"; waiters' lines hold "->").
// Read only when somebody waits, so that taking a lock never writes anything.
pid_t LockHolderOf(dev_t device, ino_t inode) {
    FILE *table = fopen("/proc/locks", "re");
    if (!table) return 0;
    pid_t holder = 0;
    char line[256];
    while (holder == 0 && fgets(line, sizeof line, table)) {
        char kind[16], mode[16], access[16];
        long pid;
        unsigned major, minor;
        unsigned long long number;
        if (strstr(line, "->") ||
            sscanf(line, "%*d: %15s %15s %15s %ld %x:%x:%llu", kind, mode, access, &pid, &major, &minor, &number) != 7)
            continue;
        if (strcmp(kind, "FLOCK") == 0 && number == inode && makedev(major, minor) == device && pid > 0)
            holder = static_cast<pid_t>(pid);
    }
    fclose(table);
    return holder;
}

}  // namespace

void SetLockWaitNotice(LockWaitNotice notice) {
    g_notice = notice;
}

// ---- LockFileHandle ----------------------------------------------------------------------------------

LockFileHandle::~LockFileHandle() {
    Unlock();
    if (fd_ >= 0) close(fd_);
}

bool LockFileHandle::TryLock() {
    if (fd_ < 0) return false;
    if (held_) return true;
    while (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EINTR) return false;
    }
    held_ = true;
    return true;
}

pid_t LockFileHandle::Holder() const {
    struct stat st;
    if (fd_ < 0 || fstat(fd_, &st) != 0) return 0;
    return LockHolderOf(st.st_dev, st.st_ino);
}

bool LockFileHandle::Lock(int timeoutMs) {
    if (fd_ < 0) return false;
    if (TryLock()) return true;
    const long long start = NowMs();
    const long long deadline = start + (timeoutMs > 0 ? timeoutMs : 0);
    bool noticed = false;
    int pause = 1;
    for (;;) {
        const long long now = NowMs();
        // Only a wait that a person would notice is told: other writers hold a lock for milliseconds.
        if (!noticed && g_notice && now - start >= kLockNoticeAfterMs) {
            g_notice(shown_, Holder());
            noticed = true;
        }
        const long long left = deadline - now;
        if (left <= 0) {
            const pid_t holder = Holder();
            SetFileError("gave up waiting for the lock " + shown_ +
                         (holder > 0 ? ", held by process " + std::to_string(holder) : std::string()));
            return false;
        }
        SleepMs(static_cast<int>(left < pause ? left : pause));
        if (pause < 20) pause *= 2;
        if (TryLock()) return true;
    }
}

void LockFileHandle::Unlock() {
    if (!held_) return;
    flock(fd_, LOCK_UN);
    held_ = false;
}

// ---- NamedMutex --------------------------------------------------------------------------------------

std::string NamedMutex::Directory() {
    const std::string runtime = "/run/user/" + std::to_string(getuid());
    if (IsOwnFolder(runtime)) {
        const std::string mine = PrivateFolder(runtime + "/orta");
        if (!mine.empty()) return mine;
    }
    return PrivateFolder("/tmp/orta-" + std::to_string(getuid()));
}

std::string NamedMutex::PathFor(const std::string &name) {
    const std::string dir = Directory();
    return dir.empty() ? std::string() : dir + "/" + name + ".lock";
}

NamedMutex::NamedMutex(const std::string &name) {
    shown_ = name;
    if (name.empty() || name.find('/') != std::string::npos) return;
    const std::string path = PathFor(name);
    if (path.empty()) {
        SetFileError("no private folder for the lock " + name);
        return;
    }
    // Create it, or else open the one that exists; never follow a link planted in its place.
    fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    // A file that is not the user's own is not ours to wait on (the folder is private, so this only
    // happens when somebody with more rights put it there).
    struct stat st;
    if (fd_ >= 0 && (fstat(fd_, &st) != 0 || st.st_uid != getuid() || !S_ISREG(st.st_mode))) {
        close(fd_);
        fd_ = -1;
    }
}

// ---- FileLock ----------------------------------------------------------------------------------------

FileLock::FileLock(const std::string &path) {
    // Through links, so that every way to the file meets the same lock.
    const std::string real = ResolveLinks(path);
    if (real.empty()) return;
    const std::string lockPath = PathFor(real);
    shown_ = lockPath;
    fd_ = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666);
    // A shared dictionary's lock made by another user may be read-only to us: a lock all the same.
    if (fd_ < 0 && (errno == EACCES || errno == EROFS))
        fd_ = open(lockPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd_ < 0) {
        SetFileError(DescribeFileError("cannot open the lock", lockPath, errno));
        return;
    }
    struct stat st;
    if (fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        SetFileError("cannot use the lock '" + lockPath + "': it is not a regular file");
        close(fd_);
        fd_ = -1;
    }
}

}  // namespace orta::kernel

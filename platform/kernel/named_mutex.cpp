// The locks over flock(2). A lock on an open file description is released by the kernel when the last
// descriptor of it closes, which includes the death of the holder.

#include "platform/kernel/named_mutex.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <pwd.h>
#include <stdint.h>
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

// A waiter's word in the lock file: its process id, when it began to wait and when it last renewed the
// word, in milliseconds of the system's steady clock (the same for every process), at a fixed width so
// that a rewrite never needs the file cut first. A process id of 0 is nobody.
struct WaitingWord {
    long pid = 0;
    long long since = 0, renewed = 0;
};
constexpr size_t kWaitingSize = 48;
// A waiter tries the lock every millisecond but renews its word only now and then: each write of the
// file is a change the file system must journal, and would slow every holder's flush to disk.
constexpr int kWaitPollMs = 1;
constexpr long long kWaitingRenewMs = 50;
constexpr long long kWaitingFreshMs = 200;  // a word not renewed for longer is a waiter that is gone
// A holder may take the lock again and again while others wait (a writer with many changes then
// re-reads nothing between them), for this long from the first of those takes: then the longest waiter
// goes first. Takes less than kTenureGapMs apart count as one run of them.
constexpr long long kPatienceMs = 100;
constexpr long long kTenureGapMs = 50;
constexpr long long kCourtesyMs = 20;  // the longest a process lets a waiter go first

bool ReadWaiting(int fd, WaitingWord *word) {
    char text[kWaitingSize + 1] = {};
    if (pread(fd, text, kWaitingSize, 0) != static_cast<ssize_t>(kWaitingSize)) return false;
    return sscanf(text, "%ld %lld %lld", &word->pid, &word->since, &word->renewed) == 3;
}

bool WriteWaiting(int fd, const WaitingWord &word) {
    char text[96];
    const int n = snprintf(text, sizeof text, "%10ld %17lld %17lld", word.pid, word.since, word.renewed);
    if (n < 0 || static_cast<size_t>(n) >= kWaitingSize) return false;
    memset(text + n, ' ', kWaitingSize - 1 - static_cast<size_t>(n));
    text[kWaitingSize - 1] = '\n';
    return pwrite(fd, text, kWaitingSize, 0) == static_cast<ssize_t>(kWaitingSize);
}

// Whether a word names another process that is still waiting.
bool OtherWaiter(const WaitingWord &word, long long now) {
    return word.pid > 0 && word.pid != static_cast<long>(getpid()) && now - word.renewed <= kWaitingFreshMs;
}

// A short stable name for a long file name, so that its lock's name still fits in a folder.
std::string HashedName(const std::string &name) {
    uint64_t hash = 14695981039346656037ull;  // 64-bit FNV-1a
    for (unsigned char c : name)
        hash = (hash ^ c) * 1099511628211ull;
    char digits[17];
    snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash));
    return name.substr(0, 200) + "." + digits;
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

bool LockFileHandle::OpenFile(const std::string &path, mode_t rights, bool mine) {
    path_ = path;
    rights_ = rights;
    mine_ = mine;
    // Create it, or else open the one that exists; never follow a link planted in its place. Another
    // user's lock file of a shared dictionary may be read-only to us: a lock all the same.
    fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, rights);
    writable_ = fd_ >= 0;
    if (fd_ < 0 && (errno == EACCES || errno == EROFS))
        fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd_ < 0) {
        SetFileError(DescribeFileError("cannot open the lock", path, errno));
        return false;
    }
    struct stat st;
    const bool regular = fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
    // A file that is not the user's own is not ours to wait on where only the user's locks belong.
    if (!regular || (mine && st.st_uid != getuid())) {
        SetFileError("cannot use the lock '" + path + "': " +
                     (regular ? "it belongs to another user" : "it is not a regular file"));
        close(fd_);
        fd_ = -1;
        return false;
    }
    return true;
}

bool LockFileHandle::TakeIfStillTheFile() {
    for (int attempt = 0; attempt < 3 && fd_ >= 0; ++attempt) {
        int taken;
        while ((taken = flock(fd_, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
        }
        if (taken != 0) return false;
        // A lock file removed or replaced while we held it open keeps nobody out: the one at the path
        // now is the lock.
        struct stat held, named;
        if (fstat(fd_, &held) == 0 && lstat(path_.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino) {
            held_ = true;
            const long long now = NowMs();
            if (yielded_ || now - releasedAt_ > kTenureGapMs) tenureStart_ = now;
            yielded_ = false;
            return true;
        }
        flock(fd_, LOCK_UN);
        close(fd_);
        fd_ = -1;
        OpenFile(path_, rights_, mine_);
    }
    return false;
}

void LockFileHandle::SayWaiting(bool waiting) {
    if (!writable_) return;
    const long long now = NowMs();
    if (waiting) {
        if (waitingSince_ == kNotWaiting) waitingSince_ = now;
        if (now - saidAt_ < kWaitingRenewMs) return;
        saidAt_ = now;
        // The longest waiter's word stays: a newer waiter waits behind it.
        WaitingWord there;
        if (ReadWaiting(fd_, &there) && OtherWaiter(there, now) && there.since < waitingSince_) return;
        static_cast<void>(WriteWaiting(fd_, {static_cast<long>(getpid()), waitingSince_, now}));
        return;
    }
    if (waitingSince_ == kNotWaiting) return;
    waitingSince_ = saidAt_ = kNotWaiting;
    // Only our own word is taken back: another waiter's stays.
    WaitingWord there;
    if (ReadWaiting(fd_, &there) && there.pid == static_cast<long>(getpid()))
        static_cast<void>(WriteWaiting(fd_, WaitingWord()));
}

void LockFileHandle::LetAWaiterGoFirst() {
    const long long start = NowMs();
    // Only a process that has been taking the lock again and again for a while gives way.
    if (start - releasedAt_ > kTenureGapMs || start - tenureStart_ < kPatienceMs) return;
    for (;;) {
        WaitingWord there;
        const long long now = NowMs();
        if (!ReadWaiting(fd_, &there) || !OtherWaiter(there, now) || now - start >= kCourtesyMs) return;
        yielded_ = true;
        SleepMs(kWaitPollMs);
        // Once a waiter has taken it, this process waits its turn like the others.
        if (flock(fd_, LOCK_EX | LOCK_NB) != 0) return;
        flock(fd_, LOCK_UN);
    }
}

bool LockFileHandle::TryLock() {
    if (fd_ < 0) return false;
    return held_ || TakeIfStillTheFile();
}

pid_t LockFileHandle::Holder() const {
    struct stat st;
    if (fd_ < 0 || fstat(fd_, &st) != 0) return 0;
    return LockHolderOf(st.st_dev, st.st_ino);
}

bool LockFileHandle::Lock(int timeoutMs) {
    if (fd_ < 0) return false;
    if (held_) return true;
    LetAWaiterGoFirst();
    if (TakeIfStillTheFile()) return true;
    const long long start = NowMs();
    const long long deadline = start + (timeoutMs > 0 ? timeoutMs : 0);
    bool noticed = false;
    for (;;) {
        const long long now = NowMs();
        // Only a wait that a person would notice is told: other writers hold a lock for milliseconds.
        if (!noticed && g_notice && now - start >= kLockNoticeAfterMs) {
            g_notice(shown_, Holder());
            noticed = true;
        }
        if (now >= deadline) {
            SayWaiting(false);
            const pid_t holder = Holder();
            SetFileError("gave up waiting for the lock " + shown_ +
                         (holder > 0 ? ", held by process " + std::to_string(holder) : std::string()));
            return false;
        }
        SayWaiting(true);
        SleepMs(static_cast<int>(deadline - now < kWaitPollMs ? deadline - now : kWaitPollMs));
        if (TakeIfStillTheFile()) {
            SayWaiting(false);
            return true;
        }
        if (fd_ < 0) return false;
    }
}

void LockFileHandle::Unlock() {
    if (!held_) return;
    flock(fd_, LOCK_UN);
    held_ = false;
    releasedAt_ = NowMs();
}

// ---- NamedMutex --------------------------------------------------------------------------------------

std::string NamedMutex::Directory() {
    const std::string runtime = "/run/user/" + std::to_string(getuid());
    if (IsOwnFolder(runtime)) {
        const std::string mine = PrivateFolder(runtime + "/orta");
        if (!mine.empty()) return mine;
    }
    const std::string temporary = PrivateFolder("/tmp/orta-" + std::to_string(getuid()));
    if (!temporary.empty()) return temporary;
    // Somebody else holds that name in the shared folder: the user's own home, from the user database.
    char buffer[4096];
    struct passwd entry, *found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) != 0 || !found || !found->pw_dir ||
        found->pw_dir[0] != '/' || !IsOwnFolder(found->pw_dir))
        return std::string();
    const std::string cache = std::string(found->pw_dir) + "/.cache";
    if (mkdir(cache.c_str(), 0700) != 0 && errno != EEXIST) return std::string();
    return IsOwnFolder(cache) ? PrivateFolder(cache + "/orta-locks") : std::string();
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
    OpenFile(path, 0600, true);
}

// ---- FileLock ----------------------------------------------------------------------------------------

std::string FileLock::PathFor(const std::string &path) {
    const std::string name = FileNameOf(path);
    constexpr size_t kNameMax = 255, kSuffix = 5;  // ".lock"
    if (name.size() + kSuffix <= kNameMax) return path + ".lock";
    return DirectoryOf(path) + HashedName(name) + ".lock";
}

FileLock::FileLock(const std::string &path) {
    // Through links, so that every way to the file meets the same lock.
    const std::string real = ResolveLinks(path);
    if (real.empty()) return;
    shown_ = PathFor(real);
    OpenFile(shown_, 0666, false);
}

}  // namespace orta::kernel

// The named lock over flock(2). A lock on an open file description is released by the kernel when the
// last descriptor of it closes, which includes the death of the holder.

#include "platform/kernel/named_mutex.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace orta::kernel {

namespace {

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

}  // namespace

std::string NamedMutex::PathFor(const std::string &name) {
    // From the user id alone, never from the environment, so that every process of the user agrees.
    return "/tmp/" + name + "." + std::to_string(getuid()) + ".lock";
}

NamedMutex::NamedMutex(const std::string &name) {
    if (name.empty() || name.find('/') != std::string::npos) return;
    const std::string path = PathFor(name);
    // Create it, or else open the one that exists; never follow a link planted in its place.
    fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    // A file that another user put there first is not ours to wait on.
    struct stat st;
    if (fd_ >= 0 && (fstat(fd_, &st) != 0 || st.st_uid != getuid() || !S_ISREG(st.st_mode))) {
        close(fd_);
        fd_ = -1;
    }
}

NamedMutex::~NamedMutex() {
    Unlock();
    if (fd_ >= 0) close(fd_);
}

bool NamedMutex::TryLock() {
    if (fd_ < 0) return false;
    if (held_) return true;
    while (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EINTR) return false;
    }
    held_ = true;
    return true;
}

bool NamedMutex::Lock(int timeoutMs) {
    if (fd_ < 0) return false;
    const long long deadline = NowMs() + (timeoutMs > 0 ? timeoutMs : 0);
    int pause = 1;
    for (;;) {
        if (TryLock()) return true;
        const long long left = deadline - NowMs();
        if (left <= 0) return false;
        SleepMs(static_cast<int>(left < pause ? left : pause));
        if (pause < 20) pause *= 2;
    }
}

void NamedMutex::Unlock() {
    if (!held_) return;
    flock(fd_, LOCK_UN);
    held_ = false;
}

}  // namespace orta::kernel

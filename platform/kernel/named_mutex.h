// A system-wide named lock: an advisory lock on a file named after the lock and the user. The system
// releases it when the process holding it dies, so a crashed instance can never leave it taken.
#ifndef ORTA_PLATFORM_KERNEL_NAMED_MUTEX_H
#define ORTA_PLATFORM_KERNEL_NAMED_MUTEX_H

#include <string>

namespace orta::kernel {

class NamedMutex {
  public:
    // Opens the lock called name, creating its file when needed. A name holding "/" or an empty one
    // opens nothing. Whether it opened is told by valid(); an invalid lock is never taken.
    explicit NamedMutex(const std::string &name);
    ~NamedMutex();  // releases the lock if held
    NamedMutex(const NamedMutex &) = delete;
    NamedMutex &operator=(const NamedMutex &) = delete;

    bool valid() const { return fd_ >= 0; }
    // Waits at most timeoutMs for the lock; true when it is taken.
    bool Lock(int timeoutMs);
    // Takes the lock only if it is free right now.
    bool TryLock();
    void Unlock();

    // The file behind a name: /tmp/<name>.<uid>.lock. A file there that is not the user's own is
    // ignored (the lock is then not valid), so that nobody else can hold the user's lock.
    static std::string PathFor(const std::string &name);

  private:
    int fd_ = -1;
    bool held_ = false;
};

}  // namespace orta::kernel

#endif

// Locks between processes, over advisory locks on files that the system releases when the process
// holding them dies, so that a crashed instance can never leave one taken:
//  - NamedMutex, a lock known by a name to every process of the user (the session lock, the settings
//    lock): one file per name, reused, in the user's private lock folder;
//  - FileLock, the lock of one file that several processes change in turns (a user dictionary): a file
//    beside it, NAME.lock, kept, so that writers of different users of one shared file take turns too.
// A waiter that gives up can say who holds the lock: the system's table of locks tells (taking a lock
// writes nothing, so that it costs no more than the lock itself). A waiter that waits long enough to
// be noticed tells the notice set below once, so that a tool can tell its user.
#ifndef ORTA_PLATFORM_KERNEL_NAMED_MUTEX_H
#define ORTA_PLATFORM_KERNEL_NAMED_MUTEX_H

#include <sys/types.h>

#include <string>

namespace orta::kernel {

// How long a writer waits for a lock before it gives up.
inline constexpr int kLockWaitMs = 10000;

// How long a Lock waits before it tells the notice below.
inline constexpr int kLockNoticeAfterMs = 250;

// Called once by a Lock that has waited kLockNoticeAfterMs: the lock's name (a name, or a lock file's
// path) and the process id of its holder (0 when unknown). Null: nobody is told. Set by programs, not
// libraries.
using LockWaitNotice = void (*)(const std::string &lock, pid_t holder);
void SetLockWaitNotice(LockWaitNotice notice);

// What two locks have in common: a lock file held open, taken and released.
//
// Taking turns fairly: a writer that gives a lock back and takes it again for its next change would
// win every race against a waiter that looks now and then, which could then wait past its time and
// give up. So a waiter says in the lock file that it waits (its process id and since when), and a
// process that has been taking the lock again and again for more than a moment, about to take it once
// more while somebody waits, lets the longest waiter go first. A waiter that cannot write the file
// (another user's shared dictionary) just waits.
class LockFileHandle {
  public:
    LockFileHandle(const LockFileHandle &) = delete;
    LockFileHandle &operator=(const LockFileHandle &) = delete;

    bool valid() const { return fd_ >= 0; }
    // Waits at most timeoutMs for the lock; true when it is taken. On a time-out LastFileError() names
    // the lock and its holder.
    bool Lock(int timeoutMs);
    // Takes the lock only if it is free right now.
    bool TryLock();
    void Unlock();
    // The process that holds the lock now, as the system's table of locks says (0 when nobody does or
    // it cannot be told).
    pid_t Holder() const;

  protected:
    LockFileHandle() = default;
    ~LockFileHandle();
    // Opens (creating with the rights given, less the umask) the lock file at path, never through a link.
    // mine: a file that is not this user's is refused. False with LastFileError().
    bool OpenFile(const std::string &path, mode_t rights, bool mine);

  private:
    bool TakeIfStillTheFile();
    void SayWaiting(bool waiting);
    void LetAWaiterGoFirst();

    static constexpr long long kNotWaiting = -1000000;
    int fd_ = -1;
    bool held_ = false, writable_ = false, mine_ = false;
    long long waitingSince_ = kNotWaiting;  // when this wait began
    long long saidAt_ = kNotWaiting;        // when this process last said in the file that it waits
    long long releasedAt_ = kNotWaiting;    // when this handle last gave the lock back
    long long tenureStart_ = 0;             // the first of this handle's takes in a row
    bool yielded_ = false;                  // it let a waiter go first since it last took the lock
    mode_t rights_ = 0600;
    std::string path_;  // the lock file

  protected:
    std::string shown_;  // how the lock is named in messages
};

class NamedMutex : public LockFileHandle {
  public:
    // Opens the lock called name, creating its file when needed. A name holding "/" or an empty one
    // opens nothing. Whether it opened is told by valid(); an invalid lock is never taken.
    explicit NamedMutex(const std::string &name);
    ~NamedMutex() = default;  // releases the lock if held

    // The folder of the user's locks: "orta" in the user's runtime folder (/run/user/<uid>, what
    // XDG_RUNTIME_DIR names in a login session) when that is the user's own private folder, else the
    // private folder /tmp/orta-<uid>, else (somebody else took that name) ".cache/orta-locks" in the
    // user's home folder as the user database names it. Taken from the user id, never from the
    // environment, so that every process of the user agrees. "" when none is the user's own private
    // folder (the user's locks are then not valid).
    static std::string Directory();
    // The file behind a name: Directory() + "/" + name + ".lock".
    static std::string PathFor(const std::string &name);
};

class FileLock : public LockFileHandle {
  public:
    // Opens the lock of the file at path (its links followed), created when missing (0666 less the
    // umask). A lock path that is a link or not a regular file opens nothing, with LastFileError().
    explicit FileLock(const std::string &path);
    ~FileLock() = default;

    // The lock file of a file: NAME.lock beside it; a name too long for that gets a shorter one made
    // from it, so that every file has a lock.
    static std::string PathFor(const std::string &path);
};

}  // namespace orta::kernel

#endif

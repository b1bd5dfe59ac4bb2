// The file layer over POSIX calls: the write policy, whole-file reads, the line reader, the reasons of
// failures, and the fault switches that tests use to fail each step.

#include "platform/kernel/file.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>

namespace orta::kernel {

namespace {

// ---- Reasons and faults ----------------------------------------------------------------------------

thread_local std::string t_lastError;

// Remaining successful calls before each step fails; -1 when the switch is off.
int g_failAfter[static_cast<int>(FileStep::kCount)] = {-1, -1, -1, -1};
// Bytes replacement files may still take before the disk is "full"; -1 when unlimited.
int64_t g_spaceLeft = -1;

bool g_recording = false;
std::vector<DiskStep> g_steps;

void Record(DiskStep step) {
    if (g_recording) g_steps.push_back(step);
}

// Flushes what fd holds to the disk, and records that it did: the one place either happens, so that a
// writer that stops flushing is seen to.
bool FlushToDisk(int fd, DiskStep step) {
    if (fsync(fd) != 0) return false;
    Record(step);
    return true;
}

// True when the step must fail now (and turns the switch off).
bool Tripped(FileStep step) {
    int &left = g_failAfter[static_cast<int>(step)];
    if (left < 0) return false;
    if (left > 0) {
        --left;
        return false;
    }
    left = -1;
    return true;
}

// Records a failure and returns false, so that a failure path is one line.
bool Fail(const char *what, const std::string &path, int err) {
    t_lastError = DescribeFileError(what, path, err);
    return false;
}

FileIdentity FromStat(const struct stat &st) {
    FileIdentity id;
    id.exists = true;
    id.device = st.st_dev;
    id.inode = st.st_ino;
    id.size = st.st_size;
    id.modified = static_cast<int64_t>(st.st_mtim.tv_sec);
    return id;
}

// Only the last "/" (or "\", kept for paths written for other systems) separates a directory.
size_t LastSeparator(const std::string &path) {
    return path.find_last_of("/\\");
}

// What a stat says a path is, for the reasons of refusals.
const char *KindName(mode_t mode) {
    if (S_ISDIR(mode)) return "it is a directory";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device";
    if (S_ISFIFO(mode)) return "it is a pipe";
    if (S_ISSOCK(mode)) return "it is a socket";
    return "it is not a regular file";
}

bool IsStream(mode_t mode) {
    return S_ISFIFO(mode) || S_ISSOCK(mode);
}

bool Accepted(mode_t mode, FileKind kind) {
    return S_ISREG(mode) || (kind == FileKind::kRegularOrStream && IsStream(mode));
}

// Records why a path that is there is not taken, and returns false.
bool Refuse(const char *what, const std::string &path, mode_t mode) {
    t_lastError = std::string(what) + " '" + path + "': " + KindName(mode);
    return false;
}

// ---- Temporary names ---------------------------------------------------------------------------------

constexpr char kTempSuffix[] = ".orta-tmp";
constexpr size_t kTempSuffixLength = sizeof kTempSuffix - 1;
constexpr size_t kTempRandomDigits = 16;
constexpr size_t kNameMax = 255;  // bytes of one file name on the file systems we meet

// ".<name>.<16 hex digits>.orta-tmp", the name cut so that the whole fits in one file name. Hidden, so
// that it stays out of the way of people listing the folder.
std::string TempPrefixFor(const std::string &name) {
    const size_t room = kNameMax - 2 - kTempRandomDigits - kTempSuffixLength;
    return "." + name.substr(0, std::min(name.size(), room)) + ".";
}

uint64_t RandomNumber() {
    uint64_t value = 0;
    if (getrandom(&value, sizeof value, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof value)) return value;
    // No entropy yet: still unlikely to repeat, and the exclusive create settles any clash.
    static std::atomic<uint64_t> counter{0};
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return (static_cast<uint64_t>(ts.tv_nsec) << 20) ^ (static_cast<uint64_t>(getpid()) << 40) ^
           static_cast<uint64_t>(ts.tv_sec) ^ (counter.fetch_add(1) * 0x9E3779B97F4A7C15ull);
}

bool IsHexDigits(const std::string &s, size_t from, size_t count) {
    if (from + count > s.size()) return false;
    for (size_t i = from; i < from + count; ++i)
        if (!isxdigit(static_cast<unsigned char>(s[i]))) return false;
    return true;
}

// Removes the temporary files for name in dir whose writers are gone: a living writer holds a lock on
// its file from its creation to its end, so a file whose lock can be taken has nobody behind it.
void RemoveStaleTemporaries(const std::string &dir, const std::string &name) {
    const std::string prefix = TempPrefixFor(name);
    DIR *d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return;
    while (struct dirent *entry = readdir(d)) {
        const std::string found = entry->d_name;
        if (found.size() != prefix.size() + kTempRandomDigits + kTempSuffixLength ||
            found.compare(0, prefix.size(), prefix) != 0 || !IsTemporaryFileName(found))
            continue;
        const std::string path = dir + found;
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) continue;
        struct stat held, named;
        // Still the same file under that name once locked: then it is stale and ours to remove.
        if (flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &held) == 0 && S_ISREG(held.st_mode) &&
            lstat(path.c_str(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino)
            unlink(path.c_str());
        close(fd);
    }
    closedir(d);
}

bool TryChown(int fd, uid_t uid, gid_t gid) {
    return fchown(fd, uid, gid) == 0;
}

// The process's umask, read without changing it (changing it, even briefly, races other threads).
mode_t CurrentUmask() {
    mode_t mask = 022;
    if (FILE *f = fopen("/proc/self/status", "re")) {
        char line[256];
        while (fgets(line, sizeof line, f)) {
            unsigned value;
            if (sscanf(line, "Umask: %o", &value) == 1) {
                mask = static_cast<mode_t>(value & 0777);
                break;
            }
        }
        fclose(f);
    }
    return mask;
}

}  // namespace

// ---- Reasons -----------------------------------------------------------------------------------------

const std::string &LastFileError() {
    return t_lastError;
}

void SetFileError(const std::string &sentence) {
    t_lastError = sentence;
}

void ClearFileError() {
    t_lastError.clear();
}

std::string DescribeFileError(const char *what, const std::string &path, int err) {
    return std::string(what) + " '" + path + "': " + strerror(err);
}

void FailFileStep(FileStep step, int after) {
    g_failAfter[static_cast<int>(step)] = after < 0 ? 0 : after;
}

void LimitWriteSpace(uint64_t bytes) {
    g_spaceLeft = bytes > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(bytes);
}

void RecordDiskSteps(bool on) {
    g_recording = on;
    if (on) g_steps.clear();
}

std::vector<DiskStep> RecordedDiskSteps() {
    return g_steps;
}

void ClearFileFaults() {
    for (int &left : g_failAfter)
        left = -1;
    g_spaceLeft = -1;
}

// ---- Paths -------------------------------------------------------------------------------------------

FileIdentity IdentifyFile(const std::string &path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return FileIdentity();
    return FromStat(st);
}

int64_t ModificationTime(const std::string &path) {
    return IdentifyFile(path).modified;
}

int64_t CurrentTime() {
    return static_cast<int64_t>(time(nullptr));
}

std::string DirectoryOf(const std::string &path) {
    const size_t sep = LastSeparator(path);
    return sep == std::string::npos ? std::string() : path.substr(0, sep + 1);
}

std::string FileNameOf(const std::string &path) {
    const size_t sep = LastSeparator(path);
    return sep == std::string::npos ? path : path.substr(sep + 1);
}

std::string ResolveLinks(const std::string &path) {
    std::string current = path;
    for (int hops = 0; hops <= 40; ++hops) {
        struct stat st;
        if (lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
        // A link that somebody else planted in a folder everybody may write (the system's temporary
        // folder) is not followed unless it is ours or the folder's owner's: the rule the system applies
        // to its own opens, kept here because this walk resolves links itself.
        const std::string dir = DirectoryOf(current).empty() ? "." : DirectoryOf(current);
        struct stat folder;
        if (lstat(dir.c_str(), &folder) == 0 && (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH) &&
            st.st_uid != geteuid() && st.st_uid != folder.st_uid) {
            SetFileError("cannot follow the link '" + current +
                         "': it belongs to another user in a folder everybody may write");
            return std::string();
        }
        char text[PATH_MAX];
        const ssize_t n = readlink(current.c_str(), text, sizeof text - 1);
        if (n < 0) {
            Fail("cannot follow the link", current, errno);
            return std::string();
        }
        text[n] = '\0';
        current = text[0] == '/' ? std::string(text) : DirectoryOf(current) + text;
    }
    Fail("cannot follow the link", path, ELOOP);
    return std::string();
}

bool IsTemporaryFileName(const std::string &name) {
    const size_t tail = kTempRandomDigits + kTempSuffixLength;
    // At least ".", one byte of a name, "." before the digits.
    if (name.size() < tail + 3 || name[0] != '.') return false;
    if (name.compare(name.size() - kTempSuffixLength, kTempSuffixLength, kTempSuffix) != 0) return false;
    return name[name.size() - tail - 1] == '.' && IsHexDigits(name, name.size() - tail, kTempRandomDigits);
}

// ---- ReadFile ----------------------------------------------------------------------------------------

ReadFile::~ReadFile() {
    Close();
}

namespace {

int OpenForReading(const std::string &path, int flags) {
    int fd;
    do {
        fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | flags);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

}  // namespace

bool ReadFile::Open(const std::string &path, FileKind kind) {
    Close();
    path_ = path;
    struct stat st;
    // Refused before it is opened: opening a device can have effects of its own.
    if (stat(path.c_str(), &st) == 0 && !Accepted(st.st_mode, kind)) return Refuse("cannot read", path, st.st_mode);
    // Opened without waiting, whatever the path holds by now: a FIFO put in the file's place since the
    // look above must not make a reader of files wait for a writer that never comes.
    // What was opened, which may not be what was looked at a moment before.
    auto examine = [&](int fd) {
        if (fstat(fd, &st) != 0) {
            const int err = errno;
            close(fd);
            return Fail("cannot read", path, err);
        }
        if (!Accepted(st.st_mode, kind)) {
            close(fd);
            return Refuse("cannot read", path, st.st_mode);
        }
        return true;
    };
    int fd = OpenForReading(path, O_NONBLOCK);
    if (fd < 0) return Fail("cannot open", path, errno);
    if (!examine(fd)) return false;
    if (S_ISREG(st.st_mode)) {
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    } else {
        // A stream the caller takes is read as a person expects of one: it waits for its writer. The
        // look stays open until the waiting open has returned: a writer already waiting at a FIFO met
        // the look, and with no reader left for a moment it would die of a broken pipe and leave the
        // second open waiting for ever.
        const int looked = fd;
        fd = OpenForReading(path, 0);
        const int err = errno;
        close(looked);
        if (fd < 0) return Fail("cannot open", path, err);
        if (!examine(fd)) return false;
    }
    fd_ = fd;
    owned_ = true;
    return true;
}

bool ReadFile::OpenStandardInput() {
    Close();
    path_ = "standard input";
    struct stat st;
    if (fstat(STDIN_FILENO, &st) != 0) return Fail("cannot read", path_, errno);
    if (S_ISDIR(st.st_mode)) {
        SetFileError("cannot read standard input: it is a directory");
        return false;
    }
    fd_ = STDIN_FILENO;
    owned_ = false;
    return true;
}

ssize_t ReadFile::Read(void *buffer, size_t size) {
    if (fd_ < 0) return -1;
    for (;;) {
        ssize_t n = read(fd_, buffer, size);
        if (n >= 0) return n;
        if (errno != EINTR) {
            Fail("cannot read", path_, errno);
            return -1;
        }
    }
}

ssize_t ReadFile::ReadAt(uint64_t offset, void *buffer, size_t size) {
    if (fd_ < 0) return -1;
    size_t done = 0;
    while (done < size) {
        const ssize_t n = pread(fd_, static_cast<char *>(buffer) + done, size - done, static_cast<off_t>(offset + done));
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail("cannot read", path_, errno);
            return -1;
        }
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

bool ReadFile::SeekTo(off_t offset) {
    return fd_ >= 0 && lseek(fd_, offset, SEEK_SET) == offset;
}

FileIdentity ReadFile::Identity() const {
    struct stat st;
    if (fd_ < 0 || fstat(fd_, &st) != 0) return FileIdentity();
    return FromStat(st);
}

void ReadFile::Close() {
    if (fd_ >= 0 && owned_) close(fd_);
    fd_ = -1;
    owned_ = true;
}

ReadResult ReadWholeFile(const std::string &path, size_t maxBytes, std::string *contents, FileKind kind) {
    contents->clear();
    ReadFile file;
    const bool fromStdin = path == "-" && kind == FileKind::kRegularOrStream;
    if (fromStdin) {
        if (!file.OpenStandardInput()) return ReadResult::kError;
    } else {
        struct stat st;
        if (stat(path.c_str(), &st) != 0) {
            const int err = errno;
            Fail("cannot open", path, err);
            return err == ENOENT || err == ENOTDIR ? ReadResult::kMissing : ReadResult::kError;
        }
        if (!Accepted(st.st_mode, kind)) {
            Refuse("cannot read", path, st.st_mode);
            return ReadResult::kNotAFile;
        }
        if (!file.Open(path, kind)) return ReadResult::kError;
    }
    const FileIdentity id = file.Identity();
    const std::string shown = fromStdin ? std::string("standard input") : "'" + path + "'";
    auto tooLarge = [&] {
        contents->clear();
        SetFileError("cannot read " + shown + ": it is larger than " + std::to_string(maxBytes) + " bytes");
        return ReadResult::kTooLarge;
    };
    if (id.exists && id.size > 0 && static_cast<uint64_t>(id.size) > maxBytes) return tooLarge();
    // Pipes and growing files have no trustworthy size: read until the end, never past the limit.
    std::string data;
    if (id.size > 0) data.reserve(static_cast<size_t>(id.size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = file.Read(buffer, sizeof buffer);
        if (n < 0) return ReadResult::kError;
        if (n == 0) break;
        if (data.size() + static_cast<size_t>(n) > maxBytes) return tooLarge();
        data.append(buffer, static_cast<size_t>(n));
    }
    *contents = std::move(data);
    return ReadResult::kOk;
}

// ---- LineReader --------------------------------------------------------------------------------------

bool LineReader::Fill() {
    if (eof_ || error_) return false;
    if (begin_ > 0) {
        memmove(buffer_, buffer_ + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    if (end_ == sizeof buffer_) return true;  // full: the caller takes what is there
    ssize_t n = file_->Read(buffer_ + end_, sizeof buffer_ - end_);
    if (n < 0) error_ = true;
    if (n <= 0) {
        eof_ = true;
        return false;
    }
    end_ += static_cast<size_t>(n);
    return true;
}

bool LineReader::Next(std::string *line) {
    line->clear();
    truncated_ = false;
    bool any = false;  // something of this line has been read, even an empty line's end
    size_t total = 0;  // bytes of the line before its end, kept or not
    char last = 0;
    for (;;) {
        if (begin_ == end_ && !Fill()) return any && !error_;
        // The LF of a CR LF whose CR ended the last line at the end of the buffer.
        if (skipLf_) {
            skipLf_ = false;
            if (buffer_[begin_] == '\n') {
                ++begin_;
                continue;
            }
        }
        const char *start = buffer_ + begin_;
        const size_t avail = end_ - begin_;
        const char *nl = nullptr;
        if (crEnds_) {
            for (size_t i = 0; i < avail; ++i)
                if (start[i] == '\n' || start[i] == '\r') {
                    nl = start + i;
                    break;
                }
        } else {
            nl = static_cast<const char *>(memchr(start, '\n', avail));
        }
        const size_t piece = nl ? static_cast<size_t>(nl - start) : avail;
        if (line->size() < keep_) line->append(start, std::min(piece, keep_ - line->size()));
        if (piece > 0) last = start[piece - 1];
        total += piece;
        any = true;
        if (nl) {
            begin_ += piece + 1;
            if (*nl == '\r') {
                if (begin_ < end_) {
                    if (buffer_[begin_] == '\n') ++begin_;
                } else {
                    skipLf_ = true;
                }
            } else if (!crEnds_ && total > 0 && last == '\r') {
                // CR LF ends the line too: the CR is not part of it (nor kept, when it fell past keep).
                if (line->size() == total) line->pop_back();
                --total;
            }
            truncated_ = total > keep_;
            return true;
        }
        begin_ = end_;
    }
}

// ---- Writing -------------------------------------------------------------------------------------

bool CreateNewFile(const std::string &path) {
    if (Tripped(FileStep::kCreate)) return Fail("cannot create", path, EACCES);
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return Fail("cannot create", path, errno);
    close(fd);
    return true;
}

bool RemoveFile(const std::string &path) {
    if (unlink(path.c_str()) == 0) return true;
    return Fail("cannot remove", path, errno);
}

bool MakeDirectories(const std::string &path, mode_t mode) {
    for (size_t at = 1; at <= path.size(); ++at)
        if (at == path.size() || path[at] == '/') mkdir(path.substr(0, at).c_str(), mode);
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
    return Fail("cannot make the folder", path, errno ? errno : ENOTDIR);
}

ReplacementFile::~ReplacementFile() {
    if (!committed_) Discard();
}

bool ReplacementFile::Begin(const std::string &path, TargetRule rule) {
    Discard();
    committed_ = finished_ = false;
    rule_ = rule;
    targetRefused_ = true;
    target_ = ResolveLinks(path);
    if (target_.empty()) return false;
    struct stat st;
    const bool exists = stat(target_.c_str(), &st) == 0;
    if (!exists && errno != ENOENT) return Fail("cannot write", target_, errno);
    if (!exists && rule == TargetRule::kMustExist) return Fail("cannot write", target_, ENOENT);
    if (exists) {
        if (!S_ISREG(st.st_mode)) return Refuse("cannot write", target_, st.st_mode);
        // Read-only for everybody, root included: a file its owner protected is not replaced, nor one
        // this process could not have opened for writing (the folder alone would let a rename through).
        if ((st.st_mode & S_IWUSR) == 0 || faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0) {
            SetFileError("cannot write '" + target_ + "': it is read-only");
            return false;
        }
    }
    targetRefused_ = false;
    const std::string dir = DirectoryOf(target_);
    const std::string name = FileNameOf(target_);
    RemoveStaleTemporaries(dir, name);
    if (Tripped(FileStep::kCreate)) return Fail("cannot create a temporary file beside", target_, EACCES);
    const std::string prefix = dir + TempPrefixFor(name);
    for (int attempt = 0; attempt < 16; ++attempt) {
        char digits[kTempRandomDigits + 1];
        snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(RandomNumber()));
        const std::string candidate = prefix + digits + kTempSuffix;
        // Private while it is written when it replaces a file (that file's rights come at Finish); a new
        // file is made with the rights the user's mask leaves.
        int fd = open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                      exists ? 0600 : 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return Fail("cannot create a temporary file beside", target_, errno);
        }
        // The lock tells other writers that this file is alive. Taken after the create: if a sweeper got
        // in between and removed the name, the file has no link left and another name is tried.
        struct stat mine;
        if (flock(fd, LOCK_EX) != 0 || fstat(fd, &mine) != 0 || mine.st_nlink == 0) {
            close(fd);
            continue;
        }
        fd_ = fd;
        tempPath_ = candidate;
        return true;
    }
    return Fail("cannot create a temporary file beside", target_, EEXIST);
}

bool ReplacementFile::Write(const void *data, size_t size) {
    if (fd_ < 0 || finished_) return false;
    if (Tripped(FileStep::kWrite)) return Fail("cannot write", tempPath_, EIO);
    const char *p = static_cast<const char *>(data);
    while (size > 0) {
        size_t chunk = size;
        if (g_spaceLeft >= 0) {
            if (g_spaceLeft == 0) return Fail("cannot write", tempPath_, ENOSPC);
            chunk = std::min<uint64_t>(chunk, static_cast<uint64_t>(g_spaceLeft));
        }
        ssize_t n = write(fd_, p, chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return Fail("cannot write", tempPath_, n < 0 ? errno : ENOSPC);
        if (g_spaceLeft >= 0) g_spaceLeft -= n;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool ReplacementFile::Finish() {
    if (fd_ < 0) return false;
    if (finished_) return true;
    if (Tripped(FileStep::kFlush)) return Fail("cannot flush", tempPath_, EIO);
    if (!FlushToDisk(fd_, DiskStep::kFlushFile)) return Fail("cannot flush", tempPath_, errno);
    struct stat old;
    if (stat(target_.c_str(), &old) == 0) {
        // The old file's owner and group where this process may give them (else its group alone, where
        // it may), then its rights; set-id bits only go with the owner that set them.
        const bool sameOwner = old.st_uid == geteuid() || TryChown(fd_, old.st_uid, old.st_gid);
        if (old.st_gid != getegid()) static_cast<void>(TryChown(fd_, static_cast<uid_t>(-1), old.st_gid));
        const mode_t mode = old.st_mode & (sameOwner ? 07777 : 01777);
        if (fchmod(fd_, mode) != 0) return Fail("cannot give the rights of the file to", tempPath_, errno);
    } else {
        if (fchmod(fd_, 0666 & ~CurrentUmask()) != 0) return Fail("cannot set the rights of", tempPath_, errno);
    }
    finished_ = true;
    return true;
}

bool ReplacementFile::Commit() {
    if (tempPath_.empty() || fd_ < 0 || !finished_) return false;
    if (rule_ == TargetRule::kMustExist && !IdentifyFile(target_).exists) {
        targetRefused_ = true;
        return Fail("cannot write", target_, ENOENT);
    }
    if (Tripped(FileStep::kRename)) return Fail("cannot put the new file in the place of", target_, EIO);
    if (rename(tempPath_.c_str(), target_.c_str()) != 0)
        return Fail("cannot put the new file in the place of", target_, errno);
    Record(DiskStep::kRename);
    committed_ = true;
    close(fd_);  // releases its lock: the name it had is gone
    fd_ = -1;
    // The rename itself lives in the directory: flush it too, so the new file survives a crash.
    std::string dir = DirectoryOf(target_);
    if (dir.empty()) dir = ".";
    int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        static_cast<void>(FlushToDisk(dfd, DiskStep::kFlushFolder));
        close(dfd);
    }
    return true;
}

void ReplacementFile::Discard() {
    // Removed before its lock goes, so no sweeper ever sees it unlocked.
    if (!tempPath_.empty() && !committed_) unlink(tempPath_.c_str());
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    tempPath_.clear();
    finished_ = false;
}

}  // namespace orta::kernel

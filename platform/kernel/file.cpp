// The file layer over POSIX calls, with the fault switches that tests use to fail each writing step.

#include "platform/kernel/file.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <algorithm>

namespace orta::kernel {

namespace {

// Remaining successful calls before each step fails; -1 when the switch is off.
int g_failAfter[static_cast<int>(FileStep::kCount)] = {-1, -1, -1, -1};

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

}  // namespace

void FailFileStep(FileStep step, int after) {
    g_failAfter[static_cast<int>(step)] = after < 0 ? 0 : after;
}

void ClearFileFaults() {
    for (int &left : g_failAfter)
        left = -1;
}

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

// ---- ReadFile ----------------------------------------------------------------------------------------

ReadFile::~ReadFile() {
    Close();
}

bool ReadFile::Open(const std::string &path) {
    Close();
    // Non-blocking so that opening a pipe cannot hang; anything but a regular file is refused.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return false;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    fd_ = fd;
    return true;
}

ssize_t ReadFile::Read(void *buffer, size_t size) {
    if (fd_ < 0) return -1;
    for (;;) {
        ssize_t n = read(fd_, buffer, size);
        if (n >= 0 || errno != EINTR) return n;
    }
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
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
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
    bool any = false;  // something of this line has been read, even an empty line's LF
    size_t total = 0;  // bytes of the line before its LF, kept or not
    char last = 0;
    for (;;) {
        if (begin_ == end_ && !Fill()) return any && !error_;
        const char *start = buffer_ + begin_;
        const char *nl = static_cast<const char *>(memchr(start, '\n', end_ - begin_));
        const size_t piece = nl ? static_cast<size_t>(nl - start) : end_ - begin_;
        if (line->size() < keep_) line->append(start, std::min(piece, keep_ - line->size()));
        if (piece > 0) last = start[piece - 1];
        total += piece;
        any = true;
        if (nl) {
            begin_ += piece + 1;
            // CR LF ends the line too: the CR is not part of it.
            if (total > 0 && last == '\r' && line->size() == total) line->pop_back();
            return true;
        }
        begin_ = end_;
    }
}

// ---- Writing -------------------------------------------------------------------------------------

bool CreateNewFile(const std::string &path) {
    if (Tripped(FileStep::kCreate)) return false;
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    close(fd);
    return true;
}

bool RemoveFile(const std::string &path) {
    return unlink(path.c_str()) == 0;
}

ReplacementFile::~ReplacementFile() {
    if (!committed_) Discard();
}

bool ReplacementFile::Create(const std::string &tempPath) {
    Discard();
    if (Tripped(FileStep::kCreate)) return false;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = attempt == 0 ? tempPath : tempPath + "." + std::to_string(attempt);
        // Private until its owner gives it the rights of the file it replaces.
        int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            fd_ = fd;
            tempPath_ = name;
            committed_ = false;
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

bool ReplacementFile::Write(const void *data, size_t size) {
    if (fd_ < 0) return false;
    if (Tripped(FileStep::kWrite)) return false;
    const char *p = static_cast<const char *>(data);
    while (size > 0) {
        ssize_t n = write(fd_, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool ReplacementFile::Finish() {
    if (fd_ < 0) return false;
    const bool flushed = !Tripped(FileStep::kFlush) && fsync(fd_) == 0;
    const bool closed = close(fd_) == 0;
    fd_ = -1;
    return flushed && closed;
}

bool ReplacementFile::CommitTo(const std::string &target) {
    if (tempPath_.empty() || fd_ >= 0) return false;
    if (Tripped(FileStep::kRename) || rename(tempPath_.c_str(), target.c_str()) != 0) return false;
    committed_ = true;
    // The rename itself lives in the directory: flush it too, so the new file survives a crash.
    std::string dir = DirectoryOf(target);
    if (dir.empty()) dir = ".";
    int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        fsync(dfd);
        close(dfd);
    }
    return true;
}

void ReplacementFile::Discard() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    if (!tempPath_.empty() && !committed_) unlink(tempPath_.c_str());
    tempPath_.clear();
}

}  // namespace orta::kernel

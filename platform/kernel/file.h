// The one file layer under every writer of the project's files (user dictionaries, settings,
// cookbooks) and under the readers of outside files. A file is replaced only whole: the new contents go
// to a temporary file created exclusively beside it, are flushed to disk, and take the file's place in
// one atomic rename, so that at every moment the path holds the old or the new file, never a part.
//
// Fault switches let tests make any step fail on real files: a failure is injected exactly where the
// system call would have failed, and the code above sees the same result.
#ifndef ORTA_PLATFORM_KERNEL_FILE_H
#define ORTA_PLATFORM_KERNEL_FILE_H

#include <stddef.h>
#include <stdint.h>
#include <sys/types.h>

#include <string>

namespace orta::kernel {

// ---- Fault switches (tests only) -------------------------------------------------------------------

enum class FileStep { kCreate, kWrite, kFlush, kRename, kCount };

// Makes the step fail once, after `after` further calls of it have succeeded.
void FailFileStep(FileStep step, int after = 0);
// Turns every switch off.
void ClearFileFaults();

// ---- What a path holds -------------------------------------------------------------------------------

// Enough to tell whether a file is still the one seen before: another writer that replaced it (a new
// inode) or changed its length within the same second is noticed even though the time says nothing.
struct FileIdentity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    int64_t modified = 0;  // whole seconds

    bool SameFileAs(const FileIdentity &other) const {
        return exists == other.exists && device == other.device && inode == other.inode && size == other.size;
    }
};

// What the path holds now; exists is false when it cannot be examined.
FileIdentity IdentifyFile(const std::string &path);
// The modification time in whole seconds, 0 when the file cannot be examined.
int64_t ModificationTime(const std::string &path);
// The current time in whole seconds.
int64_t CurrentTime();

// ---- Reading -------------------------------------------------------------------------------------

// A regular file opened for reading. Directories, devices and pipes are refused at open, so that no
// reader can be made to hang on or misread something that is not a file.
class ReadFile {
  public:
    ReadFile() = default;
    ~ReadFile();
    ReadFile(const ReadFile &) = delete;
    ReadFile &operator=(const ReadFile &) = delete;

    bool Open(const std::string &path);
    bool is_open() const { return fd_ >= 0; }
    // Bytes read (0 at the end of the file), or -1 on an error.
    ssize_t Read(void *buffer, size_t size);
    bool SeekTo(off_t offset);
    FileIdentity Identity() const;  // of the open file itself
    void Close();

  private:
    int fd_ = -1;
};

// Reads a file line by line. A line ends at LF (a CR right before it is dropped) or at the end of the
// file; only its first `keep` bytes are returned, the rest of a longer line is read past, so that a
// file of any size or shape costs bounded memory. Any byte value, NUL included, is kept as it is.
class LineReader {
  public:
    LineReader(ReadFile *file, size_t keep) : file_(file), keep_(keep) {}
    // False at the end of the file or on a read error (error() tells which).
    bool Next(std::string *line);
    bool error() const { return error_; }

  private:
    bool Fill();

    ReadFile *file_;
    size_t keep_;
    char buffer_[16384];
    size_t begin_ = 0, end_ = 0;
    bool eof_ = false, error_ = false;
};

// ---- Writing -------------------------------------------------------------------------------------

// Creates path as a new empty file; fails when anything exists there already.
bool CreateNewFile(const std::string &path);
bool RemoveFile(const std::string &path);

// Writes the new contents of a file into a temporary file beside it and then puts it in the file's
// place. The temporary file gets the name asked for when that is free, else that name with ".1",
// ".2", ... appended; it never opens a file that exists.
class ReplacementFile {
  public:
    ReplacementFile() = default;
    ~ReplacementFile();  // discards the temporary file unless committed
    ReplacementFile(const ReplacementFile &) = delete;
    ReplacementFile &operator=(const ReplacementFile &) = delete;

    // Creates the temporary file; false when no name could be had or creating failed.
    bool Create(const std::string &tempPath);
    const std::string &temp_path() const { return tempPath_; }
    // Writes all of data; false when fewer bytes could be written.
    bool Write(const void *data, size_t size);
    bool Write(const std::string &data) { return Write(data.data(), data.size()); }
    // Flushes the data to disk and closes the file.
    bool Finish();
    // Renames the finished temporary file over target in one step, then flushes the directory.
    bool CommitTo(const std::string &target);
    // Closes and removes the temporary file.
    void Discard();

  private:
    int fd_ = -1;
    std::string tempPath_;
    bool committed_ = false;
};

// The directory part of a path, with its final "/" ("" when the path has none), and the rest.
std::string DirectoryOf(const std::string &path);

}  // namespace orta::kernel

#endif

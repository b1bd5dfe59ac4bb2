// The one file layer under every writer of the project's files (user dictionaries, settings, cookbooks,
// main dictionaries, checked texts, exported word lists) and under the readers of outside files.
//
// The write policy, the same for every writer: the path is followed through symbolic links and the real
// file is replaced, only whole. A target that exists and is not a regular file is refused, and so is one
// without its owner's write bit or that this process may not open for writing ("read-only", for root
// too). The new contents go to a temporary file created exclusively beside the real file under an
// unpredictable name, are flushed to disk, get the old file's rights (and its owner and group where the
// process may set them; a new file gets 0666 less the umask), and take the file's place in one atomic
// rename, so that at every moment the path holds the old or the new file, never a part. A temporary
// file is locked by its writer while it lives; one whose writer has died is removed by the next write
// beside it.
//
// Every failure leaves a sentence naming the file and the system's reason in LastFileError(), for the
// message a person sees. Fault switches let tests make any step fail on real files: a failure is
// injected exactly where the system call would have failed, with the reason it would have given.
#ifndef ORTA_PLATFORM_KERNEL_FILE_H
#define ORTA_PLATFORM_KERNEL_FILE_H

#include <stddef.h>
#include <stdint.h>
#include <sys/types.h>

#include <string>
#include <vector>

namespace orta::kernel {

// ---- Why the last call failed ------------------------------------------------------------------------

// The reason of this thread's last failure in this layer, for people: "cannot open '/a/b': Permission
// denied". Kept until the next failure; "" when none happened yet.
const std::string &LastFileError();
// Sets the reason (for layers above that fail on a file for a reason of their own).
void SetFileError(const std::string &sentence);
// Forgets the reason: a caller that will show LastFileError() after a call that may fail for other
// reasons clears it first, so that an old reason is never shown for a new failure.
void ClearFileError();
// The sentence for a failed system call: "<what> '<path>': <strerror(err)>".
std::string DescribeFileError(const char *what, const std::string &path, int err);

// ---- Fault switches (tests only) -------------------------------------------------------------------

enum class FileStep { kCreate, kWrite, kFlush, kRename, kCount };

// Makes the step fail once, after `after` further calls of it have succeeded.
void FailFileStep(FileStep step, int after = 0);
// A full disk: replacement files take `bytes` more bytes in all, then every write fails with "No space
// left on device" (a write that crosses the limit writes its first part, as a real one would).
void LimitWriteSpace(uint64_t bytes);
// Turns every switch off.
void ClearFileFaults();

// What reached the disk, in order, while recording is on: so that tests can see every writer flush its
// new file before the rename puts it in place, and the folder after it (a crash between them could
// otherwise leave an empty or an old file at the path).
enum class DiskStep { kFlushFile, kRename, kFlushFolder };
// Starts recording (forgetting what was recorded) or stops it.
void RecordDiskSteps(bool on);
std::vector<DiskStep> RecordedDiskSteps();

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

// The file a path finally names, its symbolic links followed (at most 40), even when that file does not
// exist yet: a link to a missing file names the missing file. Relative link texts are taken from the
// link's own directory. A link in a sticky folder everybody may write is followed only when it is this
// process's or the folder owner's (as the system does for its own opens), so that nobody can point our
// writes at a file of their choosing through a link planted in the system's temporary folder. "" (with
// the reason) when a link can't be read or followed, or the chain is too long.
std::string ResolveLinks(const std::string &path);

// ---- Reading -------------------------------------------------------------------------------------

// What a reader takes. Dictionaries, settings, cookbooks and imported lists are regular files only;
// the texts a person hands to a tool may also come through a pipe or a FIFO, read to their end.
enum class FileKind { kRegularOnly, kRegularOrStream };

// A file opened for reading. Directories and devices are always refused, pipes and FIFOs unless the
// kind allows them, so that no reader can be made to hang on or misread something that is not a file.
class ReadFile {
  public:
    ReadFile() = default;
    ~ReadFile();
    ReadFile(const ReadFile &) = delete;
    ReadFile &operator=(const ReadFile &) = delete;

    // False (with LastFileError) when it can't be opened or is not of the kind.
    bool Open(const std::string &path, FileKind kind = FileKind::kRegularOnly);
    // Reads the already open standard input (a stream or a regular file; a terminal is read too).
    bool OpenStandardInput();
    bool is_open() const { return fd_ >= 0; }
    // Bytes read (0 at the end of the file), or -1 on an error (with LastFileError).
    ssize_t Read(void *buffer, size_t size);
    bool SeekTo(off_t offset);
    // Reads up to size bytes at offset, leaving the position alone: as many as the file has there (fewer
    // only at its end), or -1 on an error (with LastFileError).
    ssize_t ReadAt(uint64_t offset, void *buffer, size_t size);
    FileIdentity Identity() const;  // of the open file itself
    void Close();

  private:
    int fd_ = -1;
    bool owned_ = true;  // false for standard input, which is not closed
    std::string path_;   // for the reasons
};

enum class ReadResult {
    kOk,
    kMissing,   // nothing at the path
    kNotAFile,  // a directory, a device, or a stream where only regular files are taken
    kTooLarge,  // more than the most asked for: nothing is returned
    kError,     // it could not be opened or read to its end
};

// Reads the whole file at path ("-" is standard input when the kind allows streams) into *contents, at
// most maxBytes. Anything but kOk leaves *contents empty and the reason in LastFileError().
ReadResult ReadWholeFile(const std::string &path, size_t maxBytes, std::string *contents,
                         FileKind kind = FileKind::kRegularOnly);

// Reads a file line by line. A line ends at LF, at CR LF, at a CR not followed by LF when crEnds is
// set, or at the end of the file; the line end is not part of the line. Only its first `keep` bytes are
// returned (truncated() tells when more were there); the rest of a longer line is read past, so that a
// file of any size or shape costs bounded memory. Any other byte value, NUL included, is kept as it is.
class LineReader {
  public:
    LineReader(ReadFile *file, size_t keep, bool crEnds = false) : file_(file), keep_(keep), crEnds_(crEnds) {}
    // False at the end of the file or on a read error (error() tells which).
    bool Next(std::string *line);
    bool error() const { return error_; }
    // Whether the line last returned was longer than `keep` bytes.
    bool truncated() const { return truncated_; }

  private:
    bool Fill();

    ReadFile *file_;
    size_t keep_;
    bool crEnds_;
    char buffer_[16384];
    size_t begin_ = 0, end_ = 0;
    bool eof_ = false, error_ = false, truncated_ = false;
    bool skipLf_ = false;  // a CR ended the last line: an LF right after it belongs to that line end
};

// ---- Writing -------------------------------------------------------------------------------------

// Creates path as a new empty file (0666 less the umask); fails when anything exists there already.
bool CreateNewFile(const std::string &path);
bool RemoveFile(const std::string &path);
// Creates a directory and the missing ones above it with the given rights (less the umask). True when
// a directory is there afterwards.
bool MakeDirectories(const std::string &path, mode_t mode = 0777);

// What a replacement requires of the target beyond the policy.
enum class TargetRule {
    kMayCreate,  // a missing target is created
    kMustExist,  // a target that has gone from outside is not brought back: the write is refused
};

// Writes the new contents of a file and then puts them in its place, under the write policy above.
class ReplacementFile {
  public:
    ReplacementFile() = default;
    ~ReplacementFile();  // discards the temporary file unless committed
    ReplacementFile(const ReplacementFile &) = delete;
    ReplacementFile &operator=(const ReplacementFile &) = delete;

    // Resolves path, checks the target against the policy, removes stale temporary files of its own
    // beside it and creates the temporary file. False (with LastFileError) when any of that fails.
    bool Begin(const std::string &path, TargetRule rule = TargetRule::kMayCreate);
    // The real file that will be replaced, and the temporary file (valid after Begin).
    const std::string &target() const { return target_; }
    const std::string &temp_path() const { return tempPath_; }
    // Writes all of data; false when fewer bytes could be written.
    bool Write(const void *data, size_t size);
    bool Write(const std::string &data) { return Write(data.data(), data.size()); }
    // Flushes the data to disk and gives the file the target's rights; after this the data can't change.
    bool Finish();
    // Renames the finished temporary file over the target in one step, then flushes the directory.
    bool Commit();
    // Closes and removes the temporary file.
    void Discard();
    // Whether the last Begin or Commit failed on the target itself (missing under kMustExist, not a
    // regular file, read-only, a link that can't be followed) rather than on the temporary file.
    bool target_refused() const { return targetRefused_; }

  private:
    int fd_ = -1;
    std::string target_, tempPath_;
    TargetRule rule_ = TargetRule::kMayCreate;
    bool finished_ = false, committed_ = false, targetRefused_ = false;
};

// Whether a file name (without its directory) is one of this layer's temporary files.
bool IsTemporaryFileName(const std::string &name);

// The directory part of a path, with its final "/" ("" when the path has none), and the rest.
std::string DirectoryOf(const std::string &path);
std::string FileNameOf(const std::string &path);

}  // namespace orta::kernel

#endif

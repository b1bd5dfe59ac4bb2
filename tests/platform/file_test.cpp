// The file layer on real files: the line reader over every shape of line end and its buffer edges,
// what the reader refuses to open, exclusive temporary files, the atomic replacement and the fault
// switches that let the writers above be tested on failing steps.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/kernel/file.h"
#include "support/log_file.h"
#include "support/test_files.h"

namespace {

using orta_test::Exists;
using orta_test::Names;
using orta_test::ReadBytes;
using orta_test::WriteBytes;

using orta::kernel::ClearFileFaults;
using orta::kernel::FailFileStep;
using orta::kernel::FileStep;
using orta::kernel::LineReader;
using orta::kernel::ReadFile;
using orta::kernel::ReplacementFile;
using orta_test::TempDir;

void SetModified(const std::string &path, time_t seconds, long nanoseconds = 0) {
    struct timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Every fault switch is off again after each case, so the cases also hold in one process.
class FileLayer : public ::testing::Test {
  protected:
    void SetUp() override { ClearFileFaults(); }
    void TearDown() override { ClearFileFaults(); }

    // All lines of the file through a LineReader keeping `keep` bytes of each.
    std::vector<std::string> ReadLines(const std::string &bytes, size_t keep, bool crEnds = false) {
        const std::string path = dir_.File("lines");
        WriteBytes(path, bytes);
        ReadFile file;
        EXPECT_TRUE(file.Open(path));
        LineReader reader(&file, keep, crEnds);
        std::vector<std::string> lines;
        std::string line;
        while (reader.Next(&line))
            lines.push_back(line);
        EXPECT_FALSE(reader.error());
        return lines;
    }

    TempDir dir_;
};

// ---- LineReader -------------------------------------------------------------------------------------

TEST_F(FileLayer, LineReaderSplitsOnEveryLineEnd) {
    using std::string_literals::operator""s;
    struct Case {
        const char *name;
        std::string bytes;
        size_t keep;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"CR LF", "a\r\nbb\r\nccc\r\n", 128, {"a", "bb", "ccc"}},
        {"LF alone", "a\nbb\nccc\n", 128, {"a", "bb", "ccc"}},
        {"mixed, no final end", "a\r\nbb\nccc", 128, {"a", "bb", "ccc"}},
        {"empty file", "", 128, {}},
        {"one empty line", "\n", 128, {""}},
        {"empty lines", "\r\n\r\n\nx\r\n", 128, {"", "", "", "x"}},
        {"CR inside a line stays", "a\rb\r\n", 128, {"a\rb"}},
        {"only the CR before LF is dropped", "ab\r\r\n", 128, {"ab\r"}},
        {"NUL bytes kept", "x\0y\r\n\0\n\0"s, 128, {"x\0y"s, "\0"s, "\0"s}},
        {"long line cut, next line intact", "abcdefgh\r\nij\r\n", 4, {"abcd", "ij"}},
        {"line exactly keep long", "abcd\r\nx", 4, {"abcd", "x"}},
        {"CR of a line shorter than keep", "abc\r\nx", 4, {"abc", "x"}},
        {"CR falls just past keep", "abcd\r\ne", 4, {"abcd", "e"}},
        {"cut line without final end", "abcdefgh", 4, {"abcd"}},
        {"every byte value",
         std::string("\x01\x7f\x80\xff\t", 5) + "\r\n",
         128,
         {std::string("\x01\x7f\x80\xff\t", 5)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadLines(c.bytes, c.keep), c.lines);
    }
}

// With CR taken as a line end, CR alone, LF alone and CR LF each end one line, in any mix.
TEST_F(FileLayer, LineReaderTakesCrAloneWhenAsked) {
    using std::string_literals::operator""s;
    struct Case {
        const char *name;
        std::string bytes;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"CR alone", "#LID 24941\rword\ti\rother\r", {"#LID 24941", "word\ti", "other"}},
        {"CR LF is one end", "a\r\nb\r\n", {"a", "b"}},
        {"mixed", "a\rb\nc\r\nd", {"a", "b", "c", "d"}},
        {"LF CR is two ends", "a\n\rb", {"a", "", "b"}},
        {"empty lines of CR", "\r\r\rx", {"", "", "", "x"}},
        {"CR CR LF", "ab\r\r\n", {"ab", ""}},
        {"NUL kept", "x\0y\r\0"s, {"x\0y"s, "\0"s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadLines(c.bytes, 128, true), c.lines);
    }
    // A CR LF split by the buffer's edge is still one line end.
    constexpr size_t kBuffer = 16384;
    for (size_t at = kBuffer - 2; at <= kBuffer + 1; ++at) {
        SCOPED_TRACE(at);
        const std::string first(at, 'a');
        EXPECT_EQ(ReadLines(first + "\r\nsecond\rthird", 100000, true),
                  std::vector<std::string>({first, "second", "third"}));
    }
}

TEST_F(FileLayer, LineReaderTellsWhenALineWasCut) {
    const std::string path = dir_.File("lines");
    WriteBytes(path, "abcd\r\nabcde\nab\r\n");
    ReadFile file;
    ASSERT_TRUE(file.Open(path));
    LineReader reader(&file, 4);
    std::string line;
    std::vector<bool> cut;
    while (reader.Next(&line))
        cut.push_back(reader.truncated());
    EXPECT_EQ(cut, std::vector<bool>({false, true, false}));
}

// Lines whose end falls on every position around the reader's 16 KiB buffer, with the CR and the LF of
// a line end on either side of it.
TEST_F(FileLayer, LineReaderAcrossItsBufferEdge) {
    constexpr size_t kBuffer = 16384;
    for (size_t at = kBuffer - 3; at <= kBuffer + 3; ++at) {
        SCOPED_TRACE("first line end at " + std::to_string(at));
        const std::string first(at, 'a');
        EXPECT_EQ(ReadLines(first + "\r\nsecond\r\nthird", 100000),
                  std::vector<std::string>({first, "second", "third"}));
        EXPECT_EQ(ReadLines(first + "\nsecond\n", 100000), std::vector<std::string>({first, "second"}));
        // Kept short, the rest of the long line is passed over wherever the buffer ends.
        EXPECT_EQ(ReadLines(first + "\r\nsecond\r\n", 128),
                  std::vector<std::string>({std::string(128, 'a'), "second"}));
        // A short line ending right at the edge after a run of other lines.
        std::string bytes(at - 4, 'b');
        bytes += "\r\nxy\r\nz";
        EXPECT_EQ(ReadLines(bytes, 100000), std::vector<std::string>({std::string(at - 4, 'b'), "xy", "z"}));
    }
}

TEST_F(FileLayer, LineReaderOverManyBuffers) {
    std::string bytes;
    std::vector<std::string> expected;
    for (int i = 0; i < 5000; ++i) {
        expected.push_back("line " + std::to_string(i));
        bytes += expected.back() + (i % 3 ? "\r\n" : "\n");
    }
    const std::string huge(40000, 'h');
    bytes += huge + "\r\nafter";
    std::vector<std::string> whole = expected;
    whole.push_back(huge);
    whole.push_back("after");
    EXPECT_EQ(ReadLines(bytes, 100000), whole);
    std::vector<std::string> cut = expected;
    cut.push_back(std::string(128, 'h'));
    cut.push_back("after");
    EXPECT_EQ(ReadLines(bytes, 128), cut);
}

// ---- ReadFile and what a path holds -----------------------------------------------------------------

TEST_F(FileLayer, ReadFileReadsSeeksAndKnowsItsFile) {
    const std::string path = dir_.File("r");
    WriteBytes(path, "hello world");
    ReadFile file;
    ASSERT_TRUE(file.Open(path));
    EXPECT_TRUE(file.is_open());
    char buf[32] = {};
    EXPECT_EQ(file.Read(buf, 5), 5);
    EXPECT_EQ(std::string(buf, 5), "hello");
    ASSERT_TRUE(file.SeekTo(6));
    EXPECT_EQ(file.Read(buf, sizeof buf), 5);
    EXPECT_EQ(std::string(buf, 5), "world");
    EXPECT_EQ(file.Read(buf, sizeof buf), 0);
    // A read at an offset leaves the position alone, and stops at the end of the file.
    ASSERT_TRUE(file.SeekTo(2));
    EXPECT_EQ(file.ReadAt(6, buf, 3), 3);
    EXPECT_EQ(std::string(buf, 3), "wor");
    EXPECT_EQ(file.ReadAt(9, buf, sizeof buf), 2);
    EXPECT_EQ(std::string(buf, 2), "ld");
    EXPECT_EQ(file.ReadAt(20, buf, sizeof buf), 0);
    EXPECT_EQ(file.Read(buf, 3), 3);
    EXPECT_EQ(std::string(buf, 3), "llo");
    const orta::kernel::FileIdentity id = file.Identity();
    EXPECT_TRUE(id.exists);
    EXPECT_EQ(id.size, 11);
    EXPECT_TRUE(id.SameFileAs(orta::kernel::IdentifyFile(path)));
    file.Close();
    EXPECT_FALSE(file.is_open());
    EXPECT_EQ(file.ReadAt(0, buf, 1), -1);
}

TEST_F(FileLayer, ReadFileRefusesWhatIsNotARegularFile) {
    const std::string sub = dir_.File("sub");
    ASSERT_EQ(mkdir(sub.c_str(), 0700), 0);
    for (const std::string &path : {dir_.File("missing"), sub, std::string("/dev/null"), dir_.path()}) {
        SCOPED_TRACE(path);
        ReadFile file;
        EXPECT_FALSE(file.Open(path));
        EXPECT_FALSE(file.is_open());
    }
}

// Opening a FIFO for reading waits for a writer unless the reader takes care: the open happens in a
// child with an alarm as a guard, so a reader that blocks shows up as a killed child, not a hung run.
TEST_F(FileLayer, ReadFileRefusesAFifoWithoutWaitingForAWriter) {
    const std::string path = dir_.File("fifo");
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        alarm(30);
        ReadFile file;
        const bool opened = file.Open(path);
        _exit(opened ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "the open of a FIFO blocked (signal " << WTERMSIG(status) << ")";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "a FIFO was opened as a file";
}

TEST_F(FileLayer, IdentityAndTimesOfAPath) {
    const std::string path = dir_.File("f");
    EXPECT_FALSE(orta::kernel::IdentifyFile(path).exists);
    EXPECT_EQ(orta::kernel::ModificationTime(path), 0);

    WriteBytes(path, "1234");
    SetModified(path, 1234567890, 999999999);
    EXPECT_EQ(orta::kernel::ModificationTime(path), 1234567890);  // whole seconds, not rounded up
    const orta::kernel::FileIdentity first = orta::kernel::IdentifyFile(path);
    EXPECT_TRUE(first.exists);
    EXPECT_EQ(first.size, 4);
    EXPECT_EQ(first.modified, 1234567890);

    // A new time alone keeps the file the same one.
    SetModified(path, 1234567000);
    EXPECT_TRUE(orta::kernel::IdentifyFile(path).SameFileAs(first));
    // The same inode with another length is not.
    WriteBytes(path, "12345");
    SetModified(path, 1234567890);
    EXPECT_FALSE(orta::kernel::IdentifyFile(path).SameFileAs(first));
    // Another file of the same length renamed into place is not either.
    WriteBytes(path, "1234");
    const orta::kernel::FileIdentity again = orta::kernel::IdentifyFile(path);
    const std::string other = dir_.File("g");
    WriteBytes(other, "abcd");
    SetModified(other, 1234567890);
    ASSERT_EQ(rename(other.c_str(), path.c_str()), 0);
    EXPECT_FALSE(orta::kernel::IdentifyFile(path).SameFileAs(again));
    // A file that is gone is not the one seen before.
    ASSERT_EQ(unlink(path.c_str()), 0);
    EXPECT_FALSE(orta::kernel::IdentifyFile(path).SameFileAs(again));
}

TEST_F(FileLayer, CurrentTimeIsInWholeSeconds) {
    const time_t before = time(nullptr);
    const int64_t now = orta::kernel::CurrentTime();
    const time_t after = time(nullptr);
    EXPECT_GE(now, before);
    EXPECT_LE(now, after);
}

// ---- Creating and removing --------------------------------------------------------------------------

TEST_F(FileLayer, CreateNewFileNeverOpensWhatExists) {
    const std::string fresh = dir_.File("fresh");
    EXPECT_TRUE(orta::kernel::CreateNewFile(fresh));
    EXPECT_TRUE(Exists(fresh));
    EXPECT_EQ(ReadBytes(fresh), "");

    const std::string existing = dir_.File("existing");
    WriteBytes(existing, "keep me");
    EXPECT_FALSE(orta::kernel::CreateNewFile(existing));
    EXPECT_EQ(ReadBytes(existing), "keep me");

    const std::string sub = dir_.File("sub");
    ASSERT_EQ(mkdir(sub.c_str(), 0700), 0);
    EXPECT_FALSE(orta::kernel::CreateNewFile(sub));

    // A dangling link is something: following it would create a file elsewhere.
    const std::string link = dir_.File("link");
    const std::string victim = dir_.File("victim");
    ASSERT_EQ(symlink(victim.c_str(), link.c_str()), 0);
    EXPECT_FALSE(orta::kernel::CreateNewFile(link));
    EXPECT_FALSE(Exists(victim));

    EXPECT_FALSE(orta::kernel::CreateNewFile(dir_.File("no/such/dir")));
}

TEST_F(FileLayer, RemoveFile) {
    const std::string path = dir_.File("gone");
    WriteBytes(path, "x");
    EXPECT_TRUE(orta::kernel::RemoveFile(path));
    EXPECT_FALSE(Exists(path));
    EXPECT_FALSE(orta::kernel::RemoveFile(path));
}

TEST_F(FileLayer, DirectoryOf) {
    struct Case {
        const char *path, *dir;
    };
    const Case cases[] = {
        {"/a/b/c.tlx", "/a/b/"}, {"c.tlx", ""}, {"/c.tlx", "/"}, {"a/b/", "a/b/"}, {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(orta::kernel::DirectoryOf(c.path), c.dir) << c.path;
}

// ---- Whole files ------------------------------------------------------------------------------------

TEST_F(FileLayer, ReadWholeFileTakesWhatItsKindAllows) {
    using orta::kernel::FileKind;
    using orta::kernel::ReadResult;
    using orta::kernel::ReadWholeFile;
    const std::string file = dir_.File("text");
    WriteBytes(file, std::string("a\0b", 3));
    const std::string sub = dir_.File("sub");
    ASSERT_EQ(mkdir(sub.c_str(), 0700), 0);
    struct Case {
        std::string path;
        FileKind kind;
        size_t max;
        ReadResult result;
        std::string contents;
        const char *reason;  // part of LastFileError()
    };
    const Case cases[] = {
        {file, FileKind::kRegularOnly, 3, ReadResult::kOk, std::string("a\0b", 3), ""},
        {file, FileKind::kRegularOnly, 2, ReadResult::kTooLarge, "", "larger than 2 bytes"},
        {dir_.File("missing"), FileKind::kRegularOnly, 9, ReadResult::kMissing, "", "No such file"},
        {sub, FileKind::kRegularOrStream, 9, ReadResult::kNotAFile, "", "is a directory"},
        {"/dev/null", FileKind::kRegularOrStream, 9, ReadResult::kNotAFile, "", "is a device"},
        {"/dev/zero", FileKind::kRegularOrStream, 9, ReadResult::kNotAFile, "", "is a device"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path + " max " + std::to_string(c.max));
        std::string got = "stale";
        EXPECT_EQ(ReadWholeFile(c.path, c.max, &got, c.kind), c.result);
        EXPECT_EQ(got, c.contents);
        EXPECT_NE(orta::kernel::LastFileError().find(c.reason), std::string::npos) << orta::kernel::LastFileError();
    }
}

// A FIFO is read to its end where streams are taken, and refused without waiting where they are not.
TEST_F(FileLayer, ReadWholeFileReadsAFifoToItsEnd) {
    using orta::kernel::FileKind;
    using orta::kernel::ReadResult;
    const std::string fifo = dir_.File("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string got;
    EXPECT_EQ(orta::kernel::ReadWholeFile(fifo, 100, &got), ReadResult::kNotAFile);
    EXPECT_NE(orta::kernel::LastFileError().find("is a pipe"), std::string::npos);
    const std::string sent = orta_test::Letters(70000);  // more than a pipe holds at once
    std::thread writer([&] {
        const int fd = open(fifo.c_str(), O_WRONLY);
        if (fd < 0) return;
        for (size_t done = 0; done < sent.size();) {
            const ssize_t n = write(fd, sent.data() + done, sent.size() - done);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        close(fd);
    });
    EXPECT_EQ(orta::kernel::ReadWholeFile(fifo, 1 << 20, &got, FileKind::kRegularOrStream), ReadResult::kOk);
    writer.join();
    EXPECT_EQ(got, sent);
}

// ---- The write policy -------------------------------------------------------------------------------

// Commits bytes to path through a replacement; false (the reason in LastFileError) at the first failure.
bool Replace(const std::string &path, const std::string &bytes,
             orta::kernel::TargetRule rule = orta::kernel::TargetRule::kMayCreate) {
    ReplacementFile rep;
    return rep.Begin(path, rule) && rep.Write(bytes) && rep.Finish() && rep.Commit();
}

mode_t ModeOf(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST_F(FileLayer, ReplacementTakesTheFilesPlaceWhole) {
    const std::string target = dir_.File("dict");
    WriteBytes(target, "old contents");
    // A reader that opened the old file keeps reading the old file whole.
    ReadFile old;
    ASSERT_TRUE(old.Open(target));

    ReplacementFile rep;
    ASSERT_TRUE(rep.Begin(target));
    EXPECT_EQ(rep.target(), target);
    EXPECT_EQ(orta::kernel::DirectoryOf(rep.temp_path()), dir_.path() + "/");
    EXPECT_TRUE(orta::kernel::IsTemporaryFileName(orta::kernel::FileNameOf(rep.temp_path())));
    ASSERT_TRUE(rep.Write("new "));
    ASSERT_TRUE(rep.Write(std::string("contents\0!", 10)));
    // Until the commit the target is the old file.
    EXPECT_EQ(ReadBytes(target), "old contents");
    ASSERT_TRUE(rep.Finish());
    ASSERT_TRUE(rep.Commit());
    EXPECT_EQ(ReadBytes(target), std::string("new contents\0!", 14));
    EXPECT_EQ(Names(dir_.path()), std::vector<std::string>({"dict"}));

    char buf[64];
    EXPECT_EQ(old.Read(buf, sizeof buf), 12);
    EXPECT_EQ(std::string(buf, 12), "old contents");
}

TEST_F(FileLayer, TemporaryNamesAreUnpredictableAndRecognised) {
    const std::string target = dir_.File("user.tlx");
    ReplacementFile a, b;
    ASSERT_TRUE(a.Begin(target));
    ASSERT_TRUE(b.Begin(target));
    EXPECT_NE(a.temp_path(), b.temp_path());
    const std::string name = orta::kernel::FileNameOf(a.temp_path());
    EXPECT_EQ(name.rfind(".user.tlx.", 0), 0u) << name;
    // A very long name still gives a temporary name that one directory entry can hold.
    const std::string longTarget = dir_.File(std::string(250, 'n'));
    ReplacementFile c;
    ASSERT_TRUE(c.Begin(longTarget)) << orta::kernel::LastFileError();
    EXPECT_LE(orta::kernel::FileNameOf(c.temp_path()).size(), 255u);
    for (const char *other : {"user.tlx", ".user.tlx.0123456789abcdef.orta-tm", ".x.0123456789abcdeg.orta-tmp",
                              "x.0123456789abcdef.orta-tmp", ".0123456789abcdef.orta-tmp"})
        EXPECT_FALSE(orta::kernel::IsTemporaryFileName(other)) << other;
    EXPECT_TRUE(orta::kernel::IsTemporaryFileName(".x.0123456789abcdef.orta-tmp"));
}

TEST_F(FileLayer, ReplacementCreatesAMissingTargetWithTheRightsTheMaskLeaves) {
    const std::string target = dir_.File("new");
    for (const mode_t mask : {mode_t{022}, mode_t{077}, mode_t{002}}) {
        SCOPED_TRACE(mask);
        unlink(target.c_str());
        const mode_t old = umask(mask);
        const bool ok = Replace(target, "abc");
        umask(old);
        ASSERT_TRUE(ok) << orta::kernel::LastFileError();
        EXPECT_EQ(ReadBytes(target), "abc");
        EXPECT_EQ(ModeOf(target), 0666 & ~mask);
    }
    EXPECT_EQ(Names(dir_.path()), std::vector<std::string>({"new"}));
    EXPECT_FALSE(Replace(dir_.File("gone"), "x", orta::kernel::TargetRule::kMustExist));
    EXPECT_FALSE(Exists(dir_.File("gone")));
}

TEST_F(FileLayer, ReplacementKeepsTheRightsOwnerAndGroupOfTheFile) {
    const std::string target = dir_.File("dict");
    for (const mode_t mode : {mode_t{0644}, mode_t{0600}, mode_t{0664}, mode_t{0755}}) {
        SCOPED_TRACE(mode);
        WriteBytes(target, "old");
        ASSERT_EQ(chmod(target.c_str(), mode), 0);
        ASSERT_TRUE(Replace(target, "new")) << orta::kernel::LastFileError();
        EXPECT_EQ(ModeOf(target), mode);
    }
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to give a file away: the owner and group were not checked";
    ASSERT_EQ(chown(target.c_str(), 1234, 5678), 0);
    ASSERT_TRUE(Replace(target, "newer"));
    struct stat st;
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 1234u);
    EXPECT_EQ(st.st_gid, 5678u);
}

// The real file is replaced, wherever the links lead; the links stay links.
TEST_F(FileLayer, ReplacementWritesThroughLinks) {
    const std::string real = dir_.File("real");
    const std::string sub = dir_.File("sub");
    ASSERT_EQ(mkdir(sub.c_str(), 0700), 0);
    WriteBytes(real, "old");
    ASSERT_EQ(chmod(real.c_str(), 0640), 0);
    ASSERT_EQ(symlink("../real", (sub + "/relative").c_str()), 0);  // relative to the link's folder
    ASSERT_EQ(symlink((sub + "/relative").c_str(), dir_.File("chain").c_str()), 0);
    ASSERT_TRUE(Replace(dir_.File("chain"), "new")) << orta::kernel::LastFileError();
    EXPECT_EQ(ReadBytes(real), "new");
    EXPECT_EQ(ModeOf(real), 0640u);
    struct stat st;
    ASSERT_EQ(lstat(dir_.File("chain").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    // A link to a file that does not exist yet makes that file.
    ASSERT_EQ(symlink(dir_.File("later").c_str(), dir_.File("dangling").c_str()), 0);
    ASSERT_TRUE(Replace(dir_.File("dangling"), "made"));
    EXPECT_EQ(ReadBytes(dir_.File("later")), "made");
    // A loop of links is refused with its reason.
    ASSERT_EQ(symlink(dir_.File("loop2").c_str(), dir_.File("loop1").c_str()), 0);
    ASSERT_EQ(symlink(dir_.File("loop1").c_str(), dir_.File("loop2").c_str()), 0);
    EXPECT_FALSE(Replace(dir_.File("loop1"), "x"));
    EXPECT_NE(orta::kernel::LastFileError().find("Too many levels"), std::string::npos);
}

// What is not a regular file, or is read-only, is never replaced, and the reason says why.
TEST_F(FileLayer, ReplacementRefusesWhatItMustNotReplace) {
    const std::string sub = dir_.File("sub");
    ASSERT_EQ(mkdir(sub.c_str(), 0700), 0);
    const std::string fifo = dir_.File("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string readOnly = dir_.File("read-only");
    WriteBytes(readOnly, "keep");
    ASSERT_EQ(chmod(readOnly.c_str(), 0444), 0);
    const std::string noOwnerWrite = dir_.File("group-writable");
    WriteBytes(noOwnerWrite, "keep");
    ASSERT_EQ(chmod(noOwnerWrite.c_str(), 0464), 0);
    ASSERT_EQ(symlink(readOnly.c_str(), dir_.File("link-to-read-only").c_str()), 0);
    struct Case {
        std::string path;
        const char *reason;
    };
    const Case cases[] = {
        {sub, "is a directory"},       {fifo, "is a pipe"},
        {"/dev/null", "is a device"},  {readOnly, "read-only"},
        {noOwnerWrite, "read-only"},   {dir_.File("link-to-read-only"), "read-only"},
        {dir_.File("no/such/f"), "No such file"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        ReplacementFile rep;
        EXPECT_FALSE(rep.Begin(c.path));
        EXPECT_NE(orta::kernel::LastFileError().find(c.reason), std::string::npos) << orta::kernel::LastFileError();
    }
    EXPECT_EQ(ReadBytes(readOnly), "keep");
    EXPECT_EQ(ReadBytes(noOwnerWrite), "keep");
    struct stat st;
    ASSERT_EQ(stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    EXPECT_EQ(Names(dir_.path()), std::vector<std::string>({"fifo", "group-writable", "link-to-read-only",
                                                             "read-only", "sub"}));
}

// A link that another user planted in a sticky folder everybody may write (as the system's temporary
// folder is) is not followed, whoever we are; our own link there, or the folder owner's, is.
TEST_F(FileLayer, ALinkPlantedByAnotherUserInASharedFolderIsNotFollowed) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to make a link of another user";
    const std::string shared = dir_.File("shared");
    ASSERT_EQ(mkdir(shared.c_str(), 0777), 0);
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    const std::string victim = dir_.File("victim.conf");
    WriteBytes(victim, "root's settings");
    const std::string planted = shared + "/planted";
    ASSERT_EQ(symlink(victim.c_str(), planted.c_str()), 0);
    ASSERT_EQ(lchown(planted.c_str(), 65534, 65534), 0);
    EXPECT_FALSE(Replace(planted, "theirs"));
    EXPECT_NE(orta::kernel::LastFileError().find("belongs to another user"), std::string::npos)
        << orta::kernel::LastFileError();
    EXPECT_EQ(ReadBytes(victim), "root's settings");
    // Our own link in the same folder is followed.
    const std::string mine = shared + "/mine";
    ASSERT_EQ(symlink(victim.c_str(), mine.c_str()), 0);
    EXPECT_TRUE(Replace(mine, "new settings"));
    EXPECT_EQ(ReadBytes(victim), "new settings");
}

// A root-owned file in a folder everybody may write (without the sticky bit) is safe from another user:
// the folder would let the rename through, the policy does not.
TEST_F(FileLayer, AnotherUserCannotReplaceAFileTheyMayNotWrite) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    ASSERT_EQ(chmod(dir_.path().c_str(), 0777), 0);
    const std::string target = dir_.File("shared.tlx");
    WriteBytes(target, "root's words");
    ASSERT_EQ(chmod(target.c_str(), 0644), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
        const bool replaced = Replace(target, "theirs");
        const bool saidReadOnly = orta::kernel::LastFileError().find("read-only") != std::string::npos;
        _exit(replaced ? 1 : saidReadOnly ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadBytes(target), "root's words");
}

TEST_F(FileLayer, DiscardedOrAbandonedTemporaryFilesAreRemoved) {
    const std::string target = dir_.File("dict");
    {
        ReplacementFile rep;
        ASSERT_TRUE(rep.Begin(target));
        ASSERT_TRUE(rep.Write("abc"));
        EXPECT_TRUE(Exists(rep.temp_path()));
        const std::string temp = rep.temp_path();
        rep.Discard();
        EXPECT_FALSE(Exists(temp));
    }
    {
        ReplacementFile rep;
        ASSERT_TRUE(rep.Begin(target));
        ASSERT_TRUE(rep.Write("abc"));
        ASSERT_TRUE(rep.Finish());
    }
    EXPECT_TRUE(Names(dir_.path()).empty());
}

// A writer killed in the middle leaves its temporary file; the next write beside it removes it, and
// never one whose writer is still at work.
TEST_F(FileLayer, StaleTemporaryFilesAreRemovedAtTheNextWrite) {
    const std::string target = dir_.File("dict");
    WriteBytes(target, "old");
    int ready[2];
    // Writers that stop in the middle of a replacement and wait (a write beside them would remove the
    // temporary files of writers already dead, so all four are alive until three are killed).
    auto startWriter = [&] {
        EXPECT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        if (child == 0) {
            close(ready[0]);
            ReplacementFile rep;
            const char ok = rep.Begin(target) && rep.Write("half of a new file") ? 'y' : 'n';
            if (write(ready[1], &ok, 1) != 1) _exit(1);
            for (;;) pause();
        }
        close(ready[1]);
        char ok = 0;
        EXPECT_EQ(read(ready[0], &ok, 1), 1);
        EXPECT_EQ(ok, 'y');
        close(ready[0]);
        return child;
    };
    std::vector<pid_t> dying;
    for (int i = 0; i < 3; ++i)
        dying.push_back(startWriter());
    const pid_t alive = startWriter();
    for (const pid_t pid : dying) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    EXPECT_EQ(Names(dir_.path()).size(), 5u);  // the file and four temporary files
    // An unrelated file with a name like ours but for another target stays too.
    ReplacementFile other;
    ASSERT_TRUE(other.Begin(dir_.File("other")));

    ASSERT_TRUE(Replace(target, "new"));
    EXPECT_EQ(ReadBytes(target), "new");
    // The living writer's file and the other target's are still there; the dead ones' are gone.
    EXPECT_EQ(Names(dir_.path()).size(), 3u);
    kill(alive, SIGKILL);
    waitpid(alive, nullptr, 0);
    other.Discard();
    ASSERT_TRUE(Replace(target, "newer"));
    EXPECT_EQ(Names(dir_.path()), std::vector<std::string>({"dict"}));
}

// The path holds the old or the new file, whole, at every moment: a reader running beside a writer
// that replaces the file over and over never misses it and never sees a mixture.
TEST_F(FileLayer, ReplacementIsAtomicForAReaderBesideIt) {
    const std::string target = dir_.File("dict");
    const std::string a(1000, 'a'), b(30000, 'b');
    WriteBytes(target, a);
    std::atomic<bool> stop{false};
    std::atomic<int> missing{0}, mixed{0}, reads{0};
    std::thread reader([&] {
        while (!stop.load()) {
            const int fd = open(target.c_str(), O_RDONLY);
            if (fd < 0) {
                ++missing;
                continue;
            }
            std::string got;
            char buf[8192];
            ssize_t n;
            while ((n = read(fd, buf, sizeof buf)) > 0)
                got.append(buf, static_cast<size_t>(n));
            close(fd);
            if (got != a && got != b) ++mixed;
            ++reads;
        }
    });
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE(Replace(target, i % 2 ? a : b));
    // Let the reader see the last file at least once.
    const int seen = reads.load();
    while (reads.load() < seen + 2)
        std::this_thread::yield();
    stop = true;
    reader.join();
    EXPECT_EQ(missing.load(), 0);
    EXPECT_EQ(mixed.load(), 0);
    EXPECT_EQ(ReadBytes(target), a);
}

// ---- Fault switches ---------------------------------------------------------------------------------

TEST_F(FileLayer, EachFailingStepLeavesTheTargetAsItWasAndNoTemporaryFile) {
    const std::string target = dir_.File("dict");
    for (const FileStep step : {FileStep::kCreate, FileStep::kWrite, FileStep::kFlush, FileStep::kRename}) {
        SCOPED_TRACE(static_cast<int>(step));
        WriteBytes(target, "old");
        FailFileStep(step);
        EXPECT_FALSE(Replace(target, "new"));
        EXPECT_FALSE(orta::kernel::LastFileError().empty());
        EXPECT_EQ(ReadBytes(target), "old");
        EXPECT_EQ(Names(dir_.path()), std::vector<std::string>({"dict"}));
        // Once only.
        EXPECT_TRUE(Replace(target, "new"));
        EXPECT_EQ(ReadBytes(target), "new");
    }
}

TEST_F(FileLayer, WriteFaultHitsTheCallAfterTheGivenNumberOnce) {
    for (int after = 0; after < 4; ++after) {
        SCOPED_TRACE("after " + std::to_string(after));
        {
            ReplacementFile rep;
            ASSERT_TRUE(rep.Begin(dir_.File("T")));
            FailFileStep(FileStep::kWrite, after);
            for (int i = 0; i < after; ++i)
                EXPECT_TRUE(rep.Write("x")) << "write " << i;
            EXPECT_FALSE(rep.Write("x"));
            rep.Discard();
        }
        ReplacementFile rep;
        ASSERT_TRUE(rep.Begin(dir_.File("T")));
        EXPECT_TRUE(rep.Write("y"));
        rep.Discard();
    }
    EXPECT_TRUE(Names(dir_.path()).empty());
}

// A full disk at every length of the new file: the old file stays whole, the reason is the system's.
TEST_F(FileLayer, NoSpaceAtEveryLengthLeavesTheOldFile) {
    const std::string target = dir_.File("dict");
    const std::string next = orta_test::Letters(40);
    for (uint64_t room = 0; room < next.size(); ++room) {
        SCOPED_TRACE(room);
        WriteBytes(target, "old");
        orta::kernel::LimitWriteSpace(room);
        ReplacementFile rep;
        ASSERT_TRUE(rep.Begin(target));
        bool ok = true;
        for (size_t at = 0; ok && at < next.size(); at += 7)
            ok = rep.Write(next.substr(at, 7));
        EXPECT_FALSE(ok);
        EXPECT_NE(orta::kernel::LastFileError().find("No space left"), std::string::npos);
        rep.Discard();
        EXPECT_EQ(ReadBytes(target), "old");
        EXPECT_EQ(Names(dir_.path()), std::vector<std::string>({"dict"}));
        ClearFileFaults();
    }
    orta::kernel::LimitWriteSpace(next.size());
    EXPECT_TRUE(Replace(target, next));
    EXPECT_EQ(ReadBytes(target), next);
}

TEST_F(FileLayer, SwitchesAreIndependentAndClearTurnsThemOff) {
    const std::string target = dir_.File("dict");
    FailFileStep(FileStep::kRename, 1);  // the second rename
    FailFileStep(FileStep::kWrite, 5);   // never reached
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(Replace(target, "v" + std::to_string(i)), i == 0);
    EXPECT_EQ(ReadBytes(target), "v0");

    FailFileStep(FileStep::kCreate);
    FailFileStep(FileStep::kFlush);
    orta::kernel::LimitWriteSpace(0);
    ClearFileFaults();
    ReplacementFile rep;
    ASSERT_TRUE(rep.Begin(target));
    for (int i = 0; i < 8; ++i)
        ASSERT_TRUE(rep.Write("w"));
    ASSERT_TRUE(rep.Finish());
    ASSERT_TRUE(rep.Commit());
    EXPECT_EQ(ReadBytes(target), "wwwwwwww");
}

}  // namespace

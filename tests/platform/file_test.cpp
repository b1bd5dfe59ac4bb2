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
    std::vector<std::string> ReadLines(const std::string &bytes, size_t keep) {
        const std::string path = dir_.File("lines");
        WriteBytes(path, bytes);
        ReadFile file;
        EXPECT_TRUE(file.Open(path));
        LineReader reader(&file, keep);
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
    const orta::kernel::FileIdentity id = file.Identity();
    EXPECT_TRUE(id.exists);
    EXPECT_EQ(id.size, 11);
    EXPECT_TRUE(id.SameFileAs(orta::kernel::IdentifyFile(path)));
    file.Close();
    EXPECT_FALSE(file.is_open());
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

// ---- ReplacementFile --------------------------------------------------------------------------------

TEST_F(FileLayer, ReplacementTakesTheFilesPlaceWhole) {
    const std::string target = dir_.File("dict");
    WriteBytes(target, "old contents");
    // A reader that opened the old file keeps reading the old file whole.
    ReadFile old;
    ASSERT_TRUE(old.Open(target));

    ReplacementFile rep;
    ASSERT_TRUE(rep.Create(dir_.File("T1")));
    EXPECT_EQ(rep.temp_path(), dir_.File("T1"));
    ASSERT_TRUE(rep.Write("new "));
    ASSERT_TRUE(rep.Write(std::string("contents\0!", 10)));
    // Until the commit the target is the old file.
    EXPECT_EQ(ReadBytes(target), "old contents");
    ASSERT_TRUE(rep.Finish());
    ASSERT_TRUE(rep.CommitTo(target));
    EXPECT_EQ(ReadBytes(target), std::string("new contents\0!", 14));
    EXPECT_EQ(Names(dir_.path()), std::vector<std::string>({"dict"}));

    char buf[64];
    EXPECT_EQ(old.Read(buf, sizeof buf), 12);
    EXPECT_EQ(std::string(buf, 12), "old contents");
}

TEST_F(FileLayer, ReplacementCreatesAMissingTarget) {
    const std::string target = dir_.File("new");
    {
        ReplacementFile rep;
        ASSERT_TRUE(rep.Create(dir_.File("T")));
        ASSERT_TRUE(rep.Write("abc"));
        ASSERT_TRUE(rep.Finish());
        ASSERT_TRUE(rep.CommitTo(target));
    }  // a committed file stays when the object goes
    EXPECT_EQ(ReadBytes(target), "abc");
    EXPECT_EQ(Names(dir_.path()), std::vector<std::string>({"new"}));
}

TEST_F(FileLayer, DiscardedOrAbandonedTemporaryFilesAreRemoved) {
    {
        ReplacementFile rep;
        ASSERT_TRUE(rep.Create(dir_.File("T")));
        ASSERT_TRUE(rep.Write("abc"));
        EXPECT_TRUE(Exists(dir_.File("T")));
        rep.Discard();
        EXPECT_FALSE(Exists(dir_.File("T")));
    }
    {
        ReplacementFile rep;
        ASSERT_TRUE(rep.Create(dir_.File("U")));
        ASSERT_TRUE(rep.Write("abc"));
        ASSERT_TRUE(rep.Finish());
    }
    EXPECT_TRUE(Names(dir_.path()).empty());
}

TEST_F(FileLayer, ATakenTemporaryNameIsNeverOpened) {
    const std::string asked = dir_.File("X00291");
    const std::string victim = dir_.File("victim");
    struct Case {
        const char *name;
        void (*make)(const std::string &asked, const std::string &victim);
    };
    const Case cases[] = {
        {"a file", [](const std::string &a, const std::string &) { WriteBytes(a, "another writer's"); }},
        {"a directory",
         [](const std::string &a, const std::string &) { ASSERT_EQ(mkdir(a.c_str(), 0700), 0); }},
        {"a dangling link",
         [](const std::string &a, const std::string &v) { ASSERT_EQ(symlink(v.c_str(), a.c_str()), 0); }},
        {"a link to a file",
         [](const std::string &a, const std::string &v) {
             WriteBytes(v, "victim's");
             ASSERT_EQ(symlink(v.c_str(), a.c_str()), 0);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(asked);
        std::filesystem::remove_all(victim);
        std::filesystem::remove_all(dir_.File("dict"));
        c.make(asked, victim);
        const bool victimExisted = Exists(victim);
        const std::vector<std::string> before = Names(dir_.path());

        ReplacementFile rep;
        ASSERT_TRUE(rep.Create(asked));
        EXPECT_NE(rep.temp_path(), asked);
        EXPECT_EQ(orta::kernel::DirectoryOf(rep.temp_path()), orta::kernel::DirectoryOf(asked));
        EXPECT_EQ(std::find(before.begin(), before.end(),
                            std::filesystem::path(rep.temp_path()).filename().string()),
                  before.end());
        ASSERT_TRUE(rep.Write("mine"));
        ASSERT_TRUE(rep.Finish());
        ASSERT_TRUE(rep.CommitTo(dir_.File("dict")));
        EXPECT_EQ(ReadBytes(dir_.File("dict")), "mine");

        // What held the name is as it was.
        EXPECT_EQ(Exists(victim), victimExisted);
        if (victimExisted) {
            EXPECT_EQ(ReadBytes(victim), "victim's");
        }
        if (std::string(c.name) == "a file") {
            EXPECT_EQ(ReadBytes(asked), "another writer's");
        }
        std::vector<std::string> after = before;
        after.push_back("dict");
        std::sort(after.begin(), after.end());
        EXPECT_EQ(Names(dir_.path()), after);
    }
}

TEST_F(FileLayer, SeveralTakenNamesAreSkipped) {
    const std::string asked = dir_.File("T");
    WriteBytes(asked, "0");
    WriteBytes(asked + ".1", "1");
    WriteBytes(asked + ".2", "2");
    ReplacementFile rep;
    ASSERT_TRUE(rep.Create(asked));
    EXPECT_NE(rep.temp_path(), asked);
    EXPECT_NE(rep.temp_path(), asked + ".1");
    EXPECT_NE(rep.temp_path(), asked + ".2");
    ASSERT_TRUE(rep.Write("x"));
    rep.Discard();
    EXPECT_EQ(ReadBytes(asked), "0");
    EXPECT_EQ(ReadBytes(asked + ".1"), "1");
    EXPECT_EQ(ReadBytes(asked + ".2"), "2");
    EXPECT_EQ(Names(dir_.path()), std::vector<std::string>({"T", "T.1", "T.2"}));
}

TEST_F(FileLayer, ReplacementInAMissingDirectoryFails) {
    ReplacementFile rep;
    EXPECT_FALSE(rep.Create(dir_.File("no/such/T")));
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
    for (int i = 0; i < 200; ++i) {
        ReplacementFile rep;
        ASSERT_TRUE(rep.Create(dir_.File("T")));
        ASSERT_TRUE(rep.Write(i % 2 ? a : b));
        ASSERT_TRUE(rep.Finish());
        ASSERT_TRUE(rep.CommitTo(target));
    }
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

TEST_F(FileLayer, CreateFaultLeavesNoFileAndFailsOnce) {
    FailFileStep(FileStep::kCreate);
    {
        ReplacementFile rep;
        EXPECT_FALSE(rep.Create(dir_.File("T")));
    }
    EXPECT_TRUE(Names(dir_.path()).empty());
    ReplacementFile rep;
    EXPECT_TRUE(rep.Create(dir_.File("T")));
}

TEST_F(FileLayer, WriteFaultHitsTheCallAfterTheGivenNumberOnce) {
    for (int after = 0; after < 4; ++after) {
        SCOPED_TRACE("after " + std::to_string(after));
        {
            ReplacementFile rep;
            ASSERT_TRUE(rep.Create(dir_.File("T")));
            FailFileStep(FileStep::kWrite, after);
            for (int i = 0; i < after; ++i)
                EXPECT_TRUE(rep.Write("x")) << "write " << i;
            EXPECT_FALSE(rep.Write("x"));
            rep.Discard();
        }
        ReplacementFile rep;
        ASSERT_TRUE(rep.Create(dir_.File("T")));
        EXPECT_TRUE(rep.Write("y"));
        rep.Discard();
    }
    EXPECT_TRUE(Names(dir_.path()).empty());
}

TEST_F(FileLayer, FlushFaultFailsFinish) {
    const std::string target = dir_.File("dict");
    WriteBytes(target, "old");
    ReplacementFile rep;
    ASSERT_TRUE(rep.Create(dir_.File("T")));
    ASSERT_TRUE(rep.Write("new"));
    FailFileStep(FileStep::kFlush);
    EXPECT_FALSE(rep.Finish());
    rep.Discard();
    EXPECT_EQ(ReadBytes(target), "old");
    EXPECT_EQ(Names(dir_.path()), std::vector<std::string>({"dict"}));
}

TEST_F(FileLayer, RenameFaultLeavesTheTargetAsItWas) {
    const std::string target = dir_.File("dict");
    WriteBytes(target, "old");
    ReplacementFile rep;
    ASSERT_TRUE(rep.Create(dir_.File("T")));
    ASSERT_TRUE(rep.Write("new"));
    ASSERT_TRUE(rep.Finish());
    FailFileStep(FileStep::kRename);
    EXPECT_FALSE(rep.CommitTo(target));
    EXPECT_EQ(ReadBytes(target), "old");
    rep.Discard();
    EXPECT_EQ(Names(dir_.path()), std::vector<std::string>({"dict"}));
}

TEST_F(FileLayer, SwitchesAreIndependentAndClearTurnsThemOff) {
    const std::string target = dir_.File("dict");
    FailFileStep(FileStep::kRename, 1);  // the second rename
    FailFileStep(FileStep::kWrite, 5);   // never reached
    for (int i = 0; i < 2; ++i) {
        ReplacementFile rep;
        ASSERT_TRUE(rep.Create(dir_.File("T")));
        ASSERT_TRUE(rep.Write("v" + std::to_string(i)));
        ASSERT_TRUE(rep.Finish());
        EXPECT_EQ(rep.CommitTo(target), i == 0);
    }
    EXPECT_EQ(ReadBytes(target), "v0");

    FailFileStep(FileStep::kCreate);
    FailFileStep(FileStep::kFlush);
    ClearFileFaults();
    ReplacementFile rep;
    ASSERT_TRUE(rep.Create(dir_.File("T")));
    for (int i = 0; i < 8; ++i)
        ASSERT_TRUE(rep.Write("w"));
    ASSERT_TRUE(rep.Finish());
    ASSERT_TRUE(rep.CommitTo(target));
    EXPECT_EQ(ReadBytes(target), "wwwwwwww");
}

}  // namespace

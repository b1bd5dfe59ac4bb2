// The INI store: lookups and rewrites on contents (tables of cases), then the file functions on real
// files (a missing file, a hand-edited one, failed writes, files it must refuse) and the system profile.

#include "platform/kernel/profile.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "platform/kernel/file.h"
#include "support/log_file.h"

using orta::kernel::FindProfileValue;
using orta::kernel::ProfileStatus;
using orta::kernel::ReadProfileString;
using orta::kernel::SetProfileValue;
using orta::kernel::WriteProfileString;
using orta_test::ReadBytes;
using orta_test::TempDir;
using orta_test::WriteBytes;

namespace {

// An optional result keeps two answers apart that the tables need to tell from each other: a key
// that is there with nothing after its equals sign gives "", a key that is not there gives
// nullopt.
std::optional<std::string> Find(const std::string &contents, const std::string &section,
                                const std::string &key) {
    std::string value;
    if (!FindProfileValue(contents, section, key, &value)) return std::nullopt;
    return value;
}

// The contents are a std::string and not a C string because one case holds a NUL byte, which would
// end a C string early. An expected nullopt means that the lookup must report nothing.
struct FindCase {
    const char *name;
    std::string contents;
    const char *section;
    const char *key;
    std::optional<std::string> expected;
};

// Names are compared whole and without case, so "ORTA User" never answers for "ORTA": in the
// "other section" case /user is passed over and /main is found. A section may come twice, and the
// search goes on into the second when the first lacks the key; when a key comes twice, the first
// one wins. A header that lacks its closing bracket still opens its section.
TEST(ProfileFind, TableOfCases) {
    const FindCase cases[] = {
        {"plain", "[ORTA]\nLexPath=/d\n", "ORTA", "LexPath", "/d"},
        {"names without case", "[orta USER]\nCASESENSITIVE=0\n", "ORTA User", "CaseSensitive", "0"},
        {"blanks around", "  [ ORTA ]  \n  LexPath  =  /a b  \n", "ORTA", "LexPath", "/a b"},
        {"empty value", "[ORTA]\nDebugFile=\n", "ORTA", "DebugFile", ""},
        {"equals in value", "[ORTA]\nk=a=b\n", "ORTA", "k", "a=b"},
        {"comments skipped", "[ORTA]\n;LexPath=/no\n#LexPath=/no\nLexPath=/yes\n", "ORTA", "LexPath", "/yes"},
        {"other section", "[ORTA User]\nLexPath=/user\n[ORTA]\nLexPath=/main\n", "ORTA", "LexPath", "/main"},
        {"not in section", "[ORTA User]\nLexPath=/user\n", "ORTA", "LexPath", std::nullopt},
        {"before any section", "LexPath=/x\n[ORTA]\n", "ORTA", "LexPath", std::nullopt},
        {"first of two", "[ORTA]\nk=1\nk=2\n", "ORTA", "k", "1"},
        {"second section of that name", "[ORTA]\na=1\n[X]\n[ORTA]\nk=2\n", "ORTA", "k", "2"},
        {"CR LF", "[ORTA]\r\nk=v\r\n", "ORTA", "k", "v"},
        {"no final line end", "[ORTA]\nk=v", "ORTA", "k", "v"},
        {"byte order mark", "\xEF\xBB\xBF[ORTA]\nk=v\n", "ORTA", "k", "v"},
        {"header without bracket", "[ORTA\nk=v\n", "ORTA", "k", "v"},
        {"line without equals", "[ORTA]\nk\nk=v\n", "ORTA", "k", "v"},
        {"empty key", "[ORTA]\n=v\n", "ORTA", "", std::nullopt},
        {"UTF-8 value kept as bytes", "[English]\nT=r\xC3\xA9p\xC3\xA9t\xC3\xA9\n", "English", "T",
         "r\xC3\xA9p\xC3\xA9t\xC3\xA9"},
        {"NUL bytes are ordinary", std::string("[ORTA]\nk=a\0b\n", 13), "ORTA", "k", std::string("a\0b", 3)},
        {"empty file", "", "ORTA", "k", std::nullopt},
    };
    // The case's name goes into the message, since one test body runs the whole table.
    for (const FindCase &c : cases)
        EXPECT_EQ(Find(c.contents, c.section, c.key), c.expected) << c.name;
}

// Both before and after are the complete file contents, so any byte changed outside the wanted
// line fails the comparison. C strings are enough here, as no case holds a NUL.
struct SetCase {
    const char *name;
    const char *before;
    const char *section;
    const char *key;
    const char *value;
    const char *after;
};

// A rewrite keeps the line's indent and the spelling of its key, but replaces everything from
// there on: "  splitWORDS = 0 ; old" becomes "  splitWORDS=1". The "; old" goes because text after
// the equals sign is value, not comment. A new key goes after the section's last entry and ahead
// of the blank lines and comments that lead to the next section. A new line takes the line end the
// file already uses.
TEST(ProfileSet, ChangesOnlyItsLine) {
    const SetCase cases[] = {
        {"new file", "", "ORTA User", "SplitWords", "1", "[ORTA User]\nSplitWords=1\n"},
        {"rewrite keeps indent, spelling, comments and order",
         "; my settings\n[orta user]\n  splitWORDS = 0 ; old\n# note\nOther=x\n", "ORTA User", "SplitWords",
         "1", "; my settings\n[orta user]\n  splitWORDS=1\n# note\nOther=x\n"},
        {"added after the section's last entry", "[ORTA]\na=1\n\n; about B\n[B]\nb=2\n", "ORTA", "k", "v",
         "[ORTA]\na=1\nk=v\n\n; about B\n[B]\nb=2\n"},
        {"added after a bare header", "[ORTA]\n[B]\n", "ORTA", "k", "v", "[ORTA]\nk=v\n[B]\n"},
        {"new section after a blank line", "[A]\na=1\n", "ORTA", "k", "v", "[A]\na=1\n\n[ORTA]\nk=v\n"},
        {"no final line end", "[A]\na=1", "A", "k", "v", "[A]\na=1\nk=v\n"},
        {"no final line end, new section", "[A]\na=1", "B", "k", "v", "[A]\na=1\n\n[B]\nk=v\n"},
        {"CR LF file stays CR LF", "[A]\r\na=1\r\n", "A", "k", "v", "[A]\r\na=1\r\nk=v\r\n"},
        {"rewrite keeps CR LF", "[A]\r\nk=1\r\n", "A", "k", "2", "[A]\r\nk=2\r\n"},
        {"byte order mark stays", "\xEF\xBB\xBF[A]\nk=1\n", "A", "k", "2", "\xEF\xBB\xBF[A]\nk=2\n"},
        {"key in second section of that name", "[A]\na=1\n[A]\nk=1\n", "A", "k", "2", "[A]\na=1\n[A]\nk=2\n"},
        {"entry before any section is not the key", "k=1\n", "A", "k", "2", "k=1\n\n[A]\nk=2\n"},
        {"empty value", "[A]\nk=1\n", "A", "k", "", "[A]\nk=\n"},
    };
    for (const SetCase &c : cases) {
        const std::string after = SetProfileValue(c.before, c.section, c.key, c.value);
        EXPECT_EQ(after, c.after) << c.name;
        // Reading the value back shows that writer and reader agree on which line counts. Had the
        // writer added k to the first [A] instead of changing the one in the second, the file
        // would hold the key twice.
        EXPECT_EQ(Find(after, c.section, c.key), std::string(c.value)) << c.name;
    }
}

// An entry is writable only if it would read back as the same section, key and value. A key "a=b"
// with value v would make the line a=b=v, which reads as key a with value b=v. A key that starts
// with [, ; or # would turn into a header or a comment, and outer blanks are trimmed on reading,
// so " k" could not be found again. The value may hold equals signs and semicolons, but no line
// end and no NUL, although the lookup accepts a NUL it meets in a file.
TEST(ProfileSet, RefusesWhatCannotBeOneLine) {
    struct {
        const char *section, *key;
        std::string value;
        bool writable;
    } cases[] = {
        {"ORTA", "k", "v", true},
        {"ORTA User", "Key.With-Odd_Chars", "a = b ; c", true},
        {"", "k", "v", true},
        {"ORTA", "k", "two\nlines", false},
        {"ORTA", "k", "cr\rhere", false},
        {"ORTA", "k", std::string("nul\0", 4), false},
        {"OR]TA", "k", "v", false},
        {"ORTA\n[X", "k", "v", false},
        {" ORTA", "k", "v", false},
        {"ORTA", "", "v", false},
        {"ORTA", "a=b", "v", false},
        {"ORTA", "[x", "v", false},
        {"ORTA", ";x", "v", false},
        {"ORTA", "#x", "v", false},
        {"ORTA", " k", "v", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(orta::kernel::IsWritableEntry(c.section, c.key, c.value), c.writable)
            << c.section << "/" << c.key;
}

// Every test gets its own directory, in which ORTA.INI does not exist until the test or the code
// under test writes it.
class ProfileFile : public ::testing::Test {
  protected:
    // Injected faults are set through free functions and belong to no fixture object. Clearing
    // them here also covers a test that an ASSERT ends early, which would otherwise make the
    // writes of later tests fail.
    void TearDown() override { orta::kernel::ClearFileFaults(); }
    // The value starts as a marker, so a read that reports kFound without storing anything shows
    // up as "unchanged" and not as a believable empty string.
    std::string Read(const std::string &section, const std::string &key,
                     ProfileStatus expect = ProfileStatus::kFound) {
        std::string value = "unchanged";
        EXPECT_EQ(ReadProfileString(path_, section, key, &value), expect);
        return value;
    }
    // Nothing but the settings file itself is left in the directory.
    void ExpectNoTemporaryFiles() {
        // The shell creates the listing file before ls runs, so the listing always names itself.
        const std::string listing = dir_.File("listing");
        const std::string cmd = "ls -A '" + dir_.path() + "' > '" + listing + "'";
        ASSERT_EQ(system(cmd.c_str()), 0);
        std::string names = ReadBytes(listing);
        // The option -A shows dot files too, so a hidden temporary file fails this, as would a
        // lock file left beside the settings.
        EXPECT_TRUE(names == "ORTA.INI\nlisting\n" || names == "listing\n") << names;
    }

    // Members are initialised in the order they are declared, and path_ is built from dir_, so
    // dir_ has to stay first.
    TempDir dir_;
    std::string path_ = dir_.File("ORTA.INI");
};

TEST_F(ProfileFile, MissingFileReadsAsNothingAndIsCreatedByTheFirstWrite) {
    Read("ORTA", "k", ProfileStatus::kNoFile);
    // A read must not create the file it misses; only the write below does.
    EXPECT_FALSE(orta::kernel::IdentifyFile(path_).exists);
    ASSERT_EQ(WriteProfileString(path_, "ORTA", "k", "v"), ProfileStatus::kWritten);
    EXPECT_EQ(ReadBytes(path_), "[ORTA]\nk=v\n");
    // The written names are found under another case as well.
    EXPECT_EQ(Read("orta", "K"), "v");
    Read("ORTA", "other", ProfileStatus::kNotFound);
    ExpectNoTemporaryFiles();
}

// The first write finds its key in capitals and changes only the text after the name. The second
// finds no DebugFile in [Orta] and puts one after mainlexpath, before the blank line, with the CR
// LF of the lines around it.
TEST_F(ProfileFile, HandEditedFileKeepsEverythingElse) {
    const std::string before =
        "; Settings of ORTA, edited by hand\r\n[Orta]\r\nmainlexpath = /dicts\r\n\r\n[ORTA USER]\r\n"
        "IGNORECAPPEDWORDS=1\r\n; keep me\r\nUnknownKey=whatever\r\n";
    WriteBytes(path_, before);
    ASSERT_EQ(WriteProfileString(path_, "ORTA User", "IgnoreCappedWords", "0"), ProfileStatus::kWritten);
    ASSERT_EQ(WriteProfileString(path_, "ORTA", "DebugFile", "/tmp/log"), ProfileStatus::kWritten);
    EXPECT_EQ(
        ReadBytes(path_),
        "; Settings of ORTA, edited by hand\r\n[Orta]\r\nmainlexpath = /dicts\r\nDebugFile=/tmp/log\r\n\r\n"
        "[ORTA USER]\r\nIGNORECAPPEDWORDS=0\r\n; keep me\r\nUnknownKey=whatever\r\n");
}

TEST_F(ProfileFile, FailedWriteLeavesTheOldFile) {
    const std::string before = "[ORTA]\nk=old\n";
    // Each round fails one step of replacing the file, from creating the new one to renaming it
    // over the old. Whichever step fails, the old contents must stay and no half-made file may be
    // left in the directory.
    for (orta::kernel::FileStep step : {orta::kernel::FileStep::kCreate, orta::kernel::FileStep::kWrite,
                                        orta::kernel::FileStep::kFlush, orta::kernel::FileStep::kRename}) {
        WriteBytes(path_, before);
        orta::kernel::FailFileStep(step);
        EXPECT_EQ(WriteProfileString(path_, "ORTA", "k", "new"), ProfileStatus::kWriteError)
            << static_cast<int>(step);
        EXPECT_EQ(ReadBytes(path_), before);
        ExpectNoTemporaryFiles();
        // Cleared inside the loop, so that each round has just its own fault and the write after
        // the loop has none.
        orta::kernel::ClearFileFaults();
    }
    // The same write now succeeds, which shows that the failed rounds left nothing behind that
    // blocks it.
    EXPECT_EQ(WriteProfileString(path_, "ORTA", "k", "new"), ProfileStatus::kWritten);
    EXPECT_EQ(Read("ORTA", "k"), "new");
}

// Renaming a new file over the link would leave a regular file in its place and the real file
// unchanged, so the write has to go to the link's target. It also has to carry the old mode over
// to the replacement.
TEST_F(ProfileFile, KeepsPermissionsAndSymbolicLinks) {
    const std::string real = dir_.File("real.ini");
    WriteBytes(real, "[ORTA]\nk=1\n");
    ASSERT_EQ(chmod(real.c_str(), 0600), 0);
    ASSERT_EQ(symlink(real.c_str(), path_.c_str()), 0);
    ASSERT_EQ(WriteProfileString(path_, "ORTA", "k", "2"), ProfileStatus::kWritten);
    struct stat st;
    // lstat looks at the link itself, stat further down at the file it leads to.
    ASSERT_EQ(lstat(path_.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(stat(real.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(ReadBytes(real), "[ORTA]\nk=2\n");
}

TEST_F(ProfileFile, RefusesFilesItCannotTakeWhole) {
    // Too large: nothing is read and nothing is written over it.
    std::string big = "[ORTA]\nk=v\n" + std::string(orta::kernel::kMaxProfileSize, ';');
    // The entry takes 11 bytes and the semicolons fill the whole limit, so the file is 11 bytes
    // too large although its key stands right at the start.
    WriteBytes(path_, big);
    Read("ORTA", "k", ProfileStatus::kTooLarge);
    EXPECT_EQ(WriteProfileString(path_, "ORTA", "k", "w"), ProfileStatus::kTooLarge);
    EXPECT_EQ(ReadBytes(path_).size(), big.size());

    // Exactly the limit is fine.
    big.resize(orta::kernel::kMaxProfileSize);
    // Cutting at the limit drops only semicolons: the entry stays whole, and the rest is one long
    // comment without a final line end.
    WriteBytes(path_, big);
    EXPECT_EQ(Read("ORTA", "k"), "v");

    // A directory or a pipe where the file should be.
    const std::string sub = dir_.File("sub");
    // A directory gives kReadError for the write as well, because a write first has to read what
    // it will change.
    ASSERT_EQ(mkdir(sub.c_str(), 0700), 0);
    std::string value;
    EXPECT_EQ(ReadProfileString(sub, "ORTA", "k", &value), ProfileStatus::kReadError);
    EXPECT_EQ(WriteProfileString(sub, "ORTA", "k", "v"), ProfileStatus::kReadError);
    const std::string fifo = dir_.File("fifo");
    // A plain open of a pipe for reading waits for a writer, and none comes here, so the refusal
    // has to come without such a wait or the test would hang.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(ReadProfileString(fifo, "ORTA", "k", &value), ProfileStatus::kReadError);

    // An entry that would break the file's lines is refused before the file is touched.
    EXPECT_EQ(WriteProfileString(path_, "ORTA", "k", "a\n[Evil]\nb=c"), ProfileStatus::kBadName);
    // The file is still at its limit, yet the answer was kBadName and not kTooLarge: the entry is
    // checked first. Its value would have added a section [Evil] of its own.
    EXPECT_EQ(ReadBytes(path_).size(), big.size());
}

// The environment of one test, put back afterwards.
class ScopedEnv {
  public:
    // The old value is copied before setenv runs, since the pointer from getenv may no longer hold
    // it afterwards. A null value removes the variable for the life of the object.
    ScopedEnv(const char *name, const char *value) : name_(name) {
        const char *old = getenv(name);
        if (old) old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // An empty optional means the variable was not set before, which differs from being set to an
    // empty string, so it is removed again and not set to "".
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

  private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass string
    // literals.
    const char *name_;
    std::optional<std::string> old_;
};

TEST(SystemProfile, LivesInTheConfigurationDirectory) {
    TempDir dir;
    {
        ScopedEnv xdg("XDG_CONFIG_HOME", dir.path().c_str());
        EXPECT_EQ(orta::kernel::ConfigDirectory(), dir.path() + "/orta");
        EXPECT_EQ(orta::kernel::SystemProfilePath(), dir.path() + "/orta/profile.ini");
        // No profile exists yet, so the default comes back.
        EXPECT_EQ(orta::kernel::ReadSystemProfileString("ORTA", "ORTAProfileFile", "ORTA.INI"), "ORTA.INI");
        // That mkdir succeeds also shows that the lookups above did not create the directory.
        ASSERT_EQ(mkdir((dir.path() + "/orta").c_str(), 0700), 0);
        WriteBytes(dir.path() + "/orta/profile.ini", "[ORTA]\nORTAProfileFile=/etc/x.ini\n");
        EXPECT_EQ(orta::kernel::ReadSystemProfileString("orta", "ortaprofilefile", "ORTA.INI"), "/etc/x.ini");
    }
    {
        // A relative XDG_CONFIG_HOME does not count; HOME is used instead.
        ScopedEnv xdg("XDG_CONFIG_HOME", "relative/dir");
        ScopedEnv home("HOME", dir.path().c_str());
        EXPECT_EQ(orta::kernel::ConfigDirectory(), dir.path() + "/.config/orta");
    }
    {
        ScopedEnv xdg("XDG_CONFIG_HOME", nullptr);
        ScopedEnv home("HOME", nullptr);
        // With neither variable there is no directory at all, and a lookup still answers with its
        // default.
        EXPECT_EQ(orta::kernel::ConfigDirectory(), "");
        EXPECT_EQ(orta::kernel::ReadSystemProfileString("ORTA", "ORTAProfileFile", "ORTA.INI"), "ORTA.INI");
    }
}

}  // namespace

// ---- Writes that must not lose settings ---------------------------------------------------------

namespace {

// Every status but kFound becomes "<missing>", which no test here writes as a value, so a lost key
// cannot pass for an empty one.
std::string Read(const std::string &path, const std::string &key) {
    std::string value;
    return ReadProfileString(path, "ORTA", key, &value) == ProfileStatus::kFound ? value : "<missing>";
}

// On a new system the configuration directory does not exist yet: the first write makes it.
TEST(ProfileWrites, TheFirstWriteMakesTheConfigurationDirectory) {
    TempDir dir;
    // Neither config nor the orta folder below it exists, so the write has to make two levels of
    // directories.
    setenv("XDG_CONFIG_HOME", dir.File("config").c_str(), 1);
    const std::string path = orta::kernel::ConfigDirectory() + "/ORTA.INI";
    EXPECT_EQ(WriteProfileString(path, "ORTA", "AutoCorrect", "0"), ProfileStatus::kWritten);
    EXPECT_EQ(Read(path, "AutoCorrect"), "0");
    struct stat st;
    ASSERT_EQ(stat(orta::kernel::ConfigDirectory().c_str(), &st), 0);
    // The new directory is open to its owner only.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    unsetenv("XDG_CONFIG_HOME");
}

// Two processes writing different keys of one file at the same time keep every key.
TEST(ProfileWrites, WritersInTwoProcessesKeepEachOthersKeys) {
    // Every write reads the file, changes one line and replaces the whole. If two processes did
    // this without taking turns, one would put back contents it read before the other's write and
    // so drop the other's key. Sixty writes from each side give them many chances to collide.
    TempDir dir;
    const std::string path = dir.File("ORTA.INI");
    constexpr int kKeys = 60;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    const char *prefix = child == 0 ? "Child" : "Parent";
    // Both processes run this loop. The child reports a failure through its exit status, because
    // the test runner sees only the parent's checks; a write that fails in the parent shows up as
    // a missing key in the last loop.
    for (int i = 0; i < kKeys; ++i)
        if (WriteProfileString(path, "ORTA", prefix + std::to_string(i), "1") != ProfileStatus::kWritten &&
            child == 0)
            _exit(1);
    // The child must not return into the test runner, or it would go on with the remaining tests.
    // _exit also runs no destructors, so the child's copy of dir cleans nothing up while the
    // parent still uses the directory.
    if (child == 0) _exit(0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    for (int i = 0; i < kKeys; ++i) {
        EXPECT_EQ(Read(path, "Child" + std::to_string(i)), "1") << i;
        EXPECT_EQ(Read(path, "Parent" + std::to_string(i)), "1") << i;
    }
}

TEST(ProfileWrites, AReadOnlyFileIsNotReplaced) {
    TempDir dir;
    const std::string path = dir.File("ORTA.INI");
    WriteBytes(path, "[ORTA]\nAutoCorrect=1\n");
    // Renaming over a file asks for write permission on the directory, not on the file, so the
    // mode alone would not stop the replacement; the write has to respect it.
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    EXPECT_EQ(WriteProfileString(path, "ORTA", "AutoCorrect", "0"), ProfileStatus::kWriteError);
    EXPECT_EQ(ReadBytes(path), "[ORTA]\nAutoCorrect=1\n");
}

// A write that would make the file larger than a reader takes is refused, so the file stays readable.
TEST(ProfileWrites, AWriteThatWouldOutgrowTheReaderIsRefused) {
    TempDir dir;
    const std::string path = dir.File("ORTA.INI");
    // The header line takes 7 bytes, "; " 2 and the line end 1, which with the x's makes the limit
    // less 10. The first write needs 109 bytes more and is refused; the line K=v needs 4 and fits.
    const std::string bulk = "[ORTA]\n; " + std::string(orta::kernel::kMaxProfileSize - 20, 'x') + "\n";
    WriteBytes(path, bulk);
    EXPECT_EQ(WriteProfileString(path, "ORTA", "SomeKey", std::string(100, 'v')), ProfileStatus::kTooLarge);
    EXPECT_EQ(ReadBytes(path), bulk);
    EXPECT_EQ(WriteProfileString(path, "ORTA", "K", "v"), ProfileStatus::kWritten);  // a small one still fits
    EXPECT_EQ(Read(path, "K"), "v");
}

}  // namespace

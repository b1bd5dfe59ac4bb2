// The diagnostic log as a support engineer meets it: real files, read back line by line.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <fstream>
#include <string>

#include "engine/orta.h"
#include "support/log_file.h"
#include "support/test_files.h"

namespace {

using orta_test::Exists;

using orta_test::LogFile;
using orta_test::TempDir;

// "HH:MM:SS " with a plausible time of day.
bool HasTimeStamp(const std::string &line) {
    auto two = [&](size_t at, int max) {
        return isdigit(static_cast<unsigned char>(line[at])) &&
               isdigit(static_cast<unsigned char>(line[at + 1])) &&
               (line[at] - '0') * 10 + (line[at + 1] - '0') <= max;
    };
    return line.size() >= 9 && two(0, 23) && line[2] == ':' && two(3, 59) && line[5] == ':' && two(6, 60) &&
           line[8] == ' ';
}

// Lines of a file; a last line without its newline is marked so that a test sees it.
std::vector<std::string> SplitLines(const std::string &raw) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t nl; (nl = raw.find('\n', start)) != std::string::npos; start = nl + 1)
        lines.push_back(raw.substr(start, nl - start));
    if (start < raw.size()) lines.push_back(raw.substr(start) + "<no newline>");
    return lines;
}

TEST(DiagnosticLog, EachLineIsTimeStampBlankMessageNewline) {
    LogFile log;
    DebugLog("ORTA_OpenBlock: %s %hd %lu", "too many blocks", static_cast<short>(-12), 4000000000ul);
    DebugLogU("client id %lu", 42ul);
    const std::vector<std::string> lines = SplitLines(log.Raw());
    ASSERT_EQ(lines.size(), 2u) << log.Raw();
    EXPECT_TRUE(HasTimeStamp(lines[0])) << lines[0];
    EXPECT_EQ(lines[0].substr(9), "ORTA_OpenBlock: too many blocks -12 4000000000");
    EXPECT_TRUE(HasTimeStamp(lines[1])) << lines[1];
    EXPECT_EQ(lines[1].substr(9), "client id 42");
}

TEST(DiagnosticLog, StartLinesNameTheCalendarTimeAndVersion) {
    TempDir dir;
    const std::string path = dir.File("start.log");
    SetDebugFile(path.c_str());
    SetDebugFile("");
    std::ifstream in(path);
    const std::vector<std::string> lines =
        SplitLines(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    ASSERT_EQ(lines.size(), 3u);
    // The calendar text of this very moment in its ctime form ("Tue Dec 22 15:35:53 2026\n"), whose own
    // newline leaves an empty line.
    const std::string prefix = "Debugging started at ";
    ASSERT_TRUE(HasTimeStamp(lines[0])) << lines[0];
    ASSERT_EQ(lines[0].substr(9, prefix.size()), prefix);
    const std::string calendar = lines[0].substr(9 + prefix.size());
    struct tm parsed = {};
    const char *end = strptime(calendar.c_str(), "%a %b %e %H:%M:%S %Y", &parsed);
    EXPECT_TRUE(end && *end == '\0' && calendar.size() == 24) << calendar;
    EXPECT_EQ(lines[1], "");
    EXPECT_TRUE(HasTimeStamp(lines[2]));
    EXPECT_EQ(lines[2].substr(9), "ORTA version: 12");
}

TEST(DiagnosticLog, OffWritesNothingHoweverManyFailures) {
    TempDir dir;
    SetDebugFile("");
    SetDebugFileU("");
    char saved[4096];
    ASSERT_TRUE(getcwd(saved, sizeof saved));
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(ORTA_CloseSession(7), ORTA_ERR_BAD_SESSION);
        DebugLog("out of memory");
        DebugLogU("Out of memory");
    }
    // Nothing was created anywhere in the working directory either.
    EXPECT_EQ(system(("test -z \"$(ls -A '" + dir.path() + "')\"").c_str()), 0);
    ASSERT_EQ(chdir(saved), 0);
}

// A log that can't take a line loses it and nothing else happens; in particular a name that is a pipe
// with no reader, a directory or a device never stalls the caller.
TEST(DiagnosticLog, UnusableFileLosesTheLineSilently) {
    TempDir dir;
    ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0600), 0);
    ASSERT_EQ(mkdir(dir.File("folder").c_str(), 0700), 0);
    const std::string names[] = {dir.File("missing/dir/orta.log"), dir.File("fifo"), dir.File("folder"),
                                 "/dev/full"};
    for (const std::string &path : names) {
        SetDebugFile(path.c_str());
        SetDebugFileU(path.c_str());
        DebugLog("ORTA_OpenSession: session opened");
        DebugLogU("client id %lu", 1ul);
        EXPECT_EQ(ORTA_GetOption(3, CheckSpelling), ORTA_ERR_BAD_SESSION) << path;  // goes on unchanged
    }
    SetDebugFile("");
    SetDebugFileU("");
    EXPECT_FALSE(Exists(dir.File("missing")));
}

// A line far longer than any buffer of the writer arrives whole.
TEST(DiagnosticLog, LongLinesAreWrittenWhole) {
    LogFile log;
    const std::string path(4000, 'p');
    DebugLog("%s: file write err", path.c_str());
    EXPECT_EQ(log.Lines(), std::vector<std::string>({path + ": file write err"}));
}

TEST(DiagnosticLog, FileRemovedBetweenLinesIsCreatedAgain) {
    LogFile log;
    DebugLog("first");
    ASSERT_EQ(unlink(log.path().c_str()), 0);
    DebugLog("second");
    EXPECT_EQ(log.Lines(), std::vector<std::string>({"second"}));
}

TEST(DiagnosticLog, MessageEndingInNewlineLeavesAnEmptyLine) {
    LogFile log;
    DebugLog("line\n");
    DebugLog("next");
    EXPECT_EQ(log.Lines(), std::vector<std::string>({"line", "", "next"}));
}

TEST(DiagnosticLog, WritersHaveTheirOwnFiles) {
    TempDir dir;
    const std::string engine = dir.File("engine.log"), host = dir.File("host.log");
    SetDebugFile(engine.c_str());
    SetDebugFileU("");
    DebugLogU("host line while the host log is off");
    SetDebugFileU(host.c_str());
    DebugLog("engine line");
    DebugLogU("host line");
    SetDebugFile("");
    SetDebugFileU("");
    std::ifstream e(engine), h(host);
    std::string all((std::istreambuf_iterator<char>(e)), {}),
        hostAll((std::istreambuf_iterator<char>(h)), {});
    EXPECT_NE(all.find("engine line\n"), std::string::npos);
    EXPECT_EQ(all.find("host line"), std::string::npos);
    EXPECT_EQ(hostAll.substr(9), "host line\n");
}

// The file names are kept to 515 and 259 characters: a longer name logs into the file that its first
// characters name.
TEST(DiagnosticLog, FileNamesAreCutToTheirSizes) {
    struct Case {
        void (*set)(const char *);
        void (*write)(const char *, ...);
        size_t kept;
    };
    const Case cases[] = {{SetDebugFile, DebugLog, 515}, {SetDebugFileU, DebugLogU, 259}};
    for (const Case &c : cases) {
        TempDir dir;
        std::string folder = dir.path();
        while (folder.size() + 1 + 200 < c.kept) {
            folder += "/" + std::string(150, 'd');
            ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
        }
        const std::string name = folder + "/" + std::string(c.kept - folder.size() - 1, 'f');
        ASSERT_EQ(name.size(), c.kept);
        const std::string longer = name + "-cut";
        c.set(longer.c_str());
        c.write("kept");
        c.set("");
        EXPECT_TRUE(Exists(name)) << c.kept;
        EXPECT_FALSE(Exists(longer)) << c.kept;
    }
}

TEST(VersionText, IsTheRevisionNumberCutToTheBuffer) {
    struct Case {
        int16_t size;
        const char *expected;
    };
    const Case cases[] = {{20, "12"}, {3, "12"}, {2, "1"}, {1, ""}};
    for (const Case &c : cases) {
        char buffer[32];
        memset(buffer, 'x', sizeof buffer);
        GetVersionText(buffer, c.size);
        EXPECT_STREQ(buffer, c.expected) << c.size;
        EXPECT_EQ(buffer[c.size], 'x') << "wrote past a buffer of " << c.size;
    }
    char untouched[4] = "abc";
    GetVersionText(untouched, 0);
    EXPECT_STREQ(untouched, "abc");
}

}  // namespace

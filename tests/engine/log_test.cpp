// The diagnostic log as a support engineer meets it: real files, read back line by line.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <regex>
#include <string>

#include "engine/orta.h"
#include "support/log_file.h"

namespace {

using orta_test::LogFile;
using orta_test::TempDir;

bool Exists(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

TEST(DiagnosticLog, EachLineIsTimeStampBlankMessageNewline) {
    LogFile log;
    DebugLog("ORTA_OpenBlock: %s %hd %lu", "too many blocks", static_cast<short>(-12), 4000000000ul);
    DebugLogU("client id %lu", 42ul);
    const std::string raw = log.Raw();
    std::regex line(
        "^[0-2][0-9]:[0-5][0-9]:[0-6][0-9] ORTA_OpenBlock: too many blocks -12 4000000000\n"
        "[0-2][0-9]:[0-5][0-9]:[0-6][0-9] client id 42\n$");
    EXPECT_TRUE(std::regex_match(raw, line)) << raw;
}

TEST(DiagnosticLog, StartLinesNameTheCalendarTimeAndVersion) {
    TempDir dir;
    const std::string path = dir.File("start.log");
    SetDebugFile(path.c_str());
    SetDebugFile("");
    std::ifstream in(path);
    std::string first, empty, version;
    std::getline(in, first);
    std::getline(in, empty);
    std::getline(in, version);
    // ctime form: "Tue Dec 22 15:35:53 2026", then the newline it carries leaves an empty line.
    EXPECT_TRUE(std::regex_match(
        first, std::regex("^\\d\\d:\\d\\d:\\d\\d Debugging started at "
                          "[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-3]\\d \\d\\d:\\d\\d:\\d\\d \\d{4}$")))
        << first;
    EXPECT_EQ(empty, "");
    EXPECT_EQ(version.substr(9), "ORTA version: 12");
    std::string rest;
    EXPECT_FALSE(std::getline(in, rest));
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

TEST(DiagnosticLog, UnopenableFileLosesTheLineSilently) {
    TempDir dir;
    const std::string path = dir.File("missing/dir/orta.log");
    SetDebugFile(path.c_str());
    SetDebugFileU(path.c_str());
    DebugLog("ORTA_OpenSession: session opened");
    DebugLogU("client id %lu", 1ul);
    EXPECT_EQ(ORTA_GetOption(3, CheckSpelling), ORTA_ERR_BAD_SESSION);  // the operation goes on unchanged
    EXPECT_FALSE(Exists(dir.File("missing")));
    SetDebugFile("");
    SetDebugFileU("");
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

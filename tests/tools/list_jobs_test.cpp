// `orta list --jobs N` prints byte for byte what --jobs 1 prints, on the same standard error with the
// same exit status: texts cut into ranges at line ends (ORTA_LIST_JOB_BYTES makes a worker's share
// small, so that texts of a few kilobytes are cut at many line ends), runs of files shared out whole,
// standard input, and failures in the middle of the work. And an input converted and checked piece by
// piece (ORTA_LIST_PIECE_BYTES makes the pieces small) prints what it prints as one piece.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "support/log_file.h"
#include "support/tool_run.h"

namespace {

using orta_test::RunShell;
using orta_test::TempDir;
using orta_test::ToolCommand;
using orta_test::ToolRun;
using orta_test::WriteBytes;

std::string Repeat(const std::string &s, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += s;
    return out;
}

// Numbered lines: every cut falls between two of them, and the numbers tell the lines apart.
std::string Lines(const std::string &line, int count) {
    std::string out;
    for (int i = 0; i < count; ++i)
        out += line + " n" + std::to_string(i) + "\n";
    return out;
}

struct Input {
    std::string name, bytes;
};

TEST(ListJobs, EveryJobCountPrintsWhatOneJobPrints) {
    TempDir dir;
    const std::string user = dir.File("user.dic");
    WriteBytes(user, "#LID 24941\r\nthe\r\nand\r\n");
    const std::string longRun(5000, 'q');
    const struct {
        const char *what;
        int status;  // of every run
        std::vector<Input> files;  // written to dir; "-" is standard input
        std::vector<std::string> args;
        std::string stdinBytes = "";
    } cases[] = {
        // Every line ends with the word the next one starts with: a doubled pair across each cut.
        {"doubled pairs across every line end", 1,
         {{"a.txt", Repeat("the\n", 300) + Repeat("zzq the\nthe zzq\n", 200)}},
         {"--set", "ReportDoubledWords", "--format", "tsv"}},
        // Blank lines and white space keep the link; punctuation or a foreign word before the line end
        // breaks it.
        {"links over blank lines and broken ones", 1,
         {{"a.txt", Repeat("zzq the\n\n\n   \nthe, zzq\nzzq \xC5\x81\xC3\xB3"
                           "d\xC5\xBA\n\xC5\x81\xC3\xB3"
                           "d\xC5\xBA zzq\n",
                           150)}},
         {"--set", "ReportDoubledWords", "--show-foreign", "--format", "tsv"}},
        // One line far longer than a worker's share, among short ones: it is never cut.
        {"a huge line", 1,
         {{"a.txt", Lines("zzq the", 50) + Repeat("the zzq the ", 3000) + longRun + "\n" + Lines("zzq the", 50)}},
         {"--set", "ReportDoubledWords", "--format", "tsv"}},
        {"CRLF line ends, the words format", 1,
         {{"a.txt", Repeat("the\r\nthe zzq\r\n\r\nzzq\r\n", 200)}},
         {"--set", "ReportDoubledWords"}},
        // Offsets in a text whose characters take one to four bytes, and a doubled pair after them.
        {"offsets after multibyte characters", 1,
         {{"a.txt", Repeat("caf\xC3\xA9 \xF0\x9F\x8D\xB0 zzq the\nthe \xC2\xBD zzq\n", 200)}},
         {"--set", "ReportDoubledWords", "--format", "tsv"}},
        {"Latin-1", 1, {{"a.txt", Repeat("caf\xE9 zzq\nzzq the\n", 300)}}, {"--encoding", "latin1", "--format", "tsv"}},
        {"code page 1252", 1, {{"a.txt", Repeat("\x93zzq\x94 the\nthe\n", 300)}},
         {"--encoding", "cp1252", "--set", "ReportDoubledWords", "--format", "tsv"}},
        // A byte that is not UTF-8 late in a large text: the same message with the same offset, nothing
        // printed.
        {"invalid UTF-8 near the end", 2, {{"a.txt", Lines("zzq the", 400) + "zzq \xFF\n"}}, {}},
        // Many small files, shared out whole, the one that cannot be read in the middle: what comes
        // before it, its message, and nothing after.
        {"many files, one a folder", 2,
         {{"f1.txt", Lines("zzq", 150)},
          {"f2.txt", Lines("the zzq", 150)},
          {"f3.txt", Lines("zzq the", 150)},
          {"folder", ""},
          {"f4.txt", Lines("zzq", 150)},
          {"f5.txt", Lines("zzq", 150)}},
         {}},
        // The same with a file that is read by a worker: one not in UTF-8.
        {"many files, one not UTF-8", 2,
         {{"f1.txt", Lines("zzq", 150)},
          {"f2.txt", Lines("the zzq", 150)},
          {"f3.txt", Lines("zzq the", 150) + "\xFF"},
          {"f4.txt", Lines("zzq", 150)},
          {"f5.txt", Lines("zzq", 150)}},
         {"--format", "tsv"}},
        {"many files, one missing", 2,
         {{"f1.txt", Lines("zzq", 150)}, {"f2.txt", Lines("zzq", 150)}, {"missing.txt", ""},
          {"f3.txt", Lines("zzq", 150)}},
         {"--format", "tsv"}},
        {"many files, all good", 1,
         {{"f1.txt", Lines("zzq", 10)}, {"f2.txt", ""}, {"f3.txt", Lines("the zzq", 90)},
          {"f4.txt", Lines("zzq the", 20)}, {"f5.txt", Lines("zzq", 5)}},
         {"--format", "tsv"}},
        // Standard input among files, twice: the second time it is at its end.
        {"standard input among files", 1,
         {{"f1.txt", Lines("zzq", 40)}, {"-", ""}, {"f2.txt", Lines("zzq the", 40)}, {"-", ""}},
         {"--set", "ReportDoubledWords", "--format", "tsv"},
         Repeat("the\nthe zzq\n", 300)},
        {"nothing reported", 0, {{"a.txt", Repeat("the and\nthe, and\n", 300)}}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = {"list", "--lex", user};
        args.insert(args.end(), c.args.begin(), c.args.end());
        for (const Input &f : c.files) {
            if (f.name == "-") {
                args.push_back("-");
                continue;
            }
            const std::string path = dir.File(f.name);
            if (f.name == "folder")
                mkdir(path.c_str(), 0755);
            else if (f.name != "missing.txt")
                WriteBytes(path, f.bytes);
            args.push_back(path);
        }
        WriteBytes(dir.File("stdin.txt"), c.stdinBytes);
        auto run = [&](const std::string &jobs, const std::string &jobBytes) {
            std::vector<std::string> withJobs = args;
            withJobs.insert(withJobs.begin() + 1, {"--jobs", jobs});
            return RunShell(dir, "ORTA_LIST_JOB_BYTES=" + jobBytes + " " + ToolCommand(withJobs) + " <" +
                                     orta_test::ShellQuote(dir.File("stdin.txt")));
        };
        const ToolRun one = run("1", "64");
        EXPECT_EQ(one.status, c.status) << one.err;
        EXPECT_EQ(one.out.empty(), c.status == 0 || c.what == std::string("invalid UTF-8 near the end")) << one.out;
        for (const std::string jobs : {"2", "3", "4", "7"}) {
            for (const std::string jobBytes : {"64", "1000"}) {
                SCOPED_TRACE("--jobs " + jobs + ", a share of " + jobBytes + " bytes");
                const ToolRun many = run(jobs, jobBytes);
                EXPECT_EQ(many.status, one.status);
                EXPECT_EQ(many.out, one.out);
                EXPECT_EQ(many.err, one.err);
            }
        }
        for (const Input &f : c.files)
            if (f.name == "folder") rmdir(dir.File(f.name).c_str());
    }
}

// Tiny pieces (a line or a few each) print byte for byte what one piece prints, with one job and with
// several. The reference run must report what each case is about (a doubled pair across a line end, a
// foreign word), so that a cut that lost the link or the word shows. A line the cut must not follow
// begins with a mark or a multibyte character; a line holding no word lies between the words of a
// doubled pair, to be scanned over.
TEST(ListJobs, PiecesPrintWhatTheWholePrints) {
    TempDir dir;
    const std::string user = dir.File("user.dic");
    WriteBytes(user, "#LID 24941\r\nthe\r\nand\r\n");
    const std::string tsvDoubled[] = {"--set", "ReportDoubledWords", "--format", "tsv"};
    const struct {
        const char *what;
        int status;
        std::string bytes;
        std::vector<std::string> args;
        std::string expected;  // a part of the reference output
    } cases[] = {
        {"a doubled pair across every line end", 1, Repeat("the\n", 50) + Repeat("zzq the\nthe zzq\n", 30),
         {std::begin(tsvDoubled), std::end(tsvDoubled)}, "4\tDOUBLED_WORD\tthe\tthe\n"},
        // A combining mark after a line end (with the e before it NFC makes é), a letter of two bytes and
        // one the code page lacks at line starts: the cut waits for a line an ASCII byte begins.
        {"marks and multibyte characters after line ends", 1,
         Repeat("zzq cafe\n\xCC\x81the\n\xC3\xA9t\xC3\xA9 the\n\xC5\x81\xC3\xB3" "d\xC5\xBA the\nthe\n", 20),
         {"--set", "ReportDoubledWords", "--show-foreign", "--format", "tsv"}, "\tFOREIGN\t\xC5\x81\xC3\xB3" "d\xC5\xBA\t"},
        // Words of letters beyond ASCII alone on their lines, doubled across the line ends.
        {"a doubled word of two-byte letters", 1, Repeat("zzq\n\xC3\xA9\xC3\xA0\n\xC3\xA9\xC3\xA0\n", 20),
         {std::begin(tsvDoubled), std::end(tsvDoubled)}, "\tMISSPELLED,DOUBLED_WORD\t\xC3\xA9\xC3\xA0\t"},
        // Between the words of each pair, lines that keep the link but hold no word: a letter the code
        // page lacks, an emoji, a no-break space, and many of them, longer than a piece.
        {"no word between a doubled pair", 1,
         Repeat("zzq the\n\xCE\xA9\n\n\xF0\x9F\x8D\xB0  \n \xC2\xA0\nthe zzq\n", 10) + "the\n" +
             Repeat("\xF0\x9F\x8D\xB0 \xCE\xA9\n", 300) + "the\n",
         {std::begin(tsvDoubled), std::end(tsvDoubled)}, "\tDOUBLED_WORD\tthe\tthe\n"},
        {"CRLF line ends", 1, Repeat("the\r\nthe zzq\r\n\r\nzzq\r\n", 30), {"--set", "ReportDoubledWords"},
         "the\nzzq\n"},
        {"a line far longer than a piece", 1,
         Lines("zzq the", 10) + Repeat("the zzq the ", 200) + std::string(3000, 'q') + "\n" + Lines("the", 10),
         {std::begin(tsvDoubled), std::end(tsvDoubled)}, std::string(3000, 'q')},
        // In Latin-1 the byte 0x8A is a control, a space to the checker, which keeps the link (in code
        // page 1252 it is the letter Š).
        {"Latin-1", 1, Repeat("caf\xE9 zzq\nzzq the\n \x8A\nthe \xE9t\xE9\n\xE9t\xE9\n", 20),
         {"--encoding", "latin1", "--set", "ReportDoubledWords", "--format", "tsv"}, "\tDOUBLED_WORD\tthe\tthe\n"},
        {"code page 1252", 1, Repeat("\x93zzq\x94 the\nthe\n\x8Azzq\n\xBD\n", 20),
         {"--encoding", "cp1252", "--set", "ReportDoubledWords", "--format", "tsv"}, "\tDOUBLED_WORD\tthe\tthe\n"},
        {"foreign words in the words format", 1,
         Repeat("zzq \xC5\x81\xC3\xB3" "d\xC5\xBA\n\xC5\x81\xC3\xB3" "d\xC5\xBA zzq\n", 20), {"--show-foreign"},
         "zzq\n\xC5\x81\xC3\xB3" "d\xC5\xBA\n\xC5\x81\xC3\xB3" "d\xC5\xBA\nzzq\n"},
        {"invalid UTF-8 near the end", 2, Lines("zzq the", 40) + "zzq \xFF\n", {},
         "not valid UTF-8 at byte 474"},
        {"nothing reported", 0, Repeat("the and\nthe, and\n", 30), {}, ""},
        {"an empty input", 0, "", {"--format", "tsv"}, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = dir.File("a.txt");
        WriteBytes(text, c.bytes);
        std::vector<std::string> args = {"list", "--lex", user};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.push_back(text);
        auto run = [&](const std::string &jobs, const std::string &pieceBytes) {
            std::vector<std::string> withJobs = args;
            withJobs.insert(withJobs.begin() + 1, {"--jobs", jobs});
            return RunShell(dir, "ORTA_LIST_JOB_BYTES=64 ORTA_LIST_PIECE_BYTES=" + pieceBytes + " " +
                                     ToolCommand(withJobs));
        };
        const ToolRun whole = run("1", "100000000");
        EXPECT_EQ(whole.status, c.status) << whole.err;
        EXPECT_NE((whole.out + whole.err).find(c.expected), std::string::npos) << whole.out << whole.err;
        for (const std::string jobs : {"1", "3"}) {
            for (const std::string pieceBytes : {"1", "7", "100"}) {
                SCOPED_TRACE("--jobs " + jobs + ", pieces of " + pieceBytes + " bytes");
                const ToolRun pieces = run(jobs, pieceBytes);
                EXPECT_EQ(pieces.status, whole.status);
                EXPECT_EQ(pieces.out, whole.out);
                EXPECT_EQ(pieces.err, whole.err);
            }
        }
    }
}

// Output that cannot be written is told once, by the parent, with the exit status of one job.
TEST(ListJobs, AnUnwritableOutputIsToldOnce) {
    TempDir dir;
    const std::string user = dir.File("user.dic"), text = dir.File("a.txt");
    WriteBytes(user, "#LID 24941\r\nthe\r\n");
    WriteBytes(text, Lines("zzq the", 3000));
    std::vector<ToolRun> runs;
    for (const char *jobs : {"1", "4"})
        runs.push_back(RunShell(
            dir, "ORTA_LIST_JOB_BYTES=64 " + ToolCommand({"list", "--jobs", jobs, "--lex", user, text}), "/dev/full"));
    EXPECT_EQ(runs[0].status, 1);
    EXPECT_NE(runs[0].err.find("cannot write to standard output"), std::string::npos) << runs[0].err;
    EXPECT_EQ(runs[1].status, runs[0].status);
    EXPECT_EQ(runs[1].err, runs[0].err);
}

TEST(ListJobs, BadJobCountsAreRefused) {
    TempDir dir;
    for (const char *jobs : {"0", "-1", "257", "two", "4x", ""}) {
        SCOPED_TRACE(jobs);
        const ToolRun run = orta_test::RunTool(dir, {"list", "--jobs", jobs});
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find("orta: list: --jobs takes a number from 1 to 256"), std::string::npos) << run.err;
    }
}

}  // namespace

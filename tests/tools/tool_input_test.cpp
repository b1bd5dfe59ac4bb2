// What the `orta` tool takes as text input, run as a user runs it: pipes on standard input, FIFOs and
// process substitutions read to their end; directories and devices refused without a hang; text that is
// not the UTF-8 it is taken for refused with the offset of its first bad byte, and the 8-bit encodings
// read when --encoding names them; and what `orta check` refuses before its dialog opens.
// This file is UTF-8; its plain string literals are UTF-8 text.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "support/dictionaries.h"
#include "support/log_file.h"
#include "support/tool_run.h"

namespace {

using orta_test::ReadBytes;
using orta_test::RunShell;
using orta_test::ShellQuote;
using orta_test::TempDir;
using orta_test::ToolCommand;
using orta_test::ToolRun;
using orta_test::WriteBytes;

using orta_test::Contains;

// A user dictionary of the words the texts hold, so that only zzq is reported; a tool that stops
// reading early, or hangs on what it reads, is caught by a limit far above any run.
class ToolInputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        WriteBytes(user_, "#LID 24941\r\nsalt\r\npepper\r\ncr\xE8me\r\nbr\xFBl\xE9\x65\r\ncaf\xE9\r\n");
    }
    static std::string Guarded(const std::vector<std::string> &args) {
        return "timeout 60 " + ToolCommand(args);
    }

    TempDir dir_;
    const std::string user_ = dir_.File("user.dic");
};

// More than a pipe holds at once, so that only a reader that goes on to the end sees the last word.
TEST_F(ToolInputTest, PipesFifosAndProcessSubstitutionsAreReadToTheirEnd) {
    std::string text;
    for (int i = 0; i < 20000; ++i)
        text += "salt pepper ";
    text += "zzq\n";
    const std::string source = dir_.File("text.txt"), fifo = dir_.File("fifo");
    WriteBytes(source, text);
    const struct {
        const char *name;
        std::vector<std::string> args;
        int status;
        std::string out;  // the end of what it prints
    } commands[] = {
        {"list", {"list", "--lex", user_}, 1, "zzq\n"},
        {"words",
         {"words"},
         0,
         "\t"
         "zzq\n40001 words\n"},
    };
    for (const auto &c : commands) {
        const std::string cat = "cat " + ShellQuote(source);
        const std::string lines[] = {
            cat + " | " + Guarded(c.args) + " -",
            cat + " | " + Guarded(c.args) + (c.args[0] == "words" ? " -" : ""),
            "mkfifo " + ShellQuote(fifo) + " && { " + cat + " >" + ShellQuote(fifo) + " & } && " +
                Guarded(c.args) + " " + ShellQuote(fifo) + "; s=$?; rm -f " + ShellQuote(fifo) + "; exit $s",
            Guarded(c.args) + " <(" + cat + ")",
            // The writer already waiting at the FIFO when the tool opens it: a reader that let go of it
            // for a moment between two opens could kill such a writer with a broken pipe, then wait for
            // ever (seen under load; the window is narrow, so this does not always catch it).
            "mkfifo " + ShellQuote(fifo) + " && { " + cat + " >" + ShellQuote(fifo) + " & } && sleep 0.3 && " +
                Guarded(c.args) + " " + ShellQuote(fifo) + "; s=$?; rm -f " + ShellQuote(fifo) + "; exit $s",
        };
        for (const std::string &line : lines) {
            SCOPED_TRACE(line);
            const ToolRun r = RunShell(dir_, line);
            EXPECT_EQ(r.status, c.status) << r.err;
            EXPECT_TRUE(r.out.ends_with(c.out)) << r.out.substr(r.out.size() > 60 ? r.out.size() - 60 : 0);
            EXPECT_EQ(r.err, "");
        }
    }
}

// Refused by what they are, before they are opened: a device could have effects of its own or never end.
TEST_F(ToolInputTest, DirectoriesAndDevicesAreRefused) {
    const std::string settings = dir_.File("ORTA.INI");
    WriteBytes(settings, orta_test::AmericanSettings(dir_.File("user.tlx")));
    const struct {
        std::vector<std::string> args;
        int status;
    } commands[] = {
        {{"list", "--lex", user_}, 2},
        {{"words"}, 1},
        {{"check", "--settings", settings}, 2},
        {{"mklex"}, 2},
    };
    const struct {
        std::string path, reason;
    } inputs[] = {
        {dir_.path(), "it is a directory"},
        {"/dev/zero", "it is a device"},
        {"/dev/null", "it is a device"},
    };
    for (const auto &c : commands) {
        for (const auto &input : inputs) {
            std::vector<std::string> args = c.args;
            args.push_back(input.path);
            if (args[0] == "mklex") args.push_back(dir_.File("out.lex"));
            SCOPED_TRACE(args[0] + " " + input.path);
            const ToolRun r = RunShell(dir_, Guarded(args) + " </dev/null");
            EXPECT_EQ(r.status, c.status) << r.err;
            EXPECT_TRUE(
                Contains(r.err, "orta: " + args[0] + ": cannot read '" + input.path + "': " + input.reason))
                << r.err;
            EXPECT_EQ(r.out, "");
        }
    }
    EXPECT_FALSE(orta_test::Exists(dir_.File("out.lex")));
}

// A text taken for UTF-8 that is not is refused with the offset of its first bad byte, by every command
// that reads text; the same bytes said to be Latin-1 are read as such, and code page 1252 too.
TEST_F(ToolInputTest, TextThatIsNotUtf8IsRefusedUnlessItsEncodingIsNamed) {
    const std::string text = dir_.File("text.txt"), settings = dir_.File("ORTA.INI");
    WriteBytes(settings, orta_test::AmericanSettings(dir_.File("user.tlx")));
    // "Crème brûlée, caf" in UTF-8 is 20 bytes; then the é of Latin-1, which is no UTF-8.
    const std::string bytes = "Crème brûlée, caf\xE9 zzq";
    WriteBytes(text, bytes);
    const struct {
        std::vector<std::string> args;
        int status;
    } refusals[] = {
        {{"words", text}, 1},
        {{"list", "--lex", user_, text}, 2},
        {{"check", "--settings", settings, text}, 2},
    };
    for (const auto &c : refusals) {
        SCOPED_TRACE(c.args[0]);
        const ToolRun r = orta_test::RunTool(dir_, c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_TRUE(
            Contains(r.err, "orta: " + c.args[0] + ": '" + text +
                                "' is not valid UTF-8 at byte 20; say --encoding latin1 or cp1252 if that "
                                "is what it is"))
            << r.err;
        EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(ReadBytes(text), bytes);

    // The same kind of text wholly in Latin-1, and in code page 1252 with its curly quotes; the words come
    // out in UTF-8, the offsets of tsv count the bytes of the input.
    WriteBytes(text, "Cr\xE8me br\xFBl\xE9\x65, caf\xE9 zzq");
    const struct {
        std::vector<std::string> args;
        int status;
        std::string out;
    } readings[] = {
        {{"words", "--encoding", "latin1", text}, 0, "0\tCrème\n6\tbrûlée\n14\tcafé\n19\tzzq\n4 words\n"},
        {{"list", "--lex", user_, "--encoding", "ISO-8859-1", "--format", "tsv", text},
         1,
         "19\tMISSPELLED\tzzq\tzzq\n"},
    };
    for (const auto &c : readings) {
        SCOPED_TRACE(c.args[0]);
        const ToolRun r = orta_test::RunTool(dir_, c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.out, c.out);
    }
    WriteBytes(text, "\x93\x63\x61\x66\xE9\x94 \x80 zzq");
    ToolRun r = orta_test::RunTool(dir_, {"words", "--encoding", "cp1252", text});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "1\tcafé\n9\tzzq\n2 words\n");
    r = orta_test::RunTool(dir_, {"list", "--lex", user_, "--encoding", "cp1252", "--format", "tsv", text});
    EXPECT_EQ(r.out, "9\tMISSPELLED\tzzq\tzzq\n");
    // An encoding the tool does not know is a usage error.
    r = orta_test::RunTool(dir_, {"list", "--lex", user_, "--encoding", "ebcdic", text});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(Contains(r.err, "--encoding takes utf8, latin1 or cp1252")) << r.err;
}

// What `orta check` refuses before its dialog opens, so that nobody corrects a text whose corrections
// cannot be kept: settings it cannot read, a dictionary it cannot open, a pipe it could not write back
// to, an output it may not replace. The refusals need no terminal, which the dialog would.
TEST_F(ToolInputTest, CheckRefusesBeforeItsDialogWhatItCouldNotUseOrKeep) {
    const std::string settings = dir_.File("ORTA.INI"), text = dir_.File("text.txt");
    const std::string readOnly = dir_.File("read-only.txt"), fifo = dir_.File("fifo");
    WriteBytes(settings, orta_test::AmericanSettings(dir_.File("user.tlx")));
    WriteBytes(text, "Add sugarr.\n");
    WriteBytes(readOnly, "kept\n");
    ASSERT_EQ(chmod(readOnly.c_str(), 0444), 0);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string check = "timeout 60 \"$ORTA\" check ";
    const struct {
        std::string line, message;
    } cases[] = {
        {check + "--settings " + ShellQuote(dir_.File("missing.ini")) + " " + ShellQuote(text),
         "cannot read the settings file '" + dir_.File("missing.ini") + "': No such file or directory"},
        {check + "--settings " + ShellQuote(dir_.path()) + " " + ShellQuote(text),
         "cannot read the settings file '" + dir_.path() + "': it is a directory"},
        {check + "--settings " + ShellQuote(settings) + " --lex " + ShellQuote(dir_.File("no.lex")) + " " +
             ShellQuote(text),
         "cannot open the dictionary '" + dir_.File("no.lex") + "': No such file or directory"},
        {check + "--settings " + ShellQuote(settings) + " --dicts " + ShellQuote(dir_.path()) + " --lex xx " +
             ShellQuote(text),
         "cannot open the dictionary 'xx': no file xx in the working directory"},
        // Nobody writes to the FIFO: a tool that opened it would wait, and the time limit would show it.
        {check + "--settings " + ShellQuote(settings) + " " + ShellQuote(fifo),
         "'" + fifo +
             "' is a pipe: the corrected text cannot be written back to it; name a file for it with "
             "--output"},
        {check + "--settings " + ShellQuote(settings) + " <(printf 'Add sugarr.')",
         " is a pipe: the corrected text cannot be written back to it"},
        {check + "--settings " + ShellQuote(settings) + " --output " + ShellQuote(readOnly) + " " +
             ShellQuote(text),
         "cannot write '" + readOnly + "': it is read-only; nothing checked"},
        {check + "--settings " + ShellQuote(settings) + " --output " + ShellQuote(fifo) + " " +
             ShellQuote(text),
         "cannot write '" + fifo + "': it is a pipe; nothing checked"},
        {check + "--settings " + ShellQuote(settings) + " --output /dev/full " + ShellQuote(text),
         "cannot write '/dev/full': it is a device; nothing checked"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        const ToolRun r = RunShell(dir_, c.line + " </dev/null");
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_TRUE(Contains(r.err, "orta: check: ")) << r.err;
        EXPECT_TRUE(Contains(r.err, c.message)) << r.err;
    }
    EXPECT_EQ(ReadBytes(readOnly), "kept\n");
    EXPECT_EQ(ReadBytes(text), "Add sugarr.\n");
    struct stat st;
    ASSERT_EQ(stat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    ASSERT_EQ(stat("/dev/full", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    // Nothing left beside the files it refused to write.
    EXPECT_EQ(orta_test::Names(dir_.path()),
              (std::vector<std::string>{"ORTA.INI", "err.txt", "fifo", "out.txt", "read-only.txt", "text.txt",
                                        "user.dic"}));
}

}  // namespace

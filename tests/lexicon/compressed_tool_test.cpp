// The `orta mklex` and `orta dump` commands as a user runs them: the built tool on real files, checking
// what it prints, the file it writes, what it drops and why, and its exit status on every kind of error.
// This file is UTF-8; its plain string literals are UTF-8 text.

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/orta.h"
#include "lexicon/clex_bytes.h"
#include "lexicon/compressed_lexicon.h"
#include "support/log_file.h"
#include "support/tool_run.h"

namespace {

using orta_test::ReadBytes;
using orta_test::TempDir;
using orta_test::WriteBytes;

using orta_test::ToolRun;

// Runs the tool once and hands back its exit status, stdout and stderr. The environment text goes
// to RunTool as given, so a caller writes it as shell assignments, with the value quoted and a
// space at the end, as the ORTA_DICTS case below does.
ToolRun Tool(const TempDir &dir, const std::vector<std::string> &args, const std::string &environment = "") {
    return orta_test::RunTool(dir, args, environment);
}

using orta_test::Contains;

TEST(MklexTool, WritesTheWordsThatFitAndCountsWhatItDrops) {
    TempDir dir;
    const std::string list = dir.File("words.txt"), out = dir.File("out.lex");
    // Six words fit: salt, pepper, naïve, crème brûlée, the 63 y's and €uro. Four lines are
    // dropped, one for each reason in the report, and the second salt is a repeat. The empty line
    // and the line of spaces count as neither. The literal breaks after \xFF because the b of
    // "byte" would otherwise be read as another hex digit of the escape.
    WriteBytes(list,
               "\xEF\xBB\xBF"  // a byte order mark is not part of the first word
               "salt\r\n"
               "\n"
               "   \n"
               "pepper\n"
               "salt\n"
               "naïve\n"
               "crème brûlée\n"
               "Łódź\n"  // Ł and ź are not in code page 1252
               "bad\xFF"
               "byte\n"  // not UTF-8
               "tab\there\n" +
                   std::string(64, 'x') + "\n" + std::string(63, 'y') + "\n" +
                   "€uro");  // the last line has no line end; the euro sign is in code page 1252
    const ToolRun r = Tool(dir, {"mklex", "--lang", "fr", "--section2", "77", list, out});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.err.empty()) << r.err;
    // Words of one or two letters are short words and the list has none. No two of the six words
    // start with the same three letters, so six words make six segments.
    EXPECT_TRUE(Contains(r.out, "wrote " + out + ": 6 words (0 short words), 6 segments")) << r.out;
    EXPECT_TRUE(Contains(r.out, "bytes per word")) << r.out;
    // The repeat count also checks the byte order mark: had it stayed on the first salt, the
    // second would have been the first plain one and nothing would count as repeated.
    EXPECT_TRUE(
        Contains(r.out,
                 "dropped 4 words: 1 with characters outside code page 1252, 1 not UTF-8, 1 longer than 63 "
                 "bytes, 1 with control characters; 1 repeated words written once"))
        << r.out;

    orta_test::LogFile log;
    orta::CLex lex;
    // The log is set up before the open, so that a failed open can show what the library logged.
    ASSERT_EQ(orta::CLex_Open(&lex, out.c_str(), 0), 0) << log.Raw();
    // The two letters are packed with the first in the high byte: f is 0x66 and r is 0x72.
    EXPECT_EQ(lex.language, 0x6672);
    EXPECT_EQ(lex.section2, 77);
    // The lexicon holds code page 1252, so the lookups use its single bytes: ï is EF, è is E8, û
    // is FB, é is E9 and the euro sign is 80. The final e of brûlée is a literal of its own, since
    // \xE9e would be read as one escape.
    for (const char *w : {"salt", "pepper", "na\xEFve",
                          "cr\xE8me br\xFBl\xE9"
                          "e",
                          "\x80uro"})
        EXPECT_EQ(orta::CLex_Lookup(&lex, w, true), IgnoreAction) << w;
    // 63 bytes is the longest word kept; the line of 64 x's above is one too long.
    EXPECT_EQ(orta::CLex_Lookup(&lex, std::string(63, 'y').c_str(), true), IgnoreAction);
    EXPECT_EQ(orta::CLex_Lookup(&lex, "\xEF\xBB\xBFsalt", true), ORTA_ERR_NOT_FOUND);
}

TEST(MklexTool, RefusesWrongCommandLinesAndFilesWithStatusTwo) {
    TempDir dir;
    const std::string list = dir.File("words.txt");
    // The list is a good one, so a case that names it is refused for its other arguments and not
    // for its words.
    WriteBytes(list, "salt\n");
    // The bad values lie just past what is accepted: three letters or a digit for the language,
    // and 65536 or -1 for a number that must fit in 16 bits. The last three cases have a correct
    // command line and fail on the files it names.
    const struct {
        std::vector<std::string> args;
        int status;
        // A part of the expected stderr, so the text around it may change without breaking the
        // case.
        const char *message;
    } cases[] = {
        {{"mklex"}, 2, "expected a WORDLIST and an OUT file"},
        {{"mklex", list}, 2, "expected a WORDLIST and an OUT file"},
        {{"mklex", list, "a", "b"}, 2, "expected a WORDLIST and an OUT file"},
        {{"mklex", "--lang"}, 2, "--lang needs a value"},
        {{"mklex", "--lang", "fra", list, dir.File("x.lex")}, 2, "--lang takes two letters"},
        {{"mklex", "--lang", "f1", list, dir.File("x.lex")}, 2, "--lang takes two letters"},
        {{"mklex", "--section2", "65536", list, dir.File("x.lex")},
         2,
         "--section2 takes a number from 0 to 65535"},
        {{"mklex", "--section2", "-1", list, dir.File("x.lex")}, 2, "--section2 takes a number"},
        {{"mklex", "--quiet", list, dir.File("x.lex")}, 2, "unknown option '--quiet'"},
        {{"mklex", dir.File("missing.txt"), dir.File("x.lex")}, 2, "cannot read"},
        {{"mklex", dir.path(), dir.File("x.lex")}, 2, "it is a directory"},
        {{"mklex", list, dir.File("no/such/folder/x.lex")}, 2, "cannot create a temporary file"},
    };
    for (const auto &c : cases) {
        // The trace names the first argument after the command; the bare "mklex" case has none and
        // shows the command itself.
        SCOPED_TRACE(c.args.size() > 1 ? c.args[1] : c.args[0]);
        const ToolRun r = Tool(dir, c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_TRUE(Contains(r.err, c.message)) << r.err;
        // Errors belong on stderr alone, so that a script reading stdout gets nothing from a
        // refused run.
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
    // A list with nothing that fits cannot make a lexicon: a failure, not a usage error.
    WriteBytes(list, "Łódź\n\n");
    // Łódź is dropped for its letters outside code page 1252 and the blank line is skipped, which
    // leaves no words. This run comes after the loop because it overwrites the list that the cases
    // above read.
    const ToolRun none = Tool(dir, {"mklex", list, dir.File("x.lex")});
    EXPECT_EQ(none.status, 1);
    EXPECT_TRUE(Contains(none.err, "there are no words to write")) << none.err;
}

// OUT as people name it: a new file, a file reached through a link, and things that must not be
// replaced (a FIFO, which a plain open would wait on; a device, which a plain replacement would turn into
// a file; a read-only file). What stays a FIFO or a device, and what rights a written file has, is
// looked at on disk afterwards.
TEST(MklexTool, ReplacesOnlyAWritableRegularFileAndKeepsWhatItIs) {
    TempDir dir;
    const std::string list = dir.File("words.txt"), reference = dir.File("reference.lex");
    WriteBytes(list, "salt\npepper\n");
    ASSERT_EQ(Tool(dir, {"mklex", list, reference}).status, 0);
    // The bytes of an ordinary run serve as the expected content for the cases below. This relies
    // on the same list giving the same bytes whatever OUT is called.
    const std::string lexicon = ReadBytes(reference);
    // Follows links, so for a link it gives the mode of the target. A missing path gives 0, which
    // matches none of the file types or rights expected below.
    auto mode = [](const std::string &path) {
        struct stat st;
        return stat(path.c_str(), &st) == 0 ? st.st_mode : 0;
    };
    // Uses lstat because stat would look through the link and report on its target instead.
    auto isLink = [](const std::string &path) {
        struct stat st;
        return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
    };
    // Each row is a small scene: make what OUT names, run mklex under a umask, then look at the
    // disk. The checks capture the locals above by reference, so they must run while this test's
    // scope is alive, as the loop below does.
    const struct {
        const char *name;
        // Run inside the temporary folder, so relative names work here, while OUT is given as a
        // full path. It may be empty when there is nothing to make.
        std::string setup;  // shell commands that make what OUT names
        std::string out;    // OUT, as given
        // Set after the setup commands, so it affects the run of mklex and not the files made
        // beforehand.
        const char *umask;
        int status;
        // Empty means that the run must succeed in silence on stderr.
        std::string message;                                // in stderr
        std::function<void(const std::string &out)> after;  // what must hold on disk
    } cases[] = {
        {"NewFile", "", dir.File("new.lex"), "022", 0, "",
         [&](const std::string &out) {
             EXPECT_EQ(ReadBytes(out), lexicon);
             // A new file gets the usual 0666 less the umask: 022 leaves 0644, and 027 in the next
             // case leaves 0640. The mask 07777 removes the file type bits before comparing.
             EXPECT_EQ(mode(out) & 07777, 0644u);
         }},
        {"NewFileUnderAnotherMask", "", dir.File("masked.lex"), "027", 0, "",
         [&](const std::string &out) { EXPECT_EQ(mode(out) & 07777, 0640u); }},
        {"ExistingFileKeepsItsRights", "printf old >existing.lex; chmod 604 existing.lex",
         dir.File("existing.lex"), "077", 0, "",
         [&](const std::string &out) {
             EXPECT_EQ(ReadBytes(out), lexicon);
             // A file created afresh under umask 077 could not be readable by others, so 0604
             // shows that the rights of the replaced file were carried over.
             EXPECT_EQ(mode(out) & 07777, 0604u);
         }},
        {"Link", "printf old >target.lex; chmod 640 target.lex; ln -s target.lex link.lex",
         dir.File("link.lex"), "022", 0, "",
         [&](const std::string &out) {
             // The link must still be a link. Renaming a new file over the given name would turn
             // it into a regular file and leave target.lex with its old content.
             EXPECT_TRUE(isLink(out));
             EXPECT_EQ(ReadBytes(dir.File("target.lex")), lexicon);
             // A new file under umask 022 would have 0644, so 0640 must come from the old target.
             EXPECT_EQ(mode(dir.File("target.lex")) & 07777, 0640u);
         }},
        {"LinkToAMissingFile", "ln -s made.lex dangling.lex", dir.File("dangling.lex"), "022", 0, "",
         [&](const std::string &out) {
             // The target is named relative to the folder of the link, so made.lex has to appear
             // there while the link stays as it was.
             EXPECT_TRUE(isLink(out));
             EXPECT_EQ(ReadBytes(dir.File("made.lex")), lexicon);
         }},
        {"Fifo", "mkfifo fifo.lex", dir.File("fifo.lex"), "022", 2,
         "mklex: cannot write '" + dir.File("fifo.lex") + "': it is a pipe; nothing written",
         [&](const std::string &out) { EXPECT_TRUE(S_ISFIFO(mode(out))); }},
        {"ReadOnlyFile", "printf old >read-only.lex; chmod 444 read-only.lex", dir.File("read-only.lex"),
         "022", 2,
         "mklex: cannot write '" + dir.File("read-only.lex") + "': it is read-only; nothing written",
         [&](const std::string &out) {
             // Both the old content and the rights must survive, so a refusal may not truncate the
             // file or change its mode first.
             EXPECT_EQ(ReadBytes(out), "old");
             EXPECT_EQ(mode(out) & 07777, 0444u);
         }},
        {"Device", "", "/dev/full", "022", 2,
         "mklex: cannot write '/dev/full': it is a device; nothing written",
         [&](const std::string &out) { EXPECT_TRUE(S_ISCHR(mode(out))); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Builds one shell line, such as: cd DIR && mkfifo fifo.lex && umask 022 && timeout 60
        // orta mklex LIST OUT. With an empty setup its && is left out too, since two in a row are
        // a syntax error. The timeout turns an open that waits on the FIFO into a failed status
        // instead of a test that hangs.
        const orta_test::ToolRun r =
            orta_test::RunShell(dir, "cd " + orta_test::ShellQuote(dir.path()) + " && " + c.setup +
                                         (c.setup.empty() ? "" : " && ") + "umask " + c.umask +
                                         " && timeout 60 " + orta_test::ToolCommand({"mklex", list, c.out}));
        EXPECT_EQ(r.status, c.status) << r.err;
        // A success must print nothing on stderr, and a refusal must print nothing on stdout, so
        // no "wrote" line can appear for a file that was left alone.
        if (c.message.empty()) {
            EXPECT_EQ(r.err, "");
        } else {
            EXPECT_TRUE(Contains(r.err, c.message)) << r.err;
            EXPECT_EQ(r.out, "");
        }
        c.after(c.out);
    }
    // Nothing left behind: no temporary file beside any of them.
    for (const std::string &name : orta_test::Names(dir.path()))
        EXPECT_EQ(name.find("orta-tmp"), std::string::npos) << name;
}

TEST(MklexTool, HelpGoesToStandardOutput) {
    TempDir dir;
    for (const char *command : {"mklex", "dump"}) {
        // Help that was asked for is a success: status 0 and nothing on stderr, unlike the usage
        // errors tested above.
        const ToolRun r = Tool(dir, {command, "--help"});
        EXPECT_EQ(r.status, 0);
        EXPECT_TRUE(Contains(r.out, std::string("usage: orta ") + command)) << r.out;
        EXPECT_TRUE(r.err.empty());
    }
    const ToolRun all = Tool(dir, {"--help"});
    EXPECT_TRUE(Contains(all.out, "mklex")) << all.out;
    EXPECT_TRUE(Contains(all.out, "dump")) << all.out;
}

TEST(DumpTool, ShowsTheTablesAndTheWordsInUtf8) {
    TempDir dir;
    const std::string list = dir.File("words.txt"), out = dir.File("fr.lex");
    WriteBytes(list, "à\nau\nété\nétais\nétait\nétaient\nbaking\nbaked\nbakes\n");
    ASSERT_EQ(Tool(dir, {"mklex", "--lang", "fr", "--section2", "5", list, out}).status, 0);
    const ToolRun r = Tool(dir, {"dump", "--words", out});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Contains(r.out, "language: fr (0x6672)\n")) << r.out;
    EXPECT_TRUE(Contains(r.out, "section 2: 5\n")) << r.out;
    // à and au are the short words. The other seven fall into three segments by their first three
    // letters: bak, éta and été.
    EXPECT_TRUE(Contains(r.out, "index: 5 entries (2 short words, 3 segments)\n")) << r.out;
    EXPECT_TRUE(Contains(r.out, "  à\tshort word\n")) << r.out;
    EXPECT_TRUE(Contains(r.out, "  ét")) << r.out;
    // The checksums mklex always writes, as the reader has them.
    orta::CLex lex;
    ASSERT_EQ(orta::CLex_Open(&lex, out.c_str(), 0), 0);
    // The loop below indexes this array, so the test has to stop here if the file was opened
    // without checksums.
    ASSERT_NE(lex.checksums, nullptr);
    char line[128];
    snprintf(line, sizeof line, "checksums: CRC-32C; tables 0x%08X (matched at open)", lex.tablesChecksum);
    EXPECT_TRUE(Contains(r.out, line)) << r.out;
    // The expected lines are built from what the library reads, so the dump is checked against the
    // reader and not against fixed numbers. Short words are passed over because the size and
    // checksum lines describe segments.
    for (uint32_t i = 0; i < lex.count; ++i) {
        if (orta::CLex_IsShortWord(lex.index[i])) continue;
        snprintf(line, sizeof line, "\tsize %u\tchecksum 0x%08X\n", lex.index[i].size, lex.checksums[i]);
        EXPECT_TRUE(Contains(r.out, line)) << line;
    }
    // 7 is the length of "words:\n", so what remains is the word list up to the end of the output
    // and can be compared whole.
    const std::string words = r.out.substr(r.out.find("words:\n") + 7);
    // The order is that of code page 1252 bytes: à is E0 and é is E9, so both follow all the
    // unaccented words, and étaient, étais, était and été differ by their later letters.
    EXPECT_EQ(words, "au\nbaked\nbakes\nbaking\nà\nétaient\nétais\nétait\nété\n");
    // Without --words, no words.
    EXPECT_FALSE(Contains(Tool(dir, {"dump", out}).out, "words:"));
}

TEST(DumpTool, FindsBuiltDictionariesByNameInTheDictionaryFolder) {
    TempDir dir;
    const std::string list = dir.File("words.txt");
    WriteBytes(list, "salt\n");
    ASSERT_EQ(Tool(dir, {"mklex", "--lang", "br", list, dir.File("br.lex")}).status, 0);
    // The bare name br finds br.lex in the folder given by --dicts. The next check gives the full
    // file name and takes the folder from the ORTA_DICTS variable instead.
    EXPECT_TRUE(Contains(Tool(dir, {"dump", "--dicts", dir.path(), "br"}).out, "language: br"));
    EXPECT_TRUE(
        Contains(Tool(dir, {"dump", "br.lex"}, "ORTA_DICTS=" + orta_test::ShellQuote(dir.path()) + " ").out,
                 "language: br"));
    const ToolRun missing = Tool(dir, {"dump", "--dicts", dir.path(), "sp"});
    EXPECT_EQ(missing.status, 2);
    // Where it was looked for, so that a person sees which folder to fix.
    EXPECT_TRUE(Contains(missing.err, "cannot open the dictionary 'sp': no file sp in the working directory"))
        << missing.err;
    // Both spellings, the name as given and the name with .lex, are reported, along with where the
    // folder setting came from.
    EXPECT_TRUE(
        Contains(missing.err, "nor sp or sp.lex in the dictionary folder " + dir.path() + " (from --dicts)"))
        << missing.err;
}

TEST(DumpTool, SaysWhyAFileIsRefusedAndGoesOnPastADamagedSegment) {
    TempDir dir;
    const std::string text = dir.File("user.dic");
    WriteBytes(text, "#LID 1033\r\nsalt\r\n");
    const ToolRun refused = Tool(dir, {"dump", text});
    EXPECT_EQ(refused.status, 2);
    EXPECT_TRUE(Contains(refused.err, "ORTA_ERR_LEX_FORMAT (-26)")) << refused.err;
    // The number is the first four bytes of the text file, #LID, read with the first byte highest:
    // 23 4C 49 44.
    EXPECT_TRUE(Contains(refused.err, ": magic number 0x234c4944 != 0x51000501")) << refused.err;

    using namespace orta_test;
    const std::string damaged = dir.File("damaged.lex");
    // A hand-made file with three index entries: the short word a, then a segment of 2 bytes at
    // offset 0 for bad, then one of 6 bytes at offset 2 for cab. The first segment is the damaged
    // one. The second decodes to cab with nothing added and cab with "in" added.
    WriteBytes(damaged, kMagicBytes + Section(1, Int(0x616D)) +
                            Index(3, Entry("a", 0, 0) + Entry("bad", 0, 2) + Entry("cab", 2, 6)) +
                            Section(5, Hex("01 00  00 00 00 'in' 00")));
    const ToolRun r = Tool(dir, {"dump", "--words", damaged});
    // Status 1 means that the file was opened but part of it could not be read; a file refused
    // outright gives 2, as above.
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Contains(r.err, "segment 'bad' cannot be read: ORTA_ERR_LEX_FORMAT (-26)")) << r.err;
    // Segments are numbered by their place in the index from 0, so bad, the second entry, is
    // segment 1.
    EXPECT_TRUE(Contains(r.err, "loadSeg: damaged segment 1 in " + damaged)) << r.err;
    // The words on both sides of the damaged segment must appear, with nothing printed in its
    // place.
    EXPECT_TRUE(Contains(r.out, "words:\na\ncab\ncabin\n")) << r.out;
    EXPECT_TRUE(Contains(r.out, "checksums: none\n")) << r.out;

    const ToolRun usage = Tool(dir, {"dump"});
    EXPECT_EQ(usage.status, 2);
    EXPECT_TRUE(Contains(usage.err, "expected a FILE")) << usage.err;
    EXPECT_EQ(Tool(dir, {"dump", "--bogus", damaged}).status, 2);
}

// ---- Commonness classes ----------------------------------------------------------------------------

TEST(MklexTool, RefusesACommonnessFileWithAWrongLineAndWritesNothing) {
    TempDir dir;
    const std::string list = dir.File("words.txt"), out = dir.File("out.lex"),
                      classes = dir.File("classes.tsv");
    WriteBytes(list, "salt\npepper\nnaïve\n");
    const struct {
        const char *name;
        std::string file;
        std::string message;  // after "classes.tsv:"
    } cases[] = {
        {"no tab", "salt\t10\npepper 20\n", "2: no tab between a word and its class"},
        {"empty word", "\t10\n", "1: no word before the tab"},
        {"no class", "salt\t\n", "1: no class after the tab"},
        {"class with a sign", "salt\t+5\n", "1: class '+5' is not a decimal number"},
        {"class with a space", "salt\t 5\n", "1: class ' 5' is not a decimal number"},
        {"class with a second tab", "salt\t5\tx\n", "1: class '5\\x09x' is not a decimal number"},
        {"class 0", "salt\t0\n", "1: class 0 is outside 1 to 99"},
        {"class 100", "salt\t100\n", "1: class 100 is outside 1 to 99"},
        {"a class of many digits", "salt\t99999999999999999999\n",
         "1: class 99999999999999999999 is outside 1 to 99"},
        {"word given twice", "salt\t10\r\n\r\nsalt\t10\r\n", "3: 'salt' is given a class twice"},
        {"word not in the list", "salt\t10\nsugar\t20\n", "2: 'sugar' is not a word of the list"},
        {"word outside code page 1252", "Łódź\t10\n", "1: 'Łódź' is not a word of the list"},
        {"case matters", "Salt\t10\n", "1: 'Salt' is not a word of the list"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The old content is put back before each run, so that a file written in spite of the
        // error shows up below.
        WriteBytes(out, "old");
        WriteBytes(classes, c.file);
        const ToolRun r = Tool(dir, {"mklex", "--commonness", classes, list, out});
        EXPECT_EQ(r.status, 1);
        // The whole of stderr is compared, not a part of it, so one wrong line gives exactly one
        // message.
        EXPECT_EQ(r.err, classes + ":" + c.message + "\n");
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(ReadBytes(out), "old");
    }
    // The same words, converted to code page 1252 as the list's are, with leading zeros and CR LF ends.
    WriteBytes(classes, "\xEF\xBB\xBFnaïve\t007\r\nsalt\t99\r\n");
    const ToolRun r = Tool(dir, {"mklex", "--commonness", classes, list, out});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Contains(r.out, "commonness: 2 words with a class, section 7 of ")) << r.out;
    orta::CLex lex;
    ASSERT_EQ(orta::CLex_Open(&lex, out.c_str(), 0), 0);
    // This 7 is the class written as 007 in the file; it has nothing to do with the section number
    // in the report above.
    EXPECT_EQ(orta::CLex_Commonness(&lex, "na\xEFve"), 7);
    EXPECT_EQ(orta::CLex_Commonness(&lex, "salt"), 99);
    // A word of the list without a line in the classes file reads as 0. That keeps 0 free to mean
    // no class, as the cases above refuse it in the file.
    EXPECT_EQ(orta::CLex_Commonness(&lex, "pepper"), 0);

    // A classes file that cannot be read gives status 2, like a list that cannot be read, while
    // wrong content in it gives 1.
    const ToolRun missing = Tool(dir, {"mklex", "--commonness", dir.File("none.tsv"), list, out});
    EXPECT_EQ(missing.status, 2);
    EXPECT_TRUE(Contains(missing.err, "cannot read")) << missing.err;
    EXPECT_EQ(Tool(dir, {"mklex", list, out, "--commonness"}).status, 2);
}

// What dump --words prints gives back both inputs of mklex: the words, and the lines whose class is not 0.
TEST(DumpTool, ShowsTheCommonnessSectionAndEachWordsClassForARoundTrip) {
    TempDir dir;
    const std::string list = dir.File("words.txt"), classes = dir.File("classes.tsv"),
                      out = dir.File("am.lex");
    // Short words, segments with several words and accented letters are mixed, and not in the
    // order the lexicon will hold them.
    std::vector<std::string> words = {"a", "I", "an", "à", "cab", "cabin", "cabins", "cable", "été", "étais"};
    // All forty share the first three letters and so land in one segment. The letters start again
    // after 26, but the number keeps the words distinct, as in zooa0 and zooa26.
    for (int i = 0; i < 40; ++i)  // a segment longer than its checkpoints' spacing
        words.push_back("zoo" + std::string(1, static_cast<char>('a' + i % 26)) + std::to_string(i));
    std::string listText, classText, expected;
    std::vector<std::string> sorted;
    for (size_t i = 0; i < words.size(); ++i) {
        listText += words[i] + "\n";
        // Every third word gets no class; the others get 10 to 50 by their index. Index 1 gives
        // 20, index 4 gives 50, index 5 gives 10 and index 6 gives 0.
        const int c = i % 3 == 0 ? 0 : static_cast<int>(10 + i % 5 * 10);
        // A word of class 0 gets no line, since mklex refuses 0 in the file, but it is still
        // expected in the dump with a 0 after its tab.
        if (c != 0) classText += words[i] + "\t" + std::to_string(c) + "\n";
        sorted.push_back(words[i] + "\t" + std::to_string(c) + "\n");
    }
    WriteBytes(list, listText);
    WriteBytes(classes, classText);
    ASSERT_EQ(Tool(dir, {"mklex", "--commonness", classes, list, out}).status, 0);
    const ToolRun r = Tool(dir, {"dump", "--words", out});
    ASSERT_EQ(r.status, 0) << r.err;
    orta::CLex lex;
    ASSERT_EQ(orta::CLex_Open(&lex, out.c_str(), 0), 0);
    char line[160];
    // All fifty words count as covered, those of class 0 included. The size and the checksum come
    // from the opened lexicon.
    snprintf(line, sizeof line, "commonness: body %u bytes, CRC-32C 0x%08X (matched); %zu words covered, ",
             lex.commonnessSize, lex.commonnessChecksum, words.size());
    EXPECT_TRUE(Contains(r.out, line)) << r.out;
    EXPECT_TRUE(Contains(r.out, "classes used: 10 20 30 40 50; ")) << r.out;

    // Back to the two files: every word (in the file's order, code page 1252 order) with its class.
    const std::vector<std::string> printed = orta_test::Split(r.out.substr(r.out.find("words:\n") + 7), "\n");
    std::string listBack, classesBack;
    std::vector<std::string> lines;
    for (const std::string &p : printed) {
        // The text ends with a line end, so splitting it can leave an empty last piece, which is
        // not a word.
        if (p.empty()) continue;
        lines.push_back(p + "\n");
        const size_t tab = p.find('\t');
        ASSERT_NE(tab, std::string::npos) << p;
        listBack += p.substr(0, tab) + "\n";
        // Lines of class 0 are left out for the same reason as when the first file was made.
        if (p.substr(tab + 1) != "0") classesBack += p + "\n";
    }
    // The dump prints in the lexicon's order and the expected lines are in the order of the list,
    // so both are sorted before they are compared.
    std::sort(sorted.begin(), sorted.end());
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, sorted);
    WriteBytes(list, listBack);
    WriteBytes(classes, classesBack);
    const std::string again = dir.File("again.lex");
    ASSERT_EQ(Tool(dir, {"mklex", "--commonness", classes, list, again}).status, 0);
    // The second list is in a different order from the first, so equal bytes show both that the
    // dump lost nothing and that the order of the input does not affect the file.
    EXPECT_EQ(ReadBytes(again), ReadBytes(out));

    // A file without the section says so and shows its words alone.
    WriteBytes(list, "salt\n");
    // The earlier lexicon is replaced by one made without --commonness, so no section or class
    // column may remain in the dump.
    ASSERT_EQ(Tool(dir, {"mklex", list, out}).status, 0);
    const ToolRun plain = Tool(dir, {"dump", "--words", out});
    EXPECT_TRUE(Contains(plain.out, "commonness: none\n")) << plain.out;
    EXPECT_TRUE(Contains(plain.out, "words:\nsalt\n")) << plain.out;
}

TEST(DumpTool, ShowsTheRestOfAFileWhoseCommonnessSectionIsDamaged) {
    TempDir dir;
    const std::string list = dir.File("words.txt"), classes = dir.File("classes.tsv"),
                      out = dir.File("am.lex");
    WriteBytes(list, "salt\npepper\n");
    WriteBytes(classes, "salt\t10\npepper\t20\n");
    ASSERT_EQ(Tool(dir, {"mklex", "--commonness", classes, list, out}).status, 0);
    std::string bytes = ReadBytes(out);
    const orta_test::SectionSpan section = orta_test::FindSection(bytes, 7);
    // Without this stop, a section that was not found would make the index below meaningless.
    ASSERT_NE(section.at, std::string::npos);
    // Flipping one bit leaves all lengths and positions as they were, so the section is still
    // found and it is its checksum that no longer matches.
    bytes[section.at + section.size - 1] ^= 0x40;  // the last byte of the body
    WriteBytes(out, bytes);
    const ToolRun r = Tool(dir, {"dump", "--words", out});
    // As with a damaged segment, the status is 1 because the rest of the file could still be
    // shown.
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Contains(r.err, "commonness cannot be read: ORTA_ERR_LEX_FORMAT (-26)")) << r.err;
    EXPECT_TRUE(Contains(r.err, out + ": commonness unavailable: damaged section 7: checksum 0x")) << r.err;
    // The words are printed without a tab and class, since no classes could be read; a made-up 0
    // would look like a real answer.
    EXPECT_TRUE(Contains(r.out, "words:\npepper\nsalt\n")) << r.out;
}

}  // namespace

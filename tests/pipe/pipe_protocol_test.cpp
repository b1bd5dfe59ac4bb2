// `orta pipe` as editors drive it: the version line, one answer per word and an empty line per input
// line, the commands, offsets in characters of the line as sent (multi-byte characters, characters code
// page 1252 lacks, bytes of broken UTF-8, 8-bit encodings), the personal dictionary on disk while the
// process runs, and bad command lines and bad input. The answers are pinned whole on dictionaries made
// in the test from small word lists; the built American English dictionary gets one run, asked only
// what any English word list gives.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "pipe/pipe_process.h"
#include "platform/text/cp1252.h"
#include "support/dictionaries.h"
#include "support/fixture_dictionaries.h"
#include "support/log_file.h"
#include "support/suggestions.h"
#include "support/tool_run.h"

namespace {

using orta_test::PipeProcess;
using orta_test::ReadBytes;
using orta_test::RunTool;
using orta_test::TempDir;
using orta_test::ToolRun;
using orta_test::WriteBytes;

constexpr char kVersionLine[] = "@(#) International Ispell Version 3.1.20 (but really ORTA 0.1)";

// What the American fixture dictionary offers for the misspellings the tests send, best first, as the
// scoring rules give it from the fixture's words (support/fixture_dictionaries.h): recieve and reciepe
// get the same words, receive and relieve tying at 92 for the one, recede and recipe at 87 for the
// other, in the dictionary's order.
const std::map<std::string, std::string> kOffered = {
    {"recieve",
     "receive, relieve, recede, received, recipe, caf\xC3\xA9, fine, ruffle, soda, muffle, color, "
     "sodas, world"},
    {"reciepe",
     "recede, recipe, receive, relieve, received, caf\xC3\xA9, fine, ruffle, soda, muffle, color, "
     "sodas, world"},
    {"souffle",
     "souffl\xC3\xA9, souffl\xC3\xA9s, muffle, ruffle, would, cook, good, soda, sodas, world, color, "
     "naive, phone"},
};

// The answer to a misspelled word at an offset: "& word count offset: suggestions", in UTF-8.
std::string Miss(const std::string &word, int offset) {
    const std::string &offered = kOffered.at(word);
    const long count = 1 + std::count(offered.begin(), offered.end(), ',');
    return "& " + word + " " + std::to_string(count) + " " + std::to_string(offset) + ": " + offered;
}

// The same in code page 1252, which Latin-1 agrees with for every letter the fixture holds.
std::string Miss8(const std::string &word, int offset) {
    std::string bytes;
    EXPECT_TRUE(orta::text::Utf8ToCp1252Exact(Miss(word, offset), &bytes));
    return bytes;
}

class PipeTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(dicts_.error(), ""); }
    std::string DictsEnv() const { return "ORTA_DICTS=" + dicts_.folder(); }
    // Starts `orta ARGS` and reads its version line; its standard error goes to errors_. The whole
    // answers these tests expect are the specified ranking's, so it is asked for unless args choose.
    std::unique_ptr<PipeProcess> Start(std::vector<std::string> args) {
        if (std::none_of(args.begin(), args.end(),
                         [](const std::string &a) { return a.starts_with("--ranking"); }))
            args.push_back("--ranking=specified");
        auto p = std::make_unique<PipeProcess>(args, std::vector<std::string>{DictsEnv()}, errors_);
        EXPECT_EQ(p->ReadLine(), kVersionLine);
        return p;
    }
    std::vector<std::string> Ask(PipeProcess *p, const std::string &line) {
        p->Send(line + "\n");
        return p->ReadAnswer();
    }
    std::string Errors() const { return ReadBytes(errors_); }
    const orta_test::FixtureDictionaries dicts_;
    TempDir dir_;
    const std::string errors_ = dir_.File("errors.txt");
};

// Against the built American English dictionary, what holds for any English word list: each word of the
// line gets its answer in order, the misspelled ones with as many suggestions as their count says (at
// most 16) and the intended word among the first three.
TEST(PipeAmericanDictionary, AnswersEachWordWithTheIntendedSuggestions) {
    if (orta_test::AmericanDictionary().empty())
        GTEST_SKIP() << "no am.lex: scripts/test.sh builds the dictionaries first";
    PipeProcess p({"-a"}, {"ORTA_DICTS=" + orta_test::DictionaryFolder()});
    EXPECT_EQ(p.ReadLine(), kVersionLine);
    p.Send("The cook recieve a reciepe\n");
    const std::vector<std::string> answer = p.ReadAnswer();
    ASSERT_EQ(answer.size(), 5u);
    EXPECT_EQ(answer[0], "*");
    EXPECT_EQ(answer[1], "*");
    EXPECT_EQ(answer[3], "*");
    const struct {
        std::string line, word;
        int offset;  // in characters of the line
        std::string intended;
    } misses[] = {{answer[2], "recieve", 9, "receive"}, {answer[4], "reciepe", 19, "recipe"}};
    for (const auto &m : misses) {
        SCOPED_TRACE(m.line);
        orta_test::IspellMiss miss;
        ASSERT_TRUE(orta_test::ParseIspellMiss(m.line, &miss));
        EXPECT_EQ(miss.word, m.word);
        EXPECT_EQ(miss.offset, m.offset);
        EXPECT_EQ(static_cast<size_t>(miss.count), miss.offered.size());
        EXPECT_LE(miss.count, 16);
        EXPECT_TRUE(orta_test::AmongFirst(miss.offered, 3, m.intended));
    }
    EXPECT_EQ(p.Finish(), 0);
}

// Every word gets its line in order, correct ones `*`, misspelled ones `&` with their count, offset
// and suggestions; `orta -a` is the same program; the options editors pass for other checkers are
// taken. A line with no words is answered with the empty line alone.
TEST_F(PipeTest, AnswersEachWordOfEachLine) {
    for (const std::vector<std::string> &args : std::vector<std::vector<std::string>>{
             {"pipe"}, {"-a"}, {"-a", "-m", "-B", "-d", "en_US", "-T", "tex", "--encoding=utf-8"}}) {
        SCOPED_TRACE(args.back());
        auto p = Start(args);
        EXPECT_EQ(Ask(p.get(), "The cook recieve a reciepe"),
                  (std::vector<std::string>{"*", "*", Miss("recieve", 9), "*", Miss("reciepe", 19)}));
        EXPECT_EQ(Ask(p.get(), ""), std::vector<std::string>{});
        EXPECT_EQ(Ask(p.get(), "  ...  42 "), std::vector<std::string>{"*"});
        // Quantities and addresses are passed over, as text in the dictionary's language is written.
        EXPECT_EQ(Ask(p.get(), "500g 2nd https://example.org/pie recieve"),
                  (std::vector<std::string>{"*", "*", "*", Miss("recieve", 33)}));
        EXPECT_EQ(p->Finish(), 0);
    }
}

// Offsets are characters of the line as sent, counting a leading `^`. A character code page 1252
// lacks is one character; a word holding a letter it lacks is one word the engine passes over (`*`),
// whatever it would make of its pieces; a sign the code page lacks (an emoji, an arrow) only separates
// words; a byte of broken UTF-8 is one character that separates.
TEST_F(PipeTest, OffsetsCountCharactersOfTheLineAsSent) {
    struct Case {
        const char *line;
        std::vector<std::string> answer;
    } cases[] = {
        {"^recieve", {Miss("recieve", 1)}},
        {"caf\xC3\xA9 recieve", {"*", Miss("recieve", 5)}},
        // A word with a letter the code page lacks is passed over whole; a sign separates words.
        {"^\xC5\x81\xC3\xB3"
         "d\xC5\xBA recieve",
         {"*", Miss("recieve", 6)}},
        {"good\xF0\x9F\x98\x80recieve", {"*", Miss("recieve", 5)}},
        {"good \xE2\x86\x92 recieve", {"*", Miss("recieve", 7)}},
        // Letters the code page lacks alone hold no letter or digit of its own to start a word at.
        {"\xCE\xB1\xCE\xB2\xCE\xB3 good", {"*"}},
        // e and a combining acute accent are é: one word, found, and the offsets after it count both.
        {"cafe\xCC\x81 recieve", {"*", Miss("recieve", 6)}},
        {"^cafe\xCC\x81 cafe\xCC\x81 recieve", {"*", "*", Miss("recieve", 13)}},
        // A mark NFC cannot join into a character of the code page stays a letter the code page lacks.
        {"q\xCC\x81 recieve", {"*", Miss("recieve", 3)}},
        {"good\xFF\xFE recieve", {"*", Miss("recieve", 7)}},
        {"\xE2\x80\x9Cgood\xE2\x80\x9D recieve", {"*", Miss("recieve", 7)}},
    };
    auto p = Start({"pipe"});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(Ask(p.get(), c.line), c.answer);
    }
}

// In an 8-bit encoding every byte is a character; Latin-1 is not code page 1252 between 0x80 and 0x9F.
TEST_F(PipeTest, EightBitEncodings) {
    auto latin1 = Start({"-a", "--encoding", "iso-8859-1"});
    EXPECT_EQ(Ask(latin1.get(), "^caf\xE9 souffle"), (std::vector<std::string>{"*", Miss8("souffle", 6)}));
    // 0x9C is a control character in Latin-1 (the letter oe in code page 1252): it only separates.
    EXPECT_EQ(Ask(latin1.get(),
                  "\x9C"
                  "cook"),
              std::vector<std::string>{"*"});
    auto cp1252 = Start({"-a", "-i", "cp1252"});
    EXPECT_EQ(Ask(cp1252.get(), "caf\xE9 recieve"), (std::vector<std::string>{"*", Miss8("recieve", 5)}));
}

// The commands: `*` adds to the personal dictionary, on disk at once (the process is killed after
// it, without `#` or the end of input); `&` adds the small-letter form; `@` accepts for this run
// only; `!` and `%` turn terse mode on and off; `^` makes the rest text even when it looks like a
// command; `#`, `~`, `+`, `-` and `$$` lines give no answer.
TEST_F(PipeTest, CommandsAndThePersonalDictionary) {
    const std::string personal = dir_.File("personal.tlx");
    {
        auto p = Start({"-a", "-p", personal});
        p->Send("*zorbix\n&Quuxle\n@blorf\n#\n~tex\n+\n-\n$$cr\n");
        // The words added, for good or for this run, are offered too: blorf (70), zorbix and quuxle join
        // flarn's list, and blorf (60) pushes relieve off the end of wrold's.
        EXPECT_EQ(Ask(p.get(), "zorbix quuxle Quuxle blorf flarn"),
                  (std::vector<std::string>{"*", "*", "*", "*",
                                            "& flarn 11 27: flan, fan, blorf, color, phone, the, "
                                            "caf\xC3\xA9, naive, zorbix, relieve, quuxle"}));
        const std::string wrold =
            "world, Rod, rod, would, sod, soda, good, blorf, sodas, recede, color, the, cook, "
            "flan, phone, ruffle";
        p->Send("!\n");
        EXPECT_EQ(Ask(p.get(), "zorbix wrold good"), (std::vector<std::string>{"& wrold 16 7: " + wrold}));
        p->Send("%\n");
        EXPECT_EQ(Ask(p.get(), "^*wrold"), (std::vector<std::string>{"& wrold 16 2: " + wrold}));
        EXPECT_EQ(ReadBytes(personal), "#LID 24941\r\nquuxle\ti\r\nzorbix\ti\r\n");
        p->Kill();
    }
    // The next run reads the personal dictionary; the session's word is gone; the file is unchanged.
    // zorbix (56) is offered from the personal dictionary among the fixture's words.
    auto p = Start({"-a", "-p", personal});
    EXPECT_EQ(Ask(p.get(), "zorbix blorf"),
              (std::vector<std::string>{"*",
                                        "& blorf 16 7: Rod, color, rod, sod, world, flan, zorbix, the, cook, "
                                        "good, soda, phone, sodas, would, souffl\xC3\xA9, relieve"}));
    EXPECT_EQ(p->Finish(), 0);
    EXPECT_EQ(ReadBytes(personal), "#LID 24941\r\nquuxle\ti\r\nzorbix\ti\r\n");
}

// Dictionaries by tag, by language, by ispell-style name, by code and by file: colour is in the British
// fixture only, fromage in the French one only.
TEST_F(PipeTest, ChoosesTheMainDictionary) {
    struct Case {
        std::string dictionary, line, answer;
    } cases[] = {
        {"en_GB", "colour", "*"},     {"british", "colour", "*"},     {"en-GB.UTF-8", "colour", "*"},
        {"en", "colour", "& colour"}, {"am", "colour", "& colour"},   {dicts_.File("br"), "colour", "*"},
        {"fr_FR", "fromage", "*"},    {"francais", "cook", "& cook"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dictionary);
        auto p = Start({"-a", "-d", c.dictionary});
        const std::vector<std::string> answer = Ask(p.get(), c.line);
        ASSERT_EQ(answer.size(), 1u);
        EXPECT_TRUE(answer[0].starts_with(c.answer)) << answer[0];
    }
}

// Words that cannot be kept in a code page 1252 dictionary, and personal dictionaries that cannot be
// written: the word is accepted for the run, the reason goes to stderr, and the answers go on.
TEST_F(PipeTest, AdditionsThatCannotBeStored) {
    const std::string blocked = dir_.File("folder"), readOnly = dir_.File("read-only.tlx");
    mkdir(blocked.c_str(), 0700);
    WriteBytes(readOnly, "#LID 24941\r\n");
    chmod(readOnly.c_str(), 0444);
    struct Case {
        std::vector<std::string> args;
        const char *add, *check;
        std::vector<std::string> answer;
        std::string error;  // on stderr
    } cases[] = {
        {{"-a", "-p", dir_.File("p.tlx")},
         "*\xC5\x81\xC3\xB3"
         "d\xC5\xBA",
         "\xC5\x81\xC3\xB3"
         "d\xC5\xBA recieve",
         {"*", Miss("recieve", 5)},
         "holds characters that code page 1252 cannot: it is never checked, so not added"},
        // The reasons are the system's: a folder where the file should be, a file made read-only.
        {{"-a", "-p", blocked},
         "*zorbix",
         "zorbix",
         {"*"},
         "cannot create the personal dictionary '" + blocked + "': File exists; accepted for this run only"},
        {{"-a", "-p", readOnly},
         "*zorbix",
         "zorbix",
         {"*"},
         "cannot add 'zorbix' to '" + readOnly + "': it is read-only; accepted for this run only"},
        {{"-a"},
         "*zorbix",
         "zorbix",
         {"*"},
         "no personal dictionary (-p FILE): 'zorbix' is accepted for this run only"},
        {{"-a"}, "@\xCE\xB1\xCE\xB2\xCE\xB3", "\xCE\xB1\xCE\xB2\xCE\xB3 \xCE\xB1\xCE\xB2", {}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.add);
        auto p = Start(c.args);
        p->Send(std::string(c.add) + "\n");
        EXPECT_EQ(Ask(p.get(), c.check), c.answer);
        EXPECT_EQ(p->Finish(), 0);
        if (c.error.empty())
            EXPECT_EQ(Errors(), "");
        else
            EXPECT_NE(Errors().find("orta: pipe: "), std::string::npos) << Errors();
        EXPECT_NE(Errors().find(c.error), std::string::npos) << Errors();
    }
    EXPECT_FALSE(orta_test::Exists(dir_.File("p.tlx")));
    EXPECT_EQ(orta_test::Names(blocked), std::vector<std::string>{});
    EXPECT_EQ(ReadBytes(readOnly), "#LID 24941\r\n");
}

// Two editors' pipes started before their personal dictionary exists: the first addition makes it, and
// the other pipe's additions go into the dictionary the first one made, not into its run alone.
TEST_F(PipeTest, APersonalDictionaryMadeByAnotherPipeIsUsed) {
    const std::string personal = dir_.File("shared.tlx");
    auto first = Start({"-a", "-p", personal});
    auto second = Start({"-a", "-p", personal});
    EXPECT_EQ(Ask(first.get(), "*zorbix\nzorbix"), std::vector<std::string>{"*"});
    ASSERT_TRUE(orta_test::Exists(personal));
    EXPECT_EQ(Ask(second.get(), "*quexil\nquexil"), std::vector<std::string>{"*"});
    EXPECT_EQ(first->Finish(), 0);
    EXPECT_EQ(second->Finish(), 0);
    EXPECT_EQ(Errors(), "");
    const std::string bytes = ReadBytes(personal);
    EXPECT_NE(bytes.find("zorbix"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("quexil"), std::string::npos) << bytes;
}

// A misspelling asked for again gets the same answer, until the pipe adds a word (accepted for the run,
// or to the personal dictionary): then the word added is offered too.
TEST_F(PipeTest, ARepeatedMisspellingIsAnsweredAlikeUntilAWordIsAdded) {
    auto p = Start({"-a", "-p", dir_.File("personal.tlx")});
    const std::vector<std::string> before = Ask(p.get(), "flarn flarn");
    ASSERT_EQ(before.size(), 2u);
    const std::string list = before[0].substr(before[0].find(':'));
    EXPECT_EQ(before[0].substr(0, 8), "& flarn ");
    EXPECT_EQ(before[1], before[0].substr(0, before[0].find(':') - 1) + "6" + list);
    for (const char *command : {"@blorf", "*zorbix"}) {
        SCOPED_TRACE(command);
        const std::string added = std::string(command).substr(1);
        ASSERT_EQ(Ask(p.get(), "flarn")[0].find(added), std::string::npos);
        p->Send(std::string(command) + "\n");
        const std::vector<std::string> now = Ask(p.get(), "flarn");
        ASSERT_EQ(now.size(), 1u);
        EXPECT_NE(now[0].find(added), std::string::npos) << now[0];
    }
    EXPECT_EQ(p->Finish(), 0);
}

// A word longer than the engine keeps would be kept cut, as a prefix that is another word: it is refused
// whole, in every dictionary, and stderr says so. The length is that of the word in code page 1252, so
// 40 accented letters (80 bytes of UTF-8) fit.
// A run longer than any word is one misspelling, answered once with its whole text and nothing to
// offer, and the words after it are answered at their own offsets.
TEST_F(PipeTest, ARunLongerThanAnyWordIsAnsweredOnce) {
    auto p = Start({"-a"});
    for (const size_t n : {64u, 100000u}) {
        SCOPED_TRACE(n);
        const std::string run(n, 'q');
        EXPECT_EQ(
            Ask(p.get(), "good " + run + " recieve"),
            (std::vector<std::string>{"*", "# " + run + " 5", Miss("recieve", static_cast<int>(n) + 6)}));
    }
    EXPECT_EQ(p->Finish(), 0);
}

TEST_F(PipeTest, WordsLongerThanTheEngineKeepsAreRefused) {
    const std::string personal = dir_.File("personal.tlx");
    auto accented = [](size_t n) {
        std::string s;
        for (size_t i = 0; i < n; ++i)
            s += "\xC3\xA9";
        return s;
    };
    const std::string fits(63, 'q');
    const struct {
        char command;
        std::string word, prefix;  // prefix: the engine's cut of it, which must stay unknown
    } refused[] = {
        {'*', std::string(64, 'x'), std::string(63, 'x')},
        {'&', std::string(2000, 'Y'), std::string(63, 'y')},
        {'@', std::string(100, 'z'), std::string(63, 'z')},
        {'*', accented(64), accented(63)},
    };
    auto p = Start({"-a", "-p", personal});
    for (const auto &r : refused) {
        SCOPED_TRACE(std::string(1, r.command) + std::to_string(r.word.size()));
        p->Send(std::string(1, r.command) + r.word + "\n");
        const std::vector<std::string> answer = Ask(p.get(), r.prefix);
        ASSERT_EQ(answer.size(), 1u);
        EXPECT_NE(answer[0], "*");
    }
    EXPECT_FALSE(orta_test::Exists(personal));
    // At the longest the engine keeps, words are added.
    p->Send("*" + fits + "\n*" + accented(40) + "\n");
    EXPECT_EQ(Ask(p.get(), fits + " " + accented(40)), (std::vector<std::string>{"*", "*"}));
    EXPECT_EQ(p->Finish(), 0);
    EXPECT_EQ(ReadBytes(personal), "#LID 24941\r\n" + fits + "\ti\r\n" + std::string(40, '\xE9') + "\ti\r\n");
    const std::string errors = Errors();
    size_t told = 0;
    for (size_t at = errors.find("characters a dictionary keeps: not added"); at != std::string::npos;
         at = errors.find("characters a dictionary keeps: not added", at + 1))
        ++told;
    EXPECT_EQ(told, 4u) << errors;
    EXPECT_NE(errors.find("orta: pipe: 'xxxxxxxxxxxxxxxxxxxx...' (64 characters) is longer than the 63"),
              std::string::npos)
        << errors;
}

// Whatever a line holds (NUL bytes, a line end of CR LF, a word far longer than any the engine takes,
// a long line, bytes that are no UTF-8), it gets its answer and its empty line, and the next line is
// answered as usual.
TEST_F(PipeTest, AnyLineGetsItsAnswer) {
    const std::string lines[] = {
        std::string("good\0recieve\0", 14),
        "good recieve\r",
        std::string(5000, 'x'),
        [] {
            std::string s;
            for (int i = 0; i < 20000; ++i)
                s += "cook ";
            return s;
        }(),
        "\xC3\xC3\x80\xED\xA0\x80\xF4\x90\x80\x80\xC0\xAF",
        "\x81\x8D\x8F\x90\x9D",
    };
    auto p = Start({"-a"});
    for (const std::string &line : lines) {
        p->Send(line + "\n");
        const std::vector<std::string> answer = p->ReadAnswer();
        EXPECT_TRUE(answer.empty() || answer.back() != "<eof>");
        for (const std::string &a : answer)
            EXPECT_TRUE(a == "*" || a[0] == '&' || a[0] == '#') << a;
    }
    EXPECT_EQ(Ask(p.get(), "good recieve"), (std::vector<std::string>{"*", Miss("recieve", 5)}));
    EXPECT_EQ(p->Finish(), 0);
}

// The version, asked as editors ask it, and command lines that are wrong.
TEST(PipeCommandLine, VersionAndBadArguments) {
    TempDir dir;
    for (const std::vector<std::string> &args :
         std::vector<std::vector<std::string>>{{"-v"}, {"-vv"}, {"pipe", "-v"}}) {
        const ToolRun run = RunTool(dir, args);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, std::string(kVersionLine) + "\n");
    }
    struct Case {
        std::vector<std::string> args;
        const char *error;
    } cases[] = {
        {{"pipe", "-d", "xx_YY"},
         "cannot open the dictionary 'xx_YY': no file xx_YY in the working directory"},
        {{"-a", "-d"}, "-d needs a DICTIONARY"},
        {{"-a", "--encoding=ebcdic"}, "unknown encoding 'ebcdic'"},
        {{"-a", "-q"}, "unknown argument '-q'"},
        {{"-a", "-p"}, "-p needs a FILE"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.error);
        const ToolRun run =
            RunTool(dir, c.args, "ORTA_DICTS=" + orta_test::ShellQuote(orta_test::DictionaryFolder()) + " ");
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
    }
}

// A client that goes away: the tool ends with an error instead of dying of the signal.
TEST_F(PipeTest, ClosedOutputEndsTheRun) {
    const std::string input = dir_.File("in.txt");
    std::string text;
    for (int i = 0; i < 2000; ++i)
        text += "good recieve\n";
    WriteBytes(input, text);
    const std::string command =
        orta_test::ShellQuote(ORTA_TOOL_PATH) + " -a <" + orta_test::ShellQuote(input) + " 2>" +
        orta_test::ShellQuote(dir_.File("err.txt")) + " | head -c 10 >/dev/null; exit ${PIPESTATUS[0]}";
    const int raw = system(("bash -c " + orta_test::ShellQuote(DictsEnv() + " " + command)).c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 1);
    EXPECT_NE(ReadBytes(dir_.File("err.txt")).find("cannot write the answer"), std::string::npos);
}

}  // namespace

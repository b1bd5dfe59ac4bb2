// Emacs's own ispell library, in batch mode, against `orta -a`: it asks the version, starts the pipe
// with its usual options, sends the buffer line by line and moves to each word by the offsets it gets
// back. The buffer holds misspellings after multi-byte characters, so a wrong offset shows as a word
// that does not match the text at the place Emacs computed. One word is added to the personal
// dictionary as Emacs does it; a second run with a new process no longer reports it. The suggestions
// are pinned whole on a dictionary made in the test; the built American English dictionary gets one
// run, asked only what any English word list gives.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <iterator>
#include <string>
#include <vector>

#include "support/dictionaries.h"
#include "support/fixture_dictionaries.h"
#include "support/log_file.h"
#include "support/suggestions.h"
#include "support/tool_run.h"

namespace {

using orta_test::ReadBytes;
using orta_test::ShellQuote;
using orta_test::TempDir;
using orta_test::WriteBytes;

// Checks the buffer read from $ORTA_BUFFER twice and prints, for each word Emacs stops at, a line of the
// word as Emacs read it from our answer, the buffer's text at the offsets it computed and the
// suggestions, separated by tabs; "--" ends each run.
constexpr char kScript[] = R"EL(
(require 'cl-lib)
(require 'ispell)
(setq ispell-program-name (getenv "ORTA_TOOL"))
(setq ispell-personal-dictionary (getenv "ORTA_PERSONAL"))
(setq ispell-local-dictionary-alist
      '(("en_US" "[[:alpha:]]" "[^[:alpha:]]" "[']" nil ("-d" "en_US" "--ranking" "specified") nil utf-8)))
(setq ispell-dictionary "en_US")
(setq ispell-silently-savep t)
(defun check-buffer ()
  (cl-letf (((symbol-function 'ispell-command-loop)
             (lambda (miss guess word start end)
               (princ (format "%s\t%s\t%s\n" word (buffer-substring-no-properties start end)
                              (mapconcat #'identity miss ", ")))
               ;; What the command loop's "i" does: insert into the personal dictionary.
               (when (equal word "zorbix")
                 (ispell-send-string (concat "*" word "\n"))
                 (setq ispell-pdict-modified-p '(t)))
               nil)))
    (ispell-buffer))
  (ispell-pdict-save t t)
  ;; One more line and its answer, so that the additions are done before the process is killed.
  (setq ispell-filter nil)
  (ispell-send-string "^sync\n")
  (while (progn (ispell-accept-output 5) (not (equal "" (car ispell-filter)))))
  (princ "--\n"))
(with-temp-buffer
  (let ((coding-system-for-read 'utf-8))
    (insert-file-contents (getenv "ORTA_BUFFER")))
  (check-buffer)
  (ispell-kill-ispell t)
  (check-buffer))
)EL";

// A word Emacs stopped at: as it read it, the buffer's text where it put it, its suggestions.
struct Stop {
    std::string word, text, suggestions;
};

class EmacsClient : public ::testing::Test {
  protected:
    void SetUp() override {
        if (system("command -v emacs >/dev/null 2>&1") != 0) GTEST_SKIP() << "no emacs (scripts/setup.sh)";
    }
    // Runs the script over buffer with the dictionaries of folder; the stops of each run.
    std::vector<std::vector<Stop>> Run(const std::string &folder, const std::string &buffer) {
        WriteBytes(dir_.File("check.el"), kScript);
        WriteBytes(dir_.File("buffer.txt"), buffer);
        const std::string command =
            "HOME=" + ShellQuote(dir_.path()) + " ORTA_DICTS=" + ShellQuote(folder) +
            " ORTA_TOOL=" + ShellQuote(ORTA_TOOL_PATH) + " ORTA_PERSONAL=" + ShellQuote(Personal()) +
            " ORTA_BUFFER=" + ShellQuote(dir_.File("buffer.txt")) + " timeout 120 emacs -Q --batch -l " +
            ShellQuote(dir_.File("check.el")) + " >" + ShellQuote(dir_.File("out.txt")) + " 2>" +
            ShellQuote(dir_.File("err.txt"));
        const int raw = system(command.c_str());
        EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << ReadBytes(dir_.File("err.txt"));
        std::vector<std::vector<Stop>> runs(1);
        for (const std::string &line : orta_test::Split(ReadBytes(dir_.File("out.txt")), "\n")) {
            if (line == "--") {
                runs.emplace_back();
                continue;
            }
            const size_t tab = line.find('\t'), second = line.find('\t', tab + 1);
            EXPECT_NE(second, std::string::npos) << line;
            if (second == std::string::npos) continue;
            runs.back().push_back(
                {line.substr(0, tab), line.substr(tab + 1, second - tab - 1), line.substr(second + 1)});
        }
        EXPECT_TRUE(runs.back().empty());
        runs.pop_back();
        return runs;
    }
    std::string Personal() const { return dir_.File("personal.tlx"); }
    TempDir dir_;
};

// Against the built American English dictionary, what holds for any English word list: Emacs stops at
// the misspellings, each where the buffer holds it, and not at the word in Polish (which no dictionary
// of the code page can hold, so it is passed over whole), with the intended word among the first three suggestions; the second run, with a new process,
// no longer stops at the word added.
TEST_F(EmacsClient, FindsTheMisspellingsWithTheAmericanDictionary) {
    if (orta_test::AmericanDictionary().empty()) GTEST_SKIP() << "no am.lex";
    const std::vector<std::vector<Stop>> runs =
        Run(orta_test::DictionaryFolder(),
            "The cook recieve a reciepe.\n\u0141\u00f3d\u017a ingrediants zorbix\n");
    const struct {
        std::string word;
        const char *intended;  // among the first three suggestions; "" when none may be offered, null: any
    } expected[] = {{"recieve", "receive"},
                    {"reciepe", "recipe"},
                    {"ingrediants", "ingredients"},
                    {"zorbix", nullptr}};
    ASSERT_EQ(runs.size(), 2u);
    for (size_t run = 0; run < runs.size(); ++run) {
        SCOPED_TRACE(run);
        const size_t stops = std::size(expected) - run;  // zorbix only in the first run
        ASSERT_EQ(runs[run].size(), stops);
        for (size_t i = 0; i < stops; ++i) {
            const Stop &s = runs[run][i];
            EXPECT_EQ(s.word, expected[i].word);
            EXPECT_EQ(s.text, expected[i].word);
            if (!expected[i].intended) continue;
            const std::vector<std::string> offered = orta_test::Split(s.suggestions, ", ");
            if (!*expected[i].intended) {
                EXPECT_EQ(offered, std::vector<std::string>{});
                continue;
            }
            EXPECT_TRUE(orta_test::AmongFirst(offered, 3, std::string(expected[i].intended)))
                << s.suggestions;
        }
    }
    EXPECT_EQ(ReadBytes(Personal()), "#LID 24941\r\nzorbix\ti\r\n");
}

// On the fixture dictionary, every stop whole: the suggestions are the fixture's (recede and recipe tie
// at 87 for reciepe, in the dictionary's order), accented ones read back by Emacs as the letters they
// are; café is a word of the fixture and naïve is not (naive is, at 99); the word in Polish is passed
// over.
// In the second run zorbix, now in the personal dictionary, is no stop but is offered for the others,
// before muffle, which scores 47 as it does for recieve: the personal dictionary is searched first.
TEST_F(EmacsClient, StopsWithTheirWholeSuggestionsOnTheFixtureDictionary) {
    const orta_test::FixtureDictionaries dicts;
    ASSERT_EQ(dicts.error(), "");
    const std::vector<std::vector<Stop>> runs =
        Run(dicts.folder(),
            "The cook recieve a reciepe.\n\u0141\u00f3d\u017a na\u00efve caf\u00e9 ingrediants zorbix\n");
    const std::vector<std::vector<std::string>> expected = {
        {
            "recieve\trecieve\treceive, relieve, recede, received, recipe, caf\u00e9, fine, ruffle, soda, "
            "muffle, color, sodas, world",
            "reciepe\treciepe\trecede, recipe, receive, relieve, received, caf\u00e9, fine, ruffle, soda, "
            "muffle, color, sodas, world",
            "na\u00efve\tna\u00efve\tnaive, pie, fine, caf\u00e9, fan, cook, good, flan, would, souffl\u00e9",
            "ingrediants\tingrediants\tingredients, ingredient, ingredient's, ingrains",
            "zorbix\tzorbix\torbit, Rod, odd, rod, sod, world, fan, fen, cook, good, recipe, soda, phone, "
            "caf\u00e9, fine, color",
        },
        {
            "recieve\trecieve\treceive, relieve, recede, received, recipe, caf\u00e9, fine, ruffle, soda, "
            "zorbix, muffle, color, sodas, world",
            "reciepe\treciepe\trecede, recipe, receive, relieve, received, caf\u00e9, fine, ruffle, soda, "
            "zorbix, muffle, color, sodas, world",
            "na\u00efve\tna\u00efve\tnaive, pie, fine, caf\u00e9, fan, cook, good, flan, would, zorbix, "
            "souffl\u00e9",
            "ingrediants\tingrediants\tingredients, ingredient, ingredient's, ingrains, zorbix",
        },
    };
    std::vector<std::vector<std::string>> got;
    for (const std::vector<Stop> &run : runs) {
        got.emplace_back();
        for (const Stop &s : run)
            got.back().push_back(s.word + "\t" + s.text + "\t" + s.suggestions);
    }
    EXPECT_EQ(got, expected);
    EXPECT_EQ(ReadBytes(Personal()), "#LID 24941\r\nzorbix\ti\r\n");
}

}  // namespace

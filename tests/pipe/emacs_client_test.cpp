// Emacs's own ispell library, in batch mode, against `orta -a`: it asks the version, starts the pipe
// with its usual options, sends the buffer line by line and moves to each word by the offsets it gets
// back. The buffer holds known misspellings after multi-byte characters, so a wrong offset shows as a
// word that does not match the text at the place Emacs computed. One word is added to the personal
// dictionary as Emacs does it; a second run with a new process no longer reports it.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "support/dictionaries.h"
#include "support/log_file.h"
#include "support/tool_run.h"

namespace {

using orta_test::ReadBytes;
using orta_test::ShellQuote;
using orta_test::TempDir;
using orta_test::WriteBytes;

// Prints, for each run over the buffer, one line of (word text-at-offsets first-suggestion) lists.
constexpr char kScript[] = R"EL(
(require 'cl-lib)
(require 'ispell)
(setq ispell-program-name (getenv "ORTA_TOOL"))
(setq ispell-personal-dictionary (getenv "ORTA_PERSONAL"))
(setq ispell-local-dictionary-alist
      '(("en_US" "[[:alpha:]]" "[^[:alpha:]]" "[']" nil ("-d" "en_US") nil utf-8)))
(setq ispell-dictionary "en_US")
(setq ispell-silently-savep t)
(defvar found nil)
(defun check-buffer ()
  (setq found nil)
  (cl-letf (((symbol-function 'ispell-command-loop)
             (lambda (miss guess word start end)
               (push (list word (buffer-substring-no-properties start end) (car miss)) found)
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
  (nreverse found))
(with-temp-buffer
  (insert "The cook recieve a reciepe.\n\u0141\u00f3d\u017a na\u00efve caf\u00e9 ingrediants zorbix\n")
  (princ (format "%S\n" (check-buffer)))
  (ispell-kill-ispell t)
  (princ (format "%S\n" (check-buffer))))
)EL";

TEST(EmacsClient, IspellFindsTheMisspellingsAndTheirSuggestions) {
    if (orta_test::AmericanDictionary().empty()) GTEST_SKIP() << "no am.lex";
    if (system("command -v emacs >/dev/null 2>&1") != 0) GTEST_SKIP() << "no emacs (scripts/setup.sh)";
    TempDir dir;
    WriteBytes(dir.File("check.el"), kScript);
    const std::string personal = dir.File("personal.tlx");
    const std::string command =
        "HOME=" + ShellQuote(dir.path()) + " ORTA_DICTS=" + ShellQuote(orta_test::DictionaryFolder()) +
        " ORTA_TOOL=" + ShellQuote(ORTA_TOOL_PATH) + " ORTA_PERSONAL=" + ShellQuote(personal) +
        " timeout 120 emacs -Q --batch -l " + ShellQuote(dir.File("check.el")) + " >" +
        ShellQuote(dir.File("out.txt")) + " 2>" + ShellQuote(dir.File("err.txt"));
    const int raw = system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << ReadBytes(dir.File("err.txt"));
    // Each word as Emacs read it from our answer, the buffer's text at the offsets it computed, and the
    // first suggestion; the word in Polish has none. The added word is reported in the first run only.
    const std::string first =
        "((\"recieve\" \"recieve\" \"receive\") (\"reciepe\" \"reciepe\" \"recede\") "
        "(\"\u0141\u00f3d\u017a\" \"\u0141\u00f3d\u017a\" nil) (\"na\u00efve\" \"na\u00efve\" \"naive\") "
        "(\"ingrediants\" \"ingrediants\" \"ingredients\")";
    EXPECT_EQ(ReadBytes(dir.File("out.txt")),
              first + " (\"zorbix\" \"zorbix\" \"orbit\"))\n" + first + ")\n");
    EXPECT_EQ(ReadBytes(personal), "#LID 24941\r\nzorbix\ti\r\n");
}

}  // namespace

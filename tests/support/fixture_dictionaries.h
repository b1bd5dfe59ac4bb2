// Main dictionaries made by a test from the small word lists below, with the built `orta mklex`, in the
// test's temporary folder: end-to-end tests pin exact results on them (whole suggestion lists, the order
// of equal scores), which a system word list would change whenever it is updated. Test programs that use
// it define ORTA_TOOL_PATH (tests/CMakeLists.txt does).
#ifndef ORTA_TESTS_SUPPORT_FIXTURE_DICTIONARIES_H
#define ORTA_TESTS_SUPPORT_FIXTURE_DICTIONARIES_H

#include <sys/stat.h>

#include <string>

#include "support/log_file.h"
#include "support/tool_run.h"

namespace orta_test {

// The American English fixture (am.lex), UTF-8, one word a line. Every word is here for a misspelling
// the tests send; what each suggestion list holds follows from these words alone, so a test that pins a
// list says which of them come first and why.
inline constexpr char kFixtureAmerican[] =
    // Correct words of the texts the clients send, one with a letter beyond ASCII.
    "a\nthe\ncook\ngood\ncaf\xC3\xA9\nnaive\n"
    // recieve and reciepe: receive and relieve are one swap and one letter away from recieve (92 both,
    // receive first as it sorts first); recede, received and recipe follow.
    "receive\nrelieve\nrecede\nreceived\nrecipe\n"
    // Sodda: the case of the word carries over to the suggestions.
    "soda\nsodas\nodd\nsod\n"
    // souffle: words with an accented letter, one letter apart from it by an accent only.
    "souffl\xC3\xA9\nsouffl\xC3\xA9s\nmuffle\nruffle\n"
    // ingrediants: a possessive among the candidates.
    "ingredient\ningredients\ningredient's\ningrains\n"
    // applepie: two words that make it when it is split.
    "apple\npie\n"
    // fone: words that sound like it (fen, fine, fan; phone through the digraph ph).
    "fen\nfine\nfan\nphone\n"
    // zorbix, wrold, flarn and colour: words close to the words clients add or misspell; Rod and rod,
    // which tie for wrold, the capital first as capitals sort first.
    "orbit\nworld\nwould\nRod\nrod\nflan\ncolor\n";

// The British English fixture (br.lex): holds colour, which the American one lacks.
inline constexpr char kFixtureBritish[] = "colour\ncook\nthe\n";

// The French fixture (fr.lex): no English word at all.
inline constexpr char kFixtureFrench[] = "fromage\ncr\xC3\xA8me\nle\n";

// Makes the compressed lexicon out from words (UTF-8, one a line) for the language code, with the
// built tool; the list and the tool's output go to scratch. "" when it was made, else what went wrong.
inline std::string MakeDictionary(const TempDir &scratch, const std::string &code, const std::string &words,
                                  const std::string &out) {
    const std::string list = scratch.File(code + ".words");
    WriteBytes(list, words);
    const ToolRun run = RunTool(scratch, {"mklex", "--lang", code, list, out});
    return run.status == 0 ? "" : "orta mklex " + out + ": " + run.err;
}

// A dictionary folder (for --dicts and $ORTA_DICTS) holding am.lex, br.lex and fr.lex made from the
// fixture lists. error() is "" when all three were made.
class FixtureDictionaries {
  public:
    FixtureDictionaries() {
        mkdir(folder_.c_str(), 0755);
        for (const auto &[code, words] : {std::pair{"am", kFixtureAmerican}, std::pair{"br", kFixtureBritish},
                                          std::pair{"fr", kFixtureFrench}}) {
            if (error_.empty()) error_ = MakeDictionary(scratch_, code, words, File(code));
        }
    }
    const std::string &folder() const { return folder_; }
    // The dictionary of a language code in the folder.
    std::string File(const std::string &code) const { return folder_ + "/" + code + ".lex"; }
    const std::string &error() const { return error_; }

  private:
    TempDir scratch_;
    const std::string folder_ = scratch_.File("dicts");
    std::string error_;
};

}  // namespace orta_test

#endif

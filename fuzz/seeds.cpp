// The seeds laid out for the fuzz targets that take numbers and strings from their input: for each, the
// values it wants the target's named calls to return (fuzz/fuzz_input.h) and the steps beyond the main
// path it is there for. Seeds of targets that take their input whole are plain files in fuzz/corpus/.
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/orta.h"
#include "fuzz/replay.h"
#include "lexicon/compressed_format.h"
#include "lexicon/compressed_writer.h"
#include "tests/lexicon/clex_bytes.h"

namespace orta_fuzz {

namespace {

using namespace std::string_literals;

// A compressed lexicon of these words, as the project's writer makes it (checksums included), with
// commonness classes when given them.
std::string Lexicon(const std::vector<std::string> &words,
                    const std::unordered_map<std::string, uint8_t> *classes = nullptr) {
    std::string image, error;
    orta::CLexWriteStats stats;
    orta::CLexWriterOptions options;
    options.commonness = classes;
    if (!orta::BuildCLex(words, options, &image, &stats, &error)) {
        fprintf(stderr, "fuzz seeds: cannot build a lexicon: %s\n", error.c_str());
        abort();
    }
    return image;
}

// Words that share their starts and their ends, so that the writer makes suffix tables; lookups of words
// that are not there go through a segment to its end.
const std::string kEcole = std::string(1, '\xC9') + "cole";  // in code page 1252
const std::vector<std::string> kCabWords = {"I",      "Paris", "a",       "an",       "cab", "cabin",
                                            "cabins", "cable", "cabling", "caption",  "par", "parting",
                                            "spud",   "spuds", "sputnik", "sputniks", kEcole};

std::vector<Seed> MakeSeeds() {
    std::vector<Seed> seeds;

    // Block scanning: a walk over every kind of step, and a block with no room to grow.
    seeds.push_back({"block_scan_fuzz",
                     "recipe.txt",
                     SeedValues()
                         .Number("options", ORTA_DEFAULT_OPTIONS | SplitContractedWords)
                         .Number("extra", 32)
                         .Text("text",
                               "Mix the ingredients with the sugar. The the cake, NASA-approved; don't "
                               "rock-and-roll in Paris!")
                         .Numbers("op", {0, 1, 0, 2, 4, 1, 1, 3, 3, 5, 1, 1, 1, 0, 2, 4})
                         .Numbers("size", {80, 3, 80, 0, 80})
                         .Numbers("none", {1})
                         .Texts("with", {"blend", "rock\\roll"})
                         .Numbers("bit", {10})
                         .Numbers("on", {0}),
                     {}});
    seeds.push_back({"block_scan_fuzz",
                     "no-room.txt",
                     SeedValues()
                         .Number("options", ORTA_DEFAULT_OPTIONS)
                         .Number("extra", 0)
                         .Text("text", "Stir well; bake.")
                         .Numbers("op", {0, 2, 3, 2, 0})
                         .Numbers("size", {80, 64, 80})
                         .Texts("with", {"whisk thoroughly", "a"}),
                     {"found no room for a replacement"}});

    // Words of other kinds: a placeholder run, addresses, a long word; the address option changes on the way.
    seeds.push_back({"block_scan_fuzz",
                     "word-kinds.txt",
                     SeedValues()
                         .Number("options", ORTA_DEFAULT_OPTIONS | IgnoreAddresses | IgnoreQuantities)
                         .Number("extra", 16)
                         .Text("text",
                               "See https://example.com/cake or jo@example.com, \x81\xF3"
                               "d\x81 and " +
                                   std::string(70, 'x') + " 1.5kg.")
                         .Numbers("op", {0, 1, 0, 1, 0, 1, 0, 5, 4, 1, 0, 1, 0, 2, 1, 0})
                         .Numbers("size", {80, 80, 80, 80, 80, 80, 80})
                         .Texts("with", {"tart"})
                         .Numbers("bit", {18})
                         .Numbers("on", {0}),
                     {"read a foreign word, an address or a long word"}});

    // Checking: a recipe under the usual options with entries of every kind of use and every move, and
    // word buffers too small for the words.
    seeds.push_back({"check_text_fuzz",
                     "recipe.txt",
                     SeedValues()
                         .Number("options", ORTA_DEFAULT_OPTIONS | ReportDoubledWords | SplitContractedWords)
                         .Number("word size", 64)
                         .Number("other size", 64)
                         .Texts("word", {"teh", "ingredients", "NASA-approved"})
                         .Texts("other", {"the", "", ""})
                         .Numbers("action", {0, 4, 4})
                         .Text("moves", "\x01\x00\x02\x03\x00\x00\x01\x00"s)
                         .Text("replacement", "whisk")
                         .Text("text",
                               "Mix teh ingredients with the the sugar. The cake, NASA-approved; don't "
                               "rock-and-roll in Paris! Stirr wel."),
                     {"took entries into the temporary lexicon", "changed the text",
                      "reported an auto change", "reported a doubled word"}});
    seeds.push_back({"check_text_fuzz",
                     "small-buffers.txt",
                     SeedValues()
                         .Number("options", ORTA_DEFAULT_OPTIONS)
                         .Number("word size", 4)
                         .Number("other size", 2)
                         .Text("text", "Flour, sugarr and buttter; NASA USA."),
                     {}});
    seeds.push_back({"check_text_fuzz",
                     "word-kinds.txt",
                     SeedValues()
                         .Number("options", ORTA_DEFAULT_OPTIONS | IgnoreAddresses | IgnoreQuantities)
                         .Number("word size", 80)
                         .Number("other size", 64)
                         .Text("moves", std::string(12, '\0'))
                         .Text("text",
                               "Bake at 180\xB0"
                               "C for 20mins: www.example.com, \x81\xF3"
                               "d\x81 " +
                                   std::string(70, 'y') + " cake."),
                     {"reported a long word"}});

    // The compressed lexicon reader: a file without checksums, one with them, and one read within a
    // budget of segment bytes.
    seeds.push_back(
        {"compressed_lexicon_fuzz",
         "small.clx",
         SeedValues()
             .Number("no budget", 1)
             .Texts("word", {"cakes", "PARIS", "bakery", "Is"})
             .Text("file", orta_test::WithoutSection(
                               Lexicon({"a", "bake", "baker", "butter", "cake", "cakes", "is", "lemon",
                                        "rock", "roll", "sugar", "tart", "NASA", "Paris"}),
                               orta::clex::kSectionChecksums)),
         {}});
    seeds.push_back({"compressed_lexicon_fuzz",
                     "checksums.clx",
                     SeedValues()
                         .Number("no budget", 1)
                         .Texts("word", {"cabins", "PARIS", "cabbage",
                                         "\xC9"
                                         "COLE"})
                         .Text("file", Lexicon(kCabWords)),
                     {}});
    seeds.push_back({"compressed_lexicon_fuzz",
                     "checksums-budget.clx",
                     SeedValues()
                         .Number("no budget", 0)
                         .Number("budget", 40)
                         .Texts("word", {"cabins", "PARIS", "cabbage",
                                         "\xC9"
                                         "COLE"})
                         .Text("file", Lexicon(kCabWords)),
                     {"opened it within a budget"}});
    // Commonness classes for most of the words, looked up among words that have none and words that
    // are not there.
    const std::unordered_map<std::string, uint8_t> cabClasses = {
        {"I", 10},     {"a", 10},       {"an", 10},  {"cab", 35},     {"cabin", 20}, {"cabins", 35},
        {"cable", 20}, {"caption", 50}, {"par", 40}, {"parting", 60}, {"spud", 55},  {kEcole, 50}};
    seeds.push_back({"compressed_lexicon_fuzz",
                     "commonness.clx",
                     SeedValues()
                         .Number("no budget", 1)
                         .Texts("word", {"cabins", "an", "Paris", "cabbage", "spuds", kEcole})
                         .Text("file", Lexicon(kCabWords, &cabClasses)),
                     {"gave a word its commonness class"}});

    // User dictionaries: lines ending in CR LF, in CR alone, kept lines and lines written as read, and
    // a plain list with comments.
    seeds.push_back({"text_lexicon_fuzz",
                     "user.tlx",
                     SeedValues()
                         .Texts("word", {"recieve", "colour", "teh"})
                         .Text("file",
                               "#LID 24941\r\nteh\tathe\r\ncolour\tAcolor\r\nzut\ti\r\nalot\te\r\n"
                               "recieve\tcreceive\r\n"),
                     {"changed entries"}});
    seeds.push_back(
        {"text_lexicon_fuzz",
         "cr-only.tlx",
         SeedValues()
             .Texts("word", {"abc", "colour", "zut"})
             .Text("file", "#LID 24941\r# words from an old editor\rteh\tathe\r\rzut\ti\rcolour\tAcolor\r"),
         {"changed entries", "kept lines that are no entry"}});
    seeds.push_back({"text_lexicon_fuzz",
                     "kept-lines.tlx",
                     SeedValues()
                         .Texts("word", {"cherry", "banana", "apple", "long"})
                         .Text("file",
                               "#LID 26226\r\n# top\r\napple\r\n\r\nte\0h\tathe\r\nw\t\0other\r\n"
                               "# about cherry\r\ncherry\tcCherry\r\nlong\ta"s +
                                   std::string(70, 'o') + "\r\n" + std::string(200, 'w') + "\n# end"),
                     {"changed entries", "kept lines that are no entry"}});
    seeds.push_back({"text_lexicon_fuzz",
                     "plain-comments.tlx",
                     SeedValues()
                         .Texts("word", {"date", "x", "apple"})
                         .Text("file", "apple\r\n# note\r\nbanana\n\tabc\rcherry\r\n"),
                     {"changed entries", "read a plain list", "kept lines that are no entry"}});

    // The settings file: an entry that is there, a new key in a file from another system, a new section.
    seeds.push_back({"profile_fuzz",
                     "ORTA.INI",
                     SeedValues()
                         .Text("section", "ORTA User")
                         .Text("key", "UserLexFiles")
                         .Text("value", "user.tlx,cooking.tlx")
                         .Text("contents",
                               "; settings\n[ORTA]\nMainLexPath=/usr/share/orta\nMainLexFiles=am.lex,fr.lex\n"
                               "DebugFile=\n[ORTA User]\nUserLexFiles=user.tlx\nIgnoreCappedWords=1\n"
                               "[English]\nNoErrorStr=No errors found at this time\n"),
                     {"found the entry in the file", "found the user dictionaries"}});
    seeds.push_back(
        {"profile_fuzz",
         "new-key.ini",
         SeedValues()
             .Text("section", "English")
             .Text("key", "IgnoreAllCapsWords")
             .Text("value", " 1 ")
             .Text("contents",
                   "\xEF\xBB\xBF; written on another system\r\n[ORTA]\r\n"
                   "MainLexPath = /usr/share/orta\r\n\r\n[English]\r\n  NoErrorStr = No errors\r\n"),
         {}});
    seeds.push_back({"profile_fuzz",
                     "new-section.ini",
                     SeedValues()
                         .Text("section",
                               "Fran\xE7"
                               "ais")
                         .Text("key", "NoErrorStr")
                         .Text("value", "Aucune faute")
                         .Text("contents", "[ORTA]\nDebugFile=\n# a comment\n[ORTA User]\nUserLexFiles=\n"),
                     {"found the user dictionaries"}});

    // Suggestions by spelling and sound, with the temporary lexicon's changes and exclusions, and for
    // two words run together.
    const long long suggestOptions = TypographicalSuggestions | PhoneticSuggestions | SuggestSplitWords;
    seeds.push_back({"suggest_fuzz",
                     "word",
                     SeedValues()
                         .Number("options", suggestOptions)
                         .Number("depth", 50)
                         .Number("buffer size", 1024)
                         .Number("count", 10)
                         .Text("suggest for", "cakke"),
                     {}});
    seeds.push_back({"suggest_fuzz",
                     "entries",
                     SeedValues()
                         .Number("options", suggestOptions)
                         .Number("depth", 100)
                         .Number("buffer size", 2048)
                         .Number("count", 20)
                         .Texts("word", {"bakon", "beacon"})
                         .Texts("other", {"bacon", ""})
                         .Numbers("exclude", {0, 1})
                         .Numbers("change", {1})
                         .Text("suggest for", "bakon"),
                     {"took entries into the temporary lexicon"}});
    // A word that sounds like a dictionary word and differs from it in a small y with diaeresis, with
    // both scores on.
    seeds.push_back({"suggest_fuzz",
                     "cake_with_y_diaeresis_by_sound",
                     SeedValues()
                         .Number("options", TypographicalSuggestions | PhoneticSuggestions)
                         .Number("depth", 100)
                         .Number("buffer size", 1024)
                         .Number("count", 16)
                         .Text("suggest for", "cake\xFF"),
                     {}});
    seeds.push_back({"suggest_fuzz",
                     "best",
                     SeedValues()
                         .Number("options", suggestOptions)
                         .Number("ranking", 1)
                         .Number("depth", 50)
                         .Number("buffer size", 1024)
                         .Number("count", 10)
                         .Texts("word", {"bakon"})
                         .Texts("other", {"bacon"})
                         .Numbers("exclude", {0})
                         .Numbers("change", {1})
                         .Text("suggest for", "bakon"),
                     {"took entries into the temporary lexicon", "suggested with the Best ranking"}});
    seeds.push_back({"suggest_fuzz",
                     "run-together",
                     SeedValues()
                         .Number("options", suggestOptions | SplitWords)
                         .Number("depth", 20)
                         .Number("buffer size", 512)
                         .Number("count", 5)
                         .Text("suggest for", "lemontart"),
                     {}});
    return seeds;
}

}  // namespace

const std::vector<Seed> &Seeds() {
    static const std::vector<Seed> seeds = MakeSeeds();
    return seeds;
}

}  // namespace orta_fuzz

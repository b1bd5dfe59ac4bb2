// Fuzz target for suggestions: an arbitrary word at an arbitrary depth, under arbitrary suggestion
// options, against a small main dictionary and a temporary lexicon with change entries and
// exclusions from the input. The results must fit the buffer given (exactly sized), the list must end
// within it and hold at most the count asked for, and the scores must be in range and best first.
#include <string.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/orta.h"
#include "fuzz/fuzz_files.h"
#include "fuzz/fuzz_input.h"
#include "lexicon/compressed_writer.h"

namespace {

using orta_fuzz::Require;

const std::string &MainDictionary() {
    static const std::string path = [] {
        std::vector<std::string> words = {"cake",  "cakes",  "caked",  "bake",   "baker",  "bacon", "beacon",
                                          "sugar", "sugars", "butter", "batter", "bitter", "Paris", "parish",
                                          "a",     "ab",     "is",     "it",     "rock",   "roll",  "rocking",
                                          "lemon", "melon",  "tart",   "start",  "smart",  "the",   "then"};
        std::string image, error;
        orta::CLexWriteStats stats;
        Require(orta::BuildCLex(words, {}, &image, &stats, &error));
        const std::string file = orta_fuzz::ScratchDir() + "/suggest.clx";
        Require(orta::WriteCLexFile(file, image, &error));
        return file;
    }();
    return path;
}

struct Entry {
    std::string word, other;
    uint16_t action;
};

struct Given {
    uint32_t options = 0;  // the suggestion options and the split options that suggestions consult
    uint32_t ranking = 0;  // SuggestionRankingOption: 0 specified, 1 best
    uint32_t depth = 0;
    int32_t bufferSize = 0;
    int16_t maxCount = 0;
    std::vector<Entry> entries;  // of the temporary lexicon
    std::string word;
};

enum Step { kSuggested, kListed, kEntries, kSuggestedBest };

Given Consume(orta_fuzz::Input &in) {
    Given g;
    g.options = in.Int<uint32_t>("options") & 0xFFFFu;
    g.ranking = in.Int<uint32_t>("ranking", 0, 1);
    g.depth = in.Int<uint32_t>("depth", 0, 120);
    g.bufferSize = in.Int<int32_t>("buffer size", 0, 2048);
    g.maxCount = in.Int<int16_t>("count", 0, 40);
    g.entries.resize(static_cast<size_t>(in.Count("word", 0, 6)));
    for (Entry &e : g.entries) {
        e.word = in.String("word", 70);
        e.other = in.String("other", 70);
        e.action = in.Bool("exclude") ? ExcludeAction : (in.Bool("change") ? AutoChange : IgnoreAction);
    }
    g.word = in.Rest("suggest for");
    return g;
}

void Run(const Given &g, orta_fuzz::Reach *reach) {
    const int16_t sid = ORTA_OpenSession();
    Require(sid >= 0);
    Require(ORTA_SetOption(sid, 0xFFFFu, 0) >= 0);
    Require(ORTA_SetOption(sid, g.options, 1) >= 0);
    Require(ORTA_SetOption(sid, SuggestionRankingOption, g.ranking) == ORTA_RANKING_SPECIFIED);
    const int16_t temp = ORTA_CreateLex(sid, nullptr, 0x7878);
    Require(temp >= 0);
    for (const Entry &e : g.entries)
        if (ORTA_AddToLex(sid, temp, e.word.c_str(), e.action, e.other.c_str()) >= 0) reach->Got(kEntries);
    Require(ORTA_OpenLex(sid, MainDictionary().c_str(), 0) >= 0);

    const int32_t bufferSize = g.bufferSize;
    const int16_t maxCount = g.maxCount;
    std::unique_ptr<char[]> out(new char[static_cast<size_t>(bufferSize)]);
    std::unique_ptr<uint16_t[]> scores(new uint16_t[static_cast<size_t>(maxCount)]);
    const int16_t r =
        ORTA_Suggest(sid, g.word.c_str(), g.depth, out.get(), bufferSize, scores.get(), maxCount);
    Require(r == 0 || r == ORTA_ERR_BUFFER_TOO_SMALL || r == ORTA_ERR_NO_MEMORY);
    if (r == 0 && g.word.c_str()[0] != '\0') {
        reach->Got(kSuggested);
        if (g.ranking == ORTA_RANKING_BEST) reach->Got(kSuggestedBest);
    }
    if (r == 0 && bufferSize > 0) {
        // Terminated suggestions inside the buffer, then the empty one; at most maxCount, each a word
        // the engine can hold, scores between 0 and 100 and best first.
        const char *p = out.get();
        const char *end = out.get() + bufferSize;
        for (int16_t i = 0;; ++i) {
            const void *nul = memchr(p, '\0', static_cast<size_t>(end - p));
            Require(nul != nullptr);
            if (*p == '\0') break;
            Require(i < maxCount);
            Require(strlen(p) < ORTA_WORD_SIZE);
            Require(scores[i] <= 100 && (i == 0 || scores[i] <= scores[i - 1]));
            reach->Got(kListed);
            p = static_cast<const char *>(nul) + 1;
        }
    }
    Require(ORTA_CloseSession(sid) == 0);
}

}  // namespace

ORTA_FUZZ_TARGET(suggest_fuzz, Consume, Run, {"suggested for a word", orta_fuzz::kMainPath},
                 {"listed suggestions", orta_fuzz::kMainPath},
                 {"took entries into the temporary lexicon", orta_fuzz::kBranch},
                 {"suggested with the Best ranking", orta_fuzz::kBranch})

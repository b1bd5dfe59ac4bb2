// Fuzz target for the compressed lexicon reader: the input gives a budget and a few words to look up,
// then the file. Probe, open, lookups in both case modes, the commonness classes and a full visit must
// end with known result codes, never a crash, an overread or a hang; every word a visit offers must be
// one the lookup then finds, and every class is 0 to 99.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "fuzz/fuzz_files.h"
#include "fuzz/fuzz_input.h"
#include "lexicon/compressed_lexicon.h"

namespace {

using orta_fuzz::Require;
using orta_fuzz::WriteFile;

bool Known(int16_t r) {
    return r == IgnoreAction || r == ORTA_ERR_NOT_FOUND || r == ORTA_ERR_LEX_FORMAT;
}

struct Offers : orta::CLexCandidates {
    std::vector<std::string> words;
    void Offer(const char *word, int score) override {
        Require(score >= 1 && score <= 100);
        Require(strlen(word) <= 63);
        if (words.size() < 64) words.push_back(word);
    }
};

int AnyScore(const char *, const char *candidate) {
    return 1 + static_cast<int>(strlen(candidate) % 100);
}

struct Given {
    uint32_t budget = 0;
    std::vector<std::string> words;  // to look up; the first one also starts the visit
    std::string file;
};

enum Step { kOpened, kFound, kVisited, kWithinBudget, kClassed };

Given Consume(orta_fuzz::Input &in) {
    Given g;
    g.budget = in.Bool("no budget") ? 0 : in.Int<uint32_t>("budget", 1, 256);
    const int n = in.Count("word", 0, 6);
    for (int i = 0; i < n; ++i)
        g.words.push_back(in.String("word", 70));
    g.file = in.Rest("file");
    return g;
}

void Run(const Given &g, orta_fuzz::Reach *reach) {
    const std::string path = orta_fuzz::ScratchDir() + "/lex.clx";
    WriteFile(path, g.file);
    uint16_t language = 0;
    const int16_t probed = orta::CLex_Probe(path.c_str(), &language);
    Require(probed == 0 || probed == ORTA_ERR_LEX_FORMAT);

    orta::CLex lex;
    const int16_t opened = orta::CLex_Open(&lex, path.c_str(), g.budget);
    Require(opened == 0 || opened == ORTA_ERR_LEX_FORMAT || opened == ORTA_ERR_FILE_READ ||
            opened == ORTA_ERR_NO_MEMORY);
    if (opened == 0) {
        reach->Got(kOpened);
        if (g.budget != 0) reach->Got(kWithinBudget);
        for (const std::string &w : g.words) {
            const int16_t exact = orta::CLex_Lookup(&lex, w.c_str(), true);
            Require(Known(exact));
            Require(Known(orta::CLex_Lookup(&lex, w.c_str(), false)));
            if (exact == IgnoreAction) reach->Got(kFound);
        }
        const int16_t classes = orta::CLex_LoadCommonness(&lex);
        Require(classes == 0 || classes == ORTA_ERR_NOT_FOUND || classes == ORTA_ERR_LEX_FORMAT ||
                classes == ORTA_ERR_FILE_READ || classes == ORTA_ERR_NO_MEMORY);
        Require(orta::CLex_LoadCommonness(&lex) == classes);  // decided once
        for (const std::string &w : g.words) {
            const uint8_t c = orta::CLex_Commonness(&lex, w.c_str());
            Require(c <= 99 && (classes == 0 || c == 0));
            if (c != 0) reach->Got(kClassed);
        }
        Offers offers;
        orta::CLex_Visit(&lex, g.words.empty() ? "" : g.words[0].c_str(), 100, AnyScore, &offers);
        if (!offers.words.empty()) reach->Got(kVisited);
        // A word the visit decoded is in the lexicon, unless its segment is pushed out by the budget and
        // then cannot be loaded again (it could the first time, so it can again: same file).
        for (const std::string &w : offers.words) {
            Require(orta::CLex_Lookup(&lex, w.c_str(), true) == IgnoreAction);
            Require(orta::CLex_Commonness(&lex, w.c_str()) <= 99);
        }
    }
    orta::CLex_Close(&lex);
    unlink(path.c_str());
}

}  // namespace

ORTA_FUZZ_TARGET(compressed_lexicon_fuzz, Consume, Run, {"opened the lexicon", orta_fuzz::kMainPath},
                 {"found a word", orta_fuzz::kMainPath}, {"offered words from a visit", orta_fuzz::kMainPath},
                 {"opened it within a budget", orta_fuzz::kBranch},
                 {"gave a word its commonness class", orta_fuzz::kBranch})

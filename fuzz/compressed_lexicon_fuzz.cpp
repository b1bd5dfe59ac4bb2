// Fuzz target for the compressed lexicon reader: the input's first bytes choose a budget and a few words
// to look up; the rest is the file. Probe, open, lookups in both case modes and a full visit must end
// with known result codes, never a crash, an overread or a hang, and every word a visit offers must be
// one the lookup then finds.
#include <fuzzer/FuzzedDataProvider.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "fuzz/fuzz_files.h"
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzedDataProvider in(data, size);
    const uint32_t budget = in.ConsumeBool() ? 0 : in.ConsumeIntegralInRange<uint32_t>(1, 256);
    std::vector<std::string> words;
    const int n = in.ConsumeIntegralInRange(0, 6);
    for (int i = 0; i < n; ++i)
        words.push_back(in.ConsumeRandomLengthString(70));
    const std::string file = in.ConsumeRemainingBytesAsString();

    const std::string path = orta_fuzz::ScratchDir() + "/lex.clx";
    WriteFile(path, file);
    uint16_t language = 0;
    const int16_t probed = orta::CLex_Probe(path.c_str(), &language);
    Require(probed == 0 || probed == ORTA_ERR_LEX_FORMAT);

    orta::CLex lex;
    const int16_t opened = orta::CLex_Open(&lex, path.c_str(), budget);
    Require(opened == 0 || opened == ORTA_ERR_LEX_FORMAT || opened == ORTA_ERR_FILE_READ ||
            opened == ORTA_ERR_NO_MEMORY);
    if (opened == 0) {
        for (const std::string &w : words) {
            Require(Known(orta::CLex_Lookup(&lex, w.c_str(), true)));
            Require(Known(orta::CLex_Lookup(&lex, w.c_str(), false)));
        }
        Offers offers;
        orta::CLex_Visit(&lex, words.empty() ? "" : words[0].c_str(), 100, AnyScore, &offers);
        // A word the visit decoded is in the lexicon, unless its segment is pushed out by the budget and
        // then cannot be loaded again (it could the first time, so it can again: same file).
        for (const std::string &w : offers.words)
            Require(orta::CLex_Lookup(&lex, w.c_str(), true) == IgnoreAction);
    }
    orta::CLex_Close(&lex);
    unlink(path.c_str());
    return 0;
}

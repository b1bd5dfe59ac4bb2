// Fuzz target for suggestions: an arbitrary word at an arbitrary depth, under arbitrary suggestion
// options, against a small main dictionary and a temporary lexicon with change entries and
// exclusions from the input. The results must fit the buffer given (exactly sized), the list must end
// within it and hold at most the count asked for, and the scores must be in range and best first.
#include <fuzzer/FuzzedDataProvider.h>
#include <string.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/orta.h"
#include "fuzz/fuzz_files.h"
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzedDataProvider in(data, size);
    // The suggestion options and the split options that suggestions consult.
    const uint32_t options = in.ConsumeIntegral<uint32_t>() & 0xFFFFu;
    const uint32_t depth = in.ConsumeIntegralInRange<uint32_t>(0, 120);
    const int32_t bufferSize = in.ConsumeIntegralInRange<int32_t>(0, 2048);
    const int16_t maxCount = in.ConsumeIntegralInRange<int16_t>(0, 40);
    const int entries = in.ConsumeIntegralInRange(0, 6);
    const int16_t sid = ORTA_OpenSession();
    Require(sid >= 0);
    Require(ORTA_SetOption(sid, 0xFFFFu, 0) >= 0);
    Require(ORTA_SetOption(sid, options, 1) >= 0);
    const int16_t temp = ORTA_CreateLex(sid, nullptr, 0x7878);
    Require(temp >= 0);
    for (int i = 0; i < entries; ++i) {
        const std::string w = in.ConsumeRandomLengthString(70);
        const std::string o = in.ConsumeRandomLengthString(70);
        const uint16_t action =
            in.ConsumeBool() ? ExcludeAction : (in.ConsumeBool() ? AutoChange : IgnoreAction);
        ORTA_AddToLex(sid, temp, w.c_str(), action, o.c_str());
    }
    Require(ORTA_OpenLex(sid, MainDictionary().c_str(), 0) >= 0);
    const std::string word = in.ConsumeRemainingBytesAsString();

    std::unique_ptr<char[]> out(new char[static_cast<size_t>(bufferSize)]);
    std::unique_ptr<uint16_t[]> scores(new uint16_t[static_cast<size_t>(maxCount)]);
    const int16_t r = ORTA_Suggest(sid, word.c_str(), depth, out.get(), bufferSize, scores.get(), maxCount);
    Require(r == 0 || r == ORTA_ERR_BUFFER_TOO_SMALL || r == ORTA_ERR_NO_MEMORY);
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
            p = static_cast<const char *>(nul) + 1;
        }
    }
    Require(ORTA_CloseSession(sid) == 0);
    return 0;
}

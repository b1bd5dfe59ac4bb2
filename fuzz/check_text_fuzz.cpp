// Fuzz target for checking: arbitrary text checked word by word under arbitrary options against a
// small main dictionary and a temporary lexicon whose words and actions come from the input, with the
// changes a check dialog makes on the way (replace with the other word or a fuzzed text, delete the
// word, skip). Every result must be a known flag set or code, the block must stay within its capacity
// and every word and other word handed back must be terminated inside its buffer.
#include <string.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/orta.h"
#include "fuzz/fuzz_files.h"
#include "fuzz/fuzz_input.h"
#include "lexicon/compressed_writer.h"

namespace {

using orta_fuzz::Require;

constexpr size_t kMaxSteps = 512;
constexpr uint32_t kAllOptionBits = 0x1FFFF | IgnoreQuantities | IgnoreAddresses;
constexpr uint16_t kActions[] = {AutoChange,        AutoChangePreserveCase,
                                 ConditionalChange, ConditionalChangePreserveCase,
                                 IgnoreAction,      ExcludeAction};

// A main dictionary of everyday words, made once per process by the project's own writer.
const std::string &MainDictionary() {
    static const std::string path = [] {
        const std::vector<std::string> words = {
            "a",     "an",    "and",   "the",   "of",    "to",   "in",     "is",    "it",   "with",
            "salt",  "sugar", "flour", "egg",   "eggs",  "milk", "butter", "bake",  "mix",  "stir",
            "rock",  "roll",  "well",  "known", "self",  "made", "cannot", "can",   "not",  "don't",
            "Paris", "USA",   "NASA",  "ice",   "cream", "cake", "cakes",  "lemon", "tart", "pie",
        };
        std::string image, error;
        orta::CLexWriteStats stats;
        Require(orta::BuildCLex(words, {}, &image, &stats, &error));
        const std::string file = orta_fuzz::ScratchDir() + "/main.clx";
        Require(orta::WriteCLexFile(file, image, &error));
        return file;
    }();
    return path;
}

bool KnownCheckResult(int16_t r) {
    if (r >= 0) return (static_cast<uint16_t>(r) & ~0xFFu) == 0;
    return r == ORTA_ERR_BAD_SESSION || r == ORTA_ERR_BAD_BLOCK || r == ORTA_ERR_BUFFER_TOO_SMALL;
}

bool Terminated(const char *buffer, size_t size) {
    return memchr(buffer, '\0', size) != nullptr;
}

struct Entry {
    std::string word, other;
    uint16_t action;
};

struct Given {
    uint32_t options = 0;
    int16_t wordSize = 1, otherSize = 1;
    std::vector<Entry> entries;  // of the temporary lexicon
    std::vector<uint8_t> moves;  // what to do after each word reported (modulo 4, as in the switch)
    std::string replacement;
    std::string text;
};

enum Step { kChecked, kMisspelled, kEntries, kChanged, kAutoChange, kDoubled, kLong };

Given Consume(orta_fuzz::Input &in) {
    Given g;
    g.options = in.Int<uint32_t>("options") & kAllOptionBits;
    g.wordSize = in.Int<int16_t>("word size", 1, 80);
    g.otherSize = in.Int<int16_t>("other size", 1, 80);
    g.entries.resize(static_cast<size_t>(in.Count("word", 0, 8)));
    for (Entry &e : g.entries) {
        e.word = in.String("word", 70);
        e.other = in.String("other", 70);
        e.action = kActions[in.Int<size_t>("action", 0, 5)];
    }
    g.moves = in.Bytes("moves", kMaxSteps);
    g.replacement = in.String("replacement", 80);
    g.text = in.Rest("text");
    return g;
}

void Run(const Given &g, orta_fuzz::Reach *reach) {
    const int16_t sid = ORTA_OpenSession();
    Require(sid >= 0);
    Require(ORTA_SetOption(sid, kAllOptionBits, 0) >= 0);
    Require(ORTA_SetOption(sid, g.options, 1) >= 0);
    const int16_t temp = ORTA_CreateLex(sid, nullptr, 0x7878);
    Require(temp >= 0);
    for (const Entry &e : g.entries) {
        const int16_t r = ORTA_AddToLex(sid, temp, e.word.c_str(), e.action, e.other.c_str());
        Require(r >= 0 || r == ORTA_ERR_NO_MEMORY || r == ORTA_ERR_UNKNOWN_ACTION);
        if (r >= 0) reach->Got(kEntries);
    }
    Require(ORTA_OpenLex(sid, MainDictionary().c_str(), 0) >= 0);

    // The caller's buffer with room to grow, exactly sized so that a write past it is reported.
    const std::string &text = g.text;
    const std::vector<uint8_t> &moves = g.moves;
    const uint32_t length = static_cast<uint32_t>(text.size());
    const uint32_t capacity = length + 256;
    std::unique_ptr<char[]> buffer(new char[capacity + 1]);
    memcpy(buffer.get(), text.data(), length);
    buffer[length] = '\0';
    const int16_t blk = ORTA_OpenBlock(sid, buffer.get(), length, capacity, 0);
    Require(blk >= 0 || blk == ORTA_ERR_NO_MEMORY);
    if (blk >= 0) {
        std::unique_ptr<char[]> word(new char[static_cast<size_t>(g.wordSize)]);
        std::unique_ptr<char[]> other(new char[static_cast<size_t>(g.otherSize)]);
        for (size_t step = 0; step <= moves.size(); ++step) {
            const int16_t r = ORTA_CheckBlock(sid, blk, word.get(), g.wordSize, other.get(), g.otherSize);
            Require(KnownCheckResult(r));
            if (r < 0 || r == ORTA_RESULT_END_OF_BLOCK) break;
            Require(Terminated(word.get(), static_cast<size_t>(g.wordSize)));
            Require(Terminated(other.get(), static_cast<size_t>(g.otherSize)));
            reach->Got(kChecked);
            if (r & ORTA_RESULT_MISSPELLED) reach->Got(kMisspelled);
            if (r & ORTA_RESULT_AUTO_CHANGE) reach->Got(kAutoChange);
            if (r & ORTA_RESULT_DOUBLED_WORD) reach->Got(kDoubled);
            // Only plain and long words are reported, a long one as misspelled alone; the word lies at the
            // cursor or after it.
            uint32_t start = 0, extent = 0, at = 0, now = 0;
            const int16_t kind = ORTA_GetBlockWordExtent(sid, blk, &start, &extent);
            Require(ORTA_GetBlockInfo(sid, blk, &now, nullptr, &at, nullptr) == 0);
            Require(kind == ORTA_WORD_PLAIN || kind == ORTA_WORD_LONG);
            Require(start >= at && extent >= 1 && start + extent <= now);
            if (kind == ORTA_WORD_LONG) {
                Require(r == ORTA_RESULT_MISSPELLED);
                reach->Got(kLong);
            }
            const uint8_t move = step < moves.size() ? moves[step] : 0;
            int16_t changed = 0;
            switch (move % 4) {
                case 0:
                    changed = ORTA_NextBlockWord(sid, blk);
                    break;
                case 1:
                    changed = ORTA_ReplaceBlockWord(sid, blk, other.get());
                    break;
                case 2:
                    changed = ORTA_ReplaceBlockWord(sid, blk, g.replacement.c_str());
                    break;
                case 3: {
                    char deleted[128];
                    const int32_t at = ORTA_DelBlockWord(sid, blk, deleted, sizeof deleted);
                    changed = at >= 0 ? 0 : static_cast<int16_t>(at);
                    if (at >= 0) Require(Terminated(deleted, sizeof deleted));
                    break;
                }
            }
            Require(changed >= 0 || changed == ORTA_ERR_BUFFER_TOO_SMALL || changed == ORTA_ERR_NOT_FOUND ||
                    changed == ORTA_ERR_FAILED);
            if (changed >= 0 && move % 4 != 0) reach->Got(kChanged);
            // A replacement that did not fit leaves the word; skip it so that the walk moves on.
            if (changed < 0) ORTA_NextBlockWord(sid, blk);
            uint32_t len = 0, cap = 0, cursor = 0, words = 0;
            Require(ORTA_GetBlockInfo(sid, blk, &len, &cap, &cursor, &words) == 0);
            Require(len <= cap && cursor <= len && cap == capacity);
        }
        Require(ORTA_CloseBlock(sid, blk) == 0);
    }
    Require(ORTA_CloseSession(sid) == 0);
}

}  // namespace

ORTA_FUZZ_TARGET(check_text_fuzz, Consume, Run, {"checked a word", orta_fuzz::kMainPath},
                 {"reported a misspelling", orta_fuzz::kMainPath},
                 {"took entries into the temporary lexicon", orta_fuzz::kBranch},
                 {"changed the text", orta_fuzz::kBranch}, {"reported an auto change", orta_fuzz::kBranch},
                 {"reported a doubled word", orta_fuzz::kBranch},
                 {"reported a long word", orta_fuzz::kBranch})

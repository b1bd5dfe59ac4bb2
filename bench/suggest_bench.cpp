// Measures ORTA_Suggest on a built main dictionary: mean time per word over a few thousand misspellings
// at depths 50 and 100, with and without phonetic suggestions, the segments the key pre-test lets through
// and how often the intended word comes back, beside a peer run alongside (the typographical score over
// every word of the list in memory). Prints figures; asserts nothing.
//
// Each configuration runs twice on a freshly opened dictionary: "cold" while segments load from disk,
// "warm" once they are all in memory.
//
//   suggest_bench [DICTIONARY [WORDLIST [COUNT]]]
// DICTIONARY defaults to $ORTA_DICTS/am.lex, else the dicts folder of this build; WORDLIST to Debian's
// /usr/share/dict/american-english; COUNT (misspellings) to 2000. The misspellings are made from the
// list's words by deterministic edits (drop, double, swap or replace one letter), keeping only those the
// dictionary does not hold.

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "engine/engine_int.h"
#include "engine/orta.h"
#include "engine/orta_chars.h"
#include "engine/suggest_int.h"
#include "lexicon/compressed_lexicon.h"
#include "lexicon/compressed_writer.h"
#include "lexicon/lexicon_int.h"
#include "platform/text/cp1252.h"

namespace {

using orta::bench::AllSmallLetters;
using orta::bench::Clock;
using orta::bench::DefaultDictionary;
using orta::bench::EditKind;
using orta::bench::EditOnce;
using orta::bench::ReadList;
using orta::bench::Seconds;

constexpr int16_t kMaxCount = 16;  // what the check controller asks for
constexpr size_t kBufferSize = kMaxCount * ORTA_WORD_SIZE + 1;

struct Misspelling {
    std::string wrong, intended;
};

// Words of 4 to 12 small letters, each changed by one edit in turn: drop a letter, double one, swap two
// neighbours, replace one by another letter. An edit that gives a dictionary word is passed over.
std::vector<Misspelling> MakeMisspellings(const std::vector<std::string> &list, size_t count, int16_t sid,
                                          int16_t lex) {
    std::vector<std::string> candidates;
    for (const std::string &w : list)
        if (w.size() >= 4 && w.size() <= 12 && AllSmallLetters(w)) candidates.push_back(w);
    std::mt19937 random(20261222);
    std::vector<Misspelling> out;
    for (size_t attempt = 0; out.size() < count && !candidates.empty() && attempt < count * 10; ++attempt) {
        const std::string &w = candidates[random() % candidates.size()];
        std::string m = EditOnce(w, static_cast<EditKind>(attempt % 4), random);
        char other[ORTA_WORD_SIZE];
        if (m == w || ORTA_FindLexWord(sid, lex, m.c_str(), other, sizeof other) >= 0) continue;
        out.push_back({m, w});
    }
    return out;
}

struct Run {
    double coldMs = 0, warmMs = 0;  // mean per word: first pass (segments load), second pass
    double firstRate = 0, foundRate = 0;
};

// Suggestions for every misspelling, twice, on a freshly opened dictionary.
Run Measure(const std::string &dictionary, const std::vector<Misspelling> &words, uint32_t depth,
            bool phonetic) {
    Run r;
    const int16_t sid = ORTA_OpenSession();
    ORTA_SetOption(sid, PhoneticSuggestions, phonetic ? 1 : 0);
    const int16_t lex = ORTA_OpenLex(sid, dictionary.c_str(), 0);
    if (lex < 0) {
        fprintf(stderr, "suggest_bench: cannot open %s (%d)\n", dictionary.c_str(), lex);
        exit(1);
    }
    char buffer[kBufferSize];
    uint16_t scores[kMaxCount];
    size_t first = 0, found = 0;
    for (int pass = 0; pass < 2; ++pass) {
        const Clock::time_point start = Clock::now();
        for (const Misspelling &m : words) {
            ORTA_Suggest(sid, m.wrong.c_str(), depth, buffer, sizeof buffer, scores, kMaxCount);
            if (pass == 1) {
                int place = 0;
                for (const char *p = buffer; *p; p += strlen(p) + 1, ++place) {
                    if (m.intended != p) continue;
                    ++found;
                    if (place == 0) ++first;
                    break;
                }
            }
        }
        const double ms = Seconds(start) * 1000.0 / static_cast<double>(words.size());
        (pass == 0 ? r.coldMs : r.warmMs) = ms;
    }
    r.firstRate = 100.0 * static_cast<double>(first) / static_cast<double>(words.size());
    r.foundRate = 100.0 * static_cast<double>(found) / static_cast<double>(words.size());
    ORTA_CloseSession(sid);
    return r;
}

// The segments whose key passes the pre-test for the word: what one suggestion searches.
double MeanSegmentsSearched(const orta::CLex &c, const std::vector<Misspelling> &words, int depth,
                            bool phonetic) {
    size_t total = 0;
    for (const Misspelling &m : words) {
        char head[4];
        StrCopy(head, m.wrong.c_str(), sizeof head);
        for (uint32_t i = 0; i < c.count; ++i) {
            if (orta::CLex_IsShortWord(c.index[i])) continue;
            char key[4] = {static_cast<char>(c.index[i].key[0]), static_cast<char>(c.index[i].key[1]),
                           static_cast<char>(c.index[i].key[2]), 0};
            const bool typo = orta::TypoScore(head, key) >= 100 - depth;
            const bool sound = phonetic && orta::PhoneticScore(head, key) >= 100 - depth;
            total += typo || sound;
        }
    }
    return static_cast<double>(total) / static_cast<double>(words.size());
}

// The peer: every word of the list scored against the misspelling in memory, the best 16 kept.
double PeerMs(const std::vector<std::string> &list, const std::vector<Misspelling> &words) {
    const Clock::time_point start = Clock::now();
    size_t sink = 0;
    for (const Misspelling &m : words) {
        orta::CandidateList best;
        best.Allocate(kMaxCount);
        for (const std::string &w : list) {
            const int s = orta::TypoScore(m.wrong.c_str(), w.c_str());
            if (s >= 1) best.Offer(w.c_str(), s);
        }
        sink += static_cast<size_t>(best.count());
    }
    const double ms = Seconds(start) * 1000.0 / static_cast<double>(words.size());
    if (sink == 0) printf("(no candidates at all)\n");
    return ms;
}

}  // namespace

int main(int argc, char **argv) {
    const std::string dictionary = argc > 1 ? argv[1] : DefaultDictionary();
    const std::string listPath = argc > 2 ? argv[2] : "/usr/share/dict/american-english";
    const size_t count = argc > 3 ? static_cast<size_t>(atol(argv[3])) : 2000;
    const std::vector<std::string> list = ReadList(listPath);
    if (list.empty()) {
        fprintf(stderr, "suggest_bench: no words in %s\n", listPath.c_str());
        return 1;
    }

    const int16_t sid = ORTA_OpenSession();
    const int16_t lex = ORTA_OpenLex(sid, dictionary.c_str(), 0);
    if (lex < 0) {
        fprintf(stderr, "suggest_bench: cannot open %s (%d)\n", dictionary.c_str(), lex);
        return 1;
    }
    const std::vector<Misspelling> words = MakeMisspellings(list, count, sid, lex);
    const orta::CLex &c = *orta::CheckSession("bench", sid)->lexicons[lex]->compressed;
    uint32_t segments = 0;
    for (uint32_t i = 0; i < c.count; ++i)
        segments += !orta::CLex_IsShortWord(c.index[i]);

    printf("dictionary   %s (%u segments)\n", dictionary.c_str(), segments);
    printf("misspellings %zu, made from %s by dropping, doubling, swapping or replacing one letter\n",
           words.size(), listPath.c_str());
    printf("at most %d suggestions a word; times are means per word\n\n", kMaxCount);
    printf("%-6s %-22s %10s %10s %12s %9s %9s\n", "depth", "scores", "cold ms", "warm ms", "segments",
           "first %", "top16 %");
    double warm50 = 0;
    for (const uint32_t depth : {50u, 100u}) {
        for (const bool phonetic : {false, true}) {
            const Run r = Measure(dictionary, words, depth, phonetic);
            if (depth == 50 && !phonetic) warm50 = r.warmMs;
            printf("%-6u %-22s %10.3f %10.3f %12.1f %9.1f %9.1f\n", depth,
                   phonetic ? "typographical+phonetic" : "typographical", r.coldMs, r.warmMs,
                   MeanSegmentsSearched(c, words, static_cast<int>(depth), phonetic), r.firstRate,
                   r.foundRate);
        }
    }
    ORTA_CloseSession(sid);

    const double peer = PeerMs(list, words);
    printf("\npeer: typographical score over all %zu words in memory, no pre-test: %.3f ms a word\n",
           list.size(), peer);
    printf("speedup of depth 50 (typographical, warm) over the peer: %.1fx\n", peer / warm50);
    return 0;
}

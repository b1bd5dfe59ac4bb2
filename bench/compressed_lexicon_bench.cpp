// Measures a built main dictionary (by default the American English one): its size against the plain
// word list, its words and segments, how long opening takes, and lookups per second (hits and misses,
// exact and without case, with and without a memory budget), beside two in-memory peers measured on the
// same words in the same run: a hash set and a sorted array. Prints figures; asserts nothing.
//
//   compressed_lexicon_bench [DICTIONARY [WORDLIST]]
// DICTIONARY defaults to $ORTA_DICTS/am.lex, else the dicts folder of this build; WORDLIST to Debian's
// /usr/share/dict/american-english.

#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "bench/bench_support.h"
#include "engine/orta.h"
#include "engine/orta_chars.h"
#include "lexicon/compressed_lexicon.h"
#include "lexicon/compressed_writer.h"
#include "platform/text/cp1252.h"

namespace {

using orta::bench::Clock;
using orta::bench::DefaultDictionary;
using orta::bench::ReadList;
using orta::bench::Seconds;

long long FileSize(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

// Runs lookups over words until at least minSeconds have passed; lookups per second. Counts the
// results that matched `expect` so that the work cannot be optimised away and a wrong answer shows.
template <typename Lookup>
double Rate(const std::vector<std::string> &words, Lookup lookup, size_t *mismatches) {
    constexpr double kMinSeconds = 0.3;
    size_t done = 0;
    *mismatches = 0;
    const Clock::time_point start = Clock::now();
    double elapsed = 0;
    do {
        for (const std::string &w : words)
            if (!lookup(w)) ++*mismatches;
        done += words.size();
        elapsed = Seconds(start);
    } while (elapsed < kMinSeconds);
    return static_cast<double>(done) / elapsed;
}

void Row(const char *what, double rate, size_t mismatches, double peer = 0) {
    printf("  %-44s %12.0f /s", what, rate);
    if (peer > 0) printf("   %5.2fx the hash set", rate / peer);
    if (mismatches) printf("   (%zu wrong answers!)", mismatches);
    printf("\n");
}

}  // namespace

int main(int argc, char **argv) {
    const std::string dictionary = argc > 1 ? argv[1] : DefaultDictionary();
    const std::string list = argc > 2 ? argv[2] : "/usr/share/dict/american-english";

    orta::CLex lex;
    if (orta::CLex_Open(&lex, dictionary.c_str(), 0) != 0) {
        fprintf(stderr, "cannot open %s (build the dictionaries with dicts/build.sh)\n", dictionary.c_str());
        return 1;
    }
    std::vector<std::string> words = ReadList(list);
    if (words.empty()) {
        fprintf(stderr, "cannot read the word list %s\n", list.c_str());
        return 1;
    }
    // Text asks for words in no order: lookups run over the list shuffled.
    std::shuffle(words.begin(), words.end(), std::mt19937(1234));

    // ---- Size and shape
    uint32_t shortWords = 0, segments = 0, largest = 0, largestWords = 0;
    uint64_t wordCount = 0;
    for (uint32_t i = 0; i < lex.count; ++i) {
        if (orta::CLex_IsShortWord(lex.index[i])) {
            ++shortWords;
            ++wordCount;
            continue;
        }
        ++segments;
        if (orta::loadSeg(&lex, i) != 0) continue;
        wordCount += lex.index[i].wordCount;
        if (lex.index[i].size > largest) {
            largest = lex.index[i].size;
            largestWords = lex.index[i].wordCount;
        }
    }
    const long long fileSize = FileSize(dictionary), listSize = FileSize(list);
    printf("dictionary %s\n", dictionary.c_str());
    printf("  file size                 %10lld bytes\n", fileSize);
    printf("  plain word list           %10lld bytes (%s)\n", listSize, list.c_str());
    printf("  file / list               %10.3f\n",
           static_cast<double>(fileSize) / static_cast<double>(listSize));
    printf("  words                     %10llu (%u short words in the index)\n",
           static_cast<unsigned long long>(wordCount), shortWords);
    printf("  bytes per word            %10.2f\n",
           static_cast<double>(fileSize) / static_cast<double>(wordCount));
    printf("  segments                  %10u\n", segments);
    printf("  largest segment           %10u bytes, %u words\n", largest, largestWords);
    printf("  suffixes                  %10u simple, %u extended\n", lex.simple.count, lex.extended.count);

    // ---- Open
    {
        constexpr int kOpens = 200;
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < kOpens; ++i) {
            orta::CLex again;
            orta::CLex_Open(&again, dictionary.c_str(), 0);
        }
        printf("  open (tables only)        %10.1f us\n", Seconds(start) / kOpens * 1e6);
        // What an open keeps: the index records, the loaded-segment list, the suffix tables and the
        // segment checksums (the record itself aside).
        const size_t kept = size_t{lex.count} * (sizeof(orta::CLexIndexRecord) + sizeof(uint32_t)) +
                            (lex.checksums ? size_t{lex.count} * sizeof(uint32_t) : 0) +
                            (lex.simple.starts ? lex.simple.starts[lex.simple.count] : 0) +
                            (lex.extended.starts ? lex.extended.starts[lex.extended.count] : 0) +
                            (lex.simple.count + lex.extended.count + 2u) * sizeof(uint32_t);
        printf("  memory after open         %10zu bytes (+ %zu of the record)\n", kept, sizeof(orta::CLex));
        orta::CLex cold;
        orta::CLex_Open(&cold, dictionary.c_str(), 0);
        const Clock::time_point first = Clock::now();
        for (const std::string &w : words)
            orta::CLex_Lookup(&cold, w.c_str(), true);
        printf("  first pass over the list  %10.1f ms (every segment read from disk once)\n",
               Seconds(first) * 1e3);
    }

    // ---- Commonness classes, when the file has them: read, checked and decoded on the first question.
    if (lex.commonnessAt != 0) {
        constexpr int kLoads = 20;
        const Clock::time_point start = Clock::now();
        int16_t result = 0;
        for (int i = 0; i < kLoads; ++i) {
            orta::CLex again;
            orta::CLex_Open(&again, dictionary.c_str(), 0);
            result = orta::CLex_LoadCommonness(&again);
        }
        printf("  open and load commonness  %10.1f us (%s)\n", Seconds(start) / kLoads * 1e6,
               result == 0 ? "loaded" : "unavailable");
        if (result == 0 && orta::CLex_LoadCommonness(&lex) == 0) {
            printf(
                "  commonness section        %10u bytes (%.2f bits a word), %u classes\n",
                static_cast<unsigned>(lex.commonnessSize + orta::clex::kCommonnessHeadSize +
                                      orta::clex::kSectionHeaderSize),
                8.0 *
                    (lex.commonnessSize + orta::clex::kCommonnessHeadSize + orta::clex::kSectionHeaderSize) /
                    lex.commonnessWords,
                lex.classCount);
            printf("  memory for the classes    %10zu bytes\n",
                   size_t{lex.commonnessWords} + (size_t{lex.count} + 1) * sizeof(uint32_t));
            size_t wrong = 0;
            const double rate = Rate(
                words, [&](const std::string &w) { return orta::CLex_Commonness(&lex, w.c_str()) != 0; },
                &wrong);
            printf("  class of a word           %10.0f /s (%zu words of the list without a class)\n", rate,
                   wrong);
        }
    }

    // ---- Lookups
    auto small = [](std::string w) {
        for (char &c : w)
            c = static_cast<char>(ToSmallLetter(static_cast<uint8_t>(c)));
        return w;
    };
    std::unordered_set<std::string> smallWords;
    for (const std::string &w : words)
        smallWords.insert(small(w));
    const std::unordered_set<std::string> set(words.begin(), words.end());
    std::vector<std::string> sorted(words.begin(), words.end());
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::string> misses, upper, upperMisses;
    for (const std::string &w : words) {
        if (!set.count(w + "q")) misses.push_back(w + "q");
        std::string u = w;
        for (char &c : u)
            c = static_cast<char>(ToCapitalLetter(static_cast<uint8_t>(c)));
        upper.push_back(u);
        // A miss without case must not be a listed word in another case ("IRA" + "Q" is "Iraq").
        if (!smallWords.count(small(u + "Q"))) upperMisses.push_back(u + "Q");
    }
    printf("lookups in random order (%zu hits, %zu misses; all segments loaded)\n", words.size(),
           misses.size());
    size_t bad = 0;
    auto found = [](orta::CLex *l, bool exact) {
        return [l, exact](const std::string &w) {
            return orta::CLex_Lookup(l, w.c_str(), exact) == IgnoreAction;
        };
    };
    auto absent = [](orta::CLex *l, bool exact) {
        return [l, exact](const std::string &w) {
            return orta::CLex_Lookup(l, w.c_str(), exact) == ORTA_ERR_NOT_FOUND;
        };
    };
    const double setHit = Rate(
        words, [&](const std::string &w) { return set.count(w) == 1; }, &bad);
    Row("peer: hash set, hits", setHit, bad);
    const double setMiss = Rate(
        misses, [&](const std::string &w) { return set.count(w) == 0; }, &bad);
    Row("peer: hash set, misses", setMiss, bad);
    double rate = Rate(
        words, [&](const std::string &w) { return std::binary_search(sorted.begin(), sorted.end(), w); },
        &bad);
    Row("peer: sorted array, hits", rate, bad, setHit);
    rate = Rate(words, found(&lex, true), &bad);
    Row("exact, hits", rate, bad, setHit);
    rate = Rate(misses, absent(&lex, true), &bad);
    Row("exact, misses", rate, bad, setMiss);
    rate = Rate(upper, found(&lex, false), &bad);
    Row("without case, hits (capitals)", rate, bad, setHit);
    rate = Rate(upperMisses, absent(&lex, false), &bad);
    Row("without case, misses (capitals)", rate, bad, setMiss);

    // ---- With a budget: segments are read again as they are pushed out.
    for (uint32_t budget : {256u * 1024u, 64u * 1024u, 16u * 1024u}) {
        orta::CLex limited;
        if (orta::CLex_Open(&limited, dictionary.c_str(), budget) != 0) continue;
        char label[64];
        snprintf(label, sizeof label, "exact, hits, budget %u KiB", budget / 1024);
        rate = Rate(words, found(&limited, true), &bad);
        Row(label, rate, bad, setHit);
    }
    return 0;
}

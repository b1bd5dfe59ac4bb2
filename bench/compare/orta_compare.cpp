// ORTA's side of the side-by-side benchmark that bench/run.sh runs against the peers' program
// (peer_compare.cpp): one task per process, one "RESULT key=value..." line on standard output.
//
//   orta_compare_bench DICTIONARY [--set OPTION]... [--ranking specified|best] [--weight N=V]... [--show] open
//   orta_compare_bench DICTIONARY [--set OPTION]... [--ranking specified|best] [--weight N=V]... [--show] check CORPUS
//   orta_compare_bench DICTIONARY [--set OPTION]... [--ranking specified|best] [--weight N=V]... [--show] suggest MISSPELLINGS
//                      DEPTH [STRIDE]
//
// open: time and resident-memory growth of opening a session and the dictionary. check: the whole UTF-8
// CORPUS as one block walked with ORTA_CheckBlock at the session's options (after a warm-up walk over
// its first tenth), in nanoseconds per word of the corpus as every checker is given it (ProseWords).
// suggest: ORTA_Suggest at DEPTH for each misspelling (every STRIDE-th) (after a warm-up over the first 20),
// with where the correct word came among the first ten; --show adds a line for each misspelling whose
// correct word did not come first: "MISS<TAB>misspelling<TAB>place (0: not in the ten)<TAB>corrections
// <TAB>suggestions", the suggestions separated by spaces. --ranking sets SuggestionRankingOption (the
// line "RANKING name set=0" says the engine did not take it).
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "bench/compare/compare_common.h"
#include "bench/compare/orta_walk.h"
#include "bench/ranking/best_weights.h"
#include "bench/ranking/set_ranking.h"
#include "engine/orta.h"
#include "engine/suggest_int.h"
#include "platform/text/cp1252.h"

namespace {

using orta::bench::Clock;
using orta::bench::Seconds;
using orta::bench::Walk;

int Fail(const char *what, int code) {
    fprintf(stderr, "orta_compare_bench: %s: %s\n", what, ORTA_ResultName(code));
    return 2;
}

int Check(int16_t sid, const std::string &corpus) {
    std::string utf8;
    if (!orta::bench::ReadWhole(corpus, &utf8)) {
        fprintf(stderr, "orta_compare_bench: cannot read %s\n", corpus.c_str());
        return 2;
    }
    const size_t words = orta::bench::ProseWords(utf8).size();
    std::string bytes = orta::text::FromUtf8(utf8).bytes;
    const auto length = static_cast<uint32_t>(bytes.size());
    bytes.push_back('\0');
    // Warm-up over the first tenth, cut at a blank so that no word is split.
    size_t tenth = bytes.size() / 10;
    while (tenth < length && bytes[tenth] != ' ' && bytes[tenth] != '\n')
        ++tenth;
    std::string head = bytes.substr(0, tenth);
    head.push_back('\0');
    if (Walk(sid, head.data(), static_cast<uint32_t>(tenth)) < 0) return Fail("warm-up", -1);
    const Clock::time_point start = Clock::now();
    const long reported = Walk(sid, bytes.data(), length);
    const double elapsed = Seconds(start);
    if (reported < 0) return Fail("check", static_cast<int>(reported));
    printf("RESULT ns_per_word=%.2f words=%zu reported=%ld\n", elapsed * 1e9 / static_cast<double>(words),
           words, reported);
    return 0;
}

// The words of a suggestion list: terminated strings up to an empty one.
std::vector<std::string> ListWords(const char *list, size_t size) {
    std::vector<std::string> words;
    size_t at = 0;
    while (at < size && list[at]) {
        const std::string w(list + at);
        words.push_back(orta::text::Cp1252ToUtf8(w));
        at += w.size() + 1;
    }
    return words;
}

// Why the correct word of a miss did not come first (see the file comment).
struct MissKinds {
    long notFirst = 0, notInLexicon = 0, notVisited = 0, scoreZero = 0, inTopTen = 0, beyondTen = 0;
    void Print() const {
        printf(
            "MISSES not_first=%ld two_words_or_not_in_lexicon=%ld segment_not_visited=%ld score_zero=%ld "
            "outranked_in_top10=%ld outranked_beyond_top10=%ld\n",
            notFirst, notInLexicon, notVisited, scoreZero, inTopTen, beyondTen);
    }
};

void Classify(int16_t sid, int16_t lex, const std::string &wrong, const std::string &rightUtf8, int rank,
              uint32_t depth, MissKinds *kinds) {
    ++kinds->notFirst;
    std::string right;
    char other[ORTA_WORD_SIZE];
    if (rightUtf8.find(' ') != std::string::npos || !orta::text::Utf8ToCp1252Exact(rightUtf8, &right) ||
        ORTA_FindLexWord(sid, lex, right.c_str(), other, sizeof other) < 0) {
        ++kinds->notInLexicon;
        return;
    }
    const bool phonetic = ORTA_GetOption(sid, PhoneticSuggestions) > 0;
    const int bar = 100 - static_cast<int>(depth);
    if (right.size() >= 3) {
        const std::string head = wrong.substr(0, 3), key = right.substr(0, 3);
        if (orta::TypoScore(head.c_str(), key.c_str()) < bar &&
            !(phonetic && orta::PhoneticScore(head.c_str(), key.c_str()) >= bar)) {
            ++kinds->notVisited;
            return;
        }
    }
    if (orta::TypoScore(wrong.c_str(), right.c_str()) < 1 &&
        !(phonetic && orta::PhoneticScore(wrong.c_str(), right.c_str()) >= 1)) {
        ++kinds->scoreZero;
        return;
    }
    ++(rank >= 2 ? kinds->inTopTen : kinds->beyondTen);
}

std::string Joined(const std::vector<std::string> &words, const char *between) {
    std::string out;
    for (const std::string &w : words)
        out += (out.empty() ? "" : between) + w;
    return out;
}

int Suggest(int16_t sid, int16_t lex, const std::string &path, uint32_t depth, int stride, bool show) {
    const std::vector<orta::bench::Misspelling> list = orta::bench::ReadMisspellings(path, stride);
    constexpr int16_t kCount = orta::bench::kSuggestCount;
    std::vector<char> buffer(kCount * ORTA_WORD_SIZE + 1);
    uint16_t scores[kCount];
    std::vector<std::string> words(list.size());
    for (size_t i = 0; i < list.size(); ++i)
        if (!orta::text::Utf8ToCp1252Exact(list[i].wrong, &words[i])) words[i].clear();
    for (size_t i = 0; i < list.size() && i < 20; ++i)
        ORTA_Suggest(sid, words[i].c_str(), depth, buffer.data(), static_cast<int32_t>(buffer.size()), scores,
                     kCount);
    orta::bench::SuggestTally tally;
    std::vector<int> ranks(list.size());
    std::vector<std::string> misses;
    for (size_t i = 0; i < list.size(); ++i) {
        const Clock::time_point start = Clock::now();
        const int16_t r = ORTA_Suggest(sid, words[i].c_str(), depth, buffer.data(),
                                       static_cast<int32_t>(buffer.size()), scores, kCount);
        const double elapsed = Seconds(start);
        if (r < 0) return Fail("suggest", r);
        const std::vector<std::string> got = ListWords(buffer.data(), buffer.size());
        ranks[i] = orta::bench::RankOf(list[i], got);
        tally.Add(elapsed, ranks[i]);
        if (show && ranks[i] != 1)
            misses.push_back("MISS\t" + list[i].wrong + "\t" + std::to_string(ranks[i]) + "\t" +
                             Joined(list[i].right, "|") + "\t" + Joined(got, " "));
    }
    tally.Print();
    for (const std::string &m : misses)
        printf("%s\n", m.c_str());
    MissKinds kinds;
    for (size_t i = 0; i < list.size(); ++i)
        if (ranks[i] != 1) Classify(sid, lex, words[i], list[i].right[0], ranks[i], depth, &kinds);
    kinds.Print();
    return 0;
}

int Usage() {
    fputs(
        "usage: orta_compare_bench DICTIONARY [--set OPTION]... [--ranking specified|best] [--show]\n"
        "       [--weight NAME=VALUE]... (a weight of the Best ranking: engine/suggest_int.h)\n"
        "                          open | check CORPUS | suggest LIST DEPTH [STRIDE]\n",
        stderr);
    return 2;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 3) return Usage();
    const std::string dictionary = argv[1];
    uint32_t set = 0;
    int ranking = ORTA_RANKING_SPECIFIED;
    const char *rankingName = "specified";
    bool show = false;
    int i = 2;
    for (;;) {
        const std::string flag = i < argc ? argv[i] : "";
        if (flag == "--show") {
            show = true;
            ++i;
            continue;
        }
        if (i + 1 >= argc || (flag != "--set" && flag != "--ranking" && flag != "--weight")) break;
        if (flag == "--weight") {
            if (!orta::bench::SetBestWeight(argv[i + 1])) return Usage();
        } else if (flag == "--set") {
            const uint32_t bit = ORTA_OptionBit(argv[i + 1]);
            if (!bit) return Usage();
            set |= bit;
        } else {
            ranking = orta::bench::RankingByName(argv[i + 1]);
            rankingName = argv[i + 1];
            if (ranking < 0) return Usage();
        }
        i += 2;
    }
    if (i >= argc) return Usage();
    const std::string task = argv[i++];

    const long rssBefore = orta::bench::ResidentKiB();
    const Clock::time_point start = Clock::now();
    const int16_t sid = ORTA_OpenSession();
    if (sid < 0) return Fail("open session", sid);
    const int16_t lex = ORTA_OpenLex(sid, dictionary.c_str(), 0);
    if (lex < 0) return Fail("open dictionary", lex);
    const double openSeconds = Seconds(start);
    const long rssOpen = orta::bench::ResidentKiB() - rssBefore;
    if (set) ORTA_SetOption(sid, set, 1);
    if (!orta::bench::SetRanking(sid, ranking)) printf("RANKING %s set=0\n", rankingName);

    int status = 0;
    if (task == "open" && i == argc) {
        printf("RESULT open_ms=%.3f rss_kib=%ld\n", openSeconds * 1e3, rssOpen);
    } else if (task == "check" && i + 1 == argc) {
        status = Check(sid, argv[i]);
    } else if (task == "suggest" && (i + 2 == argc || i + 3 == argc)) {
        status = Suggest(sid, lex, argv[i], static_cast<uint32_t>(atoi(argv[i + 1])),
                         i + 3 == argc ? atoi(argv[i + 2]) : 1, show);
    } else {
        status = Usage();
    }
    ORTA_CloseSession(sid);
    return status;
}

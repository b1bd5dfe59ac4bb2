// Suggestions for misspellings planted in a text, with and without the session having checked it:
//
//   planted_suggest [--lex DICTIONARY]... [--set OPTION]... [--ranking specified|best] [--depth N]
//                   [--weight NAME=VALUE]...
//                   [--no-check] [--show] TEXT PLANTS
//
// Opens one session with the dictionaries in the order given, sets the options and the ranking, then
// (unless --no-check) checks the whole UTF-8 TEXT as one block, word after word as a check dialog
// walks it (ORTA_CheckBlock, then ORTA_NextBlockWord past each word reported), so that the session has
// seen the text. Then for each line "offset<TAB>planted<TAB>original" of PLANTS (lines starting with #
// skipped) asks ORTA_Suggest for the planted word and scores where the original came among the first
// ten. Prints "RESULT n=... first_pct=... top5_pct=... top10_pct=..." (with the times of the
// suggestions), and with --show a line "MISS<TAB>planted<TAB>place (0: not in the ten)<TAB>original
// <TAB>suggestions" for each original not first. Exit status 0, or 2 with a message.
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "bench/compare/compare_common.h"
#include "bench/compare/orta_walk.h"
#include "bench/ranking/best_weights.h"
#include "bench/ranking/set_ranking.h"
#include "engine/orta.h"
#include "platform/text/cp1252.h"

namespace {

int Fail(const std::string &what) {
    fprintf(stderr, "planted_suggest: %s\n", what.c_str());
    return 2;
}

int Usage() {
    fputs(
        "usage: planted_suggest [--lex DICTIONARY]... [--set OPTION]... [--ranking specified|best] [--depth N]\n"
        "       [--weight NAME=VALUE]... (a weight of the Best ranking: engine/suggest_int.h)\n"
        "                       [--no-check] [--show] TEXT PLANTS\n",
        stderr);
    return 2;
}

// Checks the whole text as a check dialog does; the number of words reported, or a result code.
long CheckText(int16_t sid, const std::string &utf8) {
    std::string bytes = orta::text::FromUtf8(utf8).bytes;
    // bytes is this call's own: the walk works on it in place.
    return orta::bench::Walk(sid, bytes.data(), static_cast<uint32_t>(bytes.size()));
}

// The plants as misspellings with one correction each; false when a line is not "offset TAB planted TAB
// original".
bool ReadPlants(const std::string &path, std::vector<orta::bench::Misspelling> *plants) {
    std::string all;
    if (!orta::bench::ReadWhole(path, &all)) return false;
    size_t at = 0;
    while (at < all.size()) {
        size_t end = all.find('\n', at);
        if (end == std::string::npos) end = all.size();
        const std::string line = all.substr(at, end - at);
        at = end + 1;
        if (line.empty() || line[0] == '#') continue;
        const size_t a = line.find('\t'), b = a == std::string::npos ? a : line.find('\t', a + 1);
        if (b == std::string::npos || b == a + 1 || b + 1 >= line.size()) return false;
        plants->push_back({line.substr(a + 1, b - a - 1), {line.substr(b + 1)}});
    }
    return true;
}

}  // namespace

int main(int argc, char **argv) {
    std::vector<std::string> lexes;
    uint32_t set = 0;
    int ranking = ORTA_RANKING_SPECIFIED;
    int depth = 50;
    bool check = true, show = false;
    int i = 1;
    for (; i < argc; ++i) {
        const std::string flag = argv[i];
        if (flag == "--no-check") {
            check = false;
        } else if (flag == "--show") {
            show = true;
        } else if (i + 1 < argc && flag == "--lex") {
            lexes.push_back(argv[++i]);
        } else if (i + 1 < argc && flag == "--set") {
            const uint32_t bit = ORTA_OptionBit(argv[++i]);
            if (!bit) return Usage();
            set |= bit;
        } else if (i + 1 < argc && flag == "--ranking") {
            ranking = orta::bench::RankingByName(argv[++i]);
            if (ranking < 0) return Usage();
        } else if (i + 1 < argc && flag == "--depth") {
            depth = atoi(argv[++i]);
            if (depth < 0 || depth > 100) return Usage();
        } else if (i + 1 < argc && flag == "--weight") {
            if (!orta::bench::SetBestWeight(argv[++i])) return Usage();
        } else {
            break;
        }
    }
    if (i + 2 != argc || lexes.empty()) return Usage();
    std::string text;
    if (!orta::bench::ReadWhole(argv[i], &text)) return Fail(std::string("cannot read ") + argv[i]);
    std::vector<orta::bench::Misspelling> plants;
    if (!ReadPlants(argv[i + 1], &plants)) return Fail(std::string("cannot read the plants of ") + argv[i + 1]);

    const int16_t sid = ORTA_OpenSession();
    if (sid < 0) return Fail(std::string("open session: ") + ORTA_ResultName(sid));
    for (size_t k = 0; k < lexes.size(); ++k) {
        const int16_t lex = ORTA_OpenLex(sid, lexes[k].c_str(), 0);
        if (lex < 0) return Fail(lexes[k] + ": " + ORTA_ResultName(lex));
        uint16_t language = 0;
        // The session takes the first dictionary's language, as the tools do.
        if (k == 0 && ORTA_GetLexInfo(sid, lex, nullptr, nullptr, &language) == 0)
            ORTA_SetOption(sid, LanguageOption, language);
    }
    if (set) ORTA_SetOption(sid, set, 1);
    if (!orta::bench::SetRanking(sid, ranking)) printf("RANKING set=0\n");
    long reported = 0;
    if (check && (reported = CheckText(sid, text)) < 0)
        return Fail(std::string("check: ") + ORTA_ResultName(static_cast<int>(reported)));

    constexpr int16_t kCount = orta::bench::kSuggestCount;
    std::vector<char> buffer(kCount * ORTA_WORD_SIZE + 1);
    uint16_t scores[kCount];
    orta::bench::SuggestTally tally;
    std::vector<std::string> misses;
    for (const orta::bench::Misspelling &p : plants) {
        std::string word;
        if (!orta::text::Utf8ToCp1252Exact(p.wrong, &word)) word.clear();
        const orta::bench::Clock::time_point start = orta::bench::Clock::now();
        const int16_t r = ORTA_Suggest(sid, word.c_str(), static_cast<uint32_t>(depth), buffer.data(),
                                       static_cast<int32_t>(buffer.size()), scores, kCount);
        const double elapsed = orta::bench::Seconds(start);
        if (r < 0) return Fail(std::string("suggest: ") + ORTA_ResultName(r));
        std::vector<std::string> got;
        for (size_t at = 0; at < buffer.size() && buffer[at]; at += got.back().size() + 1)
            got.emplace_back(buffer.data() + at);
        std::string list;
        for (std::string &g : got) {
            const std::string cp = g;
            g = orta::text::Cp1252ToUtf8(cp);
            list += (list.empty() ? "" : " ") + g;
        }
        const int rank = orta::bench::RankOf(p, got);
        tally.Add(elapsed, rank);
        if (show && rank != 1)
            misses.push_back("MISS\t" + p.wrong + "\t" + std::to_string(rank) + "\t" + p.right[0] + "\t" + list);
    }
    tally.Print();
    for (const std::string &m : misses)
        printf("%s\n", m.c_str());
    ORTA_CloseSession(sid);
    return 0;
}

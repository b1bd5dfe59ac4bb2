// Setting a session's suggestion ranking from a benchmark program, by name.
#ifndef ORTA_BENCH_RANKING_SET_RANKING_H
#define ORTA_BENCH_RANKING_SET_RANKING_H

#include <stdio.h>

#include <string>

#include "engine/orta.h"

namespace orta::bench {

// The ranking named "specified" or "best", or -1.
inline int RankingByName(const std::string &name) {
    if (name == "specified") return ORTA_RANKING_SPECIFIED;
    if (name == "best") return ORTA_RANKING_BEST;
    return -1;
}

// Sets SuggestionRankingOption; false, with a message, when the engine does not know it. An engine that
// takes the option's code for a set of option bits turns on the flags it shares (IgnoreCappedWords,
// IgnoreMixedCase): they are put back as they were, so a figure is never taken with the check options
// changed, and the ranking stays the specified one.
inline bool SetRanking(int16_t sid, int ranking) {
    constexpr uint32_t kShared[] = {0x1u, 0x2u, 0x80000000u};
    int32_t before[3];
    for (int i = 0; i < 3; ++i)
        before[i] = ORTA_GetOption(sid, kShared[i]);
    ORTA_SetOption(sid, SuggestionRankingOption, static_cast<uint32_t>(ranking));
    bool known = true;
    for (int i = 0; i < 3; ++i)
        if (ORTA_GetOption(sid, kShared[i]) != before[i]) {
            ORTA_SetOption(sid, kShared[i], static_cast<uint32_t>(before[i]));
            known = false;
        }
    if (!known && ranking != ORTA_RANKING_SPECIFIED)
        fprintf(stderr, "this engine does not know SuggestionRankingOption: the ranking stays specified\n");
    return known || ranking == ORTA_RANKING_SPECIFIED;
}

}  // namespace orta::bench

#endif

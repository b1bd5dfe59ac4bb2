// Setting one weight of the Best ranking from a benchmark program ("name=value"), so that the effect of
// each signal can be measured by turning it off (sameSound=0, commonStep=0, seenWord=0 ...).
#ifndef ORTA_BENCH_RANKING_BEST_WEIGHTS_H
#define ORTA_BENCH_RANKING_BEST_WEIGHTS_H

#include <stdlib.h>

#include <string>
#include <utility>

#include "engine/suggest_int.h"

namespace orta::bench {

// False when the assignment names no weight or its value is not a whole number.
inline bool SetBestWeight(const std::string &assignment) {
    BestWeights &k = g_bestWeights;
    const std::pair<const char *, int *> names[] = {
        {"change", &k.change},       {"accent", &k.accent},     {"neighbour", &k.neighbour},
        {"vowel", &k.vowel},         {"extra", &k.extra},       {"omitted", &k.omitted},
        {"doubled", &k.doubled},     {"joiner", &k.joiner},     {"swap", &k.swap},
        {"split", &k.split},         {"sameSound", &k.sameSound}, {"commonBase", &k.commonBase},
        {"commonStep", &k.commonStep}, {"unknownClass", &k.unknownClass}, {"specified", &k.specified},
        {"userWord", &k.userWord},   {"seenWord", &k.seenWord}, {"mainLanguage", &k.mainLanguage},
        {"storedChange", &k.storedChange}, {"capital", &k.capital},
    };
    const size_t eq = assignment.find('=');
    if (eq == std::string::npos) return false;
    char *end = nullptr;
    const long value = strtol(assignment.c_str() + eq + 1, &end, 10);
    if (end == assignment.c_str() + eq + 1 || *end) return false;
    for (const auto &[name, field] : names) {
        if (assignment.compare(0, eq, name) == 0 && eq == std::string(name).size()) {
            *field = static_cast<int>(value);
            return true;
        }
    }
    return false;
}

}  // namespace orta::bench

#endif

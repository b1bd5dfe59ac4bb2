// Walking a text with ORTA as a check dialog does, for the benchmark programs that link the engine
// (orta_compare_bench, planted_suggest). The peers' program does not, so this is not in compare_common.h.
#ifndef ORTA_BENCH_COMPARE_ORTA_WALK_H
#define ORTA_BENCH_COMPARE_ORTA_WALK_H

#include <stdint.h>

#include "engine/orta.h"

namespace orta::bench {

// Checks the length bytes at text (code page 1252) as one block, from its start to its end, moving past
// each word reported; the number of words reported, or a result code.
inline long Walk(int16_t sid, char *text, uint32_t length) {
    const int16_t blk = ORTA_OpenBlock(sid, text, length, length + 1, 0);
    if (blk < 0) return blk;
    char word[128], other[ORTA_WORD_SIZE];
    long reported = 0;
    for (;;) {
        const int16_t r = ORTA_CheckBlock(sid, blk, word, sizeof word, other, sizeof other);
        if (r == ORTA_RESULT_END_OF_BLOCK) break;
        if (r < 0) {
            ORTA_CloseBlock(sid, blk);
            return r;
        }
        ++reported;
        if (ORTA_NextBlockWord(sid, blk) == ORTA_ERR_NOT_FOUND) break;
    }
    ORTA_CloseBlock(sid, blk);
    return reported;
}

}  // namespace orta::bench

#endif

// The session's memo of spelling decisions (engine/check_memo.h): one block of places, direct mapped.

#include "engine/check_memo.h"

#include <stdlib.h>
#include <string.h>

#include "engine/alloc.h"

namespace orta {

struct CheckMemoPlace {
    uint64_t changes;  // the session's count of lexicon changes when the answer was made
    uint32_t key;
    uint8_t length;  // 0: an empty place (no empty word is ever kept)
    CheckMemoAnswer answer;
    char word[kCheckMemoWordMax + 1];  // length bytes; the rest zero
};

struct CheckMemo {
    CheckMemoPlace places[kCheckMemoPlaces];
};

static_assert((kCheckMemoPlaces & (kCheckMemoPlaces - 1)) == 0, "the place count masks a hash");

uint32_t CheckMemoHash(const char *word, size_t length) {
    // FNV-1a: words are short, and this is what the memo spends instead of a search.
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < length; ++i)
        h = (h ^ static_cast<uint8_t>(word[i])) * 16777619u;
    return h ^ (h >> 15);
}

bool CheckMemoFind(const SessionRecord *session, const char *word, size_t length, uint32_t hash, uint32_t key,
                   CheckMemoAnswer *answer) {
    if (!session->memo || length == 0 || length > kCheckMemoWordMax) return false;
    const CheckMemoPlace &p = session->memo->places[hash & (kCheckMemoPlaces - 1)];
    if (p.length != length || p.key != key || p.changes != session->lexiconChanges ||
        memcmp(p.word, word, length) != 0)
        return false;
    *answer = p.answer;
    return true;
}

void CheckMemoKeep(SessionRecord *session, const char *word, size_t length, uint32_t hash, uint32_t key,
                   CheckMemoAnswer answer) {
    if (length == 0 || length > kCheckMemoWordMax) return;
    if (!session->memo) {
        if (session->memoFailed) return;
        session->memo = static_cast<CheckMemo *>(EngineAlloc(sizeof(CheckMemo)));
        if (!session->memo) {
            // Checking goes on as it did before there was a memo; nothing to tell the caller.
            session->memoFailed = true;
            return;
        }
        memset(session->memo, 0, sizeof(CheckMemo));
    }
    CheckMemoPlace &p = session->memo->places[hash & (kCheckMemoPlaces - 1)];
    p.changes = session->lexiconChanges;
    p.key = key;
    p.length = static_cast<uint8_t>(length);
    p.answer = answer;
    memset(p.word, 0, sizeof p.word);
    memcpy(p.word, word, length);
}

void FreeCheckMemo(SessionRecord *session) {
    free(session->memo);
    session->memo = nullptr;
    session->memoFailed = false;
}

}  // namespace orta

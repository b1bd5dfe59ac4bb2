// The session's memo of spelling decisions (engine/check_memo.h): one block of places, two a hash.

#include "engine/check_memo.h"

#include <stdlib.h>
#include <string.h>

#include "engine/alloc.h"

namespace orta {

static_assert((kCheckMemoPlaces & (kCheckMemoPlaces - 1)) == 0, "the place count masks a hash");

void CheckMemoKeep(SessionRecord *session, const uint64_t word[kCheckMemoWordBytes / 8], uint16_t key,
                   CheckMemoAnswer answer) {
    if (!session->memo) {
        if (session->memoFailed) return;
        // The allocation is made larger by the alignment, which malloc does not give.
        session->memoBlock = EngineAlloc(sizeof(CheckMemo) + alignof(CheckMemo));
        if (!session->memoBlock) {
            // Checking goes on as it did before there was a memo; nothing to tell the caller.
            session->memoFailed = true;
            return;
        }
        const uintptr_t at = reinterpret_cast<uintptr_t>(session->memoBlock);
        session->memo =
            reinterpret_cast<CheckMemo *>((at + alignof(CheckMemo) - 1) & ~uintptr_t{alignof(CheckMemo) - 1});
        memset(session->memo, 0, sizeof(CheckMemo));
    }
    CheckMemoPlace *pair = &session->memo->places[CheckMemoPlaceOf(word)];
    pair[1] = pair[0];
    CheckMemoPlace &p = pair[0];
    memcpy(p.word, word, sizeof p.word);
    p.changes = session->lexiconChanges;
    p.key = key;
    p.answer = answer;
}

void NoteLexiconChange(SessionRecord *session) {
    if (++session->lexiconChanges == 0 && session->memo) memset(session->memo, 0, sizeof(CheckMemo));
}

void FreeCheckMemo(SessionRecord *session) {
    free(session->memoBlock);
    session->memoBlock = nullptr;
    session->memo = nullptr;
    session->memoFailed = false;
}

}  // namespace orta

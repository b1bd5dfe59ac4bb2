// The session's record of correct words (engine/session_words.h): a fixed index of 16-bit entry
// numbers over a fixed array of entries, one allocation for both.

#include "engine/session_words.h"

#include <stdlib.h>
#include <string.h>

#include "engine/alloc.h"
#include "engine/orta.h"
#include "engine/orta_chars.h"

namespace orta {

// Folds a word to small letters, hashes it and probes the index for it. Recording and lookup share
// these steps, so both arrive at the same place for the same word. Entries are appended in order
// of first arrival and are not moved or removed singly, which lets the index hold plain entry
// numbers and need no mark for deleted places. The block hangs off the session: recording creates
// it on demand, the readers take a null block as an empty record, and freeing it puts the session
// back to its starting state.
struct SessionWordEntry {
    uint32_t hash;
    uint16_t count;
    // Signed, since it holds kNoSlot (-1) as well as slots 0 to 31.
    int8_t slot;
    uint8_t length;
    char word[ORTA_WORD_SIZE];  // in small letters, terminated
};

struct SessionWords {
    uint32_t used;  // entries taken, at most kSessionWordLimit
    uint32_t slotCounts[ORTA_MAX_LEXICONS];
    uint16_t index[kSessionWordIndexSize];  // 0: empty place; else the entry's number + 1
    SessionWordEntry entries[kSessionWordLimit];
};

static_assert((kSessionWordIndexSize & (kSessionWordIndexSize - 1)) == 0, "the index size masks a hash");
static_assert(kSessionWordLimit < kSessionWordIndexSize && kSessionWordLimit < 0xFFFFu,
              "entry numbers fit the index, which always keeps an empty place");

namespace {

// The word in small letters, cut to 63 characters; its length.
size_t FoldWord(const char *working, char *out) {
    size_t n = 0;
    for (; n < ORTA_WORD_SIZE - 1 && working[n]; ++n)
        out[n] = static_cast<char>(ToSmallLetter(static_cast<uint8_t>(working[n])));
    out[n] = '\0';
    return n;
}

// FNV-1a over the folded bytes.
uint32_t HashFolded(const char *folded, size_t length) {
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < length; ++i) {
        h ^= static_cast<uint8_t>(folded[i]);
        h *= 16777619u;
    }
    return h;
}

// The index place that holds the folded word, or the empty place where it would go.
uint32_t FindPlace(const SessionWords &words, const char *folded, size_t length, uint32_t hash) {
    // The mask wraps the walk from place 16383 to place 0. The loop has no exit but a match or an
    // empty place, so it would never end on a full index.
    for (uint32_t place = hash & (kSessionWordIndexSize - 1);;
         place = (place + 1) & (kSessionWordIndexSize - 1)) {
        const uint16_t number = words.index[place];
        if (number == 0) return place;
        const SessionWordEntry &e = words.entries[number - 1];
        // Different words can share a hash, so the bytes decide; the hash and length spare most of
        // those comparisons.
        if (e.hash == hash && e.length == length && memcmp(e.word, folded, length) == 0) return place;
    }
}

bool ValidSlot(int slot) {
    return slot >= 0 && slot < ORTA_MAX_LEXICONS;
}

}  // namespace

uint32_t SessionWordHash(const char *working) {
    char folded[ORTA_WORD_SIZE];
    const size_t length = FoldWord(working, folded);
    return HashFolded(folded, length);
}

void RecordCorrectWord(SessionRecord *session, const char *working, int slot) {
    if (!ValidSlot(slot) || !working || !working[0]) return;
    if (!session->words) {
        // One failed allocation stops further attempts until FreeSessionWords clears the flag.
        if (session->wordsFailed) return;
        session->words = static_cast<SessionWords *>(EngineAlloc(sizeof(SessionWords)));
        if (!session->words) {
            session->wordsFailed = true;
            DebugLog("ORTA_CheckBlock: out of memory for the record of correct words");
            return;
        }
        // FindPlace relies on the zeroes: they make every index place empty.
        memset(session->words, 0, sizeof(SessionWords));
    }
    SessionWords &words = *session->words;
    if (words.slotCounts[slot] < kSessionSlotCountMax) ++words.slotCounts[slot];
    char folded[ORTA_WORD_SIZE];
    const size_t length = FoldWord(working, folded);
    const uint32_t hash = HashFolded(folded, length);
    const uint32_t place = FindPlace(words, folded, length, hash);
    if (words.index[place] != 0) {
        // A repeat raises the count only: e.slot stays as it is, even when another lexicon found
        // the word this time or the slot is already kNoSlot.
        SessionWordEntry &e = words.entries[words.index[place] - 1];
        if (e.count < kSessionWordCountMax) ++e.count;
        return;
    }
    if (words.used == kSessionWordLimit) return;
    SessionWordEntry &e = words.entries[words.used];
    e.hash = hash;
    e.count = 1;
    e.slot = static_cast<int8_t>(slot);
    e.length = static_cast<uint8_t>(length);
    memcpy(e.word, folded, length + 1);
    // The increment comes first, so the number stored is the entry's plus 1: the first word goes
    // into entries[0] and its place gets 1. The highest, 8192, fits 16 bits.
    words.index[place] = static_cast<uint16_t>(++words.used);
}

uint32_t SessionWordCount(const SessionRecord *session, const char *working, int *slot) {
    if (slot) *slot = kNoSlot;
    if (!session->words || !working) return 0;
    char folded[ORTA_WORD_SIZE];
    const size_t length = FoldWord(working, folded);
    const uint32_t place = FindPlace(*session->words, folded, length, HashFolded(folded, length));
    const uint16_t number = session->words->index[place];
    if (number == 0) return 0;
    const SessionWordEntry &e = session->words->entries[number - 1];
    if (slot) *slot = e.slot;
    return e.count;
}

uint32_t SessionSlotCount(const SessionRecord *session, int slot) {
    if (!session->words || !ValidSlot(slot)) return 0;
    return session->words->slotCounts[slot];
}

uint32_t SessionWordTotal(const SessionRecord *session) {
    return session->words ? session->words->used : 0;
}

void ForgetSlotWords(SessionRecord *session, int slot) {
    if (!session->words || !ValidSlot(slot)) return;
    SessionWords &words = *session->words;
    words.slotCounts[slot] = 0;
    // Only the slot is changed, because taking entries out would shift the numbers in the index
    // and break its probe runs.
    for (uint32_t i = 0; i < words.used; ++i)
        if (words.entries[i].slot == slot) words.entries[i].slot = kNoSlot;
}

void FreeSessionWords(SessionRecord *session) {
    free(session->words);
    session->words = nullptr;
    // Lets the next recorded word try the allocation again after an earlier failure.
    session->wordsFailed = false;
}

}  // namespace orta

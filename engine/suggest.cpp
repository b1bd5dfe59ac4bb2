// Suggestions (ORTA_Suggest): candidates from every open lexicon, scored by spelling and by sound, plus
// the replacements text lexicons store for the word and the word cut in two, gathered into one list of
// fixed capacity and written out best first in the case pattern of the word as found in the text.

#include <stdlib.h>
#include <string.h>

#include "engine/alloc.h"
#include "engine/check_int.h"
#include "engine/engine_int.h"
#include "engine/orta.h"
#include "engine/orta_chars.h"
#include "engine/suggest_int.h"
#include "lexicon/lexicon_int.h"

namespace orta {

namespace {

inline uint8_t U(char c) {
    return static_cast<uint8_t>(c);
}

// ---- Typographical score -------------------------------------------------------------------------

constexpr int kPerByte = 100;
constexpr int kCaseCost = 1;
constexpr int kAccentCost = 5;
constexpr int kSwapCost = 50;
constexpr int kExtraByteCost = 40;
constexpr int kSameKindCost = 50;    // a vowel for a vowel, a consonant for a consonant
constexpr int kOtherKindCost = 100;  // a vowel for a consonant or back

bool IsBaseVowel(uint8_t base) {
    return (CharClass[base] & CC_VOWEL) != 0;
}

// ---- Phonetic key --------------------------------------------------------------------------------

struct Digraph {
    char first, second, code;
};
// Looked for in this order; small letters only, so "Ph" is two sounds.
constexpr Digraph kDigraphs[] = {
    {'c', 'e', 's'}, {'c', 'i', 's'}, {'c', 'k', 'c'}, {'d', 'g', 'j'},
    {'g', 'e', 'j'}, {'k', 'n', 'n'}, {'p', 'h', 'f'}, {'p', 's', 's'},
};

// The code letter of the pair at word (its byte and the next), or 0 when they are not one of the pairs.
char DigraphAt(const char *word) {
    switch (word[0]) {
        case 'c':
        case 'd':
        case 'g':
        case 'k':
        case 'p':
            for (const Digraph &d : kDigraphs)
                if (word[0] == d.first && word[1] == d.second) return d.code;
            return 0;
        default:
            return 0;
    }
}

constexpr std::array<uint8_t, 256> MakePhoneticMap() {
    std::array<uint8_t, 256> map{};
    constexpr const char *kGroups[][2] = {
        {"aeiou", "a"}, {"bp", "b"}, {"cgkq", "c"}, {"dt", "d"}, {"fv", "f"},
        {"j", "j"},     {"l", "l"},  {"mn", "m"},   {"r", "r"},  {"sxz", "s"},
    };
    for (const auto &group : kGroups) {
        for (const char *p = group[0]; *p; ++p) {
            map[static_cast<uint8_t>(*p)] = static_cast<uint8_t>(group[1][0]);
            map[static_cast<uint8_t>(*p - 32)] = static_cast<uint8_t>(group[1][0]);
        }
    }
    struct Range {
        int from, to;
        char code;
    };
    constexpr Range kRanges[] = {
        // Accented vowels, and the letters of the upper half that code as a vowel does.
        {0xC0, 0xC6, 'a'},
        {0xC8, 0xCF, 'a'},
        {0xD2, 0xD6, 'a'},
        {0xD8, 0xDE, 'a'},
        {0xE0, 0xE6, 'a'},
        {0xE8, 0xEF, 'a'},
        {0xF2, 0xF6, 'a'},
        {0xF8, 0xFE, 'a'},
        {0xC7, 0xC7, 's'},
        {0xDF, 0xDF, 's'},
        {0xE7, 0xE7, 's'},  // cedillas and sharp s
        {0xD1, 0xD1, 'm'},
        {0xF1, 0xF1, 'm'},  // n with tilde
        // S and Z with caron sound as s, the ligature OE as a vowel.
        {0x8A, 0x8A, 's'},
        {0x9A, 0x9A, 's'},
        {0x8E, 0x8E, 's'},
        {0x9E, 0x9E, 's'},
        {0x8C, 0x8C, 'a'},
        {0x9C, 0x9C, 'a'},
    };
    for (const Range &r : kRanges) {
        for (int c = r.from; c <= r.to; ++c)
            map[c] = static_cast<uint8_t>(r.code);
    }
    return map;
}

// ---- Gathering -----------------------------------------------------------------------------------

void VisitLexicon(LexRecord *lex, const char *word, int depth, int (*score)(const char *, const char *),
                  CandidateList *list) {
    if (lex->format == kCompressedLex) {
        if (lex->compressed) CLex_Visit(lex->compressed, word, depth, score, list);
    } else {
        TLex_Visit(&lex->text, word, score, list);
    }
}

bool Misspelled(SessionRecord *session, const char *part) {
    return (CheckWord(session, CheckSpelling, part, nullptr, 0) & ORTA_RESULT_MISSPELLED) != 0;
}

// Every cut of the word into two parts that are both correct words, as "left right".
void AddSplitCandidates(SessionRecord *session, const char *word, CandidateList *list) {
    const size_t length = StrLength(word);
    for (size_t cut = 1; cut < length; ++cut) {
        char left[ORTA_WORD_SIZE];
        StrCopyCount(left, word, cut, sizeof left);
        if (Misspelled(session, left) || Misspelled(session, word + cut)) continue;
        char candidate[ORTA_WORD_SIZE + 1];  // a 63-byte word and its space
        StrCopy(candidate, left, sizeof candidate);
        StrAppendChar(candidate, ' ', sizeof candidate);
        StrAppend(candidate, word + cut, sizeof candidate);
        list->Offer(candidate, TypoScore(word, candidate));
    }
}

void Gather(SessionRecord *session, const char *word, int depth, CandidateList *list) {
    const uint32_t options = session->options;
    // From the last slot to the first: a lexicon that excludes a word removes it from what the lexicons
    // after it offered, and a lexicon before it, which checking consults first, can offer it again.
    for (int slot = ORTA_MAX_LEXICONS - 1; slot >= 0; --slot) {
        LexRecord *lex = session->lexicons[slot];
        if (!lex) continue;
        if (options & TypographicalSuggestions) VisitLexicon(lex, word, depth, TypoScore, list);
        if (options & PhoneticSuggestions) VisitLexicon(lex, word, depth, PhoneticScore, list);
    }
    // Scored by spelling whether or not the typographical suggestions are on.
    if (options & SuggestSplitWords) AddSplitCandidates(session, word, list);
}

// True when an entry before entry i reads the same: after the case transfer two candidates can meet.
bool WrittenBefore(const CandidateList &list, int i) {
    for (int j = 0; j < i; ++j) {
        if (CompareExact(list.at(j).word, list.at(i).word) == 0) return true;
    }
    return false;
}

void *DefaultAlloc(size_t bytes) {
    return EngineAlloc(bytes);
}

}  // namespace

const std::array<uint8_t, 256> PhoneticMap = MakePhoneticMap();

void *(*g_candidateAlloc)(size_t bytes) = DefaultAlloc;

namespace {

// Hands emit each code of the word's phonetic key in turn, until it answers false. A pair is one sound
// and its second byte is still coded on its own after it; vowels count at the start of a word only; a
// code equal to the one before it is not repeated.
template <typename Emit>
void ForEachKeyCode(const char *word, Emit emit) {
    uint8_t last = 0;  // the last code of the key so far; 0 while it is empty (no code is 0)
    for (size_t i = 0; word[i]; ++i) {
        uint8_t code;
        if (const char pair = DigraphAt(word + i)) {
            code = PhoneticMap[U(pair)];
        } else {
            code = PhoneticMap[U(word[i])];
            if (code == 0 || (code == 'a' && i > 0)) continue;
        }
        if (code == last) continue;
        last = code;
        if (!emit(code)) return;
    }
}

}  // namespace

int TypoScore(const char *word, const char *candidate) {
    const char *w = word, *x = candidate;
    const int wl = static_cast<int>(StrLength(w)), xl = static_cast<int>(StrLength(x));
    const int full = wl > 0 ? kPerByte * wl : 1;
    int score = full;
    if (abs(xl - wl) > wl / 2) return 0;
    int p = 0, q = 0;
    while (w[p] && x[q] && score > 0) {
        const uint8_t a = U(w[p]), b = U(x[q]);
        const uint8_t ba = BaseLetter[a], bb = BaseLetter[b];
        // Each side's next byte; at the end it is the terminator, whose base letter is 0.
        const uint8_t nextA = BaseLetter[U(w[p + 1])], nextB = BaseLetter[U(x[q + 1])];
        if (ba == bb) {
            if (((CharClass[a] & CC_LOWER) != 0) != ((CharClass[b] & CC_LOWER) != 0)) score -= kCaseCost;
            if (ToSmallLetter(a) != ToSmallLetter(b)) score -= kAccentCost;
            ++p;
            ++q;
        } else if (nextA == bb && nextB == ba) {
            score -= kSwapCost;
            p += w[p + 1] ? 2 : 1;
            q += x[q + 1] ? 2 : 1;
        } else if (nextA == bb) {
            score -= kExtraByteCost;
            p += w[p + 1] ? 2 : 1;
            ++q;
        } else if (nextB == ba) {
            score -= kExtraByteCost;
            q += x[q + 1] ? 2 : 1;
            ++p;
        } else {
            score -= IsBaseVowel(ba) != IsBaseVowel(bb) ? kOtherKindCost : kSameKindCost;
            ++p;
            ++q;
        }
    }
    score -= kExtraByteCost * static_cast<int>(StrLength(x + q));
    score -= kExtraByteCost * static_cast<int>(StrLength(w + p));
    if (score < 0) score = 0;
    return score * 100 / full;
}

void PhoneticKey(const char *word, char *key, size_t size) {
    if (size == 0) return;
    size_t length = 0;
    ForEachKeyCode(word, [&](uint8_t code) {
        if (length + 1 >= size) return false;
        key[length++] = static_cast<char>(code);
        return true;
    });
    key[length] = '\0';
}

int PhoneticScore(const char *word, const char *candidate) {
    // A visit scores one word against every candidate: its key is made once. The engine is called from
    // one thread at a time, so one remembered word serves every session.
    static char lastWord[kPhoneticKeySize] = "", lastKey[kPhoneticKeySize] = "";
    char ownKey[kPhoneticKeySize];
    const char *keyW = lastKey;
    if (StrLength(word) >= sizeof lastWord) {
        PhoneticKey(word, ownKey, sizeof ownKey);
        keyW = ownKey;
    } else if (CompareExact(word, lastWord) != 0) {
        PhoneticKey(word, lastKey, sizeof lastKey);
        StrCopy(lastWord, word, sizeof lastWord);
    }
    // Most candidates differ in their first codes: the comparison stops there.
    size_t n = 0;
    bool same = true;
    ForEachKeyCode(candidate, [&](uint8_t code) {
        same = U(keyW[n]) == code;
        ++n;
        return same;
    });
    if (!same || keyW[n] != '\0') return 0;
    const int both = static_cast<int>(StrLength(word) + StrLength(candidate));
    if (both == 0) return 0;
    int countW[256] = {}, countX[256] = {};
    for (const char *p = word; *p; ++p)
        ++countW[U(*p)];
    for (const char *p = candidate; *p; ++p)
        ++countX[U(*p)];
    int total = both;
    for (int v = 0; v < 255; ++v) {
        if (countW[v] != countX[v]) --total;
    }
    return total * 100 / both;
}

CandidateList::~CandidateList() {
    free(entries_);
}

bool CandidateList::Allocate(int capacity) {
    free(entries_);
    entries_ = nullptr;
    capacity_ = count_ = 0;
    if (capacity <= 0) return true;
    entries_ = static_cast<Candidate *>(g_candidateAlloc(sizeof(Candidate) * static_cast<size_t>(capacity)));
    if (!entries_) return false;
    capacity_ = capacity;
    return true;
}

void CandidateList::Offer(const char *word, int score) {
    if (capacity_ <= 0) return;
    const size_t length = StrLength(word);
    if (length == 0 || length >= ORTA_WORD_SIZE) return;
    if (count_ == capacity_ && entries_[count_ - 1].score >= score) return;
    int place = 0;
    while (place < count_ && entries_[place].score >= score)
        ++place;
    for (int i = 0; i < count_; ++i) {
        if (CompareExact(entries_[i].word, word) == 0) return;
    }
    const int kept = count_ < capacity_ ? count_ : capacity_ - 1;  // a full list drops its last entry
    memmove(entries_ + place + 1, entries_ + place, sizeof(Candidate) * static_cast<size_t>(kept - place));
    StrCopy(entries_[place].word, word, sizeof entries_[place].word);
    entries_[place].score = static_cast<int16_t>(score);
    count_ = kept + 1;
}

void CandidateList::Remove(const char *word) {
    for (int i = 0; i < count_; ++i) {
        if (CompareExact(entries_[i].word, word) != 0) continue;
        memmove(entries_ + i, entries_ + i + 1, sizeof(Candidate) * static_cast<size_t>(count_ - i - 1));
        --count_;
        return;
    }
}

}  // namespace orta

using namespace orta;

int16_t ORTA_Suggest(int16_t sid, const char *word, uint32_t depth, char *suggestions, int32_t size,
                     uint16_t *scores, int16_t maxCount) {
    SessionRecord *session = CheckSession("ORTA_Suggest", sid);
    if (!session) return ORTA_ERR_BAD_SESSION;
    if (!suggestions) size = 0;
    if (size > 0) suggestions[0] = '\0';
    if (!word) return 0;
    char working[ORTA_WORD_SIZE];
    MakeWorkingWord(word, session->options, working);
    if (working[0] == '\0') return 0;

    CandidateList list;
    if (!list.Allocate(maxCount)) return Fail(ORTA_ERR_NO_MEMORY, "ORTA_Suggest: out of memory");
    // The low 16 bits count, as a signed number.
    Gather(session, working, static_cast<int16_t>(depth & 0xFFFF), &list);

    int64_t used = 0;
    int written = 0;
    for (int i = 0; i < list.count(); ++i) {
        Candidate &c = list.at(i);
        TransferCase(word, c.word);
        if (WrittenBefore(list, i)) continue;
        const size_t length = StrLength(c.word);
        if (used + static_cast<int64_t>(length) + 1 >= size)
            return Fail(ORTA_ERR_BUFFER_TOO_SMALL, "ORTA_Suggest: buffer too small");
        memcpy(suggestions + used, c.word, length + 1);
        if (scores) scores[written] = static_cast<uint16_t>(c.score);
        ++written;
        used += static_cast<int64_t>(length) + 1;
    }
    if (size > 0) suggestions[used] = '\0';
    return 0;
}

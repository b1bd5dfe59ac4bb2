// Suggestions (ORTA_Suggest): candidates from every open lexicon, scored by spelling and by sound, plus
// the replacements text lexicons store for the word and the word cut in two, gathered into one list of
// fixed capacity and written out best first in the case pattern of the word as found in the text.

#include <limits.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "engine/alloc.h"
#include "engine/check_int.h"
#include "engine/engine_int.h"
#include "engine/orta.h"
#include "engine/orta_chars.h"
#include "engine/suggest_int.h"
#include "lexicon/lexicon_int.h"
#include "lexicon/segment_words.h"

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

// The word and its first three bytes, each with its scorer of one kind, made once for every lexicon.
template <typename Scorer>
struct WordScorers {
    explicit WordScorers(const char *word, const char *head) : word(word), head(head) {}
    Scorer word, head;
};

// alongside: a pass to make in the same walk of a compressed lexicon, or null.
void VisitLexicon(LexRecord *lex, const char *word, int depth, int (*score)(const char *, const char *),
                  const CLexScorer &wordScorer, const CLexScorer &headScorer, CandidateList *list,
                  const CLexVisitPass *alongside = nullptr) {
    if (lex->format == kCompressedLex) {
        if (!lex->compressed) return;
        const CLexVisitPass passes[2] = {{depth, &wordScorer, &headScorer, list},
                                         alongside ? *alongside : CLexVisitPass{}};
        CLex_Visit(lex->compressed, passes, alongside ? 2 : 1);
    } else {
        TLex_Visit(&lex->text, word, score, list);
    }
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

}  // namespace

bool Misspelled(SessionRecord *session, const char *word) {
    return (CheckWord(session, CheckSpelling, word, nullptr, 0) & ORTA_RESULT_MISSPELLED) != 0;
}

bool Gather(SessionRecord *session, const char *word, int depth, CandidateList *list,
            const CLexVisitPass *alongside) {
    const uint32_t options = session->options;
    if (alongside) {
        int compressed = 0;
        for (LexRecord *lex : session->lexicons)
            compressed += lex && lex->format == kCompressedLex && lex->compressed ? 1 : 0;
        if (compressed != 1 || !(options & TypographicalSuggestions)) alongside = nullptr;
    }
    char head[4];  // what a compressed lexicon's keys are scored against
    StrCopy(head, word, sizeof head);
    const WordScorers<TypoScorer> typo(word, head);
    const WordScorers<PhoneticScorer> phonetic(word, head);
    // From the last slot to the first: a lexicon that excludes a word removes it from what the lexicons
    // after it offered, and a lexicon before it, which checking consults first, can offer it again.
    for (int slot = ORTA_MAX_LEXICONS - 1; slot >= 0; --slot) {
        LexRecord *lex = session->lexicons[slot];
        if (!lex) continue;
        if (options & TypographicalSuggestions)
            VisitLexicon(lex, word, depth, TypoScore, typo.word, typo.head, list, alongside);
        if (options & PhoneticSuggestions)
            VisitLexicon(lex, word, depth, PhoneticScore, phonetic.word, phonetic.head, list);
    }
    // Scored by spelling whether or not the typographical suggestions are on.
    if (options & SuggestSplitWords) AddSplitCandidates(session, word, list);
    return alongside != nullptr;
}

namespace {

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
// With a limit, only the codes of the word's first limit bytes are handed over.
template <typename Emit>
void ForEachKeyCode(const char *word, Emit emit, size_t limit = SIZE_MAX) {
    uint8_t last = 0;  // the last code of the key so far; 0 while it is empty (no code is 0)
    for (size_t i = 0; i < limit && word[i]; ++i) {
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

// How many byte values, of all 256, the two words count differently (given each word's count of every
// byte value). 255 is a letter, the small y with diaeresis, and counts like any other: were it left
// out, a word that differs from another only in that letter would score 100 against it.
template <typename CountW, typename CountX>
int ValuesCountedDifferently(const CountW (&countW)[256], const CountX (&countX)[256]) {
    int differ = 0;
    for (int v = 0; v < 256; ++v) {
        if (countW[v] != countX[v]) ++differ;
    }
    return differ;
}

}  // namespace

namespace {

// No bound: every score is worked out in full.
constexpr int kNoBound = INT_MIN;

// The least raw score (full per byte less the costs) that gives a final score above floor, or kNoBound
// for a floor below 0, which every score is above. The final score is raw * 100 / full with raw >= 0,
// and raw * 100 / full > floor holds exactly when raw * 100 >= (floor + 1) * full.
int RawScoreNeeded(int floor, int full) {
    if (floor < 0) return kNoBound;
    return ((floor + 1) * full + 99) / 100;
}

// One step of the score from w[p] and x[q] (neither is the terminator): takes off its cost and moves p and
// q on, each by one or two bytes. It reads w[p], w[p + 1], x[q] and x[q + 1] and nothing else.
[[gnu::always_inline]] inline void TypoStep(const char *w, const char *x, int &p, int &q, int &score) {
    const uint8_t a = U(w[p]), b = U(x[q]);
    // The same byte is the same base letter with no case or accent cost: nothing to take off.
    if (a == b) {
        ++p;
        ++q;
        return;
    }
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

// The highest final raw score still possible from a state (see TypoCore); below need, the candidate
// cannot be placed.
inline int TypoReach(int wl, int xl, int p, int q, int score) {
    return score - kExtraByteCost * abs((wl - p) - (xl - q));
}

// The bytes left over once either side has ended, and the final score.
inline int TypoFinish(int wl, int xl, int p, int q, int score, int full) {
    score -= kExtraByteCost * (xl - q);
    score -= kExtraByteCost * (wl - p);
    if (score < 0) score = 0;
    return score * 100 / full;
}

// The typographical score of x (xl bytes) against w (wl bytes). With need other than kNoBound it may stop
// early and answer 0 once the raw score can no longer reach need, which leaves the answer at or below
// the floor need was made from (need >= 1 then, and 0 is at most that floor).
//
// Why stopping is safe: no cost is negative, so the raw score never rises. Every step moves p - q by
// at most one, and a step that moves it costs at least 40 (an extra byte costs 40, a swap of a word's
// last byte against a non-letter 50); the bytes left over at the end cost 40 each, and there are at
// least |(wl - p) - (xl - q)| of them once the steps have changed p - q as they will. So from any point
// the final raw score is at most the raw score so far less 40 * |(wl - p) - (xl - q)|, or 0 when the
// loop ends on a raw score of 0 or less. When that bound is below need the answer is at most the floor.
int TypoCore(const char *w, int wl, const char *x, int xl, int need) {
    const int full = wl > 0 ? kPerByte * wl : 1;
    int score = full;
    if (abs(xl - wl) > wl / 2) return 0;
    if (TypoReach(wl, xl, 0, 0, score) < need) return 0;
    int p = 0, q = 0;
    while (w[p] && x[q] && score > 0) {
        TypoStep(w, x, p, q, score);
        if (TypoReach(wl, xl, p, q, score) < need) return 0;
    }
    return TypoFinish(wl, xl, p, q, score, full);
}

}  // namespace

int TypoScore(const char *word, const char *candidate) {
    return TypoCore(word, static_cast<int>(StrLength(word)), candidate,
                    static_cast<int>(StrLength(candidate)), kNoBound);
}

// The bits set in v, without the library call a bit count is where the target has no instruction for
// it: the sums of bit pairs, then of nibbles, then of bytes (the top byte of the product).
inline int BitCount(uint64_t v) {
    v -= (v >> 1) & 0x5555555555555555u;
    v = (v & 0x3333333333333333u) + ((v >> 2) & 0x3333333333333333u);
    v = (v + (v >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
    return static_cast<int>((v * 0x0101010101010101u) >> 56);
}

// How many unpaired bytes the side with more of them has at least, in the steps from a state on: w is
// the letter mask (see CLex_LetterMask) of the bytes the word has left, x one of letters the
// candidate surely has left, xAll one that holds every letter it has left (a mask may say less of a
// letter than there is in the first case, more in the second), d the candidate's bytes left less the
// word's. Each costs the final raw score at least kExtraByteCost.
//
// Why it holds: call a byte paired when a step takes it together with a byte of the other side of the
// same base letter (the same byte, a case or accent difference, either byte of a swap, the byte after
// an extra one); the paired bytes pair off one to one, so each side has its bytes left less the pairs
// unpaired. A step takes at most one unpaired byte of each side, and a step that takes one costs at
// least 40 (an extra byte 40, a swap 50, another letter 50 or 100); each byte left over at the end
// costs 40. So the score loses at least 40 for each unpaired byte of the side with more of them. A
// bit set in x and not in w is a letter (or a second byte of one) the word has no byte left to pair
// with: at least one unpaired byte of the candidate each, and the other way round with xAll; and the
// side that has n bytes more left has n more.
inline int TypoLettersUnpaired(uint64_t w, uint64_t x, uint64_t xAll, int d) {
    const int onlyX = BitCount(x & ~w), onlyW = BitCount(w & ~xAll);
    const int x2 = onlyX + (d < 0 ? -d : 0), w2 = onlyW + (d > 0 ? d : 0);
    return x2 > w2 ? x2 : w2;
}

// Both bits of the letter of byte c in a letter mask.
inline uint64_t LetterBits(uint8_t c) {
    const uint64_t first = uint64_t{1} << (BaseLetter[c] & 31);
    return first | first << 32;
}

// How many unpaired bytes (TypoLettersUnpaired) still leave a raw score of need from a raw score of
// score: -1 when none do.
inline int TypoUnpairedAllowed(int need, int score) {
    return need > score ? -1 : (score - need) / kExtraByteCost;
}

TypoScorer::TypoScorer(const char *word)
    : word_(word), length_(static_cast<int>(StrLength(word))) {
    for (int p = 0; p < 5; ++p)
        lettersFrom_[p] = p < length_ ? CLex_LetterMask(word + p, static_cast<size_t>(length_ - p)) : 0;
    steps_[0] = {0, 0, length_ > 0 ? kPerByte * length_ : 1};
    if (length_ <= 3) MakeKeyClasses();
}

// A step reads w[p], w[p + 1], x[q] and x[q + 1] (TypoStep), and asks of a byte b of the candidate only
// whether it is w[j], whether it has w[j]'s base letter and then what case and accent cost that is, for
// the j the steps can be at (the word's bytes and its terminator, whose base letter is 0), and whether
// its base letter is a vowel. Two bytes that answer alike take every step alike, at every place of a
// candidate: a candidate of three bytes scores as any other of the same classes.
void TypoScorer::MakeKeyClasses() {
    uint32_t signatures[kMostKeyClasses];
    int classes = 0;
    byteClass_[0] = 0;  // a candidate of three bytes holds no 0
    for (int b = 1; b < 256; ++b) {
        const uint8_t base = BaseLetter[b];
        uint32_t signature = IsBaseVowel(base) ? 1 : 0;
        for (int j = 0; j <= length_; ++j) {
            const uint8_t a = U(word_[j]);
            uint32_t answer = 5;  // another base letter
            if (a == b) {
                answer = 0;
            } else if (BaseLetter[a] == base) {
                answer = 1;
                if (((CharClass[a] & CC_LOWER) != 0) != ((CharClass[b] & CC_LOWER) != 0)) answer += 1;
                if (ToSmallLetter(a) != ToSmallLetter(static_cast<uint8_t>(b))) answer += 2;
            }
            signature |= answer << (1 + 3 * j);
        }
        int c = 0;
        while (c < classes && signatures[c] != signature)
            ++c;
        if (c == classes) {
            if (classes == kMostKeyClasses) return;  // keyClasses_ stays 0: every candidate is stepped
            signatures[classes++] = signature;
        }
        byteClass_[b] = static_cast<uint8_t>(c);
    }
    keyClasses_ = classes;
    memset(keyScores_, -1, static_cast<size_t>(classes * classes * classes));
}

// The score of a candidate of three bytes, from the table of class triples (exact, whatever the floor).
int TypoScorer::KeyScore(const char *candidate) const {
    const int k = keyClasses_;
    const int at = (byteClass_[U(candidate[0])] * k + byteClass_[U(candidate[1])]) * k + byteClass_[U(candidate[2])];
    int8_t &score = keyScores_[at];
    if (score < 0) score = static_cast<int8_t>(TypoCore(word_, length_, candidate, 3, kNoBound));
    return score;
}

// The same steps as TypoCore, resumed where the candidate before left them when it shared enough bytes
// with this one: a step that starts at x[q] reads x[q] and x[q + 1] only (and w, which is fixed), so
// while every step so far started at a q below same - 1 this candidate takes them the same way to the
// same state. Words of a segment come in order and share their first bytes with the word before,
// often most of them.
int TypoScorer::Score(const char *candidate, size_t length, int floor, size_t same) const {
    const int full = length_ > 0 ? kPerByte * length_ : 1;
    const int xl = static_cast<int>(length);
    if (length_ >= ORTA_WORD_SIZE || length >= ORTA_WORD_SIZE) {
        stepCount_ = 0;
        stepsShared_ = SIZE_MAX;
        return TypoCore(word_, length_, candidate, xl, RawScoreNeeded(floor, full));
    }
    if (same < stepsShared_) stepsShared_ = same;
    if (abs(xl - length_) > length_ / 2) return 0;
    if (floor != needFloor_) {
        needFloor_ = floor;
        need_ = RawScoreNeeded(floor, full);
    }
    // A candidate of three bytes or fewer (a key, a short word) that shares nothing is scored at once:
    // its steps, had they been kept, would spare the candidate after it one step at most.
    if (stepsShared_ == 0 && xl <= 3) {
        stepCount_ = 0;
        stepsShared_ = SIZE_MAX;
        if (xl == 3 && keyClasses_ > 0) return KeyScore(candidate);
        return TypoCore(word_, length_, candidate, xl, need_);
    }
    const int need = need_;
    // The states of the last candidate stepped that hold for this one (steps_[0] always does). Each
    // step moves q on by one or two, so steps_[k - 1].q is at least k - 1 and no state past
    // stepsShared_ - 1 can hold: the search starts there.
    int k = stepCount_;
    if (stepsShared_ < static_cast<size_t>(k) + 1) k = stepsShared_ > 0 ? static_cast<int>(stepsShared_) - 1 : 0;
    while (k > 0 && static_cast<size_t>(steps_[k - 1].q) + 2 > stepsShared_)
        --k;
    stepCount_ = k;
    stepsShared_ = SIZE_MAX;
    // Most candidates are turned away here, on the steps they share with the one before.
    if (TypoReach(length_, xl, steps_[k].p, steps_[k].q, steps_[k].score) < need) return 0;
    return Continue(candidate, xl, need);
}

// The steps from the last state that holds on: out of line, so that the candidates turned away before
// them cost only the few registers the checks need.
[[gnu::noinline]] int TypoScorer::Continue(const char *candidate, int xl, int need) const {
    const int full = length_ > 0 ? kPerByte * length_ : 1;
    int p = steps_[stepCount_].p, q = steps_[stepCount_].q, score = steps_[stepCount_].score;
    const char *w = word_, *x = candidate;
    while (w[p] && x[q] && score > 0) {
        TypoStep(w, x, p, q, score);
        steps_[++stepCount_] = {p, q, score};
        if (TypoReach(length_, xl, p, q, score) < need) return 0;
    }
    return TypoFinish(length_, xl, p, q, score, full);
}

// ScoreSegmentWords with the words whose letters rule them out passed over without a call: the steps
// kept are then still those of the last candidate scored, which the next one scored shares the least
// of the shared counts in between with (the words come in order).
//
// Every word of a segment begins with its key: the steps that start at the key's first two bytes read
// only the key (TypoStep), so they are taken once for the segment, and each word is bounded by the
// score they leave less what the letters of the rest of the word cost (TypoLettersUnpaired), the
// word's mask being that of its bytes after the first two. The steps leave q at 2 or 3 (each takes one
// or two bytes), or lower when the word ends first: the candidate's bytes left then include key bytes
// the mask leaves out (put in whole for the bound the other way), or leave out the third (taken out of
// the mask for the bound one way).
//
// The words are sifted a chunk at a time against the floor at the chunk's start, without a branch for
// each word (which of them pass follows no pattern a branch predictor could learn); the floor only
// rises, so what the sifting rules out stays ruled out.
void TypoScorer::ScoreWords(const CLexSegmentWords &words, int *floor, CLexCandidates *candidates) const {
    if (words.head < 3 || words.count == 0) {
        ScoreSegmentWords(*this, words, floor, candidates);
        return;
    }
    constexpr uint32_t kChunk = 256;
    const int full = length_ > 0 ? kPerByte * length_ : 1;
    const char key[4] = {words.text[0], words.text[1], words.text[2], '\0'};
    int p = 0, q = 0, score = full;
    while (word_[p] && q < 2 && score > 0)
        TypoStep(word_, key, p, q, score);
    const uint64_t w = lettersFrom_[p];
    const uint64_t keep = q == 3 ? ~LetterBits(U(key[2])) : ~uint64_t{0};
    uint64_t more = 0;
    for (int i = q; i < 2; ++i)
        more |= LetterBits(U(key[i]));
    const int left = q + (length_ - p);  // a word's bytes left less the word's is its length less this
    const uint64_t *letters = words.letters;
    const uint8_t *lengths = words.lengths, *sharedAll = words.shared;
    const char *text = words.text;
    const uint32_t count = words.count;
    uint32_t at[kChunk];    // the words that pass, by index
    uint32_t from[kChunk];  // where each starts in text
    uint8_t same[kChunk];   // what each shares with the word that passed before it
    int run = 0;            // the least shared count since the last word that passed (0 at the start)
    uint32_t offset = 0;    // where word n starts in text
    for (uint32_t start = 0; start < count; start += kChunk) {
        const uint32_t end = count - start < kChunk ? count : start + kChunk;
        const int allowed = TypoUnpairedAllowed(RawScoreNeeded(*floor, full), score);
        uint32_t passed = 0;
        for (uint32_t n = start; n < end; ++n) {
            const int length = lengths[n];
            const int shared = sharedAll[n];
            run = shared < run ? shared : run;
            const uint64_t x = letters[n];
            const bool pass = TypoLettersUnpaired(w, x & keep, x | more, length - left) <= allowed;
            at[passed] = n;
            from[passed] = offset;
            same[passed] = static_cast<uint8_t>(run);
            passed += pass ? 1 : 0;
            run = pass ? UINT8_MAX + 1 : run;
            offset += static_cast<uint32_t>(length) + 1;
        }
        for (uint32_t j = 0; j < passed; ++j) {
            const char *word = text + from[j];
            const int s = Score(word, lengths[at[j]], *floor, same[j]);
            if (s > *floor) {
                candidates->Offer(word, s);
                const int now = candidates->Floor();
                *floor = now > 0 ? now : 0;
            }
        }
    }
}

// The steps that start at x[0] to x[length - 2] read no byte past the prefix: they are the same for
// every candidate that begins with it. The score only falls from there; the bytes the word has left
// cannot pair with all of the candidate's (each candidate has at least length - q left); and when the
// step at x[length - 1] meets bytes of different base letters it costs at least an extra byte, whatever
// follows (a swap or another letter costs more). When what is left is below what the floor needs, none
// of them can be placed.
bool TypoScorer::MayScoreAbove(const char *prefix, size_t length, int floor) const {
    if (floor < 0 || length < 3) return true;
    const int full = length_ > 0 ? kPerByte * length_ : 1;
    const int need = RawScoreNeeded(floor, full);
    const int known = static_cast<int>(length);
    int p = 0, q = 0, score = full;
    while (word_[p] && q + 1 < known && score > 0)
        TypoStep(word_, prefix, p, q, score);
    if (score <= 0 || score < need) return false;
    const int unpaired = (known - q) - (length_ - p);  // at least this many of the candidate's bytes
    if (unpaired > 0 && score - kExtraByteCost * unpaired < need) return false;
    if (word_[p] && q + 1 == known && BaseLetter[U(word_[p])] != BaseLetter[U(prefix[q])] &&
        score - kExtraByteCost < need)
        return false;
    return true;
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
    return (both - ValuesCountedDifferently(countW, countX)) * 100 / both;
}

PhoneticScorer::PhoneticScorer(const char *word)
    : word_(word), length_(static_cast<int>(StrLength(word))), key_(), count_(), cut_(length_ >= 256) {
    if (cut_) return;
    PhoneticKey(word, key_, sizeof key_);
    for (const char *p = word; *p; ++p)
        ++count_[U(*p)];
}

// PhoneticScore with the word's key and byte counts made once; the same steps in the same order.
int PhoneticScorer::Score(const char *candidate, size_t length, int, size_t) const {
    // Byte counts are kept in bytes: a word or candidate of 256 bytes or more is left to PhoneticScore.
    if (cut_ || length >= 256) return PhoneticScore(word_, candidate);
    size_t n = 0;
    bool same = true;
    ForEachKeyCode(candidate, [&](uint8_t code) {
        same = U(key_[n]) == code;
        ++n;
        return same;
    });
    if (!same || key_[n] != '\0') return 0;
    const int both = length_ + static_cast<int>(length);
    if (both == 0) return 0;
    uint8_t countX[256] = {};
    for (const char *p = candidate; *p; ++p)
        ++countX[U(*p)];
    return (both - ValuesCountedDifferently(count_, countX)) * 100 / both;
}

// The codes of a word's first length - 1 bytes depend on its first length bytes alone (a pair reads
// the byte after it, and the run and vowel rules only what came before), and they begin the word's key.
// When they already differ from the start of this word's key, every candidate that begins with the
// prefix scores 0, which is no score above a floor of 0 or more.
bool PhoneticScorer::MayScoreAbove(const char *prefix, size_t length, int floor) const {
    if (cut_ || floor < 0 || length < 3) return true;
    size_t n = 0;
    bool same = true;
    ForEachKeyCode(
        prefix,
        [&](uint8_t code) {
            same = U(key_[n]) == code;
            ++n;
            return same;
        },
        length - 1);
    return same;
}

void PhoneticScorer::ScoreWords(const CLexSegmentWords &words, int *floor, CLexCandidates *candidates) const {
    ScoreSegmentWords(*this, words, floor, candidates);
}

CandidateList::~CandidateList() {
    free(entries_);
}

size_t CandidateList::SeenSlot(const char *word, size_t length) {
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < length; ++i)
        h = (h ^ U(word[i])) * 16777619u;
    return (h ^ (h >> 16)) & (kSeenSlots - 1);
}

bool CandidateList::Allocate(int capacity) {
    free(entries_);
    entries_ = nullptr;
    capacity_ = count_ = 0;
    memset(seen_, 0, sizeof seen_);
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
    const size_t slot = SeenSlot(word, length);
    if (seen_[slot] > 0) {
        for (int i = 0; i < count_; ++i) {
            if (CompareExact(entries_[i].word, word) == 0) return;
        }
    }
    const int kept = count_ < capacity_ ? count_ : capacity_ - 1;  // a full list drops its last entry
    if (kept < count_) {
        const Candidate &dropped = entries_[count_ - 1];
        --seen_[SeenSlot(dropped.word, StrLength(dropped.word))];
    }
    ++seen_[slot];
    memmove(entries_ + place + 1, entries_ + place, sizeof(Candidate) * static_cast<size_t>(kept - place));
    StrCopy(entries_[place].word, word, sizeof entries_[place].word);
    entries_[place].score = static_cast<int16_t>(score);
    count_ = kept + 1;
}

void CandidateList::Remove(const char *word) {
    for (int i = 0; i < count_; ++i) {
        if (CompareExact(entries_[i].word, word) != 0) continue;
        --seen_[SeenSlot(entries_[i].word, StrLength(entries_[i].word))];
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
    // A run longer than any lexicon word is nothing a lexicon word resembles: what its first 63
    // characters resemble would only mislead.
    if (!word || StrLength(word) >= ORTA_WORD_SIZE) return 0;
    char working[ORTA_WORD_SIZE];
    MakeWorkingWord(word, session->options, working);
    // Nothing resembles a "word" of apostrophes, hyphens or signs alone: offering A, B, C for it helps
    // nobody.
    if (!HasLetter(working) && !HasDigit(working)) return 0;
    // Scored against word lists, which spell the apostrophe straight; shown in the one the person typed.
    SetApostrophes(working, ORTA_APOSTROPHE);

    CandidateList list;
    if (!list.Allocate(maxCount)) return Fail(ORTA_ERR_NO_MEMORY, "ORTA_Suggest: out of memory");
    // The low 16 bits count, as a signed number.
    if (session->ranking == ORTA_RANKING_BEST)
        GatherBest(session, word, working, static_cast<int16_t>(depth & 0xFFFF), &list);
    else
        Gather(session, working, static_cast<int16_t>(depth & 0xFFFF), &list);

    int64_t used = 0;
    int written = 0;
    for (int i = 0; i < list.count(); ++i) {
        Candidate &c = list.at(i);
        TransferCase(word, c.word);
        MatchApostrophes(word, c.word);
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

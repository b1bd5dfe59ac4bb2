// The Best ranking of ORTA_Suggest (SuggestionRankingOption = ORTA_RANKING_BEST). The candidates are
// those of the specified ranking (by spelling, and by sound when the session asks for it, at the depth
// asked, with the word cut in two) and every word of the main dictionaries within two edits of the word
// (one for a word that does not start as the typed word does), found by a bounded walk of each
// dictionary in its own order. Each is given a cost: a weighted edit distance (a keyboard neighbour, a
// doubled or undoubled letter and a wrong accent cost less than other edits, a swap is one edit), less
// what speaks for the word: the same sound, how common it is, a word of the user's own dictionaries, a
// replacement they store, a word the session has found correct in its texts and the language most of
// them are in. The cheapest come first. The weights are BestWeights (suggest_int.h).

#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <array>
#include <memory>
#include <new>

#include "engine/engine_int.h"
#include "engine/orta.h"
#include "engine/orta_chars.h"
#include "engine/session_words.h"
#include "engine/suggest_int.h"
#include "lexicon/compressed_lexicon.h"
#include "lexicon/lexicon_int.h"
#include "lexicon/segment_words.h"

namespace orta {

namespace {

inline uint8_t U(char c) {
    return static_cast<uint8_t>(c);
}

// ---- Weights ----------------------------------------------------------------------------------------

// How many of the specified ranking's candidates are rescored.
constexpr int kPoolSize = 100;
// Words within two edits kept at most, the closest first.
constexpr int kNearWords = 200;
// Candidates held at most: the pool, the near words, and the words one edit away.
constexpr int kMaxCandidates = 500;

// ---- Keyboards ------------------------------------------------------------------------------------

// The three letter rows of a keyboard, each row starting half a key further right than the one above.
struct Layout {
    const char *rows[3];
};
constexpr Layout kQwerty = {{"qwertyuiop", "asdfghjkl", "zxcvbnm"}};
constexpr Layout kAzerty = {{"azertyuiop", "qsdfghjklm", "wxcvbn"}};
constexpr Layout kQwertz = {{"qwertzuiop", "asdfghjkl", "yxcvbnm"}};

// neighbours[a][b]: the keys of letters a and b (0-25) touch.
using NeighbourTable = std::array<std::array<bool, 26>, 26>;

NeighbourTable MakeNeighbours(const Layout &layout) {
    NeighbourTable t{};
    // Positions in half keys: row r, column c is at 2c + r.
    int row[26], col[26];
    for (int i = 0; i < 26; ++i)
        row[i] = -10, col[i] = -10;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; layout.rows[r][c]; ++c) {
            const int letter = layout.rows[r][c] - 'a';
            row[letter] = r;
            col[letter] = 2 * c + r;
        }
    }
    for (int a = 0; a < 26; ++a) {
        for (int b = 0; b < 26; ++b) {
            if (a == b || row[a] < 0 || row[b] < 0) continue;
            const int dr = row[a] - row[b], dc = col[a] - col[b];
            t[a][b] = (dr == 0 && (dc == 2 || dc == -2)) || ((dr == 1 || dr == -1) && (dc == 1 || dc == -1));
        }
    }
    return t;
}

const NeighbourTable &NeighboursFor(int16_t language) {
    static const NeighbourTable qwerty = MakeNeighbours(kQwerty), azerty = MakeNeighbours(kAzerty),
                                qwertz = MakeNeighbours(kQwertz);
    const char code[2] = {static_cast<char>(ToSmallLetter(U(static_cast<char>(language >> 8)))),
                          static_cast<char>(ToSmallLetter(U(static_cast<char>(language & 0xFF))))};
    auto is = [&](const char *c) { return code[0] == c[0] && code[1] == c[1]; };
    if (is("fr")) return azerty;
    if (is("ge") || is("ch") || is("go") || is("cz") || is("hu")) return qwertz;
    return qwerty;
}

// ---- Weighted distance ----------------------------------------------------------------------------

bool IsJoiner(uint8_t c) {
    return c == ' ' || c == '-' || IsApostrophe(c);
}

int ChangeCost(uint8_t a, uint8_t b, const NeighbourTable &near, const BestWeights &k) {
    if (a == b) return 0;
    const uint8_t ba = BaseLetter[a], bb = BaseLetter[b];
    if (ba && ba == bb) return k.accent;
    if (ba && bb && near[ba - 'a'][bb - 'a']) return k.neighbour;
    if ((CharClass[a] & CC_VOWEL) && (CharClass[b] & CC_VOWEL)) return k.vowel;
    return k.change;
}

// The cost of byte i of s (n bytes) having no counterpart on the other side: plain is what a letter
// costs (one typed too many, or one left out).
int GapCost(const uint8_t *s, int n, int i, int plain, const BestWeights &k) {
    const uint8_t c = s[i];
    if ((i > 0 && s[i - 1] == c) || (i + 1 < n && s[i + 1] == c)) return k.doubled;
    if (IsJoiner(c)) return k.joiner;
    return plain;
}

// The weighted optimal-alignment distance from the typed word a to the candidate b, both in small
// letters (each under 64 bytes).
int WeightedDistance(const uint8_t *a, int n, const uint8_t *b, int m, const NeighbourTable &near,
                     const BestWeights &k) {
    int d[ORTA_WORD_SIZE + 2][ORTA_WORD_SIZE + 2];
    d[0][0] = 0;
    for (int i = 1; i <= n; ++i)
        d[i][0] = d[i - 1][0] + GapCost(a, n, i - 1, k.extra, k);
    for (int j = 1; j <= m; ++j)
        d[0][j] = d[0][j - 1] + GapCost(b, m, j - 1, k.omitted, k);
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= m; ++j) {
            int best = d[i - 1][j - 1] + ChangeCost(a[i - 1], b[j - 1], near, k);
            best = std::min(best, d[i - 1][j] + GapCost(a, n, i - 1, k.extra, k));
            best = std::min(best, d[i][j - 1] + GapCost(b, m, j - 1, k.omitted, k));
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1] && a[i - 1] != a[i - 2])
                best = std::min(best, d[i - 2][j - 2] + k.swap);
            d[i][j] = best;
        }
    }
    return d[n][m];
}

// The word in small letters into out (ORTA_WORD_SIZE bytes); its length.
int Folded(const char *word, uint8_t *out) {
    int n = 0;
    for (; word[n] && n < ORTA_WORD_SIZE - 1; ++n)
        out[n] = ToSmallLetter(U(word[n]));
    out[n] = 0;
    return n;
}

// ---- Candidates -----------------------------------------------------------------------------------

struct Entry {
    char word[ORTA_WORD_SIZE + 1];  // a 63-byte word and the space of a split
    int specified;                  // its score in the specified ranking, 0 when it did not come from there
    bool stored;                    // a replacement a text lexicon stores for the word
    int cost;
};

class Candidates {
  public:
    Candidates() { memset(slots_, 0xFF, sizeof slots_); }

    // The entry of word, made when there is room; null when there is none.
    Entry *Add(const char *word) {
        // The entries are found through a table of their indexes by the hash of the word (-1: free),
        // which has room for every entry at half its size.
        uint32_t h = 2166136261u;
        for (const char *p = word; *p; ++p)
            h = (h ^ U(*p)) * 16777619u;
        uint32_t slot = h & (kSlots - 1);
        for (; slots_[slot] >= 0; slot = (slot + 1) & (kSlots - 1))
            if (CompareExact(entries_[slots_[slot]].word, word) == 0) return &entries_[slots_[slot]];
        if (count_ == kMaxCandidates || StrLength(word) >= sizeof entries_[0].word) return nullptr;
        slots_[slot] = static_cast<int16_t>(count_);
        Entry &e = entries_[count_++];
        StrCopy(e.word, word, sizeof e.word);
        e.specified = 0;
        e.stored = false;
        e.cost = 0;
        return &e;
    }
    int count() const { return count_; }
    Entry &at(int i) { return entries_[i]; }

  private:
    static constexpr uint32_t kSlots = 1024;
    static_assert(kSlots >= 2 * kMaxCandidates && (kSlots & (kSlots - 1)) == 0, "a power of two, half free");
    Entry entries_[kMaxCandidates];
    int16_t slots_[kSlots];
    int count_ = 0;
};

// ---- Words within two edits ----------------------------------------------------------------------
// A walk of a compressed lexicon in its own order with a bounded edit distance (a letter left out,
// added, changed, two swapped: one each), case and accents aside. Words come sorted with the bytes they
// share with the word before them, so the rows of the distance table for those bytes are kept and only
// the rest is worked out; a row whose every cell is over the bound ends the word, and a segment whose
// three-byte key already is ends the segment unread.

inline uint8_t Plain(uint8_t c) {
    const uint8_t b = BaseLetter[c];
    return b ? b : ToSmallLetter(c);
}

class NearScorer final : public CLexScorer {
  public:
    NearScorer(const uint8_t *w, int n, int bound) : n_(n), bound_(bound), limit_(bound) {
        for (int j = 0; j < n; ++j)
            w_[j] = Plain(w[j]);
        for (int j = 0; j <= n; ++j)
            rows_[0][j] = j <= bound ? j : bound + 1;
    }
    using CLexScorer::Score;
    // 100 less 30 an edit, for a candidate within the bound; 0 beyond it.
    int Score(const char *candidate, size_t length, int, size_t same) const override {
        const int m = static_cast<int>(length);
        if (m >= ORTA_WORD_SIZE) return 0;
        if (static_cast<int>(same) > done_) same = static_cast<size_t>(done_);
        // Lengths further apart than the bound take more edits than it: the rows of the bytes shared
        // with the candidate before are all that still hold.
        if (m - n_ > bound_ || n_ - m > bound_) {
            done_ = static_cast<int>(same);
            return 0;
        }
        if (!Rows(candidate, static_cast<int>(same), m)) return 0;
        const int distance = rows_[m][n_];
        return distance <= limit_ ? 100 - 30 * distance : 0;
    }
    void ScoreWords(const CLexSegmentWords &words, int *floor, CLexCandidates *candidates) const override {
        ScoreSegmentWords(*this, words, floor, candidates);
    }
    // Whether a word that starts with the prefix can be within the bound. The rows it works out are
    // those of the prefix, which the candidates after it begin with.
    bool MayScoreAbove(const char *prefix, size_t length, int) const override {
        const int m = static_cast<int>(length < ORTA_WORD_SIZE ? length : ORTA_WORD_SIZE - 1);
        int same = 0;
        while (same < done_ && same < m && c_[same] == Plain(U(prefix[same])))
            ++same;
        return Rows(prefix, same, m);
    }

  private:
    // Rows same + 1 to m for the candidate (its first same bytes those of the rows already worked
    // out); false, with done_ at the last row that is within the bound, when one is not.
    bool Rows(const char *candidate, int same, int m) const {
        for (int k = same + 1; k <= m; ++k) {
            c_[k - 1] = Plain(U(candidate[k - 1]));
            if (!Row(k)) {
                done_ = k - 1;
                return false;
            }
        }
        done_ = m;
        return true;
    }

    // Works out row k (the candidate's first k bytes, c_[0..k-1]); false when every cell is over the
    // bound, so that no longer candidate can come back within it. Only the cells within the bound of
    // the diagonal can be within it; those either side of them are set just over it, which is all
    // the next row and the final distance read of them.
    bool Row(int k) const {
        // A word that does not start as the typed word does (its first letter, or its second when the
        // two are swapped) is allowed one edit less: misspellings rarely touch the first letter, and
        // the walk passes over most of the lexicon without reading it.
        if (k == 1) limit_ = (c_[0] == w_[0] || (n_ > 1 && c_[0] == w_[1])) ? bound_ : bound_ - 1;
        int *r = rows_[k];
        const int *p = rows_[k - 1];
        const int over = bound_ + 1;
        const int lo = k - bound_ > 1 ? k - bound_ : 1, hi = k + bound_ < n_ ? k + bound_ : n_;
        r[0] = k <= bound_ ? k : over;
        r[lo - 1] = lo - 1 == 0 ? r[0] : over;
        int least = r[0];
        for (int j = lo; j <= hi; ++j) {
            int v = p[j - 1] + (c_[k - 1] == w_[j - 1] ? 0 : 1);
            v = std::min(v, p[j] + 1);
            v = std::min(v, r[j - 1] + 1);
            if (k > 1 && j > 1 && c_[k - 1] == w_[j - 2] && c_[k - 2] == w_[j - 1])
                v = std::min(v, rows_[k - 2][j - 2] + 1);
            r[j] = v;
            least = std::min(least, v);
        }
        if (hi + 1 <= n_) r[hi + 1] = over;
        return least <= limit_;
    }

    uint8_t w_[ORTA_WORD_SIZE];
    int n_, bound_;
    mutable uint8_t c_[ORTA_WORD_SIZE];
    mutable int rows_[ORTA_WORD_SIZE + 1][ORTA_WORD_SIZE + 1];
    mutable int done_ = 0;  // rows_[0..done_] belong to c_[0..done_ - 1], the last candidate or prefix
    mutable int limit_ = 0;  // the bound for the candidate whose first byte row 1 holds
};

// Passes over a segment, before it is loaded, whose key no word within the bound can start with.
class NearHeadScorer : public CLexScorer {
  public:
    explicit NearHeadScorer(const NearScorer &near) : near_(near) {}
    using CLexScorer::Score;
    int Score(const char *key, size_t length, int, size_t) const override {
        return near_.MayScoreAbove(key, length, 0) ? 100 : 0;
    }

  private:
    const NearScorer &near_;
};

// Every word of the session's compressed lexicons within two edits of the folded word w (n bytes; one
// edit for words of three letters or fewer, which have too many neighbours at two), the closest first
// when there are more than the list holds. The walk of a lexicon may be made alongside another (Pass),
// or by Walk.
class NearWords {
  public:
    NearWords(const uint8_t *w, int n) : scorer_(w, n, n <= 3 ? 1 : 2), head_(scorer_) {
        ready_ = near_.Allocate(kNearWords);
    }
    // Depth 1: a segment is loaded only when its key scores above 98, which the head scorer gives
    // exactly the keys a near word can start with. Null when the list could not be had.
    const CLexVisitPass *Pass() {
        pass_ = {1, &scorer_, &head_, &near_};
        return ready_ ? &pass_ : nullptr;
    }
    // Walks every compressed lexicon of the session, in the order of their slots.
    void Walk(SessionRecord *session) {
        if (!ready_) return;
        for (LexRecord *lex : session->lexicons) {
            if (lex && lex->format == kCompressedLex && lex->compressed)
                CLex_Visit(lex->compressed, 1, scorer_, head_, &near_);
        }
    }
    // The words found that the session finds correct.
    void AddTo(SessionRecord *session, Candidates *out) {
        for (int i = 0; i < near_.count(); ++i) {
            if (!Misspelled(session, near_.at(i).word)) out->Add(near_.at(i).word);
        }
    }

  private:
    CandidateList near_;
    bool ready_;
    const NearScorer scorer_;
    const NearHeadScorer head_;
    CLexVisitPass pass_ = {};
};

// The commonness bonus of a word: from the first compressed lexicon that holds the word and has
// classes; 0 when none has.
int CommonnessBonus(SessionRecord *session, const char *word, const BestWeights &k) {
    for (LexRecord *lex : session->lexicons) {
        if (!lex || lex->format != kCompressedLex || !lex->compressed) continue;
        if (CLex_LoadCommonness(lex->compressed) != 0) continue;
        uint8_t c = LexCommonness(lex, word);
        if (c == 0) {
            // A capital initial that the text gave the word, or a word the lexicon holds in another case.
            char small[ORTA_WORD_SIZE];
            StrCopy(small, word, sizeof small);
            for (char *p = small; *p; ++p)
                *p = static_cast<char>(ToSmallLetter(U(*p)));
            c = LexCommonness(lex, small);
        }
        if (c == 0 && CLex_Lookup(lex->compressed, word, false) != IgnoreAction) continue;
        return (k.commonBase - (c ? c : k.unknownClass)) * k.commonStep / 10;
    }
    return 0;
}

// The slot of the compressed lexicon that has found the most words correct in the session's texts,
// when the session has compressed lexicons of two languages or more and has found any; else -1.
int MainLanguageSlot(SessionRecord *session) {
    int main = -1, first = -1;
    bool twoLanguages = false;
    uint32_t most = 0;
    for (int slot = 0; slot < ORTA_MAX_LEXICONS; ++slot) {
        LexRecord *lex = session->lexicons[slot];
        if (!lex || lex->format != kCompressedLex || !lex->compressed) continue;
        if (first < 0) first = slot;
        twoLanguages = twoLanguages || lex->language != session->lexicons[first]->language;
        const uint32_t found = SessionSlotCount(session, slot);
        if (found > most) most = found, main = slot;
    }
    return twoLanguages ? main : -1;
}

bool InTextLexicon(SessionRecord *session, const char *word) {
    for (LexRecord *lex : session->lexicons) {
        if (lex && lex->format == kTextLex && LexLookup(lex, word, false, nullptr, 0) == IgnoreAction) return true;
    }
    return false;
}

}  // namespace

BestWeights g_bestWeights;

void GatherBest(SessionRecord *session, const char *typed, const char *working, int depth, CandidateList *list) {
    // Some 40 KB: on the heap, not the stack of whatever thread calls. Without it, the specified
    // candidates are still better than none.
    std::unique_ptr<Candidates> held(new (std::nothrow) Candidates());
    if (!held) {
        Gather(session, working, depth, list);
        return;
    }
    Candidates &candidates = *held;

    // The specified candidates, always by spelling and with the word cut in two; the walk of the words
    // within two edits made in the same walk of the lexicon when it can be.
    CandidateList pool;
    if (!pool.Allocate(kPoolSize)) return;
    uint8_t w[ORTA_WORD_SIZE];
    const int n = Folded(working, w);
    NearWords nearWords(w, n);
    const uint32_t options = session->options;
    session->options |= TypographicalSuggestions | SuggestSplitWords;
    const bool walked = Gather(session, working, depth, &pool, nearWords.Pass());
    session->options = options;
    for (int i = 0; i < pool.count(); ++i) {
        if (Entry *e = candidates.Add(pool.at(i).word)) e->specified = pool.at(i).score;
    }
    // The replacements the text lexicons store for the word: what the person asked for.
    for (LexRecord *lex : session->lexicons) {
        if (!lex || lex->format != kTextLex) continue;
        char other[ORTA_WORD_SIZE];
        other[0] = '\0';
        const int16_t action = LexLookup(lex, working, true, other, sizeof other);
        if (action >= 0 && action != IgnoreAction && action != ExcludeAction && other[0]) {
            if (Entry *e = candidates.Add(other)) e->stored = true;
        }
    }

    if (!walked) nearWords.Walk(session);
    nearWords.AddTo(session, &candidates);
    const BestWeights &k = g_bestWeights;
    const int mainSlot = MainLanguageSlot(session);
    bool typedCapital = false;
    for (const char *p = typed; *p; ++p)
        typedCapital = typedCapital || (CharClass[U(*p)] & CC_UPPER) != 0;
    const NeighbourTable &near = NeighboursFor(session->language);
    char key[kPhoneticKeySize], otherKey[kPhoneticKeySize];
    PhoneticKey(reinterpret_cast<const char *>(w), key, sizeof key);
    for (int i = 0; i < candidates.count(); ++i) {
        Entry &e = candidates.at(i);
        uint8_t c[ORTA_WORD_SIZE + 1];
        int m = 0;
        for (; e.word[m] && m < ORTA_WORD_SIZE; ++m)
            c[m] = ToSmallLetter(U(e.word[m]));
        c[m] = 0;
        int cost = WeightedDistance(w, n, c, m, near, k);
        PhoneticKey(reinterpret_cast<const char *>(c), otherKey, sizeof otherKey);
        if (strcmp(key, otherKey) == 0) cost -= k.sameSound;
        if (StrFindChar(e.word, ' ')) cost += k.split;
        // The case of the word as written: a name or an acronym for a word typed in small letters.
        if (!typedCapital && (HasCapitalInitial(e.word) || IsMixedCase(e.word))) cost += k.capital;
        cost -= CommonnessBonus(session, e.word, k);
        cost -= e.specified * k.specified / 100;
        if (InTextLexicon(session, e.word)) cost -= k.userWord;
        // What the session's texts say: the word written correctly elsewhere, and the language most of
        // them are in.
        if (SessionWordCount(session, e.word, nullptr) > 0) cost -= k.seenWord;
        if (mainSlot >= 0 && CLex_Lookup(session->lexicons[mainSlot]->compressed, e.word, false) == IgnoreAction)
            cost -= k.mainLanguage;
        if (e.stored) cost -= k.storedChange;
        e.cost = cost;
    }

    // Cheapest first; among equal costs, the order they were found in.
    int order[kMaxCandidates];
    for (int i = 0; i < candidates.count(); ++i)
        order[i] = i;
    std::stable_sort(order, order + candidates.count(),
                     [&candidates](int a, int b) { return candidates.at(a).cost < candidates.at(b).cost; });
    // Scores for the caller: 1 to 100, falling with the cost, offered in order (equal scores keep it).
    for (int k = 0; k < candidates.count(); ++k) {
        const Entry &e = candidates.at(order[k]);
        const int score = std::clamp(100 - e.cost / 5, 1, 100);
        list->Offer(e.word, score);
    }
}

}  // namespace orta

// Suggestions: the typographical and phonetic scores and the scorers for one word, held to a reference
// written here from their rules, on worked pairs, one pair per branch and a seeded sweep over every byte
// value; phonetic keys, the candidate list's capacity, order and removals, and ORTA_Suggest end to end
// over text and compressed lexicons: change entries, exclusions, split candidates, case transfer, the
// depth rule with the segments that load, buffer sizes and failures.

#include <gtest/gtest.h>
#include <stdint.h>
#include <stdio.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/alloc.h"
#include "engine/engine_int.h"
#include "engine/orta.h"
#include "engine/orta_chars.h"
#include "engine/suggest_int.h"
#include "lexicon/clex_bytes.h"
#include "lexicon/compressed_lexicon.h"
#include "lexicon/compressed_writer.h"
#include "lexicon/lexicon_int.h"
#include "lexicon/segment_words.h"
#include "support/log_file.h"

namespace {

using orta::CandidateList;
using orta::PhoneticKey;
using orta::PhoneticMap;
using orta::PhoneticScore;
using orta::TypoScore;
using orta_test::LogFile;
using orta_test::TempDir;
using Lines = std::vector<std::string>;
using Suggestions = std::vector<std::pair<std::string, int>>;

// ---- Reference scores -------------------------------------------------------------------------------
// The two scores worked out again as plainly as their rules read: whole std::strings, no state kept
// between calls, no early stop, every count kept in full. The engine's scores and its scorers for one
// word are held to these. Only the character tables and the case conversion (CharClass, BaseLetter
// and ToSmallLetter, tested on their own) come from the engine.
namespace reference {

// The byte at i, or the terminator past the end.
uint8_t At(const std::string &s, size_t i) {
    return i < s.size() ? static_cast<uint8_t>(s[i]) : 0;
}

bool IsSmall(uint8_t c) {
    return (CharClass[c] & CC_LOWER) != 0;
}

int Typo(const std::string &w, const std::string &x) {
    const int wl = static_cast<int>(w.size()), xl = static_cast<int>(x.size());
    const int full = std::max(100 * wl, 1);
    int score = full;
    if (std::abs(xl - wl) > wl / 2) return 0;
    size_t p = 0, q = 0;
    while (p < w.size() && q < x.size() && score > 0) {
        const uint8_t a = At(w, p), b = At(x, q), nextA = At(w, p + 1), nextB = At(x, q + 1);
        if (BaseLetter[a] == BaseLetter[b]) {
            if (IsSmall(a) != IsSmall(b)) score -= 1;
            if (ToSmallLetter(a) != ToSmallLetter(b)) score -= 5;
            p += 1;
            q += 1;
        } else if (BaseLetter[nextA] == BaseLetter[b] && BaseLetter[nextB] == BaseLetter[a]) {
            score -= 50;
            p += nextA ? 2 : 1;
            q += nextB ? 2 : 1;
        } else if (BaseLetter[nextA] == BaseLetter[b]) {
            score -= 40;
            p += nextA ? 2 : 1;
            q += 1;
        } else if (BaseLetter[nextB] == BaseLetter[a]) {
            score -= 40;
            q += nextB ? 2 : 1;
            p += 1;
        } else {
            const bool vowelA = (CharClass[BaseLetter[a]] & CC_VOWEL) != 0;
            const bool vowelB = (CharClass[BaseLetter[b]] & CC_VOWEL) != 0;
            score -= vowelA != vowelB ? 100 : 50;
            p += 1;
            q += 1;
        }
    }
    score -= 40 * static_cast<int>(x.size() - q);
    score -= 40 * static_cast<int>(w.size() - p);
    return std::max(score, 0) * 100 / full;
}

// The letter map as tabled, byte by byte.
std::array<uint8_t, 256> MakeMap() {
    std::array<uint8_t, 256> map{};  // everything else, H, W and Y among it, is dropped
    const std::pair<const char *, char> letters[] = {
        {"AEIOUaeiou", 'a'}, {"BPbp", 'b'}, {"CGKQcgkq", 'c'}, {"DTdt", 'd'}, {"FVfv", 'f'},
        {"Jj", 'j'},         {"Ll", 'l'},   {"MNmn", 'm'},     {"Rr", 'r'},   {"SXZsxz", 's'},
    };
    for (const auto &[bytes, code] : letters)
        for (const char *b = bytes; *b; ++b)
            map[static_cast<uint8_t>(*b)] = static_cast<uint8_t>(code);
    struct Run {
        int first, last;
        char code;
    };
    const Run runs[] = {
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
        {0xE7, 0xE7, 's'},
        {0xD1, 0xD1, 'm'},
        {0xF1, 0xF1, 'm'},
        // The letters the engine's character table adds to the code page's (S, Z with caron and the
        // ligature OE, capital and small): S and Z sound as s, OE as a vowel.
        {0x8A, 0x8A, 's'},
        {0x9A, 0x9A, 's'},
        {0x8E, 0x8E, 's'},
        {0x9E, 0x9E, 's'},
        {0x8C, 0x8C, 'a'},
        {0x9C, 0x9C, 'a'},
    };
    for (const Run &r : runs)
        for (int c = r.first; c <= r.last; ++c)
            map[static_cast<size_t>(c)] = static_cast<uint8_t>(r.code);
    return map;
}

const std::array<uint8_t, 256> kMap = MakeMap();

std::string Key(const std::string &word) {
    // Each pair with its code letter, in the order they are looked for.
    static const char *const kPairs[] = {"ces", "cis", "ckc", "dgj", "gej", "knn", "phf", "pss"};
    std::string key;
    auto append = [&key](uint8_t code) {
        if (key.empty() || static_cast<uint8_t>(key.back()) != code) key += static_cast<char>(code);
    };
    for (size_t i = 0; i < word.size(); ++i) {
        const char *pair = nullptr;
        for (const char *d : kPairs) {
            if (At(word, i) == static_cast<uint8_t>(d[0]) && At(word, i + 1) == static_cast<uint8_t>(d[1])) {
                pair = d;
                break;
            }
        }
        if (pair) {
            append(kMap[static_cast<uint8_t>(pair[2])]);
            continue;
        }
        const uint8_t code = kMap[At(word, i)];
        if (code == 0 || (code == 'a' && i > 0)) continue;
        append(code);
    }
    return key;
}

int Phonetic(const std::string &w, const std::string &x) {
    if (Key(w) != Key(x)) return 0;
    const int both = static_cast<int>(w.size() + x.size());
    if (both == 0) return 0;  // the formula divides by 0: the engine gives 0
    std::array<int, 256> countW{}, countX{};
    for (const char c : w)
        ++countW[static_cast<uint8_t>(c)];
    for (const char c : x)
        ++countX[static_cast<uint8_t>(c)];
    int total = both;
    for (size_t v = 0; v < 256; ++v)
        if (countW[v] != countX[v]) --total;
    return total * 100 / both;
}

}  // namespace reference

// ---- Scorers for one word --------------------------------------------------------------------------

// Words over a small alphabet (so that pairs share letters and prefixes), with capitals, accented
// letters, apostrophes and digits, of every length up to what the engine holds; sorted, as a segment
// offers them, so that each shares its first bytes with the one before.
std::vector<std::string> ScorerWords(uint32_t seed, int count) {
    static const char kAlphabet[] = "aeiorstnlcAEB\xE9\xE8'1";
    std::vector<std::string> words;
    uint32_t x = seed;
    auto next = [&x] {
        x = x * 1664525u + 1013904223u;
        return x >> 8;
    };
    for (int i = 0; i < count; ++i) {
        std::string w;
        const size_t length = next() % 8 == 0 ? 40 + next() % 24 : next() % 12;
        for (size_t k = 0; k < length; ++k)
            w += kAlphabet[next() % (sizeof kAlphabet - 1)];
        words.push_back(w);
    }
    std::sort(words.begin(), words.end());
    return words;
}

size_t SharedPrefix(const std::string &a, const std::string &b) {
    size_t n = 0;
    while (n < a.size() && n < b.size() && a[n] == b[n])
        ++n;
    return n;
}

// A word as the failure messages show it: bytes outside printable ASCII in hexadecimal.
std::string Printable(const std::string &s) {
    std::string out = "\"";
    for (const char ch : s) {
        const auto b = static_cast<uint8_t>(ch);
        char hex[8];
        snprintf(hex, sizeof hex, "\\x%02X", b);
        out += b >= 0x20 && b < 0x7F ? std::string(1, ch) : std::string(hex);
    }
    return out + "\"";
}

// What a scorer for one word owes the visit: the reference score exactly whenever that is above the
// floor, and at most the floor otherwise, also when it resumes from the candidate before. A segment it
// rules out by its key holds no candidate above the floor. The plain scores give the reference score.
class ScorerCheck {
  public:
    explicit ScorerCheck(const std::string &word)
        : word_(word), typo_(word_.c_str()), sound_(word_.c_str()) {}

    // One candidate, with a floor for each scorer; same: the bytes it shares with the candidate of the
    // call before. Stops the test at the first disagreement.
    void Score(const std::string &c, size_t same, int typoFloor, int soundFloor) {
        const int typo = reference::Typo(word_, c), sound = reference::Phonetic(word_, c);
        ASSERT_EQ(TypoScore(word_.c_str(), c.c_str()), typo) << Pair(c);
        ASSERT_EQ(PhoneticScore(word_.c_str(), c.c_str()), sound) << Pair(c);
        const int gotTypo = typo_.Score(c.c_str(), c.size(), typoFloor, same);
        if (gotTypo != typo) ++typoStops;
        Bounded(gotTypo, typo, typoFloor, c, "typo");
        Bounded(sound_.Score(c.c_str(), c.size(), soundFloor, same), sound, soundFloor, c, "sound");
        if (::testing::Test::HasFatalFailure()) return;
        // Every prefix of three bytes or more: the key of a segment, and the bytes a run of its words
        // shares.
        for (size_t length = 3; length <= c.size(); ++length) {
            const std::string prefix = c.substr(0, length);
            if (!typo_.MayScoreAbove(prefix.c_str(), length, typoFloor)) {
                ++(length == 3 ? typoKeysRuledOut : typoPrefixesRuledOut);
                ASSERT_LE(typo, typoFloor) << Pair(c) << " prefix " << length << " ruled out";
            }
            if (!sound_.MayScoreAbove(prefix.c_str(), length, soundFloor)) {
                ++(length == 3 ? soundKeysRuledOut : soundPrefixesRuledOut);
                ASSERT_LE(sound, soundFloor) << Pair(c) << " prefix " << length << " ruled out";
            }
        }
    }

    // How often the typographical scorer answered below the reference score (it stopped early), and
    // how often each scorer ruled out a key, or a longer prefix.
    int typoStops = 0, typoKeysRuledOut = 0, soundKeysRuledOut = 0;
    int typoPrefixesRuledOut = 0, soundPrefixesRuledOut = 0;

  private:
    std::string Pair(const std::string &c) const { return Printable(word_) + " / " + Printable(c); }

    void Bounded(int got, int expected, int floor, const std::string &c, const char *which) const {
        if (expected > floor) {
            ASSERT_EQ(got, expected) << which << " " << Pair(c) << " floor " << floor;
        } else {
            ASSERT_LE(got, floor) << which << " " << Pair(c) << " floor " << floor;
        }
    }

    const std::string word_;
    const orta::TypoScorer typo_;
    const orta::PhoneticScorer sound_;
};

// Words over a small alphabet in the order a segment offers them, at fixed floors: most candidates
// resume from the steps of the one before.
TEST(Scorers, AgreeWithTheReferenceAboveTheFloor) {
    const std::vector<std::string> words = ScorerWords(7, 60);
    const std::vector<std::string> candidates = ScorerWords(11, 400);
    const int floors[] = {0, 30, 50, 70, 85, 99};
    for (const std::string &w : words) {
        ScorerCheck check(w);
        for (const int floor : floors) {
            for (size_t i = 0; i < candidates.size(); ++i) {
                const size_t same = i == 0 ? 0 : SharedPrefix(candidates[i - 1], candidates[i]);
                check.Score(candidates[i], same, floor, floor);
                if (HasFatalFailure()) return;
            }
        }
    }
}

// A scorer of a word of three bytes or fewer scores three-byte candidates from a table of the classes
// of their bytes, each triple worked out once: every such candidate over an alphabet of letters with
// their capitals and accented forms, non-letters and digits, scored twice over (the second time from the
// table) at floors below, inside and above the usual range, against words whose bytes share base
// letters, differ only in case or accent, end early, and (the a-words) make more classes than the table
// holds, so that they are stepped as any other candidate.
TEST(Scorers, WordsOfThreeBytesScoreThreeByteCandidatesAsTheScoreDoes) {
    const char *const words[] = {"", "a", "ab", "cat", "caT", "c\xE0t", "tca", "aa\xE0", "'1x", "a\xE0\xC0",
                                 "\xE1\xC1\xE2", "\xE9t\xC9", "e-e"};
    static const char kAlphabet[] = "aA\xE0\xC0\xE1tTcCe\xE9\xC9xy'-12\xFF";
    const int floors[] = {-1, 0, 49, 66, 98};
    for (const char *w : words) {
        SCOPED_TRACE(w);
        const orta::TypoScorer scorer(w);
        for (int round = 0; round < 2; ++round) {
            for (const int floor : floors) {
                for (const char a : std::string(kAlphabet)) {
                    for (const char b : std::string(kAlphabet)) {
                        for (const char c : std::string(kAlphabet)) {
                            const char candidate[4] = {a, b, c, '\0'};
                            const int expected = TypoScore(w, candidate);
                            const int got = scorer.Score(candidate, 3, floor, 0);
                            if (expected > floor ? got != expected : got > floor) {
                                ADD_FAILURE() << "candidate " << candidate << " floor " << floor << ": "
                                              << got << ", TypoScore " << expected;
                                return;
                            }
                        }
                    }
                }
            }
        }
    }
}

// Words of every byte value from 1 to 255 and of every length from 0 to 63, each against a sorted run
// of candidates made from it by a few edits (most of them kept close in spelling or in sound, so that
// the scores are often above 0 and the keys often the same) and of unrelated words; the floors are
// drawn around each reference score, below 0, and at random, so that the early stops and the keys ruled
// out are reached, and then checked to have been.
TEST(Scorers, SeededSweepOverEveryByteValue) {
    std::mt19937 random(20270114);
    auto below = [&random](size_t n) { return static_cast<size_t>(random() % n); };
    auto anyByte = [&] { return static_cast<char>(1 + below(255)); };
    // Bytes by their phonetic code, to put one for another of the same sound.
    std::vector<std::string> byCode(256);
    for (int b = 1; b < 256; ++b)
        byCode[reference::kMap[static_cast<size_t>(b)]] += static_cast<char>(b);
    static const char kWordish[] = "aeioucgkpshtnrdylAECKPH\xE9\xC9\xE8\xE7\xF1\xFF\xFD'-1";
    auto word = [&](size_t maxLength) {
        const size_t length =
            below(4) == 0 ? below(maxLength + 1) : below(std::min<size_t>(maxLength, 12) + 1);
        const bool anyBytes = below(3) == 0;
        std::string w;
        for (size_t i = 0; i < length; ++i)
            w += anyBytes || below(8) == 0 ? anyByte() : kWordish[below(sizeof kWordish - 1)];
        return w;
    };
    auto edited = [&](std::string w) {
        for (size_t edits = 1 + below(3); edits > 0; --edits) {
            const size_t at = w.empty() ? 0 : below(w.size());
            switch (below(8)) {
                case 0:  // another byte of the same sound
                    if (!w.empty()) {
                        const std::string &same = byCode[reference::kMap[static_cast<uint8_t>(w[at])]];
                        w[at] = same[below(same.size())];
                    }
                    break;
                case 1:  // a byte that is dropped from the key, or a vowel after the first byte
                    w.insert(w.empty() ? 0 : at + 1, 1,
                             below(2) ? byCode[0][below(byCode[0].size())]
                                      : byCode['a'][below(byCode['a'].size())]);
                    break;
                case 2:
                    if (!w.empty()) w.erase(at, 1);
                    break;
                case 3:
                    if (at + 1 < w.size()) std::swap(w[at], w[at + 1]);
                    break;
                case 4:  // the other case
                    if (!w.empty()) {
                        const uint8_t b = static_cast<uint8_t>(w[at]);
                        w[at] = static_cast<char>(CharClass[b] & CC_UPPER ? ToSmallLetter(b)
                                                                          : ToCapitalLetter(b));
                    }
                    break;
                case 5:  // a run, which the key collapses
                    if (!w.empty()) w.insert(at, 1, w[at]);
                    break;
                case 6:
                    if (!w.empty()) w[at] = anyByte();
                    break;
                default:
                    w.insert(at, 1, anyByte());
                    break;
            }
        }
        return w.substr(0, ORTA_WORD_SIZE - 1);
    };
    auto floorAround = [&](int score) {
        switch (below(6)) {
            case 0:
                return score - 1;
            case 1:
                return score;
            case 2:
                return score + 1;
            case 3:
                return -1 - static_cast<int>(below(200));
            default:
                return static_cast<int>(below(101));
        }
    };
    int typoStops = 0, typoKeysRuledOut = 0, soundKeysRuledOut = 0;
    int typoPrefixesRuledOut = 0, soundPrefixesRuledOut = 0;
    // Pairs of the same key, and among them the pairs that count 0xFF differently.
    int soundAbove = 0, soundAboveWithY = 0;
    for (int round = 0; round < 3000; ++round) {
        const std::string w = word(ORTA_WORD_SIZE - 1);
        std::vector<std::string> candidates = {w};
        for (size_t i = 0; i < 16; ++i)
            candidates.push_back(edited(w));
        for (size_t i = 0; i < 4; ++i)
            candidates.push_back(word(ORTA_WORD_SIZE - 1));
        std::sort(candidates.begin(), candidates.end());
        ScorerCheck check(w);
        for (int pass = 0; pass < 3; ++pass) {
            for (size_t i = 0; i < candidates.size(); ++i) {
                const std::string &c = candidates[i];
                // The first of a pass, and now and then another, comes with nothing known shared.
                const size_t same = i == 0 || below(10) == 0 ? 0 : SharedPrefix(candidates[i - 1], c);
                const int sound = reference::Phonetic(w, c);
                if (pass == 0 && sound > 0) {
                    ++soundAbove;
                    if (std::count(w.begin(), w.end(), '\xFF') != std::count(c.begin(), c.end(), '\xFF'))
                        ++soundAboveWithY;
                }
                check.Score(c, same, floorAround(reference::Typo(w, c)), floorAround(sound));
                if (HasFatalFailure()) return;
            }
        }
        typoStops += check.typoStops;
        typoKeysRuledOut += check.typoKeysRuledOut;
        soundKeysRuledOut += check.soundKeysRuledOut;
        typoPrefixesRuledOut += check.typoPrefixesRuledOut;
        soundPrefixesRuledOut += check.soundPrefixesRuledOut;
    }
    // The sweep reached what it is for.
    EXPECT_GT(soundAbove, 1000);
    EXPECT_GT(soundAboveWithY, 100);
    EXPECT_GT(typoStops, 1000);
    EXPECT_GT(typoKeysRuledOut, 1000);
    EXPECT_GT(soundKeysRuledOut, 1000);
    EXPECT_GT(typoPrefixesRuledOut, 1000);
    EXPECT_GT(soundPrefixesRuledOut, 1000);
}

// ---- Scores ----------------------------------------------------------------------------------------

struct ScoreCase {
    const char *word, *candidate;
    int score;
};

// A score worked out by hand, from the reference, the plain score and the scorer for the word: with no
// floor, and with the floor just below the score, where the scorer must still give it exactly.
template <typename Scorer>
void ExpectScore(const ScoreCase &c, int (*referenceScore)(const std::string &, const std::string &),
                 int (*plainScore)(const char *, const char *)) {
    const std::string pair = Printable(c.word) + " / " + Printable(c.candidate);
    EXPECT_EQ(referenceScore(c.word, c.candidate), c.score) << pair << " reference";
    EXPECT_EQ(plainScore(c.word, c.candidate), c.score) << pair;
    const Scorer scorer(c.word);
    const size_t length = strlen(c.candidate);
    EXPECT_EQ(scorer.Score(c.candidate, length, -1), c.score) << pair << " scorer";
    EXPECT_EQ(scorer.Score(c.candidate, length, c.score - 1), c.score)
        << pair << " scorer, floor " << c.score - 1;
}

TEST(TypoScore, WorkedPairsAndOnePairPerBranch) {
    const ScoreCase cases[] = {
        // Worked pairs.
        {"recieve", "receive", 92},
        {"cat", "cats", 86},
        {"cat", "catalog", 0},
        {"Paris", "paris", 99},
        {"caf\xE9", "cafe", 98},
        {"alot", "a lot", 90},
        {"teh", "the", 83},
        // Equal base letters: case, accent, both, and two different non-letters.
        {"paris", "Paris", 99},
        {"e", "\xC9", 94},  // É: one byte small, and still different when both are small
        {"cafe", "CAF\xC9", 97},
        {"a-b", "a'b", 98},
        {"same", "same", 100},
        // Two letters swapped, also as the last two bytes.
        {"ab", "ba", 75},
        // An extra byte in the word, in the candidate, and where the next byte is the end.
        {"caat", "cat", 90},
        {"cat", "caat", 86},
        {"ab", "a-", 80},
        {"a-", "ab", 80},
        // A different letter: of the same kind, or a vowel for a consonant; kinds are those of the base
        // letters (\xE9 counts as a vowel, y as a consonant, a digit as neither).
        {"cat", "cot", 83},
        {"bat", "cat", 83},
        {"cat", "cbt", 66},
        {"c\xE9t", "cbt", 66},
        {"c\xE9t", "cot", 83},
        {"cyt", "cat", 66},
        {"a1c", "abc", 83},
        // Leftovers, in the candidate and in the word.
        {"abcd", "abcdef", 80},
        {"abcd", "ab", 80},
        // The length pre-test: more than half the word's length apart.
        {"abcd", "abcdefg", 0},
        {"abcde", "abcdefg", 84},
        {"abcde", "abcdefgh", 0},
        {"", "a", 0},
        // Many differences take the score to 0, never below.
        {"aaaa", "bbbb", 0},
    };
    for (const ScoreCase &c : cases)
        ExpectScore<orta::TypoScorer>(c, reference::Typo, TypoScore);
}

TEST(PhoneticMap, CodesAsTabled) {
    const std::pair<uint8_t, char> cases[] = {
        {'A', 'a'},  {'u', 'a'},  {'P', 'b'},  {'q', 'c'},  {'G', 'c'},  {'t', 'd'},  {'V', 'f'},
        {'j', 'j'},  {'L', 'l'},  {'n', 'm'},  {'R', 'r'},  {'x', 's'},  {'Z', 's'},  {'h', 0},
        {'W', 0},    {'y', 0},    {0xC0, 'a'}, {0xC7, 's'}, {0xCF, 'a'}, {0xD0, 0},   {0xD1, 'm'},
        {0xD7, 0},   {0xDD, 'a'}, {0xDE, 'a'}, {0xDF, 's'}, {0xE7, 's'}, {0xF0, 0},   {0xF1, 'm'},
        {0xF7, 0},   {0xFE, 'a'}, {0xFF, 0},   {0x8A, 's'}, {0x9A, 's'}, {0x8C, 'a'}, {0x9C, 'a'},
        {0x8E, 's'}, {0x9E, 's'}, {'1', 0},    {'-', 0},    {0x92, 0},
    };
    for (const auto &[byte, code] : cases)
        EXPECT_EQ(PhoneticMap[byte], static_cast<uint8_t>(code)) << int(byte);
    for (size_t byte = 0; byte < 256; ++byte)
        EXPECT_EQ(PhoneticMap[byte], reference::kMap[byte]) << byte;
}

TEST(PhoneticKey, DigraphsVowelsAndCollapsing) {
    const std::pair<const char *, const char *> cases[] = {
        {"phone", "fm"},
        {"fone", "fm"},
        {"knight", "mcd"},
        {"night", "mcd"},
        {"Philip", "blb"},
        {"philip", "flb"},
        {"KNight", "cmcd"},
        {"edge", "aj"},
        {"ej", "aj"},
        {"page", "bj"},
        {"science", "sms"},
        {"check", "c"},
        {"apple", "abl"},
        {"mississippi", "msb"},
        {"\xC9"
         "clair",
         "aclr"},
        {"\x8C"
         "uvre",
         "afr"},
        {"\x9E"
         "oo",
         "s"},
        {"a-b", "ab"},
        {"hhh", ""},
        {"", ""},
    };
    for (const auto &[word, key] : cases) {
        char out[orta::kPhoneticKeySize];
        PhoneticKey(word, out, sizeof out);
        EXPECT_STREQ(out, key) << word;
        EXPECT_EQ(reference::Key(word), key) << word;
    }
    // The key is cut to the size given.
    char small[3];
    PhoneticKey("phoneme", small, sizeof small);
    EXPECT_STREQ(small, "fm");
}

// Worked by hand: both keys first (0 when they differ); then total = w + x, less 1 for each byte value
// the two words count differently, and the score total * 100 / (w + x), rounded down.
TEST(PhoneticScore, SameKeyCountsEveryByteValue) {
    const ScoreCase cases[] = {
        // Plain letters.
        {"phone", "fone", 66},    // keys fm, fm; 5 + 4 = 9; p 1/0, h 1/0, f 0/1 differ: 6 * 100 / 9
        {"knight", "night", 90},  // keys mcd, mcd; 6 + 5 = 11; k 1/0 differs: 10 * 100 / 11
        {"cat", "cat", 100},      // 3 + 3 = 6, nothing differs
        {"cat", "act", 0},        // keys cd and acd
        {"cat", "cta", 100},      // keys cd, cd; the same bytes in another order count the same
        {"cat", "kat", 66},       // keys cd, cd; 6; c 1/0, k 0/1: 4 * 100 / 6
        {"cat", "caat", 85},      // keys cd, cd; 3 + 4 = 7; a 1/2: 6 * 100 / 7
        {"cat", "dog", 0},        // keys cd and dc
        {"Philip", "philip", 0},  // keys blb and flb
        {"", "", 0},              // no bytes to count
        // Small y with diaeresis, 0xFF, dropped from the key like h.
        {"pa\xFF", "pa", 80},          // keys b, b; 3 + 2 = 5; \xFF 1/0: 4 * 100 / 5
        {"pa", "pa\xFF", 80},          // the same, the other way round
        {"pa\xFF", "pah", 66},         // keys b, b; 6; \xFF 1/0, h 0/1: 4 * 100 / 6
        {"pa\xFF\xFF", "pa\xFF", 85},  // keys b, b; 4 + 3 = 7; \xFF 2/1: 6 * 100 / 7
        {"pa\xFF", "pa\xFD", 66},   // keys b, b (\xFD codes as a vowel); 6; \xFF 1/0, \xFD 0/1: 4 * 100 / 6
        {"\xFF", "", 0},            // keys empty; 1 + 0 = 1; \xFF 1/0: 0 * 100 / 1
        {"\xFFs", "s", 66},         // keys s, s; 2 + 1 = 3; \xFF 1/0: 2 * 100 / 3
        {"pa\xFF", "pa\xFF", 100},  // 6, nothing differs
        // Small e with acute, 0xE9, a vowel's code.
        {"pa\xE9", "pa", 80},             // keys b, b; 5; \xE9 1/0: 4 * 100 / 5
        {"caf\xE9", "cafe", 75},          // keys cf, cf; 8; \xE9 1/0, e 0/1: 6 * 100 / 8
        {"\xE9t\xE9", "\xE9t\xE9", 100},  // keys ad, ad; 6, nothing differs
        {"\xE9t\xE9", "ete", 66},         // keys ad, ad; 6; \xE9 2/0, e 0/2, 1 each: 4 * 100 / 6
    };
    for (const ScoreCase &c : cases)
        ExpectScore<orta::PhoneticScorer>(c, reference::Phonetic, PhoneticScore);
}

// ---- Candidate list --------------------------------------------------------------------------------

Suggestions Entries(const CandidateList &list) {
    Suggestions out;
    for (int i = 0; i < list.count(); ++i)
        out.emplace_back(list.at(i).word, list.at(i).score);
    return out;
}

TEST(CandidateList, CapacityAndEqualScoreOrder) {
    CandidateList list;
    ASSERT_TRUE(list.Allocate(3));
    list.Offer("ninety", 90);
    list.Offer("eighty", 80);
    list.Offer("eighty2", 80);
    list.Offer("seventy", 70);  // refused: the list is full and its last entry scores higher
    EXPECT_EQ(Entries(list), (Suggestions{{"ninety", 90}, {"eighty", 80}, {"eighty2", 80}}));
    list.Offer("eighty3", 80);  // an equal score does not push out what came first
    EXPECT_EQ(Entries(list), (Suggestions{{"ninety", 90}, {"eighty", 80}, {"eighty2", 80}}));
    list.Offer("eightyfive", 85);  // the last entry drops out
    EXPECT_EQ(Entries(list), (Suggestions{{"ninety", 90}, {"eightyfive", 85}, {"eighty", 80}}));
    list.Offer("eighty", 95);  // already there: it keeps its place and score
    list.Offer("top", 100);
    EXPECT_EQ(Entries(list), (Suggestions{{"top", 100}, {"ninety", 90}, {"eightyfive", 85}}));
}

TEST(CandidateList, RefusesEmptyAndOverlongWordsAndHasNoRoomAtCapacityZero) {
    CandidateList list;
    ASSERT_TRUE(list.Allocate(4));
    list.Offer("", 99);
    list.Offer(std::string(64, 'a').c_str(), 99);  // cut to 63 it would be another word
    list.Offer(std::string(63, 'b').c_str(), 50);
    EXPECT_EQ(Entries(list), (Suggestions{{std::string(63, 'b'), 50}}));

    CandidateList none;
    ASSERT_TRUE(none.Allocate(0));
    none.Offer("word", 99);
    none.Remove("word");
    EXPECT_EQ(none.count(), 0);
}

TEST(CandidateList, RemoveTakesTheWordOutWhereverItStands) {
    const std::vector<std::string> words = {"a90", "b80", "c70", "d60"};
    for (const std::string gone : {"a90", "b80", "d60", "zzz"}) {
        CandidateList list;
        ASSERT_TRUE(list.Allocate(4));
        for (size_t i = 0; i < words.size(); ++i)
            list.Offer(words[i].c_str(), 90 - 10 * static_cast<int>(i));
        list.Remove(gone.c_str());
        Suggestions expected;
        for (size_t i = 0; i < words.size(); ++i)
            if (words[i] != gone) expected.emplace_back(words[i], 90 - 10 * static_cast<int>(i));
        EXPECT_EQ(Entries(list), expected) << gone;
        // The place freed is usable again; a list that lost nothing is still full.
        list.Offer("e10", 10);
        EXPECT_EQ(list.count(), 4);
        EXPECT_EQ(std::string(list.at(3).word), gone == "zzz" ? "d60" : "e10");
    }
}

// Offers and removals in any order, words dropping out and coming back: the list holds what one that
// searched all its entries for every offer would hold (no word twice, a word gone can come again).
TEST(CandidateList, AgreesWithAListThatSearchesEveryEntry) {
    std::mt19937 random(20270104);
    for (const int capacity : {1, 2, 5, 16}) {
        CandidateList list;
        ASSERT_TRUE(list.Allocate(capacity));
        Suggestions model;  // best first, equal scores in the order offered
        for (int step = 0; step < 4000; ++step) {
            const std::string word = "w" + std::to_string(random() % 40);
            if (random() % 4 == 0) {
                list.Remove(word.c_str());
                for (size_t i = 0; i < model.size(); ++i)
                    if (model[i].first == word) {
                        model.erase(model.begin() + static_cast<long>(i));
                        break;
                    }
            } else {
                const int score = 1 + static_cast<int>(random() % 100);
                list.Offer(word.c_str(), score);
                const bool full = static_cast<int>(model.size()) == capacity;
                const bool held = std::any_of(model.begin(), model.end(), [&](const auto &e) { return e.first == word; });
                if (!held && !(full && model.back().second >= score)) {
                    if (full) model.pop_back();
                    size_t place = 0;
                    while (place < model.size() && model[place].second >= score)
                        ++place;
                    model.insert(model.begin() + static_cast<long>(place), {word, score});
                }
            }
            ASSERT_EQ(Entries(list), model) << "capacity " << capacity << " step " << step;
        }
    }
}

// ---- Visits with scorers ----------------------------------------------------------------------------

// Every offer a visit makes, in order, to a candidate list it stands in front of.
class OfferLog : public orta::CLexCandidates {
  public:
    explicit OfferLog(int capacity) { EXPECT_TRUE(list_.Allocate(capacity)); }
    void Offer(const char *word, int score) override {
        got.emplace_back(word, score);
        list_.Offer(word, score);
    }
    int Floor() const override { return list_.Floor(); }
    std::vector<std::pair<std::string, int>> got;

  private:
    CandidateList list_;
};

// What a visit must offer: in index order (the short words, then each segment whose key passes the
// pre-test), every word whose exact score is above the floor of the list as it stands.
std::vector<std::pair<std::string, int>> ReferenceOffers(const std::vector<std::string> &sortedWords,
                                                          const std::string &word, int depth, int capacity,
                                                          int (*score)(const char *, const char *)) {
    CandidateList list;
    EXPECT_TRUE(list.Allocate(capacity));
    const std::string head = word.substr(0, 3);
    std::vector<std::pair<std::string, int>> out;
    for (const std::string &c : sortedWords) {
        if (c.size() >= 3 && score(head.c_str(), c.substr(0, 3).c_str()) < 100 - depth) continue;
        const int s = score(word.c_str(), c.c_str());
        const int floor = std::max(0, list.Floor());
        if (s <= floor) continue;
        out.emplace_back(c, s);
        list.Offer(c.c_str(), s);
    }
    return out;
}

// A visit passes over runs of a segment's words that its scorer rules out on the bytes they share, and
// over words the scorer turns away on the way; whatever it passes over, it offers what a visit that
// scored every word in full would have offered. Several passes made in one walk offer each what it
// offers alone. Three segments of 300 words each, sharing long prefixes so that whole runs between
// checkpoints can be ruled out, and short words.
TEST(Visit, OffersWhatScoringEveryWordWouldAndEachPassAsAlone) {
    std::vector<std::string> words = {"a", "ca", "do"};
    const char *const kKeys[] = {"cat", "cot", "dog"};
    const char kLetters[] = "aeilnorst";
    for (const char *key : kKeys)
        for (int i = 0; i < 300; ++i) {
            std::string w = key;
            for (int v = i; w.size() < 3 + 1 + static_cast<size_t>(i % 5); v /= 9)
                w += kLetters[v % 9];
            words.push_back(w);
        }
    // Runs of words both scorers rule out for "catnose" (catbbbb...), runs only the typographical one
    // rules out (catnnnnnnn... sounds the same), words close to it after them, and more runs after those.
    for (const char *stem : {"catbbbb", "catnnnnnnn", "catzzzz"})
        for (int i = 0; i < 40; ++i)
            words.push_back(std::string(stem) + kLetters[i / 9] + kLetters[i % 9]);
    for (const char *close : {"catnos", "catnose", "catnosed", "catnoses", "catnosy", "catnote", "catnotes",
                              "catnoze", "catnse", "catose", "catnsoe"})
        words.push_back(close);
    std::sort(words.begin(), words.end());
    words.erase(std::unique(words.begin(), words.end()), words.end());
    std::string image, error;
    ASSERT_TRUE(orta::BuildCLex(words, {}, &image, nullptr, &error)) << error;
    TempDir dir;
    const std::string path = dir.File("visit.lex");
    ASSERT_TRUE(orta::WriteCLexFile(path, image, &error)) << error;
    // Without a budget the visits read the words written out by the first visit of each segment (the
    // first segment's write-out made to fail once, which leaves it decoded until the next visit); with
    // a budget they decode, passing over runs.
    for (const uint32_t budget : {0u, 1u << 20}) {
    SCOPED_TRACE(budget);
    orta::CLex lex;
    ASSERT_EQ(orta::CLex_Open(&lex, path.c_str(), budget), 0);
    uint32_t first = lex.count;  // the first segment
    for (uint32_t i = 0; i < lex.count; ++i) {
        if (orta::CLex_IsShortWord(lex.index[i])) continue;
        ASSERT_EQ(orta::loadSeg(&lex, i), 0);
        if (first == lex.count) first = i;
    }
    bool failOnce = budget == 0;
    // In index order: short words and keys by their bytes, which is how words was sorted.
    const struct {
        const char *word;
        int typoDepth, soundDepth, typoCapacity, soundCapacity;
    } cases[] = {
        {"catnose", 50, 100, 16, 16}, {"catnose", 100, 0, 3, 40},   {"catnose", 0, 0, 1, 1},
        {"catnnose", 20, 20, 5, 5},   {"cotaster", 30, 60, 1, 5},   {"dogeaten", 100, 100, 40, 2},
        {"cattle", 10, 100, 16, 16},  {"atnose", 100, 50, 8, 8},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.word);
        const std::string head = std::string(c.word).substr(0, 3);
        const orta::TypoScorer typo(c.word), typoHead(head.c_str());
        const orta::PhoneticScorer sound(c.word), soundHead(head.c_str());
        OfferLog typoAlone(c.typoCapacity), soundAlone(c.soundCapacity);
        if (failOnce) orta::FailAllocations(0);
        orta::CLex_Visit(&lex, c.typoDepth, typo, typoHead, &typoAlone);
        if (failOnce) {
            orta::ClearAllocationFaults();
            failOnce = false;
            EXPECT_EQ(lex.index[first].words, nullptr);
        }
        orta::CLex_Visit(&lex, c.soundDepth, sound, soundHead, &soundAlone);
        EXPECT_EQ(typoAlone.got, ReferenceOffers(words, c.word, c.typoDepth, c.typoCapacity, TypoScore));
        EXPECT_EQ(soundAlone.got, ReferenceOffers(words, c.word, c.soundDepth, c.soundCapacity, PhoneticScore));
        OfferLog typoTogether(c.typoCapacity), soundTogether(c.soundCapacity);
        const orta::CLexVisitPass passes[] = {{c.typoDepth, &typo, &typoHead, &typoTogether},
                                              {c.soundDepth, &sound, &soundHead, &soundTogether}};
        orta::CLex_Visit(&lex, passes, 2);
        EXPECT_EQ(typoTogether.got, typoAlone.got);
        EXPECT_EQ(soundTogether.got, soundAlone.got);
    }
    size_t writtenOut = 0;
    for (uint32_t i = 0; i < lex.count; ++i)
        writtenOut += lex.index[i].words ? 1 : 0;
    EXPECT_EQ(writtenOut, budget == 0 ? 3u : 0u);
    }
}

// The typographical scorer sifts a segment's written-out words on the steps of its key and the letter
// masks of the rest of each word, and resumes its steps from the last word it scored, however many it
// passed over in between: what it offers is what scoring every word in full would offer. Words of a
// small alphabet, one block for each three-byte key as in a lexicon (one of them, with words of
// three stems and more, long enough to be sifted in several chunks) and one of the words too short for
// a key (their block shares no key), so that doubled letters, keys that cost steps, shared prefixes
// and long runs passed over all occur; at list sizes from one (the floor rises at once) to more than
// the words that score.
TEST(Visit, WrittenOutWordsOfferWhatScoringEachWouldHowManyTheSiftingPassesOver) {
    std::vector<std::string> words = ScorerWords(11, 1000);
    for (const std::string &tail : ScorerWords(13, 400))
        words.push_back("ste" + tail);
    for (const std::string stem : {"catnose", "steerer", "arrestee"})
        for (size_t cut = 3; cut <= stem.size(); ++cut)
            for (const char *tail : {"", "s", "es", "zz", "b", "ab", "tt", "qqqq"})
                words.push_back(stem.substr(0, cut) + tail);
    std::sort(words.begin(), words.end());
    words.erase(std::remove(words.begin(), words.end(), std::string()), words.end());
    words.erase(std::unique(words.begin(), words.end()), words.end());
    // A block of the words too short for a key first (its words share no key, so the scorer scores
    // them one by one), then a block for each key in order.
    std::vector<std::vector<std::string>> groups(1);
    for (const std::string &w : words) {
        if (w.size() < 3) {
            groups[0].push_back(w);
        } else {
            if (groups.size() == 1 || groups.back()[0].compare(0, 3, w, 0, 3) != 0) groups.emplace_back();
            groups.back().push_back(w);
        }
    }
    struct Block {
        std::vector<uint64_t> letters;
        std::vector<uint8_t> lengths, shared;
        std::string text;
        orta::CLexSegmentWords words;
    };
    std::vector<Block> blocks(groups.size());
    for (size_t g = 0; g < groups.size(); ++g) {
        Block &b = blocks[g];
        size_t head = groups[g][0].size();
        for (size_t i = 0; i < groups[g].size(); ++i) {
            const std::string &w = groups[g][i];
            b.letters.push_back(w.size() > 2 ? orta::CLex_LetterMask(w.data() + 2, w.size() - 2) : 0);
            b.lengths.push_back(static_cast<uint8_t>(w.size()));
            const size_t same = i == 0 ? 0 : SharedPrefix(groups[g][i - 1], w);
            b.shared.push_back(static_cast<uint8_t>(same));
            if (i > 0) head = std::min(head, same);
            b.text.append(w).push_back('\0');
        }
        b.words = {static_cast<uint32_t>(groups[g].size()), static_cast<uint8_t>(head), 0, b.letters.data(),
                   b.lengths.data(), b.shared.data(), b.text.data()};
    }
    ASSERT_LT(blocks[0].words.head, 3);
    std::vector<std::string> typed = ScorerWords(7, 40);
    for (const char *w : {"eessttaa", "ttoorr", "a'1b", "\xE9\xE9rie", "Arrest", "steer", "catnoes", "arestee",
                          "tsee", "ts", "s"})
        typed.push_back(w);
    for (const std::string &w : typed) {
        for (const int capacity : {1, 4, 16, 2000}) {
            SCOPED_TRACE(Printable(w) + " capacity " + std::to_string(capacity));
            CandidateList reference;
            ASSERT_TRUE(reference.Allocate(capacity));
            std::vector<std::pair<std::string, int>> expected;
            for (const auto &group : groups)
                for (const std::string &c : group) {
                    const int s = reference::Typo(w, c);
                    if (s <= std::max(0, reference.Floor())) continue;
                    expected.emplace_back(c, s);
                    reference.Offer(c.c_str(), s);
                }
            const orta::TypoScorer typo(w.c_str());
            OfferLog log(capacity);
            int floor = std::max(0, log.Floor());
            for (const Block &b : blocks)
                typo.ScoreWords(b.words, &floor, &log);
            ASSERT_EQ(log.got, expected);
        }
    }
}

// ---- ORTA_Suggest ----------------------------------------------------------------------------------

class SuggestTest : public ::testing::Test {
  protected:
    void SetUp() override {
        sid_ = ORTA_OpenSession();
        ASSERT_GE(sid_, 0);
    }
    void TearDown() override { ORTA_CloseSession(sid_); }

    // A temporary lexicon holding the words with IgnoreAction.
    int16_t WordLexicon(const std::vector<std::string> &words) {
        const int16_t lex = ORTA_CreateLex(sid_, nullptr, ORTA_DEFAULT_LANGUAGE);
        EXPECT_GE(lex, 0);
        for (const std::string &w : words)
            EXPECT_EQ(ORTA_AddToLex(sid_, lex, w.c_str(), IgnoreAction, nullptr), 0);
        return lex;
    }

    void Options(uint32_t mask) {
        ORTA_SetOption(sid_, 0xFFFFFFFFu, 0);
        ORTA_SetOption(sid_, mask, 1);
    }

    // The suggestions with their scores, through the buffer size that the check controller passes.
    Suggestions Suggest(const char *word, uint32_t depth = 50, int16_t maxCount = 10) {
        std::vector<char> buffer(static_cast<size_t>(maxCount) * 64 + 1, 'X');
        std::vector<uint16_t> scores(static_cast<size_t>(maxCount) + 1, 0xFFFF);
        result_ = ORTA_Suggest(sid_, word, depth, buffer.data(), static_cast<int32_t>(buffer.size()),
                               scores.data(), maxCount);
        return Parse(buffer.data(), scores.data());
    }

    static Suggestions Parse(const char *buffer, const uint16_t *scores) {
        Suggestions out;
        for (const char *p = buffer; *p; p += std::string(p).size() + 1)
            out.emplace_back(p, scores[out.size()]);
        return out;
    }

    // The keys of the segments of a compressed lexicon that are loaded.
    std::set<std::string> LoadedKeys(int16_t lex) {
        orta::SessionRecord *session = orta::CheckSession("test", sid_);
        const orta::CLex *c = session->lexicons[lex]->compressed;
        std::set<std::string> keys;
        for (uint32_t i = 0; i < c->count; ++i)
            if (c->index[i].data)
                keys.insert(std::string(reinterpret_cast<const char *>(c->index[i].key), 3));
        return keys;
    }

    int16_t sid_ = -1;
    int16_t result_ = 1;
};

TEST_F(SuggestTest, WordsBestFirstWithTheirScores) {
    WordLexicon({"relieve", "receive", "recede", "dog"});
    // receive (a swap) and relieve (one letter) score the same: the one offered first, in the lexicon's
    // order, comes first.
    EXPECT_EQ(Suggest("recieve"), (Suggestions{{"receive", 92}, {"relieve", 92}, {"recede", 87}}));
    EXPECT_EQ(result_, 0);
    // The maximum count bounds the list.
    EXPECT_EQ(Suggest("recieve", 50, 2), (Suggestions{{"receive", 92}, {"relieve", 92}}));
    EXPECT_EQ(Suggest("recieve", 50, 0), Suggestions{});
    EXPECT_EQ(result_, 0);
}

TEST_F(SuggestTest, NothingCloseGivesAnEmptyList) {
    WordLexicon({"receive"});
    char buffer[65] = "junk";
    uint16_t scores[1] = {7};
    EXPECT_EQ(ORTA_Suggest(sid_, "q", 100, buffer, sizeof buffer, scores, 1), 0);
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_EQ(scores[0], 7);
    // An empty working word (s' loses its possessive ending) and a null word: the same.
    buffer[0] = 'j';
    EXPECT_EQ(ORTA_Suggest(sid_, "s'", 100, buffer, sizeof buffer, scores, 1), 0);
    EXPECT_EQ(buffer[0], '\0');
    buffer[0] = 'j';
    EXPECT_EQ(ORTA_Suggest(sid_, nullptr, 100, buffer, sizeof buffer, scores, 1), 0);
    EXPECT_EQ(buffer[0], '\0');
}

TEST_F(SuggestTest, ChangeEntriesOfferTheirReplacementAtNinetyNine) {
    const int16_t lex = WordLexicon({"the", "tea"});
    ASSERT_EQ(ORTA_AddToLex(sid_, lex, "teh", AutoChange, "the"), 0);
    ASSERT_EQ(ORTA_AddToLex(sid_, lex, "tqe", ConditionalChangePreserveCase, "toe"), 0);
    ASSERT_EQ(ORTA_AddToLex(sid_, lex, "tez", AutoChange, ""), 0);  // nothing to offer
    EXPECT_EQ(Suggest("teh"), (Suggestions{{"the", 99}, {"tea", 66}}));
    // toe would score 83 by spelling; the first offer stands.
    EXPECT_EQ(Suggest("tqe"), (Suggestions{{"toe", 99}, {"the", 83}, {"tea", 73}}));
    EXPECT_EQ(Suggest("tez"), (Suggestions{{"the", 73}, {"tea", 66}}));
    // Change entries match the working word exactly.
    EXPECT_EQ(Suggest("Teh"), (Suggestions{{"The", 83}, {"Tea", 66}}));
    EXPECT_EQ(Suggest("teh's"), (Suggestions{{"the", 99}, {"tea", 66}}));
    // They are part of the visits, which the score options turn on.
    Options(StripPossessives);
    EXPECT_EQ(Suggest("teh"), Suggestions{});
}

// A lexicon excludes a word that the lexicons after it offered, wherever it stands in the list; a
// lexicon before it (which checking consults first, and which holds the word as correct) offers it again.
TEST_F(SuggestTest, ExclusionsRemoveWhatLaterLexiconsOffered) {
    const int16_t exclusions = ORTA_CreateLex(sid_, nullptr, ORTA_DEFAULT_LANGUAGE);
    WordLexicon({"cart", "care", "cars", "card"});
    const Suggestions all = {{"card", 86}, {"care", 86}, {"cars", 86}, {"cart", 86}};
    EXPECT_EQ(Suggest("car"), all);
    for (const auto &[gone, score] : all) {
        ORTA_ClearLex(sid_, exclusions);
        ASSERT_EQ(ORTA_AddToLex(sid_, exclusions, gone.c_str(), ExcludeAction, nullptr), 0);
        Suggestions expected;
        for (const auto &s : all)
            if (s.first != gone) expected.push_back(s);
        EXPECT_EQ(Suggest("car"), expected) << gone;
    }
    // Excluded in the last slot, the word is still offered by the lexicon before it.
    const int16_t late = ORTA_CreateLex(sid_, nullptr, ORTA_DEFAULT_LANGUAGE);
    ASSERT_GT(late, exclusions);
    ORTA_ClearLex(sid_, exclusions);
    ASSERT_EQ(ORTA_AddToLex(sid_, late, "care", ExcludeAction, nullptr), 0);
    EXPECT_EQ(Suggest("car"), all);
}

TEST_F(SuggestTest, PhoneticSuggestionsByOption) {
    WordLexicon({"phone", "fine"});
    Options(PhoneticSuggestions);
    EXPECT_EQ(Suggest("fone"), (Suggestions{{"fine", 75}, {"phone", 66}}));
    Options(TypographicalSuggestions);
    EXPECT_EQ(Suggest("fone"), (Suggestions{{"fine", 87}, {"phone", 77}}));
    // A word both passes offer keeps the score of the first (typographical) one.
    Options(TypographicalSuggestions | PhoneticSuggestions);
    EXPECT_EQ(Suggest("fone"), (Suggestions{{"fine", 87}, {"phone", 77}}));
    Options(0);
    EXPECT_EQ(Suggest("fone"), Suggestions{});
}

// By sound, a word that differs in a small y with diaeresis (0xFF) is another word, from both kinds of
// lexicon: from the compressed one through the scorers for the word, its short word and its segments.
TEST_F(SuggestTest, PhoneticSuggestionsCountTheYWithDiaeresis) {
    TempDir dir;
    const std::string path = dir.File("y.lex");
    std::string image, error;
    orta::CLexWriteStats stats;
    ASSERT_TRUE(orta::BuildCLex({"pa", "pah", "pay"}, {}, &image, &stats, &error)) << error;
    ASSERT_TRUE(orta::WriteCLexFile(path, image, &error)) << error;
    ASSERT_GE(ORTA_OpenLex(sid_, path.c_str(), 0), 0);
    WordLexicon({"pa\xFF\xFF"});
    Options(PhoneticSuggestions);
    // All of key b: pa\xFF\xFF 6 * 100 / 7 (\xFF counted 1 and 2), pa 4 * 100 / 5 (\xFF), pah and pay
    // 4 * 100 / 6 (\xFF and h or y); the keys pah and pay pass the depth's pre-test at 66 too.
    EXPECT_EQ(Suggest("pa\xFF"), (Suggestions{{"pa\xFF\xFF", 85}, {"pa", 80}, {"pah", 66}, {"pay", 66}}));
}

TEST_F(SuggestTest, SplitCandidatesAreTwoCorrectWords) {
    WordLexicon({"sun", "flower", "flow", "er", "Xyz"});
    // Typographical suggestions off: split candidates are still scored by spelling. The parts are
    // checked for spelling alone, so the session's IgnoreCappedWords does not pass "Abc" as correct.
    Options(SuggestSplitWords | CheckSpelling | IgnoreCappedWords);
    EXPECT_EQ(Suggest("sunflower"), (Suggestions{{"sun flower", 95}}));
    EXPECT_EQ(Suggest("flower"), (Suggestions{{"flow er", 93}}));
    EXPECT_EQ(Suggest("Abcflower"), Suggestions{});
    EXPECT_EQ(Suggest("Xyzflower"), (Suggestions{{"Xyz flower", 95}}));
    Options(CheckSpelling);
    EXPECT_EQ(Suggest("sunflower"), Suggestions{});
}

TEST_F(SuggestTest, OutputTakesTheCaseOfTheWordAsPassed) {
    WordLexicon({"cat", "cot"});
    EXPECT_EQ(Suggest("CAX"), (Suggestions{{"CAT", 82}, {"COT", 66}}));
    EXPECT_EQ(Suggest("Cax"), (Suggestions{{"Cat", 83}, {"Cot", 66}}));
    // The working word is CAX, scored as such, but the case comes from CAX's, which has a small letter.
    EXPECT_EQ(Suggest("CAX's"), (Suggestions{{"Cat", 82}, {"Cot", 66}}));
}

TEST_F(SuggestTest, OutputKeepsTheApostropheTyped) {
    WordLexicon({"wouldn't", "couldn't"});
    const Suggestions straight = Suggest("would'nt");
    ASSERT_FALSE(straight.empty());
    EXPECT_EQ(straight[0].first, "wouldn't");
    // Typed with the typographic apostrophe: scored the same, offered with it.
    Suggestions curly = Suggest("would\x92nt");
    for (auto &s : curly)
        for (char &c : s.first)
            if (c == '\x92') c = '\'';
    EXPECT_EQ(curly, straight);
    EXPECT_EQ(Suggest("would\x92nt")[0].first, "wouldn\x92t");
}

// A run longer than any lexicon word gets nothing, though its first 63 characters are a word.
TEST_F(SuggestTest, NothingIsOfferedForARunLongerThanAnyWord) {
    const std::string word(63, 'q');
    WordLexicon({word});
    EXPECT_FALSE(Suggest((word.substr(1) + "x").c_str()).empty());
    EXPECT_EQ(Suggest((word + "x").c_str()), Suggestions{});
    EXPECT_EQ(Suggest(std::string(1000, 'q').c_str()), Suggestions{});
}

TEST_F(SuggestTest, NothingIsOfferedForAWordWithoutALetterOrDigit) {
    WordLexicon({"a", "b", "a's", "i", "1st"});
    for (const char *word : {"'", "''", "\x92\x92", "-", "--", "'-'"})
        EXPECT_EQ(Suggest(word), Suggestions{}) << word;
    EXPECT_FALSE(Suggest("1sr").empty());
}

// Two candidates that read the same after the case transfer are written once, at the better place,
// also when another candidate stands between them.
TEST_F(SuggestTest, CandidatesEqualAfterTheCaseTransferAreWrittenOnce) {
    const int16_t lex = WordLexicon({"Paris", "paris"});
    EXPECT_EQ(Suggest("Pariz"), (Suggestions{{"Paris", 90}}));
    WordLexicon({"Parize"});
    ASSERT_EQ(ORTA_AddToLex(sid_, lex, "Pariz", AutoChange, "paris"), 0);
    EXPECT_EQ(Suggest("Pariz"), (Suggestions{{"Paris", 99}, {"Parize", 92}}));
}

TEST_F(SuggestTest, BufferTooSmall) {
    WordLexicon({"cat", "cot"});  // cat 83 and cot 66 for "cax": 4 + 4 bytes and the final terminator
    struct Case {
        int32_t size;
        int16_t result;
        const char *written;  // what the buffer holds, up to its first unwritten byte
        size_t length;
    };
    const Case cases[] = {
        {9, 0, "cat\0cot\0", 9},
        {8, ORTA_ERR_BUFFER_TOO_SMALL, "cat\0", 4},
        {5, ORTA_ERR_BUFFER_TOO_SMALL, "cat\0", 4},
        {4, ORTA_ERR_BUFFER_TOO_SMALL, "", 1},
        {1, ORTA_ERR_BUFFER_TOO_SMALL, "", 1},
        {0, ORTA_ERR_BUFFER_TOO_SMALL, "", 0},
    };
    for (const Case &c : cases) {
        LogFile log;
        char buffer[16];
        memset(buffer, '#', sizeof buffer);
        uint16_t scores[2] = {0, 0};
        EXPECT_EQ(ORTA_Suggest(sid_, "cax", 50, buffer, c.size, scores, 2), c.result) << c.size;
        EXPECT_EQ(std::string(buffer, c.length), std::string(c.written, c.length)) << c.size;
        EXPECT_EQ(buffer[c.length], '#') << c.size;
        EXPECT_EQ(log.Lines(), c.result ? Lines{"ORTA_Suggest: buffer too small"} : Lines{}) << c.size;
        if (c.length >= 4) {
            EXPECT_EQ(scores[0], 83);
        }
    }
    // With nothing to write, a buffer of size 0 is left alone and the call succeeds.
    char untouched = '#';
    EXPECT_EQ(ORTA_Suggest(sid_, "q", 50, &untouched, 0, nullptr, 2), 0);
    EXPECT_EQ(untouched, '#');
}

TEST_F(SuggestTest, BadSessionWritesNothing) {
    LogFile log;
    char buffer[8] = "junk";
    uint16_t scores[1];
    EXPECT_EQ(ORTA_Suggest(5, "cat", 50, buffer, sizeof buffer, scores, 1), ORTA_ERR_BAD_SESSION);
    EXPECT_EQ(ORTA_Suggest(-1, "cat", 50, buffer, sizeof buffer, scores, 1), ORTA_ERR_BAD_SESSION);
    EXPECT_EQ(log.Lines(), (Lines{"ORTA_Suggest: bad session id 5", "ORTA_Suggest: bad session id -1"}));
    EXPECT_STREQ(buffer, "junk");
}

TEST_F(SuggestTest, OutOfMemoryLeavesAnEmptyList) {
    WordLexicon({"cat"});
    LogFile log;
    void *(*const allocate)(size_t) = orta::g_candidateAlloc;
    orta::g_candidateAlloc = [](size_t) -> void * { return nullptr; };
    char buffer[65] = "junk";
    uint16_t scores[1];
    const int16_t result = ORTA_Suggest(sid_, "cax", 50, buffer, sizeof buffer, scores, 1);
    orta::g_candidateAlloc = allocate;
    EXPECT_EQ(result, ORTA_ERR_NO_MEMORY);
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_EQ(log.Lines(), Lines{"ORTA_Suggest: out of memory"});
    EXPECT_EQ(Suggest("cax"), (Suggestions{{"cat", 83}}));
}

// The pre-test of a compressed lexicon's segments: a segment loads when the score of its key against
// the first three bytes of the word is at least 100 - depth. Keys against "cat": cat 100, Cat 99 (case),
// cta 83 (swap), cot 83 (same kind), bot and cbt 66 (two of the same kind, one vowel for a consonant),
// dog 50, cxe 33 (two vowels for consonants), ooo 16.
TEST_F(SuggestTest, DepthDecidesWhichSegmentsLoad) {
    TempDir dir;
    const std::string path = dir.File("depth.lex");
    const std::vector<std::string> words = {"ca",      "catalog", "Catalog", "ctalog",  "cotalog",
                                            "botalog", "cbtalog", "dogalog", "cxealog", "oooalog"};
    std::string image, error;
    orta::CLexWriteStats stats;
    ASSERT_TRUE(orta::BuildCLex(words, {}, &image, &stats, &error)) << error;
    ASSERT_TRUE(orta::WriteCLexFile(path, image, &error)) << error;
    using Keys = std::set<std::string>;
    struct Case {
        uint32_t depth;
        Keys loaded;
    };
    const Keys atFifty = {"cat", "Cat", "cta", "cot", "bot", "cbt", "dog"};
    const Case cases[] = {
        {0xFFFF, {}},  // -1: not even the exact key
        {0, {"cat"}},
        {1, {"cat", "Cat"}},
        {17, {"cat", "Cat", "cta", "cot"}},
        {49, {"cat", "Cat", "cta", "cot", "bot", "cbt"}},
        {50, atFifty},
        {0x10000 + 50, atFifty},  // only the low 16 bits count
        {83, {"cat", "Cat", "cta", "cot", "bot", "cbt", "dog", "cxe"}},
        {100, {"cat", "Cat", "cta", "cot", "bot", "cbt", "dog", "cxe", "ooo"}},
    };
    for (const Case &c : cases) {
        const int16_t lex = ORTA_OpenLex(sid_, path.c_str(), 0);
        ASSERT_GE(lex, 0);
        const Suggestions found = Suggest("catalgo", c.depth);
        EXPECT_EQ(LoadedKeys(lex), c.loaded) << c.depth;
        // Every word of a loaded segment is close enough to be offered, and only those; the short word
        // "ca" is too short to score.
        EXPECT_EQ(found.size(), c.loaded.size()) << c.depth;
        const bool hasCatalog =
            std::find(found.begin(), found.end(), std::pair<std::string, int>{"catalog", 92}) != found.end();
        EXPECT_EQ(hasCatalog, c.loaded.count("cat") == 1) << c.depth;
        ORTA_CloseLex(sid_, lex);
    }
}

// A segment that cannot be loaded gives no candidates; the call still succeeds with the others.
TEST_F(SuggestTest, ASegmentThatCannotLoadIsSkipped) {
    TempDir dir;
    const std::string path = dir.File("cab.lex"), other = dir.File("other.lex");
    orta_test::WriteBytes(path, orta_test::WorkedExample());  // cab, cabin, cabinet, cable in segment cab
    ASSERT_GE(ORTA_OpenLex(sid_, path.c_str(), 0), 0);
    WordLexicon({"cabs"});
    // Another file now stands at the path, so the segment's load is refused.
    orta_test::WriteBytes(other, orta_test::WorkedExample());
    ASSERT_EQ(rename(other.c_str(), path.c_str()), 0);
    EXPECT_EQ(Suggest("cabe"), (Suggestions{{"cabs", 75}}));
    EXPECT_EQ(result_, 0);
    // Opened again, the same file offers its words.
    ASSERT_GE(ORTA_OpenLex(sid_, path.c_str(), 0), 0);
    EXPECT_EQ(Suggest("cabe"), (Suggestions{{"cab", 90}, {"cable", 90}, {"cabin", 77}, {"cabs", 75}}));
}

}  // namespace

// What the benchmark programs share: a clock in seconds, where the built American English dictionary
// is ($ORTA_DICTS, else the dicts folder of the build the program belongs to), and reading a word list.
#ifndef ORTA_BENCH_BENCH_SUPPORT_H
#define ORTA_BENCH_BENCH_SUPPORT_H

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/orta_chars.h"

#include "lexicon/compressed_writer.h"
#include "platform/text/cp1252.h"

namespace orta::bench {

using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

inline std::string DefaultDictionary() {
    const char *env = getenv("ORTA_DICTS");
    if (env && *env) return std::string(env) + "/am.lex";
    char exe[4096];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return "am.lex";
    std::string path(exe, static_cast<size_t>(n));
    return path.substr(0, path.rfind('/') + 1) + "../dicts/am.lex";
}

// The words of a UTF-8 word list that a main dictionary can hold, in code page 1252.
inline std::vector<std::string> ReadList(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> words;
    std::string line, word;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && orta::text::Utf8ToCp1252Exact(line, &word) &&
            orta::CheckCLexWord(word) == orta::CLexWordFault::kNone)
            words.push_back(word);
    }
    return words;
}

// Whether every byte of w is a small letter.
inline bool AllSmallLetters(const std::string &w) {
    for (unsigned char c : w)
        if (!(CharClass[c] & CC_LOWER)) return false;
    return true;
}

// The kinds of one edit that make a misspelling of a word of small letters; kKeep leaves the word.
enum EditKind { kDrop, kDouble, kSwap, kReplace, kKeep };

// w with one edit of that kind at a place random chooses (swapping equal or last letters changes
// nothing); the benchmarks' misspellings, made the same way in every program so that they match.
inline std::string EditOnce(const std::string &w, EditKind kind, std::mt19937 &random) {
    const size_t at = random() % w.size();
    std::string m = w;
    switch (kind) {
        case kDrop:
            m.erase(at, 1);
            break;
        case kDouble:
            m.insert(at, 1, w[at]);
            break;
        case kSwap:
            if (at + 1 < m.size() && m[at] != m[at + 1]) std::swap(m[at], m[at + 1]);
            break;
        case kReplace:
            m[at] = static_cast<char>('a' + (w[at] - 'a' + 1 + random() % 25) % 26);
            break;
        case kKeep:
            break;
    }
    return m;
}

}  // namespace orta::bench

#endif

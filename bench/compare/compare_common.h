// What the side-by-side benchmark programs share: the words of a prose corpus as every checker is given
// them, the misspelling list, clocks, resident memory and the one-line results that bench/run.sh reads.
// Header only, so that both the ORTA program (built with the tree) and the peers' program (built by the
// harness alone) use exactly the same code.
#ifndef ORTA_BENCH_COMPARE_COMPARE_COMMON_H
#define ORTA_BENCH_COMPARE_COMPARE_COMMON_H

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace orta::bench {

using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

inline bool ReadWhole(const std::string &path, std::string *out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    *out = s.str();
    return true;
}

// The resident set of this process in KiB (VmRSS), or -1.
inline long ResidentKiB() {
    FILE *f = fopen("/proc/self/status", "r");
    if (!f) return -1;
    char line[256];
    long kib = -1;
    while (fgets(line, sizeof line, f))
        if (strncmp(line, "VmRSS:", 6) == 0) kib = strtol(line + 6, nullptr, 10);
    fclose(f);
    return kib;
}

// The words the peers are given: runs of ASCII letters, with apostrophes inside a run kept (so "LORD's"
// is one word), as ORTA's own block walk finds them in plain English prose.
inline std::vector<std::string> ProseWords(const std::string &text) {
    std::vector<std::string> words;
    auto letter = [](unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    size_t i = 0;
    while (i < text.size()) {
        if (!letter(static_cast<unsigned char>(text[i]))) {
            ++i;
            continue;
        }
        size_t j = i;
        while (j < text.size()) {
            const auto c = static_cast<unsigned char>(text[j]);
            if (letter(c)) {
                ++j;
            } else if (c == '\'' && j + 1 < text.size() && letter(static_cast<unsigned char>(text[j + 1]))) {
                j += 2;
            } else {
                break;
            }
        }
        words.emplace_back(text, i, j - i);
        i = j;
    }
    return words;
}

// One entry of the misspelling list: the misspelling and every spelling accepted as its correction.
struct Misspelling {
    std::string wrong;
    std::vector<std::string> right;
};

// Reads lines "misspelling<TAB>correction[|correction]...", keeping every stride-th entry (the first, the
// (stride+1)-th, ...).
inline std::vector<Misspelling> ReadMisspellings(const std::string &path, int stride = 1) {
    std::vector<Misspelling> list;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    long entry = -1;
    while (std::getline(in, line)) {
        const size_t tab = line.find('\t');
        if (tab == std::string::npos || tab == 0) continue;
        Misspelling m{line.substr(0, tab), {}};
        std::string rest = line.substr(tab + 1);
        size_t at = 0;
        while (at <= rest.size()) {
            const size_t bar = std::min(rest.find('|', at), rest.size());
            if (bar > at) m.right.push_back(rest.substr(at, bar - at));
            at = bar + 1;
        }
        if (m.right.empty()) continue;
        if (++entry % std::max(stride, 1) == 0) list.push_back(m);
    }
    return list;
}

inline std::string Lower(std::string s) {
    for (char &c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// The 1-based place of a correct word among the suggestions (compared without ASCII case), 0 when absent.
inline int RankOf(const Misspelling &m, const std::vector<std::string> &suggestions) {
    for (size_t i = 0; i < suggestions.size(); ++i)
        for (const std::string &r : m.right)
            if (Lower(suggestions[i]) == Lower(r)) return static_cast<int>(i) + 1;
    return 0;
}

// Collects suggestion times and ranks and prints them as one result line.
class SuggestTally {
  public:
    void Add(double seconds, int rank) {
        micros_.push_back(seconds * 1e6);
        if (rank == 1) ++first_;
        if (rank >= 1 && rank <= 5) ++top5_;
        if (rank >= 1 && rank <= 10) ++top10_;
    }
    void Print() {
        std::vector<double> t = micros_;
        std::sort(t.begin(), t.end());
        double sum = 0;
        for (double x : t)
            sum += x;
        const size_t n = t.size();
        auto pct = [&](double p) {
            return n ? t[std::min(n - 1, static_cast<size_t>(p * static_cast<double>(n)))] : 0;
        };
        auto share = [&](size_t k) {
            return n ? 100.0 * static_cast<double>(k) / static_cast<double>(n) : 0;
        };
        printf(
            "RESULT n=%zu mean_us=%.2f p90_us=%.2f p99_us=%.2f first_pct=%.2f top5_pct=%.2f top10_pct=%.2f\n",
            n, n ? sum / static_cast<double>(n) : 0, pct(0.90), pct(0.99), share(first_), share(top5_),
            share(top10_));
    }

  private:
    std::vector<double> micros_;
    size_t first_ = 0, top5_ = 0, top10_ = 0;
};

// How many suggestions are asked for and ranked.
inline constexpr int kSuggestCount = 10;

}  // namespace orta::bench

#endif

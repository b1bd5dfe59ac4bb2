// What damage to a compressed lexicon file did, judged from everything the reader answers: the record's
// values, each index entry with its segment's load result and words, and a set of lookups. A flip sweep
// compares these answers before and after each change of the file and sorts the change into refused at
// open, detected (damaged segments say so and answer nothing), unchanged, or silently changed.
#ifndef ORTA_TESTS_LEXICON_CLEX_DAMAGE_H
#define ORTA_TESTS_LEXICON_CLEX_DAMAGE_H

#include <stdint.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/orta.h"
#include "engine/orta_chars.h"
#include "lexicon/compressed_lexicon.h"

namespace orta_test {

struct CLexProbe {
    std::string word;
    bool caseSensitive;
};

struct CLexAnswers {
    int16_t opened = 0;
    uint16_t language = 0, section2 = 0;
    std::vector<std::string> keys;                // per index entry, its three key bytes
    std::vector<int16_t> loads;                   // per index entry: loadSeg's result (short words: none)
    std::vector<std::vector<std::string>> words;  // per index entry: the words of its segment
    std::vector<int16_t> lookups;                 // per probe

    bool operator==(const CLexAnswers &o) const {
        return opened == o.opened && language == o.language && section2 == o.section2 && keys == o.keys &&
               loads == o.loads && words == o.words && lookups == o.lookups;
    }
};

namespace clex_damage_detail {
inline int Collect(void *context, const char *, const char *word) {
    static_cast<std::vector<std::string> *>(context)->push_back(word);
    return 1;
}
}  // namespace clex_damage_detail

// Opens the file without a budget, loads every segment in index order, then runs every probe.
inline CLexAnswers Answers(const std::string &path, const std::vector<CLexProbe> &probes) {
    CLexAnswers a;
    orta::CLex lex;
    a.opened = orta::CLex_Open(&lex, path.c_str(), 0);
    if (a.opened < 0) return a;
    a.language = lex.language;
    a.section2 = lex.section2;
    for (uint32_t i = 0; i < lex.count; ++i) {
        a.keys.emplace_back(reinterpret_cast<const char *>(lex.index[i].key), orta::clex::kKeySize);
        a.words.emplace_back();
        if (orta::CLex_IsShortWord(lex.index[i])) {
            a.loads.push_back(0);
            continue;
        }
        a.loads.push_back(orta::loadSeg(&lex, i));
        if (a.loads.back() == 0) orta::scanSeg(&lex, i, "", clex_damage_detail::Collect, &a.words.back());
    }
    for (const CLexProbe &p : probes)
        a.lookups.push_back(orta::CLex_Lookup(&lex, p.word.c_str(), p.caseSensitive));
    return a;
}

// The words the answers hold (short words and the words of every segment that loaded), in index order.
inline std::vector<std::string> WrittenWords(const CLexAnswers &a) {
    std::vector<std::string> words;
    for (size_t i = 0; i < a.keys.size(); ++i) {
        if (a.keys[i][2] == '\0') words.push_back(a.keys[i].substr(0, a.keys[i][1] == '\0' ? 1 : 2));
        words.insert(words.end(), a.words[i].begin(), a.words[i].end());
    }
    return words;
}

// Lookups for a sweep: every written word exactly; for every nth one also the word in capitals without
// case, and words that are not written: a letter added at the end and at the start, the last one cut.
inline std::vector<CLexProbe> ProbesFor(const std::vector<std::string> &written, size_t every) {
    const std::vector<std::string> sorted = [&] {
        std::vector<std::string> s = written;
        std::sort(s.begin(), s.end());
        return s;
    }();
    auto isWritten = [&](const std::string &w) {
        return std::binary_search(sorted.begin(), sorted.end(), w);
    };
    std::vector<CLexProbe> probes;
    for (size_t i = 0; i < written.size(); ++i) {
        const std::string &w = written[i];
        probes.push_back({w, true});
        if (i % every != 0) continue;
        std::string capitals = w;
        for (char &c : capitals)
            c = static_cast<char>(ToCapitalLetter(static_cast<uint8_t>(c)));
        probes.push_back({capitals, false});
        for (const std::string &miss : {w + "q", "q" + w, w.substr(0, w.size() - 1)})
            if (!miss.empty() && miss.size() <= orta::clex::kMaxWordBytes && !isWritten(miss))
                probes.push_back({miss, true});
    }
    return probes;
}

enum class CLexDamage { kRefused, kDetected, kUnchanged, kChanged };

inline const char *DamageName(CLexDamage d) {
    switch (d) {
        case CLexDamage::kRefused:
            return "refused";
        case CLexDamage::kDetected:
            return "detected";
        case CLexDamage::kUnchanged:
            return "unchanged";
        case CLexDamage::kChanged:
            break;
    }
    return "silently changed";
}

// Judges the answers of a damaged copy at path against those of the original, with the log lines the
// damaged copy's answers wrote. Detected: the tables are as they were, every segment either answers as
// before or failed its load as damaged with its log line, and every lookup that differs answers with a
// failed load's code. Anything else that differs is a silent change.
inline CLexDamage JudgeDamage(const CLexAnswers &original, const CLexAnswers &now,
                              const std::vector<std::string> &log, const std::string &path) {
    if (now.opened < 0) return CLexDamage::kRefused;
    if (now == original) return CLexDamage::kUnchanged;
    if (now.language != original.language || now.section2 != original.section2 || now.keys != original.keys)
        return CLexDamage::kChanged;
    bool damaged = false;
    for (size_t i = 0; i < now.keys.size(); ++i) {
        if (now.loads[i] == original.loads[i] && now.words[i] == original.words[i]) continue;
        const std::string line = "loadSeg: damaged segment " + std::to_string(i) + " in " + path;
        if (now.loads[i] != ORTA_ERR_LEX_FORMAT || std::find(log.begin(), log.end(), line) == log.end())
            return CLexDamage::kChanged;
        damaged = true;
    }
    for (size_t i = 0; i < now.lookups.size(); ++i)
        if (now.lookups[i] != original.lookups[i] && now.lookups[i] != ORTA_ERR_LEX_FORMAT)
            return CLexDamage::kChanged;
    return damaged ? CLexDamage::kDetected : CLexDamage::kChanged;
}

// Tallies of a sweep, by CLexDamage.
struct CLexDamageCounts {
    size_t counts[4] = {};
    void Add(CLexDamage d) { ++counts[static_cast<int>(d)]; }
    size_t operator[](CLexDamage d) const { return counts[static_cast<int>(d)]; }
    std::string Text() const {
        std::string s;
        for (int d = 0; d < 4; ++d)
            s += (d ? ", " : "") + std::to_string(counts[d]) + " " + DamageName(static_cast<CLexDamage>(d));
        return s;
    }
};

}  // namespace orta_test

#endif

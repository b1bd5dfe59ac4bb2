// What the end-to-end tests against a system word list ask of suggestions: whether the intended word is
// among the first few, and the parts of an ispell-style answer line ("& word count offset: a, b"), which
// `orta pipe` and Enchant's pipe both write.
#ifndef ORTA_TESTS_SUPPORT_SUGGESTIONS_H
#define ORTA_TESTS_SUPPORT_SUGGESTIONS_H

#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/test_files.h"

namespace orta_test {

// Whether item is among the first n of list.
template <typename T>
bool AmongFirst(const std::vector<T> &list, size_t n, const T &item) {
    const auto end = list.begin() + static_cast<std::ptrdiff_t>(std::min(n, list.size()));
    return std::find(list.begin(), end, item) != end;
}

// An answer line for a misspelled word with suggestions: "& word count offset: a, b, c".
struct IspellMiss {
    std::string word;
    int count = -1, offset = -1;
    std::vector<std::string> offered;
};

// The parts of line, or false when it is no such answer.
inline bool ParseIspellMiss(const std::string &line, IspellMiss *miss) {
    const size_t colon = line.find(": ");
    if (!line.starts_with("& ") || colon == std::string::npos) return false;
    const std::vector<std::string> head = Split(line.substr(2, colon - 2), " ");
    if (head.size() != 3) return false;
    miss->word = head[0];
    miss->count = atoi(head[1].c_str());
    miss->offset = atoi(head[2].c_str());
    miss->offered = Split(line.substr(colon + 2), ", ");
    return true;
}

}  // namespace orta_test

#endif

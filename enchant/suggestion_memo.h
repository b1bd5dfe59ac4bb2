// What the editor front ends (`orta pipe` and the Enchant provider) remember of the suggestions they have
// made in a run, so that a misspelling repeated (a long line or a document repeats many) is suggested for
// once. The owner forgets everything whenever it adds or accepts a word, which may bring a new word to
// offer; nothing else it does changes what a lexicon offers.
#ifndef ORTA_ENCHANT_SUGGESTION_MEMO_H
#define ORTA_ENCHANT_SUGGESTION_MEMO_H

#include <stddef.h>

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace orta::lang {

class SuggestionMemo {
  public:
    // Answers kept at most: some 8,192 × 16 suggestions, a few megabytes at worst.
    static constexpr size_t kCapacity = 8192;

    // The answer kept for word (as the engine reads it), or null.
    const std::vector<std::string> *Find(const std::string &word) const {
        const auto known = answers_.find(word);
        return known == answers_.end() ? nullptr : &known->second;
    }

    // Keeps the answer for word. Full, one answer makes room: the first the table holds, which is any of
    // them (clearing it whole would keep nothing of a text that cycles through more distinct
    // misspellings than it holds).
    void Keep(const std::string &word, std::vector<std::string> answer) {
        if (answers_.size() >= kCapacity && !answers_.count(word)) answers_.erase(answers_.begin());
        answers_[word] = std::move(answer);
    }

    void Forget() { answers_.clear(); }

  private:
    std::unordered_map<std::string, std::vector<std::string>> answers_;
};

}  // namespace orta::lang

#endif  // ORTA_ENCHANT_SUGGESTION_MEMO_H

// The peers' side of the side-by-side benchmark that bench/run.sh runs against orta_compare_bench: the
// same tasks through the libraries of the other spell checkers, one task per process, one
// "RESULT key=value..." line on standard output.
//
//   peer_compare_bench ENGINE DICTIONARY open
//   peer_compare_bench ENGINE DICTIONARY check CORPUS
//   peer_compare_bench ENGINE DICTIONARY suggest MISSPELLINGS [STRIDE]
//
// ENGINE is hunspell or nuspell (DICTIONARY: the path of the .aff and .dic without the extension) or
// aspell (DICTIONARY: the language, such as en_US; suggestions in its normal mode). check gives each word
// of the corpus (ProseWords, split before the clock starts, so the peers are not charged for finding
// words) to the library's check call, after a warm-up over the first tenth.
#include <aspell.h>
#include <hunspell/hunspell.hxx>
#include <nuspell/dictionary.hxx>

#include <stdio.h>
#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/compare/compare_common.h"

namespace {

using orta::bench::Clock;
using orta::bench::Seconds;

// One checker behind two calls.
class Checker {
  public:
    virtual ~Checker() = default;
    virtual bool Check(const std::string &word) = 0;
    virtual std::vector<std::string> Suggest(const std::string &word) = 0;
};

class HunspellChecker : public Checker {
  public:
    explicit HunspellChecker(const std::string &prefix)
        : h_((prefix + ".aff").c_str(), (prefix + ".dic").c_str()) {}
    bool Check(const std::string &word) override { return h_.spell(word); }
    std::vector<std::string> Suggest(const std::string &word) override { return h_.suggest(word); }

  private:
    Hunspell h_;
};

class NuspellChecker : public Checker {
  public:
    explicit NuspellChecker(const std::string &prefix) { d_.load_aff_dic(prefix + ".aff"); }
    bool Check(const std::string &word) override { return d_.spell(word); }
    std::vector<std::string> Suggest(const std::string &word) override {
        std::vector<std::string> out;
        d_.suggest(word, out);
        return out;
    }

  private:
    nuspell::Dictionary d_;
};

class AspellChecker : public Checker {
  public:
    explicit AspellChecker(const std::string &lang) {
        AspellConfig *config = new_aspell_config();
        aspell_config_replace(config, "lang", lang.c_str());
        aspell_config_replace(config, "encoding", "utf-8");
        aspell_config_replace(config, "sug-mode", "normal");
        AspellCanHaveError *made = new_aspell_speller(config);
        delete_aspell_config(config);
        if (aspell_error_number(made) != 0) {
            fprintf(stderr, "peer_compare_bench: aspell: %s\n", aspell_error_message(made));
            delete_aspell_can_have_error(made);
            return;
        }
        speller_ = to_aspell_speller(made);
    }
    ~AspellChecker() override {
        if (speller_) delete_aspell_speller(speller_);
    }
    bool ok() const { return speller_ != nullptr; }
    bool Check(const std::string &word) override {
        return aspell_speller_check(speller_, word.data(), static_cast<int>(word.size())) == 1;
    }
    std::vector<std::string> Suggest(const std::string &word) override {
        std::vector<std::string> out;
        const AspellWordList *list =
            aspell_speller_suggest(speller_, word.data(), static_cast<int>(word.size()));
        AspellStringEnumeration *e = aspell_word_list_elements(list);
        while (const char *w = aspell_string_enumeration_next(e))
            out.emplace_back(w);
        delete_aspell_string_enumeration(e);
        return out;
    }

  private:
    AspellSpeller *speller_ = nullptr;
};

int CheckCorpus(Checker *checker, const std::string &corpus) {
    std::string text;
    if (!orta::bench::ReadWhole(corpus, &text)) {
        fprintf(stderr, "peer_compare_bench: cannot read %s\n", corpus.c_str());
        return 2;
    }
    const std::vector<std::string> words = orta::bench::ProseWords(text);
    for (size_t i = 0; i < words.size() / 10; ++i)
        checker->Check(words[i]);
    long reported = 0;
    const Clock::time_point start = Clock::now();
    for (const std::string &w : words)
        if (!checker->Check(w)) ++reported;
    const double elapsed = Seconds(start);
    printf("RESULT ns_per_word=%.2f words=%zu reported=%ld\n",
           elapsed * 1e9 / static_cast<double>(words.size()), words.size(), reported);
    return 0;
}

int SuggestList(Checker *checker, const std::string &path, int stride) {
    const std::vector<orta::bench::Misspelling> list = orta::bench::ReadMisspellings(path, stride);
    for (size_t i = 0; i < list.size() && i < 20; ++i)
        checker->Suggest(list[i].wrong);
    orta::bench::SuggestTally tally;
    for (const orta::bench::Misspelling &m : list) {
        const Clock::time_point start = Clock::now();
        std::vector<std::string> s = checker->Suggest(m.wrong);
        const double elapsed = Seconds(start);
        if (s.size() > static_cast<size_t>(orta::bench::kSuggestCount)) s.resize(orta::bench::kSuggestCount);
        tally.Add(elapsed, orta::bench::RankOf(m, s));
    }
    tally.Print();
    return 0;
}

int Usage() {
    fputs(
        "usage: peer_compare_bench hunspell|nuspell|aspell DICTIONARY open | check CORPUS | suggest LIST "
        "[STRIDE]\n",
        stderr);
    return 2;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 4) return Usage();
    const std::string engine = argv[1], dictionary = argv[2], task = argv[3];

    const long rssBefore = orta::bench::ResidentKiB();
    const Clock::time_point start = Clock::now();
    std::unique_ptr<Checker> checker;
    if (engine == "hunspell") {
        checker = std::make_unique<HunspellChecker>(dictionary);
    } else if (engine == "nuspell") {
        checker = std::make_unique<NuspellChecker>(dictionary);
    } else if (engine == "aspell") {
        auto a = std::make_unique<AspellChecker>(dictionary);
        if (!a->ok()) return 2;
        checker = std::move(a);
    } else {
        return Usage();
    }
    const double openSeconds = Seconds(start);
    const long rssOpen = orta::bench::ResidentKiB() - rssBefore;

    if (task == "open" && argc == 4) {
        printf("RESULT open_ms=%.3f rss_kib=%ld\n", openSeconds * 1e3, rssOpen);
        return 0;
    }
    if (task == "check" && argc == 5) return CheckCorpus(checker.get(), argv[4]);
    if (task == "suggest" && (argc == 5 || argc == 6))
        return SuggestList(checker.get(), argv[4], argc == 6 ? atoi(argv[5]) : 1);
    return Usage();
}

// Writes every result ORTA_Suggest gives for a few thousand misspellings over a grid of depths, score
// options, split suggestions, maximum counts, buffer sizes and both rankings: the words (as written into
// the buffer), the scores and the return code. The Best ranking is also run after the session has
// checked a text (the words it found correct, the language most of them are in, with a second
// dictionary of another language open beside the first). Two runs of this program over different builds of the engine must
// give identical files; it is how a change meant only to make suggestions faster is shown to change
// no result.
//
//   suggest_golden OUTPUT [DICTIONARY [WORDLIST [COUNT]]]
// The configurations run in parallel child processes (the engine is single-threaded per process); their
// outputs are joined into OUTPUT in a fixed order.

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/compare/orta_walk.h"
#include "bench/ranking/set_ranking.h"
#include "engine/orta.h"
#include "engine/orta_chars.h"

namespace {

using orta::bench::AllSmallLetters;
using orta::bench::EditKind;
using orta::bench::EditOnce;

// The misspellings of suggest_bench (one edit of a 4 to 12 letter word), some of them given a capital
// initial or written in capitals, so that case costs and the case transfer take part.
std::vector<std::string> MakeWords(const std::vector<std::string> &list, size_t count) {
    std::vector<std::string> candidates;
    for (const std::string &w : list)
        if (w.size() >= 2 && w.size() <= 14 && AllSmallLetters(w)) candidates.push_back(w);
    std::mt19937 random(20261222);
    std::vector<std::string> out;
    for (size_t attempt = 0; out.size() < count && !candidates.empty() && attempt < count * 10; ++attempt) {
        const std::string &w = candidates[random() % candidates.size()];
        std::string m = EditOnce(w, static_cast<EditKind>(attempt % 5), random);
        if (m.empty()) continue;
        if (out.size() % 7 == 3) m[0] = static_cast<char>(ToCapitalLetter(static_cast<uint8_t>(m[0])));
        if (out.size() % 11 == 5)
            for (char &c : m)
                c = static_cast<char>(ToCapitalLetter(static_cast<uint8_t>(c)));
        out.push_back(m);
    }
    // A few words at the edges: one letter, accents, non-letters, the longest working word.
    for (const char *extra : {"a", "x", "caf\xe9", "na\xefve", "co-op", "o'clock", "12ab", "ph", "kn", "QQ",
                              "thequickbrownfox", "recieve", "seperate", "definately"})
        out.push_back(extra);
    out.push_back(std::string(63, 'e'));
    out.push_back(std::string(70, 'a'));
    return out;
}

struct Config {
    uint32_t depth;
    bool typo, phonetic, split, text;
    int16_t maxCount;
    int32_t size;   // buffer size given; -1: maxCount * 64 + 1
    size_t stride;  // every stride-th word only
    int ranking = ORTA_RANKING_SPECIFIED;
    bool walked = false;  // the session checks a text (and opens the second dictionary) first
};

std::string Describe(const Config &c) {
    char line[200];
    snprintf(line, sizeof line,
             "config depth=%u typo=%d phonetic=%d split=%d text=%d max=%d size=%d stride=%zu ranking=%d "
             "walked=%d",
             c.depth, c.typo, c.phonetic, c.split, c.text, c.maxCount, c.size, c.stride, c.ranking, c.walked);
    return line;
}

// A dictionary of another language beside the first one: fr.lex in its directory.
std::string SecondDictionary(const std::string &dictionary) {
    const size_t slash = dictionary.rfind('/');
    return (slash == std::string::npos ? std::string() : dictionary.substr(0, slash + 1)) + "fr.lex";
}

// A text for the session to check before it suggests: words of the list (some of them the corrections
// of the misspellings, so that they count as seen), a few misspellings and a few French words.
std::string MakeText(const std::vector<std::string> &list, const std::vector<std::string> &words) {
    std::string text;
    for (size_t i = 0; i < list.size(); i += 53)
        text += list[i] + (i % 7 == 0 ? ". " : " ");
    for (size_t i = 0; i < words.size(); i += 29)
        text += words[i] + " ";
    text += "le chat est sur la table avec une tasse de caf\xe9 et des fen\xeatres ouvertes.\n";
    return text;
}

// A lexicon in memory beside the dictionary: words to offer, words it excludes, replacements.
void AddTextLexicon(int16_t sid, const std::vector<std::string> &list) {
    const int16_t lex = ORTA_CreateLex(sid, nullptr, ORTA_DEFAULT_LANGUAGE);
    if (lex < 0) {
        fprintf(stderr, "suggest_golden: cannot create a text lexicon (%d)\n", lex);
        exit(1);
    }
    for (size_t i = 0; i < list.size(); i += 97) {
        std::string w = list[i] + "x";
        ORTA_AddToLex(sid, lex, w.c_str(), IgnoreAction, nullptr);
        if (i % 3 == 0) ORTA_AddToLex(sid, lex, list[i].c_str(), ExcludeAction, nullptr);
    }
    ORTA_AddToLex(sid, lex, "recieve", AutoChange, "receive");
    ORTA_AddToLex(sid, lex, "seperate", ConditionalChange, "separate");
    ORTA_AddToLex(sid, lex, "definately", AutoChangePreserveCase, "definitely");
}

void RunConfig(const Config &c, const std::string &dictionary, const std::vector<std::string> &list,
               const std::vector<std::string> &words, FILE *out) {
    const int16_t sid = ORTA_OpenSession();
    ORTA_SetOption(sid, TypographicalSuggestions, c.typo);
    ORTA_SetOption(sid, PhoneticSuggestions, c.phonetic);
    ORTA_SetOption(sid, SuggestSplitWords, c.split);
    if (!orta::bench::SetRanking(sid, c.ranking)) exit(1);
    const int16_t lex = ORTA_OpenLex(sid, dictionary.c_str(), 0);
    if (lex < 0) {
        fprintf(stderr, "suggest_golden: cannot open %s (%d)\n", dictionary.c_str(), lex);
        exit(1);
    }
    if (c.text) AddTextLexicon(sid, list);
    fprintf(out, "%s\n", Describe(c).c_str());
    if (c.walked) {
        const std::string second = SecondDictionary(dictionary);
        const int16_t other = ORTA_OpenLex(sid, second.c_str(), 0);
        if (other < 0) {
            fprintf(stderr, "suggest_golden: cannot open %s (%d)\n", second.c_str(), other);
            exit(1);
        }
        std::string text = MakeText(list, words);
        const long reported = orta::bench::Walk(sid, text.data(), static_cast<uint32_t>(text.size()));
        if (reported < 0) {
            fprintf(stderr, "suggest_golden: the text check failed (%ld)\n", reported);
            exit(1);
        }
        fprintf(out, "walked: %ld words reported\n", reported);
    }
    const int32_t size = c.size < 0 ? c.maxCount * ORTA_WORD_SIZE + 1 : c.size;
    std::vector<char> buffer(static_cast<size_t>(size > 0 ? size : 1));
    std::vector<uint16_t> scores(static_cast<size_t>(c.maxCount > 0 ? c.maxCount : 1));
    for (size_t n = 0; n < words.size(); n += c.stride) {
        memset(buffer.data(), 0x7F, buffer.size());
        for (uint16_t &s : scores)
            s = 0xFFFF;
        const int16_t rc =
            ORTA_Suggest(sid, words[n].c_str(), c.depth, buffer.data(), size, scores.data(), c.maxCount);
        fprintf(out, "%s\t%d", words[n].c_str(), rc);
        // Every byte of the buffer up to the first untouched one, with 0 shown as '|'.
        size_t end = buffer.size();
        while (end > 0 && buffer[end - 1] == 0x7F)
            --end;
        fputc('\t', out);
        for (size_t i = 0; i < end; ++i)
            fputc(buffer[i] == '\0' ? '|' : buffer[i], out);
        for (uint16_t s : scores)
            fprintf(out, " %u", s);
        fputc('\n', out);
    }
    ORTA_CloseSession(sid);
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: suggest_golden OUTPUT [DICTIONARY [WORDLIST [COUNT]]]\n");
        return 2;
    }
    const std::string output = argv[1];
    const std::string dictionary = argc > 2 ? argv[2] : orta::bench::DefaultDictionary();
    const std::string listPath = argc > 3 ? argv[3] : "/usr/share/dict/american-english";
    const size_t count = argc > 4 ? static_cast<size_t>(atol(argv[4])) : 2000;
    const std::vector<std::string> list = orta::bench::ReadList(listPath);
    if (list.empty()) {
        fprintf(stderr, "suggest_golden: no words in %s\n", listPath.c_str());
        return 1;
    }
    const std::vector<std::string> words = MakeWords(list, count);

    std::vector<Config> configs;
    for (const uint32_t depth : {0u, 20u, 50u, 80u, 100u}) {
        for (const int mode : {0, 1, 2}) {  // typographical, phonetic, both
            for (const bool split : {false, true})
                configs.push_back({depth, mode != 1, mode != 0, split, false, 16, -1, 1});
        }
    }
    // Text lexicon beside the dictionary; other counts, tight buffers, depths outside 0 to 100.
    for (const uint32_t depth : {30u, 100u})
        configs.push_back({depth, true, true, true, true, 16, -1, 1});
    for (const int16_t maxCount : {int16_t{0}, int16_t{1}, int16_t{5}, int16_t{40}})
        configs.push_back({60u, true, true, true, false, maxCount, -1, 3});
    for (const int32_t size : {0, 1, 9, 40, 120})
        configs.push_back({60u, true, true, true, true, 16, size, 3});
    for (const uint32_t depth : {150u, 0xFFFFu, 0x10032u})
        configs.push_back({depth, true, false, false, false, 8, -1, 7});
    configs.push_back({50u, false, false, true, true, 16, -1, 2});
    // The Best ranking: it always gathers by spelling with the word cut in two, so only sound varies;
    // then a text lexicon, other counts and buffers, and a session that has checked a text.
    for (const uint32_t depth : {0u, 20u, 50u, 100u}) {
        for (const bool phonetic : {false, true})
            configs.push_back({depth, true, phonetic, true, false, 16, -1, 1, ORTA_RANKING_BEST});
    }
    configs.push_back({50u, false, false, false, false, 16, -1, 2, ORTA_RANKING_BEST});
    for (const uint32_t depth : {30u, 100u})
        configs.push_back({depth, true, true, true, true, 16, -1, 1, ORTA_RANKING_BEST});
    for (const int16_t maxCount : {int16_t{0}, int16_t{1}, int16_t{5}, int16_t{40}})
        configs.push_back({60u, true, true, true, false, maxCount, -1, 3, ORTA_RANKING_BEST});
    for (const int32_t size : {0, 9, 120})
        configs.push_back({60u, true, true, true, true, 16, size, 3, ORTA_RANKING_BEST});
    for (const uint32_t depth : {50u, 100u})
        configs.push_back({depth, true, true, true, true, 16, -1, 1, ORTA_RANKING_BEST, true});
    configs.push_back({50u, true, false, true, false, 16, -1, 2, ORTA_RANKING_SPECIFIED, true});

    const long cores = sysconf(_SC_NPROCESSORS_ONLN);
    const size_t parallel = cores > 1 ? static_cast<size_t>(cores) : 1;
    std::vector<pid_t> running;
    auto partName = [&](size_t i) { return output + ".part" + std::to_string(i); };
    auto waitOne = [&]() {
        int status = 0;
        const pid_t done = wait(&status);
        if (done > 0 && (!WIFEXITED(status) || WEXITSTATUS(status) != 0)) {
            fprintf(stderr, "suggest_golden: a configuration failed\n");
            exit(1);
        }
        for (size_t k = 0; k < running.size(); ++k)
            if (running[k] == done) running.erase(running.begin() + static_cast<long>(k));
    };
    for (size_t i = 0; i < configs.size(); ++i) {
        while (running.size() >= parallel)
            waitOne();
        const pid_t child = fork();
        if (child < 0) {
            perror("fork");
            return 1;
        }
        if (child == 0) {
            FILE *out = fopen(partName(i).c_str(), "wb");
            if (!out) _exit(1);
            RunConfig(configs[i], dictionary, list, words, out);
            _exit(fclose(out) == 0 ? 0 : 1);
        }
        running.push_back(child);
    }
    while (!running.empty())
        waitOne();

    FILE *out = fopen(output.c_str(), "wb");
    if (!out) {
        perror(output.c_str());
        return 1;
    }
    for (size_t i = 0; i < configs.size(); ++i) {
        FILE *part = fopen(partName(i).c_str(), "rb");
        if (!part) return 1;
        char chunk[65536];
        size_t n;
        while ((n = fread(chunk, 1, sizeof chunk, part)) > 0)
            fwrite(chunk, 1, n, out);
        fclose(part);
        remove(partName(i).c_str());
    }
    printf("%zu configurations, %zu words, written to %s\n", configs.size(), words.size(), output.c_str());
    return fclose(out) == 0 ? 0 : 1;
}

// Every main dictionary that dicts/sources.tsv lists, checked against its sources read here on their own:
// each word a source gives (that code page 1252 holds) is found, and words made to be absent are not.
// SCOWL lists and Debian word lists are read whole; an Aspell dictionary is sampled (every so many of its
// root words, expanded as the build took them) by running aspell itself. The dictionaries come from
// $ORTA_DICTS (set by scripts/test.sh), else the build tree's dicts folder; a dictionary or a source
// that is missing skips its case, saying which.

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/orta.h"
#include "engine/orta_chars.h"
#include "lexicon/compressed_lexicon.h"
#include "lexicon/compressed_writer.h"
#include "platform/text/cp1252.h"
#include "support/log_file.h"
#include "support/test_files.h"

namespace {

using orta_test::Exists;

constexpr char kTable[] = ORTA_SOURCE_DIR "/dicts/sources.tsv";
constexpr char kScowl[] = "/usr/share/dict/scowl";
constexpr int kScowlSizes[] = {10, 20, 35, 40, 50, 55, 60};
constexpr const char *kScowlParts[] = {"words", "upper", "proper-names", "contractions", "abbreviations"};
// Root words of an Aspell dictionary taken, at most, so that the largest takes a few seconds.
constexpr size_t kAspellSample = 3000;

std::string DictionaryFolder() {
    const char *env = getenv("ORTA_DICTS");
    if (env && *env) return env;
    return ORTA_BUILD_DICTS;
}

struct Dictionary {
    std::string code;
    std::vector<std::string> sources;  // as the table writes them: kind:argument
};

// The dictionary's code names its case in test output.
void PrintTo(const Dictionary &d, std::ostream *os) {
    *os << d.code;
}

std::vector<Dictionary> ReadTable() {
    std::vector<Dictionary> rows;
    std::ifstream in(kTable);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        Dictionary d;
        fields >> d.code;
        for (std::string s; fields >> s;)
            d.sources.push_back(s);
        if (!d.code.empty()) rows.push_back(d);
    }
    return rows;
}

// A source's words, UTF-8, with the reason it could not be read (empty when it was).
struct SourceWords {
    std::vector<std::string> words;
    // A source that gives commonness: each word's class (UTF-8 words), the class itself when the source
    // was read whole, else only a bound: the word has a class, and it is at most that.
    std::unordered_map<std::string, int> classes;
    bool classesExact = true;
    std::string missing;
};

void ReadLines(std::istream &in, std::vector<std::string> *words, bool comments) {
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || (comments && line[0] == '#')) continue;
        words->push_back(line);
    }
}

// The Debian word lists are UTF-8, some still ISO 8859-1: such a list is taken byte for byte as Latin-1.
std::string FromLatin1(const std::string &s) {
    std::string out;
    for (unsigned char c : s) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// The words of a file of ours (a supplement, a vocabulary): its lines outside any group headed
// "# <tag> only" (en-GB, en-US ...), which runs to the next such heading, and those of the group tag.
std::vector<std::string> GroupWords(const std::string &path, const std::string &tag) {
    std::vector<std::string> words;
    std::ifstream in(path);
    std::string line, group;
    while (std::getline(in, line)) {
        if (line.size() == 12 && line.compare(0, 2, "# ") == 0 && line[4] == '-' && line.compare(7, 5, " only") == 0) {
            group = line.substr(2, 5);
        } else if (!line.empty() && line[0] != '#' && (group.empty() || group == tag)) {
            words.push_back(line);
        }
    }
    return words;
}

std::string RunCommand(const std::string &command) {
    std::string out;
    FILE *p = popen(command.c_str(), "r");
    if (!p) return out;
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0)
        out.append(buffer, n);
    pclose(p);
    return out;
}

// How the build took an Aspell source ("expanded" or "root words ..."), from <code>.sources.
std::string BuildReport(const std::string &code, const std::string &source) {
    std::ifstream in(DictionaryFolder() + "/" + code + ".sources");
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, source.size() + 1, source + "\t") == 0) return line.substr(source.size() + 1);
    }
    return "";
}

// Every so many of the root words of the Aspell dictionary dict, with their affixes applied by aspell
// itself (language lang) unless the build took root words alone. Returns why it could not, or "".
std::string AspellSample(const std::string &dict, const std::string &lang, bool roots,
                         std::vector<std::string> *words) {
    std::istringstream dump(RunCommand("aspell -d " + dict + " --encoding=utf-8 dump master 2>/dev/null"));
    std::vector<std::string> all;
    ReadLines(dump, &all, false);
    if (all.empty()) return "aspell gave no words for " + dict;
    const size_t stride = std::max<size_t>(1, all.size() / kAspellSample);
    std::string sample;
    for (size_t i = 0; i < all.size(); i += stride) {
        if (roots)
            words->push_back(all[i].substr(0, all[i].find('/')));
        else
            sample += all[i] + "\n";
    }
    if (roots) return "";
    const std::string file = testing::TempDir() + "/aspell-sample-" + dict;
    orta_test::WriteBytes(file, sample);
    std::istringstream expanded(
        RunCommand("aspell -l " + lang + " --encoding=utf-8 expand <" + file + " 2>/dev/null | tr ' ' '\\n'"));
    ReadLines(expanded, words, false);
    return words->empty() ? "aspell expanded nothing for " + dict : "";
}

SourceWords Read(const std::string &code, const std::string &source) {
    SourceWords s;
    const std::string kind = source.substr(0, source.find(':'));
    const std::string arg = source.substr(source.find(':') + 1);
    if (kind == "scowl") {
        for (const std::string &category : {std::string("english"), arg, std::string("special")}) {
            for (int size : kScowlSizes) {
                std::vector<std::string> names;
                if (category == "special") {
                    for (const std::string &name : orta_test::Names(kScowl)) {
                        if (name.rfind("special-", 0) == 0 && name.substr(name.rfind('.') + 1) == std::to_string(size))
                            names.push_back(name);
                    }
                } else {
                    for (const char *part : kScowlParts)
                        names.push_back(category + "-" + part + "." + std::to_string(size));
                }
                for (const std::string &name : names) {
                    std::ifstream in(std::string(kScowl) + "/" + name);
                    const size_t before = s.words.size();
                    ReadLines(in, &s.words, false);
                    for (size_t i = before; i < s.words.size(); ++i)
                        if (auto [at, added] = s.classes.emplace(s.words[i], size); !added)
                            at->second = std::min(at->second, size);
                }
            }
        }
        if (s.words.empty()) s.missing = std::string("no SCOWL lists in ") + kScowl + " (package scowl)";
    } else if (kind == "list") {
        const std::string path = "/usr/share/dict/" + arg;
        if (!Exists(path)) {
            s.missing = path + " is missing";
            return s;
        }
        const std::string bytes = orta_test::ReadBytes(path);
        std::istringstream in(orta::text::FirstInvalidUtf8(bytes) == std::string::npos ? bytes : FromLatin1(bytes));
        ReadLines(in, &s.words, false);
    } else if (kind == "aspell" || kind == "aspell-sizes") {
        // aspell:DICT:LANG, or aspell-sizes:BASE:LANG:SIZES for the dictionaries BASE-SIZE.
        std::vector<std::string> parts = orta_test::Split(arg, ":");
        if (parts.size() < 2) parts.resize(2);
        const std::string report = BuildReport(code, source);
        if (report.empty()) {
            s.missing = "no report of " + source + " in " + code + ".sources (dicts/build.sh writes it)";
            return s;
        }
        const bool roots = report.find("root words") != std::string::npos;
        if (kind == "aspell") {
            s.missing = AspellSample(parts[0], parts[1], roots, &s.words);
            return s;
        }
        s.classesExact = false;
        for (const std::string &size : orta_test::Split(parts.size() > 2 ? parts[2] : "", ",")) {
            std::vector<std::string> words;
            s.missing = AspellSample(parts[0] + "-" + size, parts[1], roots, &words);
            if (!s.missing.empty()) return s;
            for (const std::string &w : words)
                s.classes.emplace(w, std::stoi(size));  // smallest size first: the first is the bound
            s.words.insert(s.words.end(), words.begin(), words.end());
        }
    } else if (kind == "supplement") {
        // Lines outside any "# <tag> only" group, and those of the group the source names.
        const std::string lang = arg.substr(0, arg.find(':'));
        const std::string variant = arg.find(':') == std::string::npos ? "" : arg.substr(arg.find(':') + 1);
        s.words = GroupWords(std::string(ORTA_SOURCE_DIR) + "/dicts/supplement-" + lang + ".txt", variant);
        if (s.words.empty()) s.missing = "dicts/supplement-" + lang + ".txt is missing or empty";
    } else {
        s.missing = "unknown kind of source " + source;
    }
    return s;
}

class MainDictionary : public ::testing::TestWithParam<Dictionary> {};

TEST_P(MainDictionary, FindsEveryWordOfEachSourceAndNoMadeUpOne) {
    const Dictionary &d = GetParam();
    const std::string path = DictionaryFolder() + "/" + d.code + ".lex";
    if (!Exists(path))
        GTEST_SKIP() << "no dictionary at '" << path << "': build it with dicts/build.sh, or point ORTA_DICTS at "
                     << "its folder";
    orta_test::LogFile log;
    orta::CLex lex;
    ASSERT_EQ(orta::CLex_Open(&lex, path.c_str(), 0), 0) << log.Raw();
    EXPECT_EQ(lex.language, (d.code[0] << 8) | d.code[1]);

    std::vector<std::string> found;
    for (const std::string &source : d.sources) {
        SCOPED_TRACE(d.code + " " + source);
        const SourceWords s = Read(d.code, source);
        if (!s.missing.empty()) GTEST_SKIP() << s.missing;
        ASSERT_FALSE(s.words.empty());
        size_t left = 0, missing = 0, wrongClass = 0;
        std::string word;
        for (const std::string &utf8 : s.words) {
            if (!orta::text::Utf8ToCp1252Exact(utf8, &word) ||
                orta::CheckCLexWord(word) != orta::CLexWordFault::kNone) {
                ++left;
                continue;
            }
            if (orta::CLex_Lookup(&lex, word.c_str(), true) != IgnoreAction) {
                if (++missing <= 10) ADD_FAILURE() << "not found: " << utf8;
                continue;
            }
            // A source that gives commonness gives each of its words the class the dictionary holds.
            if (!s.classes.empty()) {
                const int held = orta::CLex_Commonness(&lex, word.c_str()), want = s.classes.at(utf8);
                if ((s.classesExact ? held != want : held == 0 || held > want) && ++wrongClass <= 10)
                    ADD_FAILURE() << utf8 << ": class " << held << ", its smallest size is " << want;
            }
            found.push_back(word);
        }
        EXPECT_EQ(missing, 0u);
        EXPECT_EQ(wrongClass, 0u);
        EXPECT_LE(left * 100, s.words.size() * 3) << left << " of " << s.words.size()
                                                  << " words do not fit code page 1252";
    }
    ASSERT_FALSE(found.empty());

    // The same words written in capitals, as a heading or a shouted word is.
    for (size_t i = 0; i < found.size(); i += 13) {
        std::string upper = found[i];
        for (char &c : upper)
            c = static_cast<char>(ToCapitalLetter(static_cast<uint8_t>(c)));
        EXPECT_EQ(orta::CLex_Lookup(&lex, upper.c_str(), false), IgnoreAction) << orta::text::Cp1252ToUtf8(upper);
    }

    // Words made to be absent: a sample of the words found with letters that no language here starts or
    // ends a word with.
    size_t tried = 0;
    const size_t stride = std::max<size_t>(1, found.size() / 20000);
    for (size_t i = 0; i < found.size(); i += stride) {
        for (const std::string &miss : {found[i] + "qxj", "xqz" + found[i]}) {
            if (miss.size() > 63) continue;
            ++tried;
            EXPECT_EQ(orta::CLex_Lookup(&lex, miss.c_str(), true), ORTA_ERR_NOT_FOUND)
                << orta::text::Cp1252ToUtf8(miss);
        }
    }
    EXPECT_GE(tried, std::min<size_t>(found.size(), 20000u));
    EXPECT_TRUE(log.Lines().empty()) << log.Raw();
}

// The cooking vocabulary of bench/cooking, checked as text by the real tool with each dictionary it is
// written for: not one word reported.
TEST(CookingVocabulary, IsAcceptedByTheDictionariesItIsWrittenFor) {
    struct Case {
        const char *code, *file, *tag;
    };
    const Case cases[] = {{"am", "en.txt", "en-US"}, {"br", "en.txt", "en-GB"}, {"fr", "fr.txt", ""}};
    orta_test::TempDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        const std::string lex = DictionaryFolder() + "/" + c.code + ".lex";
        if (!Exists(lex)) GTEST_SKIP() << "no dictionary at '" << lex << "': build it with dicts/build.sh";
        const std::vector<std::string> words =
            GroupWords(std::string(ORTA_SOURCE_DIR) + "/bench/cooking/" + c.file, c.tag);
        ASSERT_GT(words.size(), 300u);
        std::string text;
        for (const std::string &w : words)
            text += w + "\n";
        const std::string file = dir.File(std::string(c.code) + ".txt");
        orta_test::WriteBytes(file, text);
        EXPECT_EQ(RunCommand(std::string(ORTA_TOOL_PATH) + " list --lex " + lex + " " + file + " 2>&1"), "");
    }
}

std::string CaseName(const testing::TestParamInfo<Dictionary> &info) {
    return info.param.code;
}

INSTANTIATE_TEST_SUITE_P(Sources, MainDictionary, testing::ValuesIn(ReadTable()), CaseName);

}  // namespace

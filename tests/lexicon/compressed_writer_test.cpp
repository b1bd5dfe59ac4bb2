// The compressed lexicon writer: the exact bytes of the worked example and its checksums, every rule of
// the format checked on what it writes by a decoder of the test's own, the round trip through the reader
// on word lists with every hard case, the choice of suffix tables, the words it refuses, and the file's
// atomic replacement.

#include "lexicon/compressed_writer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/orta.h"
#include "engine/orta_chars.h"
#include "lexicon/clex_bytes.h"
#include "lexicon/compressed_lexicon.h"
#include "platform/kernel/file.h"
#include "support/log_file.h"

namespace {

using orta::CLex;
using orta::CLexSuffixTables;
using orta::CLexWriterOptions;
using orta::CLexWriteStats;
using orta_test::Be32;
using orta_test::TempDir;

// Reports a refused build as a test failure but returns whatever is in the image, so a caller goes
// on after a failure. Default options leave the suffix tables for the writer to choose; passing a
// table pair, even an empty one, fixes them. The stats are filled only for callers that pass a
// pointer.
std::string Build(const std::vector<std::string> &words, const CLexWriterOptions &options = {},
                  CLexWriteStats *stats = nullptr) {
    std::string image, error;
    EXPECT_TRUE(orta::BuildCLex(words, options, &image, stats, &error)) << error;
    return image;
}

// ---- An independent reading of a written file --------------------------------------------------------

std::vector<std::string> Strings(const std::string &table) {
    // Cuts at the NULs: "le" NUL gives one string, an empty table gives none. Bytes after the last
    // NUL are dropped, and two NULs in a row give an empty string.
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i] == '\0') {
            out.push_back(table.substr(start, i - start));
            start = i + 1;
        }
    return out;
}

// Counts the equal bytes from the given position on: for "cabin" and "cabinet" from 3 it is 2, the
// "in". The bounds are tested before the bytes, so a start at or past the end of either string
// gives 0.
size_t Common(const std::string &a, const std::string &b, size_t from) {
    size_t n = 0;
    while (from + n < a.size() && from + n < b.size() && a[from + n] == b[from + n])
        ++n;
    return n;
}

// Decodes a written file the way the format describes it, checking on the way every rule a writer
// must keep, and returns its words in file order. Any broken rule is a test failure.
std::vector<std::string> CheckedWords(const std::string &file, uint16_t language, uint16_t section2) {
    std::vector<std::string> words;
    EXPECT_EQ(Be32(file, 0), 0x51000501u);
    std::map<uint32_t, std::string> sections;
    // The map alone would hide a repeated or misplaced section, because a later one with the same
    // id replaces the earlier. The ids are therefore also kept in file order and compared as a
    // whole list.
    std::vector<uint32_t> order;
    // A section is an id and a length of four bytes each, then the payload. The length does not
    // count those eight header bytes, so the next section starts 8 + length further on.
    for (size_t at = 4; at < file.size();) {
        EXPECT_LE(at + 8, file.size());
        const uint32_t id = Be32(file, at), length = Be32(file, at + 4);
        EXPECT_LE(at + 8 + length, file.size());
        sections[id] = file.substr(at + 8, length);
        order.push_back(id);
        at += 8 + length;
    }
    // Section 6, the checksums, stands between the index and the segments, which makes section 5
    // the last in the file. The tests that compare only the tail of an image rely on that.
    EXPECT_EQ(order, (std::vector<uint32_t>{1, 2, 3, 4, 6, 5}));
    // The checksums are those of the file without them, by the format's rule.
    EXPECT_EQ(orta_test::Section(6, sections[6]),
              orta_test::ChecksumSection(orta_test::WithoutSection(file, 6)));
    EXPECT_EQ(sections[1], orta_test::Int(language));
    EXPECT_EQ(sections[2], orta_test::Int(section2));
    const std::string &sfx = sections[3];
    // Section 3 is two tables, each behind its own four-byte length. With "le" as the only simple
    // suffix t1 is 3 and t2 is 0, so the section has 8 + 3 = 11 bytes.
    const uint32_t t1 = Be32(sfx, 0);
    const uint32_t t2 = Be32(sfx, 4 + t1);
    EXPECT_EQ(sfx.size(), 8u + t1 + t2);
    const std::vector<std::string> simple = Strings(sfx.substr(4, t1)),
                                   extended = Strings(sfx.substr(8 + t1, t2));
    // A simple suffix is coded by the byte that ends the word. Of the 32 values below 0x20, 0
    // means no suffix and 1 announces an extended one, which leaves 2 to 31, or 30 codes.
    EXPECT_LE(simple.size(), 30u);
    // An extended suffix is named by one byte after the 1, so its table cannot have more than 256
    // entries.
    EXPECT_LE(extended.size(), 256u);

    const std::string &index = sections[4], &data = sections[5];
    const uint32_t count = Be32(index, 0);
    // An index entry takes 11 bytes: a three-byte key, a four-byte offset and a four-byte size.
    // After the count, entry 0 has its key at 4, its offset at 7 and its size at 11; entry 1 has
    // its key at 15.
    EXPECT_EQ(index.size(), 4u + 11u * count);
    EXPECT_GE(count, 1u);
    EXPECT_LE(count, 65535u);
    std::string previousKey;
    uint64_t expectOffset = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const std::string key = index.substr(4 + 11 * i, 3);
        const uint32_t offset = Be32(index, 7 + 11 * i), size = Be32(index, 11 + 11 * i);
        if (i > 0) {
            // std::string compares bytes as unsigned, so keys with accented letters must come
            // after the plain ones. The strict comparison also rules out a key listed twice.
            EXPECT_LT(previousKey, key) << "keys sorted and unique";
        }
        previousKey = key;
        // Words of one or two bytes live in the index itself, padded with zeros: "a" is 'a' 0 0
        // and "an" is 'a' 'n' 0. No word contains a zero byte, so a zero third byte marks such an
        // entry, which has no segment.
        if (key[2] == '\0') {
            const std::string word = key.substr(0, key[1] == '\0' ? 1 : 2);
            EXPECT_EQ(offset, 0u);
            EXPECT_EQ(size, 0u);
            EXPECT_NE(word[0], '\0');
            words.push_back(word);
            continue;
        }
        // Each segment must start where the one before it ended. Short words leave the expected
        // offset alone, since they own no bytes of section 5.
        EXPECT_EQ(offset, expectOffset) << "segments back to back";
        EXPECT_GT(size, 0u);
        // The sum is made in 64 bits, so a large offset and size cannot wrap round to a small end
        // that would pass the next check.
        expectOffset = uint64_t{offset} + size;
        EXPECT_LE(expectOffset, data.size());
        // An EXPECT does not stop the test, so the loop leaves here rather than decode a segment
        // that runs past the data.
        if (expectOffset > data.size()) break;
        const std::string seg = data.substr(offset, size);
        // Doubles as the mark of the first entry. Every word of a segment begins with the three
        // key bytes, so it is empty only before the first word has been decoded.
        std::string previous;
        for (size_t p = 0; p < seg.size();) {
            // The count of bytes taken from the previous word starts after the key. "cabinet"
            // after "cabin" has the count 2: "cab" from the key, "in" from the previous word, and
            // "et" spelled out.
            const size_t shared = static_cast<uint8_t>(seg[p++]);
            std::string word = key;
            if (previous.empty()) {
                EXPECT_EQ(shared, 0u) << "first entry";
            } else {
                EXPECT_LE(3 + shared, previous.size());
                word += previous.substr(3, shared);
            }
            while (p < seg.size() && static_cast<uint8_t>(seg[p]) >= 0x20)
                word += seg[p++];
            EXPECT_LT(p, seg.size()) << "terminator";
            if (p >= seg.size()) break;
            // The first byte below 0x20 ends the spelled letters and also tells the ending: 0 for
            // none, 1 for an extended suffix named by the next byte, 2 and up for simple suffix
            // number end - 2. This is why no word may contain such a byte.
            const uint8_t end = static_cast<uint8_t>(seg[p++]);
            if (end == 1) {
                EXPECT_LT(p, seg.size());
                const uint8_t k = static_cast<uint8_t>(seg[p++]);
                EXPECT_LT(k, extended.size());
                // The index is tested again because the EXPECT above lets the test run on; an
                // unknown code is reported without reading past the table.
                if (k < extended.size()) word += extended[k];
            } else if (end >= 2) {
                EXPECT_LT(end - 2u, simple.size());
                if (end - 2u < simple.size()) word += simple[end - 2];
            }
            if (!previous.empty()) {
                // A smaller count with more letters spelled out would decode to the same word, so
                // a plain round trip would not notice it. The count is compared with the whole
                // words, suffix included: "creating" after "creates" must share the "at", a count
                // of 2.
                EXPECT_EQ(shared, Common(previous, word, 3)) << "the full shared count for " << word;
                EXPECT_LT(CompareExact(previous.c_str(), word.c_str()), 0) << "sorted and unique";
            }
            EXPECT_EQ(word.substr(0, 3), key) << "in the segment of its first three bytes";
            EXPECT_LE(word.size(), 63u);
            for (char c : word)
                EXPECT_GE(static_cast<uint8_t>(c), 0x20);
            words.push_back(word);
            previous = word;
        }
    }
    // Also covers a list of short words only: nothing moved the expected offset from 0, so section
    // 5 must be empty.
    EXPECT_EQ(expectOffset, data.size()) << "nothing in section 5 beyond the segments";
    return words;
}

// Gives the order in which a file holds its words. Bytes compare as unsigned, and a short word
// comes before the longer ones that start with it, as its zero padding does in the index. The list
// is taken by value, so the caller keeps its order and duplicates.
std::vector<std::string> SortedUnique(std::vector<std::string> words) {
    std::sort(words.begin(), words.end());
    words.erase(std::unique(words.begin(), words.end()), words.end());
    return words;
}

// ---- Exact bytes ----------------------------------------------------------------------------------

TEST(CompressedWriter, WritesTheWorkedExampleByteForByte) {
    const CLexSuffixTables tables{{"le"}, {}};
    CLexWriterOptions options;
    options.suffixes = &tables;
    CLexWriteStats stats;
    const std::string image = Build({"cable", "cab", "cabinet", "a", "cabin"}, options, &stats);
    // The checksums FORMAT.md gives for it, between the index and the segments.
    const std::string checksums =
        orta_test::Hex("00 00 00 06  00 00 00 0C  20 AE 58 B8  00 00 00 00  9A 79 48 90");
    // The test's own checksum helper is held against fixed bytes first, because the next line uses
    // it to build the expected image.
    EXPECT_EQ(orta_test::ChecksumSection(orta_test::WorkedExample()), checksums);
    EXPECT_EQ(image, orta_test::WithChecksums(orta_test::WorkedExample()));
    EXPECT_EQ(stats.words, 5u);
    EXPECT_EQ(stats.shortWords, 1u);
    EXPECT_EQ(stats.segments, 1u);
    EXPECT_EQ(stats.indexEntries, 2u);
    // The segment "cab" in bytes: "cab" is 00 00, "cabin" is 00 'in' 00, "cabinet" is 02 'et' 00
    // and "cable" is 00 02 with the suffix "le". That is 2 + 4 + 4 + 2 = 12 bytes for four words;
    // "a" is the fifth word and sits in the index.
    EXPECT_EQ(stats.largestSegment, 12u);
    EXPECT_EQ(stats.largestSegmentWords, 4u);
    EXPECT_EQ(stats.bytes, image.size());
}

TEST(CompressedWriter, EachWordTakesTheSuffixThatSavesTheMost) {
    // A simple suffix of n bytes saves n, an extended one n - 1: "ation" (extended) saves 4; "ing"
    // (simple) saves 3 and beats "g" (extended), which would save nothing and is never used.
    const CLexSuffixTables tables{{"s", "ing"}, {"ation", "g"}};
    CLexWriterOptions options;
    options.suffixes = &tables;
    const std::string image = Build({"creates", "creating", "creation", "creg", "crenation"}, options);
    const std::string segment = orta_test::Hex(
        "00 'ate' 02 "    // creates: "ate" + simple 0 ("s")
        "02 03 "          // creating: "at" shared, then simple 1 ("ing")
        "03 'on' 00 "     // creation: "ati" shared, "on" spelled out: the tail holds no "ation"
        "00 'g' 00 "      // creg: a one-byte extended suffix would save nothing
        "00 'n' 01 00");  // crenation: "n" + extended 0 ("ation")
    // The subtraction on the next line is unsigned and would wrap for a shorter image, so this
    // must stop the test. All five words share the key "cre", which makes the tail of the file
    // exactly one segment.
    ASSERT_GE(image.size(), segment.size());
    EXPECT_EQ(image.substr(image.size() - segment.size()), segment);
    EXPECT_EQ(CheckedWords(image, 0x616D, 0),
              (std::vector<std::string>{"creates", "creating", "creation", "creg", "crenation"}));
}

// ---- Round trips ---------------------------------------------------------------------------------------

struct WordList {
    const char *name;
    std::vector<std::string> words;
};

std::vector<WordList> HardLists() {
    std::vector<WordList> lists;
    lists.push_back(
        {"one and two bytes", {"a", "I", "A", "an", "An", "x", "\xE9", "\xC9t", "ab", "a b", "ab c"}});
    // A hex escape takes in every hex digit that follows it, so "\xC9" directly before "cole"
    // would swallow the c. The literals are split wherever the next letter is one of a to f.
    lists.push_back({"accented capitals",
                     {"\xC9"
                      "cole",
                      "\xE9"
                      "cole",
                      "\xC9"
                      "COLE",
                      "\xC6r\xF8", "\xD8re",
                      "\xFF"
                      "es",
                      "\x9F"
                      "es",
                      "\xC0la", "\xE0la", "na\xEFve", "NA\xCFVE",
                      "stra\xDF"
                      "e"}});
    std::vector<std::string> prefixes;
    std::string grow = "pre";
    // Grows from 3 to 63 bytes and lists every length on the way, so each word is the whole of the
    // one before plus one letter. The last step shares 62 bytes, a count of 59 after the key.
    while (grow.size() < 63) {
        prefixes.push_back(grow);
        grow += static_cast<char>('a' + grow.size() % 26);
    }
    prefixes.push_back(grow);
    // Length 62 adds the letter 'a' + 62 % 26, a k, so this word differs from the full one in its
    // last byte alone. The next one leaves the chain after 40 bytes, which drops the shared count
    // from 59 to 37.
    prefixes.push_back(grow.substr(0, 62) + "z");
    prefixes.push_back(grow.substr(0, 40) + "zzz");
    lists.push_back({"long shared prefixes", prefixes});
    std::vector<std::string> endings;
    for (const char *stem :
         {"walk", "talk", "jump", "cook", "bake", "roast", "boil", "stew", "glaze", "knead"})
        for (const char *end : {"", "s", "ed", "ing", "er", "ers", "ability", "'s", "ings"})
            endings.push_back(std::string(stem) + end);
    lists.push_back({"words with suffixes", endings});
    std::vector<std::string> bytes;
    // Puts each permitted byte in two places: second, where it is part of the index key, and last,
    // where it is coded in the segment. The 224 keys all differ, so every word has a segment of
    // its own.
    for (int c = 0x20; c <= 0xFF; ++c)
        bytes.push_back(std::string("b") + static_cast<char>(c) + "yte" + static_cast<char>(c));
    lists.push_back({"every byte value", bytes});
    lists.push_back({"one word", {"solitary"}});
    lists.push_back({"duplicates", {"salt", "salt", "pepper", "Salt", "salt", "a", "a"}});
    return lists;
}

TEST(CompressedWriter, WhatItWritesTheReaderFindsAndNothingElse) {
    TempDir dir;
    orta_test::LogFile log;
    for (const WordList &list : HardLists()) {
        SCOPED_TRACE(list.name);
        CLexWriterOptions options;
        options.language = 0x6672;
        options.section2 = 7;
        const std::string image = Build(list.words, options);
        const std::vector<std::string> expected = SortedUnique(list.words);
        // The written bytes are checked by the test's decoder before the reader sees them, so a
        // fault of the writer and a fault of the reader fail in different places.
        EXPECT_EQ(CheckedWords(image, 0x6672, 7), expected);

        const std::string path = dir.File("round.clx");
        orta_test::WriteBytes(path, image);
        CLex lex;
        ASSERT_EQ(orta::CLex_Open(&lex, path.c_str(), 0), 0) << log.Raw();
        EXPECT_EQ(lex.language, 0x6672);
        EXPECT_EQ(lex.section2, 7);
        const std::set<std::string> in(expected.begin(), expected.end());
        for (const std::string &w : expected) {
            EXPECT_EQ(orta::CLex_Lookup(&lex, w.c_str(), true), IgnoreAction) << w;
            EXPECT_EQ(orta::CLex_Lookup(&lex, w.c_str(), false), IgnoreAction) << w;
            // The same word with other cases: found without case, and exactly only when listed.
            std::string upper = w, lower = w;
            for (char &c : upper)
                c = static_cast<char>(ToCapitalLetter(static_cast<uint8_t>(c)));
            for (char &c : lower)
                c = static_cast<char>(ToSmallLetter(static_cast<uint8_t>(c)));
            for (const std::string &v : {upper, lower}) {
                EXPECT_EQ(orta::CLex_Lookup(&lex, v.c_str(), false), IgnoreAction) << v;
                EXPECT_EQ(orta::CLex_Lookup(&lex, v.c_str(), true),
                          in.count(v) ? IgnoreAction : ORTA_ERR_NOT_FOUND)
                    << v;
            }
            // Near misses: one letter more at the end, one fewer, and one in front. Some of them
            // are real words, as "a" is when "an" loses its n; those are skipped, together with
            // the empty string and anything over 63 bytes.
            for (const std::string &miss : {w + "q", w.substr(0, w.size() - 1), "q" + w}) {
                if (miss.empty() || in.count(miss) || miss.size() > 63) continue;
                EXPECT_EQ(orta::CLex_Lookup(&lex, miss.c_str(), true), ORTA_ERR_NOT_FOUND) << miss;
            }
        }
        // The log is not cleared between the lists, so a line written by any open or lookup so far
        // fails here.
        EXPECT_TRUE(log.Lines().empty()) << log.Raw();
    }
}

TEST(CompressedWriter, RandomListsKeepEveryRuleOfTheFormat) {
    // The fixed seed makes a failing round come out the same on the next run, and the trace below
    // gives its number.
    std::mt19937 random(20240611);
    for (int round = 0; round < 20; ++round) {
        std::vector<std::string> words;
        const int n = 1 + static_cast<int>(random() % 3000);
        // A small alphabet makes shared prefixes, endings and repeated words common.
        const std::string alphabet = round % 2 ? "abcde\xE9\xC9 '" : "aeinrst";
        for (int i = 0; i < n; ++i) {
            std::string w;
            // Every third round draws lengths up to 63, the longest a word may be. The others stop
            // at 9, where short words, shared beginnings and duplicates are frequent.
            const size_t length = 1 + random() % (round % 3 == 0 ? 63 : 9);
            for (size_t k = 0; k < length; ++k)
                w += alphabet[random() % alphabet.size()];
            words.push_back(w);
        }
        SCOPED_TRACE(round);
        CLexWriteStats stats;
        // Default options let the writer choose its suffix tables, so the chosen tables are put to
        // the test on all these lists too.
        const std::string image = Build(words, {}, &stats);
        const std::vector<std::string> expected = SortedUnique(words);
        EXPECT_EQ(CheckedWords(image, 0x616D, 0), expected);
        EXPECT_EQ(stats.words, expected.size());
        EXPECT_EQ(stats.duplicates, words.size() - expected.size());
        EXPECT_EQ(stats.bytes, image.size());
    }
}

// ---- Suffix tables -------------------------------------------------------------------------------

TEST(CompressedWriter, ChosenSuffixTablesMakeTheFileSmallerAndStayWithinTheirCodes) {
    std::vector<std::string> words;
    const char *stems[] = {"bak", "cook", "roast", "glaz", "simmer", "whisk", "knead", "fold", "chop", "dic"};
    const char *ends[] = {"e",   "ed",    "es",   "ing",   "er",     "ers",
                          "ery", "eries", "able", "ation", "ations", "ness"};
    // Gives 40 x 10 x 12 = 4800 words. The letter repeats after 26 prefixes but the number does
    // not, so a0 and a26 keep their words apart.
    for (int prefix = 0; prefix < 40; ++prefix)
        for (const char *s : stems)
            for (const char *e : ends)
                words.push_back(std::string(1, static_cast<char>('a' + prefix % 26)) +
                                std::to_string(prefix) + s + e);
    // Empty tables given on purpose are not the same as no tables given: these make the writer
    // code without suffixes, while the default lets it choose.
    const CLexSuffixTables none;
    CLexWriterOptions plain;
    plain.suffixes = &none;
    const std::string withoutSuffixes = Build(words, plain);
    CLexWriteStats stats;
    const std::string chosen = Build(words, {}, &stats);
    EXPECT_LT(chosen.size(), withoutSuffixes.size() * 3 / 4);
    EXPECT_GT(stats.simpleSuffixes, 0u);
    EXPECT_LE(stats.simpleSuffixes, 30u);
    EXPECT_LE(stats.extendedSuffixes, 256u);
    EXPECT_EQ(CheckedWords(chosen, 0x616D, 0), SortedUnique(words));

    // Every chosen suffix pays for its table entry: the file without it would be larger.
    const CLexSuffixTables tables = orta::ChooseCLexSuffixes(SortedUnique(words));
    for (bool simple : {true, false}) {
        const std::vector<std::string> &list = simple ? tables.simple : tables.extended;
        for (size_t i = 0; i < list.size(); ++i) {
            CLexSuffixTables fewer = tables;
            std::vector<std::string> &cut = simple ? fewer.simple : fewer.extended;
            // Taking an entry out moves the codes after it down by one but changes no length: a
            // simple code stays one byte and an extended one two. The size therefore differs only
            // by the table entry and by the words that used it.
            cut.erase(cut.begin() + static_cast<std::ptrdiff_t>(i));
            CLexWriterOptions o;
            o.suffixes = &fewer;
            EXPECT_GT(Build(words, o).size(), chosen.size()) << "without " << list[i];
        }
    }
}

TEST(CompressedWriter, TheSameWordsGiveTheSameBytesInAnyOrder) {
    std::vector<std::string> words;
    for (const WordList &list : HardLists())
        words.insert(words.end(), list.words.begin(), list.words.end());
    // The merged list has duplicates within and across its parts, and the suffix tables are left
    // to the writer. Neither the order of the words nor the place of a repeated one may influence
    // the tables or the bytes.
    const std::string first = Build(words);
    std::mt19937 random(7);
    for (int i = 0; i < 5; ++i) {
        std::shuffle(words.begin(), words.end(), random);
        EXPECT_EQ(Build(words), first);
    }
}

// ---- Refusals ------------------------------------------------------------------------------------------

TEST(CompressedWriter, CheckWordTellsWhyAWordCannotGoIn) {
    // The cases stand on both sides of each limit: 63 and 64 bytes, and 0x1F as the highest
    // refused byte. The word with a NUL is built with its length, since a plain literal would end
    // before it.
    const struct {
        std::string word;
        orta::CLexWordFault fault;
    } cases[] = {
        {"salt", orta::CLexWordFault::kNone},
        {"a", orta::CLexWordFault::kNone},
        {std::string(63, 'x'), orta::CLexWordFault::kNone},
        {"cr\xE8me br\xFBl\xE9"
         "e",
         orta::CLexWordFault::kNone},
        {"", orta::CLexWordFault::kEmpty},
        {std::string(64, 'x'), orta::CLexWordFault::kTooLong},
        {"tab\there", orta::CLexWordFault::kControlByte},
        {std::string("nul\0", 4), orta::CLexWordFault::kControlByte},
        {"\x1F", orta::CLexWordFault::kControlByte},
    };
    for (const auto &c : cases)
        EXPECT_EQ(orta::CheckCLexWord(c.word), c.fault) << c.word;
}

TEST(CompressedWriter, RefusesWhatCannotMakeAFile) {
    // The limit is on the number of entries, so copies of one valid suffix are enough to pass it
    // by one.
    const CLexSuffixTables tooManySimple{std::vector<std::string>(31, "s"), {}};
    const CLexSuffixTables tooManyExtended{{}, std::vector<std::string>(257, "ing")};
    const CLexSuffixTables badSuffix{{"i\tng"}, {}};
    const CLexSuffixTables emptySuffix{{""}, {}};
    // 65536 words of three bytes, each its own segment.
    std::vector<std::string> tooManyKeys;
    // The three loops could make 224 x 224 x 2 = 100352 words; the size test stops the list at
    // 65536, one more than the index can hold. Every word is three bytes long and thus its own
    // key.
    for (int a = 0x20; a <= 0xFF; ++a)
        for (int b = 0x20; b <= 0xFF; ++b)
            for (char c : {'x', 'y'})
                if (tooManyKeys.size() < 65536)
                    tooManyKeys.push_back(std::string{static_cast<char>(a), static_cast<char>(b), c});
    const struct {
        const char *name;
        std::vector<std::string> words;
        const CLexSuffixTables *tables;
        const char *error;
    } cases[] = {
        {"no words", {}, nullptr, "there are no words to write"},
        {"an empty word", {"salt", ""}, nullptr, "a word must have 1 to 63 bytes, none below 0x20"},
        {"a long word", {std::string(64, 'x')}, nullptr, "a word must have 1 to 63 bytes, none below 0x20"},
        {"a control byte", {"salt\n"}, nullptr, "a word must have 1 to 63 bytes, none below 0x20"},
        {"31 simple suffixes",
         {"salt"},
         &tooManySimple,
         "at most 30 simple and 256 extended suffixes can be coded"},
        {"257 extended suffixes",
         {"salt"},
         &tooManyExtended,
         "at most 30 simple and 256 extended suffixes can be coded"},
        {"a suffix with a tab", {"salt"}, &badSuffix, "a suffix must have 1 to 63 bytes, none below 0x20"},
        {"an empty suffix", {"salt"}, &emptySuffix, "a suffix must have 1 to 63 bytes, none below 0x20"},
        {"65536 index entries", tooManyKeys, nullptr,
         "the words need 65536 index entries; a file holds at most 65535"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CLexWriterOptions options;
        options.suffixes = c.tables;
        // The image starts with a known text so that the check below shows a refused build leaves
        // the caller's string as it was.
        std::string image = "untouched", error;
        EXPECT_FALSE(orta::BuildCLex(c.words, options, &image, nullptr, &error));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(image, "untouched");
    }
    // One entry fewer fits.
    tooManyKeys.pop_back();
    std::string image, error;
    EXPECT_TRUE(orta::BuildCLex(tooManyKeys, {}, &image, nullptr, &error)) << error;
}

// ---- The file ------------------------------------------------------------------------------------------

TEST(CompressedWriter, TheFileIsReplacedWholeOrNotAtAll) {
    TempDir dir;
    const std::string path = dir.File("am.lex");
    std::string error;
    const std::string first = Build({"salt", "pepper"}), second = Build({"thyme", "sage", "rosemary"});
    ASSERT_TRUE(orta::WriteCLexFile(path, first, &error)) << error;
    EXPECT_EQ(orta_test::ReadBytes(path), first);
    ASSERT_TRUE(orta::WriteCLexFile(path, second, &error)) << error;
    EXPECT_EQ(orta_test::ReadBytes(path), second);

    using orta::kernel::FileStep;
    // Each step of the replacement fails once while the file holds the second image. The attempt
    // writes the first one, so a file replaced in part or too early would read differently.
    for (FileStep step : {FileStep::kCreate, FileStep::kWrite, FileStep::kFlush, FileStep::kRename}) {
        orta::kernel::FailFileStep(step);
        // Emptied so that the message checked below comes from this failure and not from the step
        // before.
        error.clear();
        EXPECT_FALSE(orta::WriteCLexFile(path, first, &error));
        EXPECT_FALSE(error.empty());
        // Must come before the next round, which is meant to fail at its own step only.
        orta::kernel::ClearFileFaults();
        EXPECT_EQ(orta_test::ReadBytes(path), second) << "the old file stays";
        size_t files = 0;
        for (const auto &e : std::filesystem::directory_iterator(dir.path())) {
            (void)e;
            ++files;
        }
        EXPECT_EQ(files, 1u) << "no temporary file is left behind";
    }
    EXPECT_FALSE(orta::WriteCLexFile(dir.File("no/such/folder/am.lex"), first, &error));
    EXPECT_NE(error.find("no/such/folder/am.lex"), std::string::npos) << error;
}

}  // namespace

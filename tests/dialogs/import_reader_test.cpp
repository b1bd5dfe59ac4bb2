// The import reader over bytes: records of plain text and of exported lines, the 79-character limits,
// comments, format errors, every byte value as an ordinary character, and the choice between UTF-8 and
// code page 1252 for a file's bytes.

#include "dialogs/import_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/orta.h"
#include "support/test_files.h"

namespace {

using orta::dialogs::DecodeImportText;
using orta::dialogs::ImportReader;
using orta::dialogs::ImportResult;
using orta::dialogs::kImportWordSize;
using orta_test::Letters;
using orta_test::Show;

// Every record as "word/action/other", then "END" or "FORMAT".
std::vector<std::string> ReadAll(const std::string &text) {
    ImportReader reader(text.data(), text.size());
    std::vector<std::string> out;
    // A record uses up at least one character, so a text of n characters is finished within n + 1
    // calls. The bound turns a reader that stops advancing into a "NO END" record and a failed
    // comparison, not an endless loop.
    for (size_t guard = 0; guard <= text.size() + 1; ++guard) {
        char word[kImportWordSize], other[kImportWordSize];
        uint16_t action = 0;
        const ImportResult r = reader.Next(word, sizeof word, other, sizeof other, &action);
        if (r == ImportResult::kEnd) {
            out.push_back("END");
            return out;
        }
        if (r == ImportResult::kFormatError) {
            out.push_back("FORMAT");
            return out;
        }
        // The action is a character code, so the cast turns it back into its letter: teh with
        // action a and the gives "teh/a/the".
        out.push_back(std::string(word) + "/" + static_cast<char>(action) + "/" + other);
    }
    out.push_back("NO END");
    return out;
}

using Records = std::vector<std::string>;

TEST(ImportReaderTest, Records) {
    struct Case {
        const char *name;
        std::string text;
        Records expected;
    };
    // Letters repeats the alphabet, so in the cases with 81 letters the last one is c: 81 is 3 *
    // 26 + 3.
    const std::string w79 = Letters(79);
    // The character that ends a word is consumed with it, and only a TAB in that place starts an
    // action. In "mot \tathe" the space ends mot, the TAB is then a mere separator, and athe
    // becomes a word. The same rule explains the limit: after 79 letters the 80th character is
    // consumed, so a letter there is lost and a TAB there still introduces the action. The case
    // with a zero byte passes its length, 11, because the literal would otherwise be cut at the
    // zero.
    const Case cases[] = {
        {"empty", "", {"END"}},
        {"only separators", " ,.;\r\n", {"END"}},
        {"a sentence", "Le chat, le chien.", {"Le/i/", "chat/i/", "le/i/", "chien/i/", "END"}},
        {"exported lines", "teh\tathe\r\nzut\ti\r\n", {"teh/a/the", "zut/i/", "END"}},
        {"all six actions",
         "a\tAb c\tCd e\tef g\tah i\tcj k\til",
         {"a/A/b", "c/C/d", "e/e/f", "g/a/h", "i/c/j", "k/i/l", "END"}},
        {"an action at the end of the input", "mot\te", {"mot/e/", "END"}},
        {"digits are word characters", "Win95 2x", {"Win95/i/", "2x/i/", "END"}},
        {"apostrophe and hyphen split", "aujourd'hui a-b", {"aujourd/i/", "hui/i/", "a/i/", "b/i/", "END"}},
        {"comments run to the line end", "#x\tq\nun ;deux\ttrois\r\nquatre#", {"un/i/", "quatre/i/", "END"}},
        {"a comment at the end", "mot #", {"mot/i/", "END"}},
        {"the character after the word decides", "mot \tathe", {"mot/i/", "athe/i/", "END"}},
        {"a bad action", "pain\nteh\txthe\nvin", {"pain/i/", "FORMAT"}},
        {"a TAB at the end", "teh\t", {"FORMAT"}},
        {"an action that is a letter of no row", "teh\tIthe", {"FORMAT"}},
        {"255 and 0 are ordinary",
         std::string("ab\xFF"
                     "cd\0ef\x81gh",
                     11),
         {"ab\xFF"
          "cd/i/",
          "ef/i/", "gh/i/", "END"}},
        {"a word of exactly 79", w79 + " x", {w79 + "/i/", "x/i/", "END"}},
        // At the limit the next character is consumed whatever it is: here a letter, there a TAB.
        {"a word of 81 loses its 80th", Letters(81), {w79 + "/i/", "c/i/", "END"}},
        {"the 80th can be the TAB", w79 + "\tazut", {w79 + "/a/zut", "END"}},
        {"an other word of 81", "w\ta" + Letters(81), {"w/a/" + w79, "c/i/", "END"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ReadAll(c.text), c.expected) << c.name << ": " << Show(c.text);
}

TEST(ImportReaderTest, AfterTheEndOrAnErrorItStaysThere) {
    // The first text stops at its end, the second at the ? that is no action letter. The words
    // after the ? must not be delivered by later calls.
    for (const std::string text : {"mot", "a\t?b c"}) {
        ImportReader reader(text.data(), text.size());
        char word[kImportWordSize], other[kImportWordSize];
        uint16_t action = 0;
        ImportResult last = ImportResult::kRecord;
        while (last == ImportResult::kRecord)
            last = reader.Next(word, sizeof word, other, sizeof other, &action);
        // Later calls have to repeat the same result and empty both buffers, so a caller can't
        // take the previous record for a new one.
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(reader.Next(word, sizeof word, other, sizeof other, &action), last) << text;
            EXPECT_STREQ(word, "");
            EXPECT_STREQ(other, "");
        }
    }
}

TEST(ImportReaderTest, SmallBuffersAreCutNotOverrun) {
    const std::string text = "poivre\tcpimente";
    ImportReader reader(text.data(), text.size());
    // Each size includes the terminating zero, so 4 bytes hold "poi" and 3 bytes hold "pi".
    char word[4], other[3];
    uint16_t action = 0;
    ASSERT_EQ(reader.Next(word, sizeof word, other, sizeof other, &action), ImportResult::kRecord);
    EXPECT_STREQ(word, "poi");
    EXPECT_STREQ(other, "pi");
    EXPECT_EQ(action, ConditionalChange);
    // Null outputs and zero sizes are taken.
    ImportReader again(text.data(), text.size());
    // The second call returns the end, which shows that a record is consumed whole even when none
    // of it is stored.
    EXPECT_EQ(again.Next(nullptr, 0, nullptr, 0, nullptr), ImportResult::kRecord);
    EXPECT_EQ(again.Next(nullptr, 0, nullptr, 0, nullptr), ImportResult::kEnd);
}

TEST(ImportReaderTest, EveryPrefixOfAnExportEnds) {
    const std::string text = "teh\tathe\r\nzut\ti\r\n# note\r\ncr\xE8me\tAcr\xE8me\r\n" + Letters(200);
    // Cutting at every length covers a break inside a word, after a TAB, between CR and LF and
    // within a comment. The first 3 characters, "teh", end normally, while the first 4 include the
    // TAB without an action and give a format error. The 200 letters at the end run past the word
    // limit more than once.
    for (size_t n = 0; n <= text.size(); ++n) {
        const Records r = ReadAll(text.substr(0, n));
        ASSERT_FALSE(r.empty());
        EXPECT_TRUE(r.back() == "END" || r.back() == "FORMAT") << n;
    }
}

TEST(ImportReaderTest, FileBytesAreUtf8WhenTheyCanBe) {
    struct Case {
        const char *name;
        std::string raw;
        std::string text;
    };
    // The choice is made for the file as a whole. One invalid byte leaves all of it unchanged, so
    // in "cr\xC3\xA8me \xE8" even the valid pair stays as two bytes. A valid character that the
    // code page lacks becomes the single byte \x81, which the reader treats as a separator.
    const Case cases[] = {
        {"ASCII", "pain\tavin", "pain\tavin"},
        {"UTF-8", "cr\xC3\xA8me \xC5\x93uf",
         "cr\xE8me \x9C"
         "uf"},
        {"UTF-8 with a character the code page lacks",
         "a\xE2\x80\x8B"
         "b",
         "a\x81"
         "b"},
        {"code page 1252",
         "cr\xE8me br\xFBl\xE9"
         "e",
         "cr\xE8me br\xFBl\xE9"
         "e"},
        {"UTF-8 but for one byte", "cr\xC3\xA8me \xE8", "cr\xC3\xA8me \xE8"},
        {"a sequence cut short at the end", "caf\xC3", "caf\xC3"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DecodeImportText(c.raw), c.text) << c.name;
}

}  // namespace

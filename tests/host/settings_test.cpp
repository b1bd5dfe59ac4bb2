// The settings store on settings files written by the tests: defaults, the list and path rules,
// numbers, texts and message boxes, LoadSettings and SaveAndEndSession with real lexicon files, and
// where the settings file is found.

#include "host/settings.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/orta_chars.h"
#include "platform/kernel/file.h"
#include "platform/kernel/module.h"
#include "platform/kernel/profile.h"
#include "platform/ui/user_interface.h"
#include "support/log_file.h"

namespace {

using namespace orta::host;
using orta_test::LogFile;
using orta_test::ReadBytes;
using orta_test::TempDir;
using orta_test::WriteBytes;

// Records message boxes and cursor calls in one sequence, so that their order can be seen.
class SequenceUserInterface : public orta::ui::UserInterface {
  public:
    // The caption comes first and a bar parts it from the text, so a box without a title is
    // recorded as "box |text". Boxes() finds these entries by their "box " prefix.
    void ShowMessageBox(const std::string &text, const std::string &caption) override {
        events.push_back("box " + caption + "|" + text);
    }
    // Returns the cursor that was set before, as a caller that puts the old cursor back depends on
    // it. A cursor other than kWait is recorded as "cursor arrow".
    orta::ui::Cursor SetCursor(orta::ui::Cursor cursor) override {
        events.push_back(cursor == orta::ui::Cursor::kWait ? "cursor wait" : "cursor arrow");
        const orta::ui::Cursor previous = current;
        current = cursor;
        return previous;
    }
    // Keeps a running count instead of a flag: one show and one hide bring it back to 0, so a call
    // without its partner can be seen in count.
    int ShowCursor(bool show) override {
        count += show ? 1 : -1;
        events.push_back(show ? "show" : "hide");
        return count;
    }
    // Takes the boxes out of the common sequence in the order they were shown, without the four
    // characters of "box ", so that tests that don't care about the cursor can compare boxes
    // alone.
    std::vector<std::string> Boxes() const {
        std::vector<std::string> boxes;
        for (const std::string &e : events)
            if (e.rfind("box ", 0) == 0) boxes.push_back(e.substr(4));
        return boxes;
    }
    std::vector<std::string> events;
    orta::ui::Cursor current = orta::ui::Cursor::kArrow;
    int count = 0;
};

// The held settings, the spell state and the installed user interface outlive a single test, so
// the fixture sets them anew before each one and undoes them after it.
class Settings : public ::testing::Test {
  protected:
    // The held settings are cleared before the file is named, because the path is kept among them
    // (Held().iniFile) and clearing would lose it. With the path set, loading uses the test's own
    // file instead of searching for one.
    void SetUp() override {
        Held() = HeldSettings{};
        SetIniFile(ini_.c_str());
        orta::ui::InstallUserInterface(&ui_);
        TheSpellState().ResetSpellState();
    }
    // The recorder is a member of this fixture and dies with it, so it must be taken out of the
    // program here. The state is reset first, while the recorder is still installed.
    void TearDown() override {
        TheSpellState().ResetSpellState();
        orta::ui::InstallUserInterface(nullptr);
    }
    // Writes the whole settings file, so a test that calls this in a loop starts each round with
    // nothing left of the round before.
    void Ini(const std::string &text) { WriteBytes(ini_, text); }
    std::string File(const std::string &name) const { return dir_.File(name); }
    // A user dictionary (a text lexicon of any language) holding lines.
    std::string Dictionary(const std::string &name, const std::string &lines = "") {
        const std::string path = File(name);
        WriteBytes(path, "#LID 30840\r\n" + lines);
        return path;
    }
    // The size is the room the store is told of, its terminating null included. It must not be
    // greater than the 1100 bytes of the buffer; a test passes a smaller one to see a value cut.
    std::string Read(const char *key, int16_t user, const char *def = "", int16_t size = 516) {
        char buffer[1100];
        ReadSetting(key, user, def, buffer, size);
        return buffer;
    }

    // Must stay declared before ini_, whose initializer asks it for a path: members are
    // initialized in the order of their declaration.
    TempDir dir_;
    std::string ini_ = dir_.File("ORTA.INI");
    SequenceUserInterface ui_;
    // A reference to the program's one spell state, not a copy: what LoadSettings puts there is
    // what the tests read here.
    SpellState &state_ = TheSpellState();
};

// ---- Reading and writing -------------------------------------------------------------------------

TEST_F(Settings, NoFileGivesTheDefaults) {
    LoadSettings();
    EXPECT_STREQ(Held().mainLexDir, ".");
    EXPECT_STREQ(Held().userLexDir, ".");
    EXPECT_STREQ(Held().hostLogFile, "");
    EXPECT_STREQ(Held().helpFile, "orta.hlp");
    EXPECT_STREQ(Held().textSection, "English");
    // The client id is the process id, so the expected value has to be taken at run time.
    EXPECT_EQ(Held().clientId, static_cast<uint32_t>(getpid()));
    EXPECT_STREQ(state_.userLexFiles, "");
    EXPECT_STREQ(state_.mainLexFiles, "");
    EXPECT_EQ(state_.userLexCount, 0);
    EXPECT_EQ(state_.mainLexCount, 0);
    EXPECT_EQ(state_.GetMinSuggestDepth(), 50);
    EXPECT_EQ(state_.GetAutoCorrect(), 1);
    // Walks the table of options instead of naming them, so an option added to the table is
    // checked against its own default without a change here.
    for (const SpellOption &option : kSpellOptions)
        EXPECT_EQ(state_.GetOption(option.bit), option.byDefault) << option.key;
    EXPECT_TRUE(ui_.Boxes().empty());
    char text[kTextSize];
    // With no file there is no text section to look in either, so the default passed by the caller
    // comes back.
    LookupText(kNoErrorText.key, kNoErrorText.def, text, sizeof text);
    EXPECT_STREQ(text, "No errors found at this time");
    // Reading never creates the file.
    EXPECT_FALSE(orta::kernel::IdentifyFile(ini_).exists);
    // The busy cursor went on and off once, and is back as it was.
    EXPECT_EQ(ui_.events, (std::vector<std::string>{"cursor wait", "show", "hide", "cursor arrow"}));
}

TEST_F(Settings, TextsAreCutAndSectionsChosenByTheUserFlag) {
    Ini("[ORTA]\nHelpFile=main.hlp\n[ORTA User]\nHelpFile=user.hlp\n");
    EXPECT_EQ(Read("HelpFile", 0), "main.hlp");
    EXPECT_EQ(Read("HelpFile", 1), "user.hlp");
    // Two rules in one call: the key is matched without regard to case, and a user flag other than
    // 0 selects the user section, here 7 as well as 1.
    EXPECT_EQ(Read("helpfile", 7), "user.hlp");
    // The size counts the terminating null: 5 bytes hold "main" and its null. The default in the
    // next check is cut by the same rule, 4 bytes leaving "fal".
    EXPECT_EQ(Read("HelpFile", 0, "", 5), "main");
    EXPECT_EQ(Read("Missing", 0, "fallback", 4), "fal");
    // A null default reads as an empty text.
    EXPECT_EQ(Read("Missing", 0, nullptr), "");
    // With a size of 0 there is no room even for the terminating null, so the buffer must stay as
    // it was.
    char untouched = 'Z';
    ReadSetting("HelpFile", 0, "", &untouched, 0);
    EXPECT_EQ(untouched, 'Z');
}

// Stored numbers are unsigned decimals taken as 32 bits and handed out signed: 4294967295 is 2^32
// - 1 and reads as -1, 4294967296 wraps to 0 and 4294967297 to 1.
TEST_F(Settings, NumbersAreKeptModulo2To32) {
    struct {
        const char *stored;
        int32_t expected;
    } cases[] = {
        {"500", 500},
        {"0", 0},
        {"4294967295", -1},
        {"-1", -1},
        {"4294967296", 0},
        {"4294967297", 1},
        {"65536", 65536},
        {"12abc", 12},
        {"abc", 0},
        {"", 0},
        {"0000000000000000000001", 0},  // read into 20 bytes: the 1 is cut off
    };
    for (const auto &c : cases) {
        Ini(std::string("[ORTA User]\nN=") + c.stored + "\n");
        // The default of 77 is passed to show that it is not used for a key that is there: "abc"
        // and an empty value give 0, and "12abc" gives the digits before the first letter.
        EXPECT_EQ(ReadNumberSetting("N", 1, 77), c.expected) << c.stored;
    }
    // A missing key, unlike an unreadable value, does give the default, and a negative one comes
    // back as it is.
    EXPECT_EQ(ReadNumberSetting("Missing", 1, -5), -5);
    // A negative number goes into the file in its unsigned form, -1 as 4294967295, and reading
    // turns it back into -1.
    WriteNumberSetting("N", 1, -1);
    EXPECT_EQ(Read("N", 1), "4294967295");
    EXPECT_EQ(ReadNumberSetting("N", 1, 0), -1);
    WriteSetting("Text", 0, "/some/where");
    EXPECT_EQ(Read("Text", 0), "/some/where");
}

TEST_F(Settings, FirstWriteCreatesTheFileAndAHandEditedFileKeepsItsShape) {
    // The file does not exist yet. The write makes it with the section and the one line, and no
    // other keys.
    EXPECT_TRUE(WriteNumberSetting("AutoCorrect", 1, 0));
    EXPECT_EQ(ReadBytes(ini_), "[ORTA User]\nAutoCorrect=0\n");

    // Section and key names here differ in case from those the program uses, and the semicolon
    // stands after a value, where it belongs to the value instead of starting a comment.
    const std::string edited =
        "; written by hand\n[orta]\nmainlexpath = /dicts ; not a comment\n\n# the user's part\n"
        "[ORTA USER]\nignorecappedwords=1\nCASESENSITIVE = 0\nUnknownKey=kept\n";
    Ini(edited);
    LoadSettings();
    EXPECT_STREQ(Held().mainLexDir, "/dicts ; not a comment");
    EXPECT_EQ(state_.GetIgnoreCappedWords(), 1);
    EXPECT_EQ(state_.GetCaseSensitive(), 0);
    // Changes one option from the stored 1, so that the saved file shows an updated line beside
    // lines whose values stay the same.
    state_.SetIgnoreCappedWords(0);
    SaveAndEndSession();
    const std::string after = ReadBytes(ini_);
    // Searching backwards from position 0 can match only at the start, so this compares the
    // beginning of the file. The changed key keeps its spelling and its place, and mainlexpath,
    // which the save does not write, keeps the spaces around its equals sign.
    EXPECT_EQ(
        after.rfind("; written by hand\n[orta]\nmainlexpath = /dicts ; not a comment\n\n# the user's part\n"
                    "[ORTA USER]\nignorecappedwords=0\n",
                    0),
        0u)
        << after;
    // CASESENSITIVE is an option and so is written again: its value is the same, but the spaces
    // around the equals sign are gone. The unknown key after it is left alone.
    EXPECT_NE(after.find("\nCASESENSITIVE=0\nUnknownKey=kept\n"), std::string::npos) << after;
}

TEST_F(Settings, FileThatCannotBeReadGivesDefaultsAndOneLogLine) {
    LogFile log;
    // A directory at this path cannot be read as a file whatever rights the user running the tests
    // has.
    ASSERT_EQ(mkdir(ini_.c_str(), 0700), 0);  // a directory where the file should be
    EXPECT_EQ(Read("HelpFile", 0, "dflt"), "dflt");
    EXPECT_EQ(ReadNumberSetting("MinSuggestDepth", 1, 50), 50);
    // Not written, not shown by the store: the result and the reason are the caller's to show.
    EXPECT_FALSE(WriteSetting("HelpFile", 0, "x"));
    EXPECT_EQ(orta::kernel::LastFileError(), "cannot read '" + ini_ + "': it is a directory");
    // Two reads and one write have met the directory by now, yet the line about reading as
    // defaults must be in the log exactly once. The failed write adds its own line, which names
    // the key.
    const std::vector<std::string> lines = log.Lines();
    EXPECT_EQ(
        std::count(lines.begin(), lines.end(), "settings file " + ini_ + " can't be read: read as defaults"),
        1)
        << log.Raw();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "can't write HelpFile to " + ini_ + ": can't be read"),
              1)
        << log.Raw();
    EXPECT_TRUE(ui_.Boxes().empty());
}

TEST_F(Settings, FailedWriteIsLoggedAndTheOldFileStays) {
    LogFile log;
    Ini("[ORTA User]\nAutoCorrect=1\n");
    // A write makes a new file and then renames it over the old one. Failing the rename stops it
    // at the last step, when the new contents exist but the old file is still in place.
    orta::kernel::FailFileStep(orta::kernel::FileStep::kRename);
    EXPECT_FALSE(WriteNumberSetting("AutoCorrect", 1, 0));
    // The fault is lifted before the checks, so that it cannot reach the file work that follows in
    // this test.
    orta::kernel::ClearFileFaults();
    EXPECT_EQ(orta::kernel::LastFileError(),
              "cannot put the new file in the place of '" + ini_ + "': Input/output error");
    EXPECT_EQ(ReadBytes(ini_), "[ORTA User]\nAutoCorrect=1\n");
    EXPECT_NE(log.Raw().find("can't write AutoCorrect to " + ini_ + ": can't be written"), std::string::npos)
        << log.Raw();
    // A value that would break the file's lines is never written, and says why, not an older reason.
    EXPECT_FALSE(WriteSetting("HelpFile", 0, "x\n[ORTA User]\nAutoCorrect=7"));
    EXPECT_EQ(orta::kernel::LastFileError(),
              "cannot write HelpFile to '" + ini_ + "': the setting would not stay one line");
    EXPECT_EQ(ReadNumberSetting("AutoCorrect", 1, 0), 1);
    // A full disk and a read-only file, each with the system's reason.
    orta::kernel::LimitWriteSpace(4);
    EXPECT_FALSE(WriteSetting("HelpFile", 0, "x"));
    orta::kernel::ClearFileFaults();
    EXPECT_NE(orta::kernel::LastFileError().find(": No space left on device"), std::string::npos)
        << orta::kernel::LastFileError();
    ASSERT_EQ(chmod(ini_.c_str(), 0444), 0);
    EXPECT_FALSE(WriteSetting("HelpFile", 0, "x"));
    EXPECT_EQ(orta::kernel::LastFileError(), "cannot write '" + ini_ + "': it is read-only");
    // After the failed rename, the refused value, the full disk and the read-only file, the
    // contents are still those of the start.
    EXPECT_EQ(ReadBytes(ini_), "[ORTA User]\nAutoCorrect=1\n");
    EXPECT_TRUE(ui_.Boxes().empty());
}

// ---- Lists and paths -----------------------------------------------------------------------------

TEST(SettingsLists, NextListItem) {
    // The size counts the terminating null. With 4 bytes an item is handed out in pieces of three,
    // "abcdefg" as "abc", "def" and "g", while "abc" fits exactly and its comma is passed without
    // an empty piece. A comma at the start gives an empty item, one at the end gives none.
    struct {
        const char *list;
        int16_t size;
        std::vector<std::string> items;
    } cases[] = {
        {"", 516, {}},
        {"a", 516, {"a"}},
        {"a,b", 516, {"a", "b"}},
        {",a", 516, {"", "a"}},
        {"a,", 516, {"a"}},
        {",", 516, {""}},
        {"a,,b", 516, {"a", "", "b"}},
        {" a , b ", 516, {" a ", " b "}},  // no trimming
        {"abcdefg,h", 4, {"abc", "def", "g", "h"}},
        {"abc,d", 4, {"abc", "d"}},
        {"abc,d", 1, {"", ""}},  // nothing fits: each item is skipped whole
    };
    for (const auto &c : cases) {
        std::vector<std::string> items;
        char buffer[600];
        // Each call fills the buffer with an item and returns where the next call goes on, or null
        // once the list is used up. The bound of 20 items ends the loop should the position ever
        // stop moving forward.
        for (const char *pos = c.list;
             (pos = NextListItem(pos, buffer, c.size)) != nullptr && items.size() < 20;)
            items.push_back(buffer);
        EXPECT_EQ(items, c.items) << c.list << " / " << c.size;
    }
    char buffer[8] = "x";
    // A null list counts as used up, and the buffer is not touched, not even emptied.
    EXPECT_EQ(NextListItem(nullptr, buffer, sizeof buffer), nullptr);
    EXPECT_STREQ(buffer, "x");
}

TEST(SettingsLists, ResolveLexPath) {
    // A name is joined to the directory with a slash unless it starts with a slash or a backslash
    // or carries a drive letter. An empty name therefore gives the directory with a slash after
    // it.
    struct {
        const char *name, *directory, *expected;
    } cases[] = {
        {"user.tlx", "/home/u", "/home/u/user.tlx"},
        {"/abs/user.tlx", "/home/u", "/abs/user.tlx"},
        {"\\share\\user.tlx", "/home/u", "\\share\\user.tlx"},
        {"C:user.tlx", "/home/u", "C:user.tlx"},
        {"", "/home/u", "/home/u/"},
        {"sub/x.lex", ".", "./sub/x.lex"},
    };
    for (const auto &c : cases)
        EXPECT_STREQ(ResolveLexPath(c.name, c.directory), c.expected) << c.name;
    const std::string longName(600, 'n');
    // Both ways of building a path stop at 515 characters: the joined one would have 603 ("/d/"
    // and 600 letters), the absolute one 601.
    EXPECT_EQ(strlen(ResolveLexPath(longName.c_str(), "/d")), 515u);
    EXPECT_EQ(strlen(ResolveLexPath(("/" + longName).c_str(), "/d")), 515u);
}

TEST_F(Settings, ListsAreResolvedAgainstTheirDirectories) {
    // The expected directories show the fallbacks: an empty MainLexPath gives way to LexPath, and
    // without UserLexPath the user directory is the main one, as with "/m" in the second case.
    // Without either path the main directory is ".".
    struct {
        const char *name;
        std::string file;
        std::string userList, mainList;
        const char *mainDir, *userDir;
    } cases[] = {
        {"relative and drive-letter names",
         "[ORTA User]\nUserLexPath=/u\nUserLexFiles=first.tlx,C:second.tlx\n", "/u/first.tlx,C:second.tlx",
         "", ".", "/u"},
        {"absolute names stay", "[ORTA]\nMainLexPath=/m\nMainLexFiles=a.lex,/abs/b.lex\n", "",
         "/m/a.lex,/abs/b.lex", "/m", "/m"},
        {"LexPath when MainLexPath is empty", "[ORTA]\nMainLexPath=\nLexPath=/d\nMainLexFiles=a.lex\n", "",
         "/d/a.lex", "/d", "/d"},
        {"a leading comma is an empty first item", "[ORTA User]\nUserLexPath=/u\nUserLexFiles=,x.tlx\n",
         "/u/,/u/x.tlx", "", ".", "/u"},
    };
    for (const auto &c : cases) {
        Ini(c.file);
        // Forgets the boxes of the round before, so the check after the loop sees those of the
        // last case alone.
        ui_.events.clear();
        LoadSettings();
        EXPECT_STREQ(state_.userLexFiles, c.userList.c_str()) << c.name;
        EXPECT_STREQ(state_.mainLexFiles, c.mainList.c_str()) << c.name;
        EXPECT_STREQ(Held().mainLexDir, c.mainDir) << c.name;
        EXPECT_STREQ(Held().userLexDir, c.userDir) << c.name;
    }
    // The empty first item names the directory itself, which fails to open and is reported.
    EXPECT_EQ(ui_.Boxes(), (std::vector<std::string>{"|Error opening dictionary file /u/",
                                                     "|Error opening dictionary file /u/x.tlx"}));
}

TEST_F(Settings, ListLongerThan1023CharactersLosesItsTail) {
    // Resolved against /u, the list would have 1249 characters: ten names of 19, fifty of 20, and
    // 59 commas.
    std::string files;
    for (int i = 0; i < 60; ++i)
        files += (i ? "," : "") + std::string("dictionary-") + std::to_string(i) + ".tlx";
    Ini("[ORTA User]\nUserLexPath=/u\nUserLexFiles=" + files + "\n");
    LoadSettings();
    const std::string list = state_.userLexFiles;
    // The cut goes by characters, not by names: 49 names with their commas take 1019, so the last
    // 4 characters are the start of a fiftieth name.
    EXPECT_EQ(list.size(), 1023u);
    EXPECT_EQ(list.rfind("/u/dictionary-0.tlx,/u/dictionary-1.tlx,", 0), 0u);
}

// ---- Numbers and options through LoadSettings ----------------------------------------------------

TEST_F(Settings, LoadedNumbersAndOnOffValues) {
    // The values go through 16 bits: 65536 has its low 16 bits all 0 and counts as 0, 65537 counts
    // as 1 and 4294967295 as -1. The depth is then held between 1 and 100, so 500 becomes 100 and
    // both 0 and -1 become 1.
    struct {
        const char *stored;
        int16_t depth;
        int16_t doubled;  // ReportDoubledWords from the same stored value
    } cases[] = {
        {"500", 100, 1}, {"0", 1, 0}, {"4294967295", 1, 1}, {"65536", 1, 0}, {"65537", 1, 1}, {"73", 73, 1},
    };
    for (const auto &c : cases) {
        Ini(std::string("[ORTA User]\nMinSuggestDepth=") + c.stored + "\nReportDoubledWords=" + c.stored +
            "\nAutoCorrect=" + c.stored + "\n");
        LoadSettings();
        EXPECT_EQ(state_.GetMinSuggestDepth(), c.depth) << c.stored;
        EXPECT_EQ(state_.GetReportDoubledWords(), c.doubled) << c.stored;
        // AutoCorrect, unlike the options, is not brought down to 0 or 1: 500 stays 500, and
        // 4294967295 keeps its low 16 bits, 65535.
        EXPECT_EQ(state_.GetAutoCorrect(), static_cast<uint16_t>(ParseDecimal(c.stored))) << c.stored;
    }
}

TEST_F(Settings, EveryOptionReachesItsBit) {
    // Each option set against its default, one at a time, changes its own bit and no other.
    for (const SpellOption &option : kSpellOptions) {
        // The file holds this one key, so the load must also put back the option that the round
        // before had turned.
        Ini(std::string("[ORTA User]\n") + option.key + "=" + (option.byDefault ? "0" : "1") + "\n");
        LoadSettings();
        for (const SpellOption &other : kSpellOptions) {
            // Both loops go by reference over the same table, so comparing addresses tells whether
            // this is the very entry that was set.
            const int16_t expected = &other == &option ? !option.byDefault : other.byDefault;
            EXPECT_EQ(state_.GetOption(other.bit), expected) << option.key << " -> " << other.key;
        }
    }
}

// SuggestionRanking chooses the ranking of the session the load opens: absent or unknown, the specified
// one (an unknown value with one log line); the value's letters are compared without case.
TEST_F(Settings, SuggestionRankingReachesTheSession) {
    struct {
        // A null pointer means that the key is absent, which is not the same as a key with an
        // empty value: the empty value counts as unknown and is logged.
        const char *line;  // in the user section, if any
        uint8_t ranking;
        bool logged;
    } cases[] = {
        {nullptr, ORTA_RANKING_SPECIFIED, false},
        {"SuggestionRanking=Specified", ORTA_RANKING_SPECIFIED, false},
        {"SuggestionRanking=Best", ORTA_RANKING_BEST, false},
        {"SuggestionRanking=best", ORTA_RANKING_BEST, false},
        {"SuggestionRanking=Better", ORTA_RANKING_SPECIFIED, true},
        {"SuggestionRanking=", ORTA_RANKING_SPECIFIED, true},
        {"SuggestionRanking=1", ORTA_RANKING_SPECIFIED, true},
    };
    for (const auto &c : cases) {
        LogFile log;
        // The settings name the test's own log as the debug file, so that what the load logs can
        // be read back here.
        Ini("[ORTA]\nDebugFile=" + log.path() + "\n[ORTA User]\n" +
            (c.line ? std::string(c.line) + "\n" : ""));
        // Starts from the ranking that is not expected, so a load that left the ranking alone
        // would fail the check below.
        state_.SetSuggestionRanking(c.ranking == ORTA_RANKING_BEST ? ORTA_RANKING_SPECIFIED
                                                                   : ORTA_RANKING_BEST);
        LoadSettings();
        const std::string name = c.line ? c.line : "(absent)";
        EXPECT_EQ(state_.GetSuggestionRanking(), c.ranking) << name;
        ASSERT_GE(state_.sessionId, 0) << name;
        // Asks the engine as well as the state, since the state could hold the right ranking
        // without having passed it to the session.
        EXPECT_EQ(ORTA_GetOption(state_.sessionId, SuggestionRankingOption), c.ranking) << name;
        const std::vector<std::string> lines = log.Lines();
        const std::string value = c.line ? std::string(c.line).substr(strlen("SuggestionRanking=")) : "";
        const std::string line = "SuggestionRanking=" + value + " is neither Specified nor Best: Specified";
        EXPECT_EQ(std::count(lines.begin(), lines.end(), line), c.logged ? 1 : 0) << name << "\n"
                                                                                  << log.Raw();
        // Nothing else of the load speaks of the ranking.
        EXPECT_EQ(std::count_if(
                      lines.begin(), lines.end(),
                      [](const std::string &l) { return l.find("SuggestionRanking") != std::string::npos; }),
                  c.logged ? 1 : 0)
            << name;
        // A later session of the state (the one after the options were saved) keeps the ranking.
        state_.EndSession();
        // EnsureSession opens a new session here, the old one having just been ended, without
        // loading the settings again.
        ASSERT_GE(state_.EnsureSession(), 0);
        EXPECT_EQ(ORTA_GetOption(state_.sessionId, SuggestionRankingOption), c.ranking) << name;
    }
}

// ---- Texts, message boxes, the cursor ------------------------------------------------------------

TEST_F(Settings, TextsComeFromTheNamedSectionInCodePage1252) {
    // The literals are broken after some escapes because a hex escape takes in all the hex digits
    // that follow it: "\xA7" joined to "ais" would swallow the "a".
    Ini("[ORTA User]\nStringTableName=Fran\xC3\xA7"
        "ais\n[Fran\xC3\xA7"
        "ais]\n"
        "NoErrorStr=Aucune faute trouv\xC3\xA9"
        "e \xE2\x82\xAC \xE2\x9C\x93\n"
        "CheckSpellingStr=V\xC3\xA9rification\nLongStr=" +
        std::string(100, 'x') + "\n");
    char text[kTextSize];
    LookupText("NoErrorStr", "default", text, sizeof text);
    EXPECT_STREQ(text, "default");  // the section is not known before the settings are loaded
    LoadSettings();
    LookupText("NoErrorStr", "default", text, sizeof text);
    // The file is UTF-8 and the text comes out with one byte for each character: the two bytes of
    // the accented letter become E9 and the three of the euro sign become 80.
    EXPECT_STREQ(text,
                 "Aucune faute trouv\xE9"
                 "e \x80 \x81");  // the check mark has no byte: a placeholder
    LookupText("LongStr", "", text, sizeof text);
    // The stored text has 100 characters, and 80 of them come back.
    EXPECT_EQ(strlen(text), 80u);
    LookupText("MissingStr", kMisspelledWordSelectionsLabel.def, text, sizeof text);
    EXPECT_STREQ(text, "Absent du dictionnaire/Mot r\xE9p\xE9t\xE9 :");

    ui_.events.clear();
    ShowMessage("NoErrorStr", "", kCheckSpellingTitle.key, kCheckSpellingTitle.def);
    // Without a key for the title the box has no caption, whatever default is passed with it: the
    // second box below starts with the bar.
    ShowMessage("NoErrorStr", "", nullptr, "ignored without a key");
    EXPECT_EQ(ui_.Boxes(), (std::vector<std::string>{"V\xE9rification|Aucune faute trouv\xE9"
                                                     "e \x80 \x81",
                                                     "|Aucune faute trouv\xE9"
                                                     "e \x80 \x81"}));
}

TEST_F(Settings, MessagesAreFormattedSafelyAndCutAt255) {
    const std::string longWord(300, 'w');
    Ini("[English]\nHostileStr=%s%n%p%s%d%x%f%99999s\nCountStr=%d of %lu words in %s\n");
    // Sets the text section directly instead of loading the settings, so the test needs no session
    // and no lexicons.
    StrCopy(Held().textSection, "English", sizeof Held().textSection);
    // There is one argument for many conversions. The first %s takes it and the rest are shown as
    // they stand, the later %s among them.
    ShowMessage("HostileStr", "", nullptr, nullptr, "A");
    ShowMessage("CountStr", "", nullptr, nullptr, int32_t{3}, uint32_t{4000000000u});
    // The key is not in the file, so the default text is used. "Can't open " has 11 characters, so
    // 244 of the 300 letters fit within 255.
    ShowMessage("ErrorOpeningFileStr", kErrorOpeningFileText.def, kEditLexiconTitle.key,
                kEditLexiconTitle.def, longWord.c_str());
    const std::vector<std::string> boxes = ui_.Boxes();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0], "|A%n%p%s%d%x%f%99999s");
    EXPECT_EQ(boxes[1], "|3 of 4000000000 words in %s");
    EXPECT_EQ(boxes[2], "Edit dictionaries|" + ("Can't open " + longWord).substr(0, 255));
}

TEST_F(Settings, FailuresShowTheirReasonUnderTheMessage) {
    const std::string reason = "cannot write '/tmp/caf\xC3\xA9/user.tlx': it is read-only";  // UTF-8
    ShowFailure(kErrorAddingWordText, kEditLexiconTitle, {}, reason);
    // The path holds a %d of its own. An argument is put in as plain text and not searched for
    // conversions, so it comes out unchanged.
    ShowFailure(kErrorOpeningFileText, kEditLexiconFileTitle, "/tmp/x%d.txt", reason);
    // With an empty reason the message stands alone, without a line break after it.
    ShowFailure(kErrorAddingWordText, kEditLexiconTitle, {}, "");
    // Both texts translated: the message's own and the one that puts the reason under it.
    Ini("[Fr]\nErrorAddingWordStr=Impossible d'ajouter le mot\nFailureWithReasonStr=%s (%s)\n");
    StrCopy(Held().textSection, "Fr", sizeof Held().textSection);
    ShowFailure(kErrorAddingWordText, kEditLexiconTitle, {}, reason);
    EXPECT_EQ(ui_.Boxes(),
              (std::vector<std::string>{
                  "Edit dictionaries|Can't add word\ncannot write '/tmp/caf\xE9/user.tlx': it is read-only",
                  "Edit dictionary|Can't open /tmp/x%d.txt\ncannot write '/tmp/caf\xE9/user.tlx': it is "
                  "read-only",
                  "Edit dictionaries|Can't add word",
                  "Edit dictionaries|Impossible d'ajouter le mot (cannot write '/tmp/caf\xE9/user.tlx': "
                  "it is read-only)",
              }));
}

TEST_F(Settings, BusyCursorPutsBackTheCursorItReplaced) {
    ui_.current = orta::ui::Cursor::kWait;  // say another part of the program shows the wait cursor
    BusyCursor(1);
    EXPECT_EQ(ui_.count, 1);
    // Must bring back the wait cursor that was there before and not the arrow. The second half of
    // the test starts from the arrow, so an answer that is always the same would fail one of the
    // two.
    BusyCursor(0);
    EXPECT_EQ(ui_.count, 0);
    EXPECT_EQ(ui_.current, orta::ui::Cursor::kWait);
    ui_.current = orta::ui::Cursor::kArrow;
    BusyCursor(1);
    EXPECT_EQ(ui_.current, orta::ui::Cursor::kWait);
    BusyCursor(0);
    EXPECT_EQ(ui_.current, orta::ui::Cursor::kArrow);
}

// ---- LoadSettings with lexicons ------------------------------------------------------------------

TEST_F(Settings, LoadOpensUserThenMainLexiconsAndReportsEachFailure) {
    LogFile log;
    const std::string u1 = Dictionary("u1.tlx"), u2 = Dictionary("u2.tlx");
    const std::string m1 = Dictionary("m1.tlx"), m2 = Dictionary("m2.tlx");
    // The lists use bare names, and with no UserLexPath given the user lexicons are looked for in
    // the main directory too. The missing file stands in the middle of each list, so the file
    // after it shows that opening goes on.
    Ini("[ORTA]\nDebugFile=" + log.path() + "\nMainLexPath=" + dir_.path() +
        "\nMainLexFiles=m1.tlx,missing-main.lex,m2.tlx\n[ORTA "
        "User]\nUserLexFiles=u1.tlx,missing-user.tlx,u2.tlx\n");
    LoadSettings();
    // Temporary lexicon first, then the user lexicons and the main lexicons in list order.
    EXPECT_EQ(state_.tempLexId, 0);
    // The ids run on without gaps: the missing files take none, so u2 follows u1 directly and the
    // main lexicons start at 3.
    EXPECT_EQ(state_.FindUserLexId(u1.c_str()), 1);
    EXPECT_EQ(state_.FindUserLexId(u2.c_str()), 2);
    EXPECT_EQ(state_.FindMainLexId(m1.c_str()), 3);
    EXPECT_EQ(state_.FindMainLexId(m2.c_str()), 4);
    EXPECT_EQ(state_.userLexCount, 2);
    EXPECT_EQ(state_.mainLexCount, 2);

    const std::string missingUser = File("missing-user.tlx"), missingMain = File("missing-main.lex");
    // One box per file that failed, without a title, with the cursor off while it shows.
    EXPECT_EQ(ui_.events, (std::vector<std::string>{"cursor wait", "show", "hide", "cursor arrow",
                                                    "box |Error opening dictionary file " + missingUser,
                                                    "cursor wait", "show", "hide", "cursor arrow",
                                                    "box |Error opening dictionary file " + missingMain,
                                                    "cursor wait", "show", "hide", "cursor arrow"}));
    const std::vector<std::string> lines = log.Lines();
    auto has = [&](const std::string &line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    EXPECT_TRUE(has("ORTA DLL file: " + orta::kernel::OwnModulePath())) << log.Raw();
    EXPECT_TRUE(has("client id " + std::to_string(getpid()))) << log.Raw();
    EXPECT_TRUE(has(std::to_string(ORTA_ERR_FILE_OPEN) + " error opening " + missingUser)) << log.Raw();
    EXPECT_TRUE(has(std::to_string(ORTA_ERR_FILE_OPEN) + " error opening " + missingMain)) << log.Raw();
    // The engine's start lines come before the host layer's.
    const auto started = std::find_if(lines.begin(), lines.end(), [](const std::string &l) {
        return l.rfind("Debugging started at", 0) == 0;
    });
    const auto dll = std::find_if(lines.begin(), lines.end(),
                                  [](const std::string &l) { return l.rfind("ORTA DLL file:", 0) == 0; });
    // An absent start line would give the end position and fail this comparison. An absent module
    // line would pass it, but that line has already been checked for above.
    EXPECT_LT(started - lines.begin(), dll - lines.begin());
}

TEST_F(Settings, SessionThatCannotOpenReportsEveryFile) {
    // Takes up all the sessions the engine allows, so the load below cannot get one.
    for (int i = 0; i < ORTA_MAX_SESSIONS; ++i)
        ASSERT_GE(ORTA_OpenSession(), 0);
    const std::string u1 = Dictionary("u1.tlx");
    Ini("[ORTA]\nMainLexFiles=" + Dictionary("m1.tlx") + "\n[ORTA User]\nUserLexFiles=" + u1 +
        "\nIgnoreCappedWords=1\n");
    LoadSettings();
    // Both files exist and are well named, yet each is reported, because there is no session to
    // open them in.
    EXPECT_EQ(ui_.Boxes().size(), 2u);
    EXPECT_EQ(state_.sessionId, -1);
    // The file says 1, but without a session the stored options do not reach the state.
    EXPECT_EQ(state_.GetIgnoreCappedWords(), 0);
}

TEST_F(Settings, SaveWritesExactlyTheOnOffOptions) {
    LogFile log;
    SaveAndEndSession();  // no session: nothing written
    EXPECT_FALSE(orta::kernel::IdentifyFile(ini_).exists);

    const std::string head = "[ORTA]\nDebugFile=" + log.path() + "\n\n";
    Ini(head + "[ORTA User]\nSplitWords=1\nMinSuggestDepth=70\n");
    LoadSettings();
    // Two options are moved away from their defaults and one number is changed beside them. The
    // file below shows both options, while MinSuggestDepth keeps its stored 70 and not the 20 set
    // here, because a save writes on/off options alone.
    state_.SetPhoneticSuggestions(1);
    state_.SetIncludeNotes(0);
    state_.SetMinSuggestDepth(20);
    SaveAndEndSession();
    // Options that had no line are added at the end of the user section, those at their defaults
    // included, and the lines already there keep their place.
    EXPECT_EQ(
        ReadBytes(ini_),
        head +
            "[ORTA User]\nSplitWords=1\nMinSuggestDepth=70\nIgnoreCappedWords=0\nIgnoreAllCapsWords=0\n"
            "IgnoreMixedDigits=0\nIgnoreMixedCase=0\nReportDoubledWords=1\nCaseSensitive=1\n"
            "PhoneticSuggestions=1\nTypographicalSuggestions=1\nSuggestSplitWords=1\nSplitContractedWords=0\n"
            "SplitHyphenatedWords=1\nIncludeTitle=1\nIncludeDescription=1\nIncludeIngredients=1\n"
            "IncludeDirections=1\nIncludeAuthor=1\nIncludeSource=1\nIncludeCopyright=1\nIncludeAltSource=1\n"
            "IncludeNotes=0\nIncludeServingIdeas=1\nIncludeSuggestedWine=1\nIgnoreQuantities=0\n"
            "IgnoreAddresses=0\n");
    EXPECT_EQ(state_.sessionId, -1);
    const std::vector<std::string> lines = log.Lines();
    // Before any load the client id is still 0.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "client 0 terminating");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "client " + std::to_string(getpid()) + " terminating"),
              1)
        << log.Raw();
}

// The options go into the file in one write: a failure of it leaves every option as it was (none of
// the 23 half written), the session ends all the same, and the caller hears of it.
TEST_F(Settings, SaveWritesTheOptionsAllOrNone) {
    const std::string before = "[ORTA User]\nSplitWords=1\n";
    Ini(before);
    LoadSettings();
    state_.SetPhoneticSuggestions(1);
    // Without a second argument the very next rename fails, which is the one the save depends on.
    orta::kernel::FailFileStep(orta::kernel::FileStep::kRename);
    EXPECT_FALSE(SaveAndEndSession());
    orta::kernel::ClearFileFaults();
    EXPECT_EQ(ReadBytes(ini_), before);
    // The session is ended although the options could not be saved, so the caller cannot simply
    // save again from it: the options have to be loaded first, as below.
    EXPECT_EQ(state_.sessionId, -1);
    EXPECT_NE(orta::kernel::LastFileError().find("cannot put the new file in the place of"),
              std::string::npos);
    // Only one replacement of the file is made for all of them: a failure of the second never comes.
    LoadSettings();
    // The argument 1 lets one rename through and fails the one after it, so a save that replaced
    // the file once for each option would return false here.
    orta::kernel::FailFileStep(orta::kernel::FileStep::kRename, 1);
    EXPECT_TRUE(SaveAndEndSession());
    orta::kernel::ClearFileFaults();
    EXPECT_NE(ReadBytes(ini_).find("IncludeSuggestedWine=1"), std::string::npos);
}

// ---- Where the settings file is ------------------------------------------------------------------

TEST(SettingsFile, FoundBesideTheLibraryOrThroughTheSystemProfile) {
    TempDir dir;
    const std::string libDir = dir.File("lib"), config = dir.File("config");
    ASSERT_EQ(mkdir(libDir.c_str(), 0700), 0);
    // The value is copied at once, because setenv may make the pointer from getenv invalid. Later
    // the pointer is only tested for null, which tells a variable that was unset from one that was
    // empty.
    const char *oldXdg = getenv("XDG_CONFIG_HOME");
    const std::string savedXdg = oldXdg ? oldXdg : "";
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    // No such library file is made: the search needs just the directory part of the path.
    const std::string module = libDir + "/liborta.so";

    // Nothing anywhere: the bare default name in the configuration directory.
    EXPECT_EQ(FindSettingsFile(module), config + "/orta/ORTA.INI");
    // The system profile names another file: bare names are taken from the configuration directory.
    ASSERT_EQ(mkdir(config.c_str(), 0700), 0);
    ASSERT_EQ(mkdir((config + "/orta").c_str(), 0700), 0);
    WriteBytes(config + "/orta/profile.ini", "[ORTA]\nORTAProfileFile=custom.ini\n");
    EXPECT_EQ(FindSettingsFile(module), config + "/orta/custom.ini");
    WriteBytes(config + "/orta/profile.ini", "[ORTA]\nORTAProfileFile=/etc/orta/site.ini\n");
    EXPECT_EQ(FindSettingsFile(module), "/etc/orta/site.ini");
    // A settings file beside the library wins.
    WriteBytes(libDir + "/ORTA.INI", "");
    EXPECT_EQ(FindSettingsFile(module), libDir + "/ORTA.INI");
    // Without a module path there is nothing beside.
    EXPECT_EQ(FindSettingsFile(""), "/etc/orta/site.ini");

    if (oldXdg)
        setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

TEST(SettingsFile, OnceSetItStays) {
    Held() = HeldSettings{};
    SetIniFile("/somewhere/ORTA.INI");
    LocateIniFile();
    EXPECT_STREQ(Held().iniFile, "/somewhere/ORTA.INI");
    // Clearing the held settings forgets the path, so the next call has to search. What it finds
    // depends on the machine, so the test asks only that it is not empty and that a second call
    // keeps it.
    Held() = HeldSettings{};
    LocateIniFile();
    EXPECT_STRNE(Held().iniFile, "");
    // Copied into a string, because the next call could write over the held characters and a
    // pointer to them would then compare equal to itself.
    const std::string found = Held().iniFile;
    LocateIniFile();
    EXPECT_EQ(Held().iniFile, found);
    const std::string tooLong(700, 'p');
    SetIniFile(tooLong.c_str());
    // A path is cut to 515 characters, the same limit as for resolved lexicon paths.
    EXPECT_EQ(strlen(Held().iniFile), 515u);
    // This test does not use the fixture, so it clears the overlong path itself.
    Held() = HeldSettings{};
}

}  // namespace

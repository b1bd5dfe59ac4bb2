// The spell state: the lazily opened session and its lexicons in identifier order (seen through real
// checking), lists with missing and doubled files, the option getters and setters, user dictionary
// edits by path, and the user dictionary path rule.

#include "host/spell_state.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/settings.h"
#include "platform/ui/user_interface.h"
#include "support/log_file.h"

namespace {

using namespace orta::host;
using orta_test::LogFile;
using orta_test::ReadBytes;
using orta_test::TempDir;
using orta_test::WriteBytes;

// Drives the one shared spell state through its own methods and fields and checks it against the
// engine's ORTA_ calls on the same session. Tests write small lexicon files or an INI file, hand
// the paths to the state as comma-separated lists, and let the first GetSessionId open the session
// with its lexicons. Results are then read from identifiers, option values, the log, the files on
// disk or Check, which runs real text through the engine. The state and the held settings outlive
// a single test, so the fixture resets them before the test body runs.
class SpellStateTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // This must come before SetIniFile: iniFile is a field of the held settings, so replacing
        // them afterwards would drop the path.
        Held() = HeldSettings{};
        SetIniFile(dir_.File("ORTA.INI").c_str());
        orta::ui::Headless().Clear();
        state_.ResetSpellState();
    }
    // Runs before the fixture's members are destroyed, so the session is closed while dir_ still
    // exists.
    void TearDown() override { state_.ResetSpellState(); }

    // A text lexicon file of any language with the given entry lines.
    std::string Dictionary(const std::string &name, const std::string &lines = "") {
        const std::string path = dir_.File(name);
        // The entry lines are appended as given, so each must bring its own line ending. A bare
        // word is accepted; a tab and an action letter after it change that, as in "zorb\te",
        // which excludes the word.
        WriteBytes(path, "#LID 30840\r\n" + lines);
        return path;
    }
    // The flags of the first word of text that has something to report.
    int16_t Check(const std::string &text) {
        // Opens the session if there is none yet, so a list stored just before takes part in the
        // check.
        const int16_t sid = state_.GetSessionId();
        std::string buffer = text;
        // The block works on a writable copy. Text length and buffer size are passed separately,
        // so the 64 added zero bytes are room and not text.
        buffer.resize(text.size() + 64);
        const int16_t blk = ORTA_OpenBlock(sid, buffer.data(), static_cast<uint32_t>(text.size()),
                                           static_cast<uint32_t>(buffer.size()), 1);
        // EXPECT and not ASSERT, because a fatal assertion can only be used in a function
        // returning void.
        EXPECT_GE(blk, 0);
        char word[128], other[64];
        // One call runs on to the first word worth reporting, so accepted words before it are
        // passed over. ORTA_RESULT_END_OF_BLOCK therefore means that no word in the text was
        // reported.
        const int16_t flags = ORTA_CheckBlock(sid, blk, word, sizeof word, other, sizeof other);
        ORTA_CloseBlock(sid, blk);
        return flags;
    }
    // Compares whole lines, so a test fixes the exact code, wording and path of a log entry and
    // not just a part of it.
    bool Has(const LogFile &log, const std::string &line) {
        const std::vector<std::string> lines = log.Lines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    TempDir dir_;
    SpellState &state_ = TheSpellState();
};

TEST_F(SpellStateTest, SessionOpensOnFirstUseWithTheTemporaryLexiconFirst) {
    const std::string user = Dictionary("user.tlx"), main = Dictionary("main.tlx");
    state_.UseUserLexFiles(user.c_str());
    state_.UseMainLexFiles(main.c_str());
    EXPECT_EQ(state_.sessionId, -1);  // the lists are only stored
    EXPECT_EQ(state_.userLexCount, 0);
    const int16_t sid = state_.GetSessionId();
    ASSERT_GE(sid, 0);
    EXPECT_EQ(state_.EnsureSession(), sid);
    // Identifiers follow the order of opening: 0 for the temporary lexicon, 1 for the user list's
    // file, 2 for the main list's, although both lists were stored before any session existed.
    EXPECT_EQ(state_.tempLexId, 0);
    EXPECT_EQ(state_.FindUserLexId(user.c_str()), 1);
    EXPECT_EQ(state_.FindMainLexId(main.c_str()), 2);
    uint16_t language = 0;
    ASSERT_EQ(ORTA_GetLexInfo(sid, state_.tempLexId, nullptr, nullptr, &language), 0);
    EXPECT_EQ(language, ORTA_ANY_LANGUAGE);
    EXPECT_GT(state_.suggestions.capacity, 0u);

    // With the session open, a new list is reopened at once.
    const std::string other = Dictionary("other.tlx");
    state_.UseUserLexFiles((other + "," + user).c_str());
    // The new list replaces the old one instead of adding to it: 2 entries, not 3.
    EXPECT_EQ(state_.userLexCount, 2);
    EXPECT_GE(state_.FindUserLexId(other.c_str()), 0);
    EXPECT_EQ(state_.FindUserLexId(other.c_str()), 1);  // the slot the old list gave back
}

// All three lexicons hold "zorb" with different outcomes. Removing it from one after another shows
// which lexicon decides next.
TEST_F(SpellStateTest, LookupsGoTemporaryThenUserThenMain) {
    const std::string user = Dictionary("user.tlx", "zorb\te\r\n");
    const std::string main = Dictionary("main.tlx", "zorb\r\nplain\r\n");
    state_.UseUserLexFiles(user.c_str());
    state_.UseMainLexFiles(main.c_str());
    const int16_t sid = state_.GetSessionId();
    ASSERT_EQ(ORTA_AddToLex(sid, state_.tempLexId, "zorb", AutoChange, "zap"), 0);

    EXPECT_EQ(Check("zorb"), ORTA_RESULT_AUTO_CHANGE);  // the temporary lexicon decides first
    state_.ClearTempLex();
    EXPECT_EQ(Check("zorb"), ORTA_RESULT_MISSPELLED);  // then the user dictionary excludes it
    // The path names a lexicon that is open, so the deletion takes effect in the running session
    // and the next Check sees it without a reopening.
    ASSERT_EQ(state_.ORTAU_DelFromUserLex(user.c_str(), "zorb"), 0);
    EXPECT_EQ(Check("zorb"), ORTA_RESULT_END_OF_BLOCK);  // and the main dictionary accepts it
    // "plain" is in the main dictionary and is passed over; the result belongs to "unknownword",
    // which is in none of the three.
    EXPECT_EQ(Check("plain unknownword"), ORTA_RESULT_MISSPELLED);
}

TEST_F(SpellStateTest, MissingAndDoubledUserDictionaries) {
    LogFile log;
    const std::string user = Dictionary("user.tlx");
    const std::string missing = dir_.File("missing.tlx");
    state_.UseUserLexFiles((user + "," + missing + "," + user).c_str());
    ASSERT_GE(state_.GetSessionId(), 0);
    // The missing file gets no entry; the file named twice is opened twice and the first is found.
    EXPECT_EQ(state_.userLexCount, 2);
    EXPECT_EQ(state_.FindUserLexId(user.c_str()), 1);
    // Read straight from the array, because a lookup by path stops at the first match and cannot
    // show the second opening of the same file.
    const LexEntry *second = static_cast<const LexEntry *>(GrowArray_At(&state_.userLexicons, 1));
    EXPECT_EQ(second->lexId, 2);
    EXPECT_EQ(state_.FindUserLexId(missing.c_str()), ORTA_ERR_FILE_OPEN);
    EXPECT_TRUE(Has(log, std::to_string(ORTA_ERR_FILE_OPEN) + " error opening " + missing)) << log.Raw();
    // Opening the list again still returns the missing file's error, although the other file in it
    // can be opened.
    EXPECT_EQ(state_.OpenUserLexicons(), ORTA_ERR_FILE_OPEN);
    // Letters compared without case, nothing else.
    std::string upper = user;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; });
    EXPECT_EQ(state_.FindUserLexId(upper.c_str()), 1);
    // The same file on disk, but other text: paths are compared as strings and are not resolved
    // first.
    EXPECT_EQ(state_.FindUserLexId((dir_.path() + "/./user.tlx").c_str()), ORTA_ERR_FILE_OPEN);
    // The file is open, but as a user dictionary; each lookup searches its own list only.
    EXPECT_EQ(state_.FindMainLexId(user.c_str()), ORTA_ERR_FILE_OPEN);
    // A missing dictionary is reported in the log alone, without a message box.
    EXPECT_TRUE(orta::ui::Headless().message_boxes().empty());
}

// The result is exactly -1, 0 or 1, and a path that is a prefix of another sorts first. Bytes C9
// and E9 differ by 0x20, just as "A" and "a" do, yet stay distinct because they lie outside ASCII.
TEST(ComparePaths, FoldsOnlyAsciiLetters) {
    struct {
        const char *a, *b;
        int expected;
    } cases[] =
        {
            {"/d/User.TLX", "/d/user.tlx", 0},
            {"/d/a", "/d/b", -1},
            {"/d/b", "/d/A", 1},
            {"/d/a", "/d/ab", -1},
            {"/d/\xC9", "/d/\xE9", -1},
            {"", "", 0},
            {"/d//a", "/d/a", -1},  // no normalisation: "/" sorts before "a"
        };
    for (const auto &c : cases)
        EXPECT_EQ(ComparePaths(c.a, c.b), c.expected) << c.a << " vs " << c.b;
}

TEST_F(SpellStateTest, CaseSensitiveDrivesTwoBits) {
    const int16_t sid = state_.GetSessionId();
    ASSERT_GE(sid, 0);
    state_.SetCaseSensitive(0);
    EXPECT_EQ(ORTA_GetOption(sid, CaseSensitive), 0);
    EXPECT_EQ(ORTA_GetOption(sid, ReportUncappedWords), 0);
    EXPECT_EQ(state_.GetCaseSensitive(), 0);
    // Any nonzero value is stored as 1, so 7 reads back as 1 from both options.
    state_.SetCaseSensitive(7);
    EXPECT_EQ(ORTA_GetOption(sid, CaseSensitive), 1);
    EXPECT_EQ(ORTA_GetOption(sid, ReportUncappedWords), 1);
    EXPECT_EQ(state_.GetCaseSensitive(), 1);
    // The getter reads CaseSensitive alone.
    ORTA_SetOption(sid, CaseSensitive, 0);
    // ReportUncappedWords keeps its 1 here, which the check after SetSplitWords relies on.
    EXPECT_EQ(state_.GetCaseSensitive(), 0);
    // Other setters touch their own bit only.
    state_.SetSplitWords(1);
    EXPECT_EQ(ORTA_GetOption(sid, ReportUncappedWords), 1);
    EXPECT_EQ(ORTA_GetOption(sid, SplitWords), 1);
}

TEST_F(SpellStateTest, EndedSessionReopensWithTheEngineDefaults) {
    WriteBytes(Held().iniFile, "[ORTA User]\nIgnoreCappedWords=1\nSplitHyphenatedWords=0\nIncludeNotes=0\n");
    // Applies the INI values to the session. They live in the session's options, so they last only
    // as long as it does.
    LoadSettings();
    EXPECT_EQ(state_.GetIgnoreCappedWords(), 1);
    EXPECT_EQ(state_.GetIncludeNotes(), 0);
    state_.SetAutoCorrect(0);
    state_.EndSession();
    EXPECT_EQ(state_.sessionId, -1);
    EXPECT_EQ(state_.tempLexId, -1);
    const int16_t sid = state_.GetSessionId();
    ASSERT_GE(sid, 0);
    // Reopening does not read the INI file again: IgnoreCappedWords falls from 1 to 0 and
    // SplitHyphenatedWords rises from 0 to 1. LoadSettings has to be called again to get the
    // user's choices back.
    EXPECT_EQ(state_.GetIgnoreCappedWords(), 0);
    EXPECT_EQ(state_.GetSplitHyphenatedWords(), 1);
    EXPECT_EQ(state_.GetIncludeNotes(), 0);  // the engine's defaults have no recipe fields
    EXPECT_EQ(state_.GetAutoCorrect(), 0);   // not an option: it stays
}

TEST_F(SpellStateTest, NoSessionToBeHad) {
    LogFile log;
    std::vector<int16_t> taken;
    // Uses up the engine's session slots, so that the state's own attempt to open one must fail.
    for (int i = 0; i < ORTA_MAX_SESSIONS; ++i)
        taken.push_back(ORTA_OpenSession());
    state_.SetSplitWords(1);
    // Without a session the setter has nowhere to put the value, so it is dropped and the getter
    // answers 0.
    EXPECT_EQ(state_.GetSplitWords(), 0);
    EXPECT_EQ(state_.GetSessionId(), ORTA_ERR_FAILED);
    // The two lookups answer differently when no session can be had: this one says the file is not
    // open, while the main lookup passes on the session error.
    EXPECT_EQ(state_.FindUserLexId("/x"), ORTA_ERR_FILE_OPEN);
    EXPECT_EQ(state_.FindMainLexId("/x"), ORTA_ERR_FAILED);
    EXPECT_EQ(state_.ORTAU_AddToUserLex("/x", "w", IgnoreAction, nullptr), ORTA_ERR_FAILED);
    EXPECT_EQ(state_.sessionId, -1);
    EXPECT_TRUE(orta::ui::Headless().message_boxes().empty());
    EXPECT_TRUE(Has(log, std::to_string(ORTA_ERR_FAILED) + " error opening session")) << log.Raw();
    // Every later call tries again.
    ORTA_CloseSession(taken.back());
    // One freed slot is enough, because a failed opening leaves sessionId at -1 and the next call
    // starts afresh.
    EXPECT_GE(state_.GetSessionId(), 0);
}

TEST_F(SpellStateTest, ClearTempLexNeverOpensASession) {
    state_.ClearTempLex();
    EXPECT_EQ(state_.sessionId, -1);
    // Opened past the state, directly in the engine: a session held by the state would occupy a
    // slot, and the probe would not get 0.
    const int16_t probe = ORTA_OpenSession();
    EXPECT_EQ(probe, 0);  // slot 0 is still free
    ORTA_CloseSession(probe);
}

TEST_F(SpellStateTest, UserDictionaryEditsByPath) {
    LogFile log;
    const std::string open = Dictionary("open.tlx"), closed = Dictionary("closed.tlx");
    state_.UseUserLexFiles(open.c_str());
    const int16_t sid = state_.GetSessionId();
    ASSERT_GE(sid, 0);

    // Through the open lexicon.
    ASSERT_EQ(state_.ORTAU_AddToUserLex(open.c_str(), "saffron", IgnoreAction, nullptr), 0);
    char other[64];
    // A word found is answered with its action, so this shows both that "saffron" is there and how
    // it was stored.
    EXPECT_EQ(ORTA_FindLexWord(sid, state_.FindUserLexId(open.c_str()), "saffron", other, sizeof other),
              IgnoreAction);

    // A file that is not open is opened for the call, changed and closed again.
    ASSERT_EQ(state_.ORTAU_AddToUserLex(closed.c_str(), "cumin", AutoChange, "cummin"), 0);
    // Read from disk, so the change must already have been written when the call returned.
    EXPECT_NE(ReadBytes(closed).find("cumin\ta"), std::string::npos) << ReadBytes(closed);
    EXPECT_EQ(state_.userLexCount, 1);
    // Identifiers 0 and 1 belong to the temporary lexicon and open.tlx, so 2 is the one the file
    // opened for the call would have held. It is no longer valid, hence the file was closed.
    EXPECT_EQ(ORTA_GetLexInfo(sid, 2, nullptr, nullptr, nullptr), ORTA_ERR_BAD_LEXICON);
    ASSERT_EQ(state_.ORTAU_DelFromUserLex(closed.c_str(), "cumin"), 0);
    EXPECT_EQ(ReadBytes(closed).find("cumin"), std::string::npos);

    // Failures of a call on a file: logged with the code and the path.
    EXPECT_EQ(state_.ORTAU_DelFromUserLex(closed.c_str(), "absent"), ORTA_ERR_NOT_FOUND);
    EXPECT_TRUE(Has(log, std::to_string(ORTA_ERR_NOT_FOUND) + " error deleting word from " + closed))
        << log.Raw();
    // The file opens but the action is unknown, so the log speaks of adding and not of opening.
    EXPECT_EQ(state_.ORTAU_AddToUserLex(closed.c_str(), "w", 'z', nullptr), ORTA_ERR_UNKNOWN_ACTION);
    EXPECT_TRUE(Has(log, std::to_string(ORTA_ERR_UNKNOWN_ACTION) + " error adding word to " + closed))
        << log.Raw();
    const std::string missing = dir_.File("missing.tlx");
    // Adding a word does not create a dictionary that is missing; the call stops at the opening.
    EXPECT_EQ(state_.ORTAU_AddToUserLex(missing.c_str(), "w", IgnoreAction, nullptr), ORTA_ERR_FILE_OPEN);
    EXPECT_TRUE(Has(log, std::to_string(ORTA_ERR_FILE_OPEN) + " error opening " + missing)) << log.Raw();
    EXPECT_EQ(state_.userLexCount, 1);
}

TEST_F(SpellStateTest, MinSuggestDepthIsHeldBetween1And100) {
    struct {
        int16_t set, stored;
    } cases[] = {{0, 1}, {-5, 1}, {1, 1}, {50, 50}, {100, 100}, {250, 100}, {INT16_MIN, 1}, {INT16_MAX, 100}};
    // Values outside the range move to the nearer end: -5 becomes 1, 250 becomes 100, while 50
    // stays.
    for (const auto &c : cases) {
        state_.SetMinSuggestDepth(c.set);
        EXPECT_EQ(state_.GetMinSuggestDepth(), c.stored) << c.set;
    }
    state_.SetAutoCorrect(65535);
    // The full unsigned 16-bit value comes back, not -1 as it would from a signed 16-bit field.
    EXPECT_EQ(state_.GetAutoCorrect(), 65535);
    EXPECT_EQ(state_.sessionId, -1);  // neither needs the session
}

// The ranking is the state's own: a session opened later takes it, the open one takes a change at once,
// and a value other than the two is the specified ranking.
TEST_F(SpellStateTest, TheRankingReachesEverySessionOfTheState) {
    EXPECT_EQ(state_.GetSuggestionRanking(), ORTA_RANKING_SPECIFIED);
    state_.SetSuggestionRanking(ORTA_RANKING_BEST);  // no session yet: none is opened for it
    EXPECT_EQ(state_.sessionId, -1);
    const int16_t sid = state_.GetSessionId();
    ASSERT_GE(sid, 0);
    EXPECT_EQ(ORTA_GetOption(sid, SuggestionRankingOption), ORTA_RANKING_BEST);
    state_.SetSuggestionRanking(ORTA_RANKING_SPECIFIED);
    EXPECT_EQ(ORTA_GetOption(sid, SuggestionRankingOption), ORTA_RANKING_SPECIFIED);
    state_.SetSuggestionRanking(7);
    // 7 is neither of the two rankings, so it is replaced when set, and the getter returns the
    // ranking in force and not the 7.
    EXPECT_EQ(state_.GetSuggestionRanking(), ORTA_RANKING_SPECIFIED);
    EXPECT_EQ(ORTA_GetOption(sid, SuggestionRankingOption), ORTA_RANKING_SPECIFIED);
    state_.SetSuggestionRanking(ORTA_RANKING_BEST);
    // Unlike the engine options, the ranking survives the end of the session: the next one opens
    // with ORTA_RANKING_BEST, and only the reset below puts the default back.
    state_.EndSession();
    ASSERT_GE(state_.GetSessionId(), 0);
    EXPECT_EQ(ORTA_GetOption(state_.sessionId, SuggestionRankingOption), ORTA_RANKING_BEST);
    state_.ResetSpellState();
    EXPECT_EQ(state_.GetSuggestionRanking(), ORTA_RANKING_SPECIFIED);
}

TEST_F(SpellStateTest, ResetPutsBackTheStartingState) {
    const std::string user = Dictionary("user.tlx");
    state_.UseUserLexFiles(user.c_str());
    ASSERT_GE(state_.GetSessionId(), 0);
    // Each value differs from its default (90 against 50, 0 against 1, 3 against 0), so a field
    // left out of the reset would show.
    state_.SetMinSuggestDepth(90);
    state_.SetAutoCorrect(0);
    state_.problemCount = 3;
    state_.ResetSpellState();
    EXPECT_EQ(state_.sessionId, -1);
    EXPECT_EQ(state_.blockId, -1);
    // The stored list is emptied too; otherwise the next session would open the old user
    // dictionary again.
    EXPECT_STREQ(state_.userLexFiles, "");
    EXPECT_EQ(state_.userLexCount, 0);
    // Capacity, not just the count, returns to 0, so the array's storage has been given up.
    EXPECT_EQ(state_.userLexicons.capacity, 0u);
    EXPECT_EQ(state_.GetMinSuggestDepth(), 50);
    EXPECT_EQ(state_.GetAutoCorrect(), 1);
    EXPECT_EQ(state_.problemCount, 0u);
    EXPECT_EQ(state_.maxSuggestions, 16);
    const int16_t probe = ORTA_OpenSession();
    EXPECT_EQ(probe, 0);  // the session was closed
    ORTA_CloseSession(probe);
}

// Only the first name in the list counts, even when it is empty: ",mine.tlx" gives just the
// directory "/u/". A leading slash or a drive letter keeps the directory from being put in front.
TEST_F(SpellStateTest, UserDictionaryPathResolvesLikeTheLists) {
    struct {
        const char *name;
        std::string file;
        const char *expected;
    } cases[] = {
        {"relative", "[ORTA User]\nUserLexPath=/u\nUserLexFiles=mine.tlx,other.tlx\n", "/u/mine.tlx"},
        {"absolute stays as it is", "[ORTA User]\nUserLexPath=/u\nUserLexFiles=/abs/mine.tlx\n",
         "/abs/mine.tlx"},
        {"drive letter stays", "[ORTA User]\nUserLexPath=/u\nUserLexFiles=C:mine.tlx\n", "C:mine.tlx"},
        {"main directory by default", "[ORTA]\nLexPath=/m\n[ORTA User]\nUserLexFiles=mine.tlx\n",
         "/m/mine.tlx"},
        {"no files", "", "./"},
        {"leading comma", "[ORTA User]\nUserLexPath=/u\nUserLexFiles=,mine.tlx\n", "/u/"},
    };
    for (const auto &c : cases) {
        WriteBytes(Held().iniFile, c.file);
        // LoadSettings is not called between the cases, so the path has to come from the INI file
        // as it stands at each call.
        EXPECT_STREQ(UserDictionaryPath(), c.expected) << c.name;
    }
    EXPECT_EQ(state_.sessionId, -1);
}

TEST_F(SpellStateTest, UserDictionaryPathIsTheFileLoadSettingsOpened) {
    const std::string mine = Dictionary("mine.tlx");
    // The list holds a full path, so the directory /elsewhere must play no part in either the
    // opening or the path rule.
    WriteBytes(Held().iniFile, "[ORTA User]\nUserLexPath=/elsewhere\nUserLexFiles=" + mine + "\n");
    LoadSettings();
    EXPECT_TRUE(orta::ui::Headless().message_boxes().empty());
    // At least 1, since 0 is the temporary lexicon; an error code would mean the rule and
    // LoadSettings had arrived at different paths.
    EXPECT_GE(state_.FindUserLexId(UserDictionaryPath()), 1);
    EXPECT_EQ(state_.ORTAU_AddToUserLex(UserDictionaryPath(), "nutmeg", IgnoreAction, nullptr), 0);
    // The word was added through the lexicon already open, so it is accepted at once.
    EXPECT_EQ(Check("nutmeg"), ORTA_RESULT_END_OF_BLOCK);
}

TEST_F(SpellStateTest, RealMainDictionary) {
    const char *dicts = getenv("ORTA_DICTS");
    const std::string am = dicts ? std::string(dicts) + "/am.lex" : "";
    // The name is tested first, so ReadBytes is not asked for a file when the variable is unset.
    if (am.empty() || ReadBytes(am).empty())
        GTEST_SKIP() << "no am.lex (set ORTA_DICTS to the built dictionaries)";
    const std::string user = Dictionary("user.tlx");
    WriteBytes(Held().iniFile, "[ORTA]\nMainLexPath=" + std::string(dicts) +
                                   "\nMainLexFiles=am.lex\n[ORTA User]\n"
                                   "UserLexFiles=" +
                                   user + "\n");
    LoadSettings();
    EXPECT_TRUE(orta::ui::Headless().message_boxes().empty());
    // 0 is the temporary lexicon and 1 the user dictionary, which leaves 2 for the first main one.
    EXPECT_EQ(state_.FindMainLexId(am.c_str()), 2);
    EXPECT_EQ(Check("Whisk the eggs with the sugar."), ORTA_RESULT_END_OF_BLOCK);
    EXPECT_EQ(Check("Whisk the eggz."), ORTA_RESULT_MISSPELLED);
    // The main dictionary cannot be changed through the user dictionary calls.
    EXPECT_EQ(state_.ORTAU_AddToUserLex(am.c_str(), "eggz", IgnoreAction, nullptr), ORTA_ERR_READ_ONLY);
    ASSERT_EQ(state_.ORTAU_AddToUserLex(user.c_str(), "eggz", IgnoreAction, nullptr), 0);
    // The same sentence was reported before; the entry in the user dictionary alone makes it pass.
    EXPECT_EQ(Check("Whisk the eggz."), ORTA_RESULT_END_OF_BLOCK);
}

}  // namespace

// The check controller and the resume procedure, driven through a recording dialog on real lexicon
// files: problems in order with their kinds and labels, automatic changes made without asking, the
// user's actions, suggestions, and the failures a user sees.

#include "check/controller.h"

#include <gtest/gtest.h>
#include <string.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "check/resume.h"
#include "host/settings.h"
#include "host/spell_state.h"
#include "platform/ui/user_interface.h"
#include "support/log_file.h"
#include "support/message_boxes.h"

namespace {

using namespace orta::check;
using orta::host::Held;
using orta::host::HeldSettings;
using orta::host::SetIniFile;
using orta::host::SpellState;
using orta::host::TheSpellState;
using orta_test::LogFile;
using orta_test::TempDir;
using orta_test::WriteBytes;

// A dialog that records what it is asked to show and keeps its own mirror of the text, as the
// check-spelling dialog's edit control would.
class RecordingDialog : public CheckDialogHost {
  public:
    RecordingDialog(SpellState &s, CheckDialog kind) : s_(s), kind_(kind) {}

    CheckDialog dialog() const override { return kind_; }
    void ClearSuggestions() override { suggestions.clear(); }
    void RefreshButtons() override {}
    void DispatchWaitingMessages() override { ++dispatches; }
    bool EndOfText() override {
        ++ends;
        if (nextTexts.empty()) return false;
        ORTAU_SetText(s_, nextTexts.front().c_str());
        mirror = nextTexts.front();
        nextTexts.erase(nextTexts.begin());
        return true;
    }
    bool MirrorChange(uint32_t start, uint32_t length, const char *text) override {
        if (mirrorFails || start > mirror.size()) return false;
        mirror.replace(start, length, text);
        ++mirrored;
        return true;
    }
    void WriteBack() override { ++writeBacks; }
    void SetProblemWord(const char *word) override {
        problemWord = word;
        ORTAU_SetWord(s_, word);
    }
    void SetReplacement(const char *text) override {
        replacement = text;
        ORTAU_SetOtherWord(s_, text);
    }
    void SetLabel(const char *text) override { label = text; }
    void AddSuggestion(const char *text) override { suggestions.push_back(text); }
    void SelectInMirror(uint32_t start, uint32_t length) override { selected = mirror.substr(start, length); }

    std::string mirror, problemWord, replacement, label, selected;
    std::vector<std::string> suggestions, nextTexts;
    int ends = 0, mirrored = 0, writeBacks = 0, dispatches = 0;
    bool mirrorFails = false;

  private:
    SpellState &s_;
    CheckDialog kind_;
};

class ControllerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Held() = HeldSettings{};
        SetIniFile(dir_.File("ORTA.INI").c_str());
        orta::ui::Headless().Clear();
        s_.ResetSpellState();
        // A small main word list and a user dictionary with changes of every kind.
        main_ = dir_.File("main.dic");
        WriteBytes(
            main_,
            "the\ncat\nsat\non\nmat\nsee\nend\ncolor\nParis\nis\nin\nFrance\na\nb\nc\nd\ne\nf\n"
            "thee\ntea\nten\nhen\ntent\nsupercalifragilisticexpialidociousnessextraordinarilylonger\n");
        user_ = dir_.File("user.dic");
        WriteBytes(user_, "#LID 30840\r\nteh\tathe\r\ncolour\tccolor\r\nrecieve\tAreceive\r\n");
        s_.UseUserLexFiles(user_.c_str());
        s_.UseMainLexFiles(main_.c_str());
    }
    void TearDown() override { s_.ResetSpellState(); }

    // Loads text into the controller and the dialog's mirror.
    void Load(RecordingDialog &dialog, const std::string &text) {
        ASSERT_GE(ORTAU_SetText(s_, text.c_str()), 0);
        dialog.mirror = text;
    }

    static std::vector<std::string> Messages() { return orta_test::MessageTexts(); }

    TempDir dir_;
    std::string main_, user_;
    SpellState &s_ = TheSpellState();
};

TEST_F(ControllerTest, ProblemsComeInOrderWithTheirKindsAndLabels) {
    RecordingDialog dialog(s_, CheckDialog::kCheckSpelling);
    ASSERT_GE(s_.EnsureSession(), 0);  // the options live in the session
    s_.SetReportDoubledWords(1);
    s_.SetCaseSensitive(1);
    Load(dialog, "teh cat sat on colour the the mat in paris zzq");
    struct Expected {
        std::string word, replacement, label;
    };
    const Expected expected[] = {
        {"colour", "color", "Consid&er changing:"},
        {"the", "", "Dou&bled word:"},
        {"paris", "Paris", "Ca&pitalization:"},
        {"zzq", "zzq", "Not in Dictionar&y:"},
    };
    RunResumeProcedure(s_, dialog);
    for (const Expected &e : expected) {
        EXPECT_EQ(dialog.problemWord, e.word);
        EXPECT_EQ(dialog.replacement, e.replacement) << e.word;
        EXPECT_EQ(dialog.label, e.label) << e.word;
        EXPECT_EQ(dialog.selected, e.word);  // the word is selected in the mirror, where it stands
        ActionIgnore(s_, dialog);
    }
    EXPECT_EQ(dialog.ends, 1);
    // teh was changed on the way without asking, in the text and in its mirror.
    EXPECT_STREQ(ORTAU_GetText(s_), "the cat sat on colour the the mat in paris zzq");
    EXPECT_EQ(dialog.mirror, ORTAU_GetText(s_));
    EXPECT_EQ(s_.problemCount, 3u);  // misspelled, doubled and capitalisation: the conditional change is none
    EXPECT_EQ(s_.changeCount, 1u);
}

TEST_F(ControllerTest, TheCheckSelectionsDialogHasItsOwnLabelsAndDispatchesMessages) {
    RecordingDialog dialog(s_, CheckDialog::kCheckSelections);
    Load(dialog, "teh zzq");
    dialog.nextTexts = {"colour"};
    RunResumeProcedure(s_, dialog);
    EXPECT_EQ(dialog.problemWord, "zzq");
    EXPECT_EQ(dialog.label, "Absent du dictionnaire/Mot r\xE9p\xE9t\xE9 :");
    EXPECT_EQ(dialog.writeBacks, 1);  // after the automatic change
    ActionIgnore(s_, dialog);
    EXPECT_EQ(dialog.problemWord, "colour");  // the next text, loaded at the end of the first
    EXPECT_EQ(dialog.label, "Consider changing:");
    EXPECT_GE(dialog.dispatches, 3);
}

TEST_F(ControllerTest, WithoutAutoCorrectOnlyThisSessionsChangeAllChangesWithoutAsking) {
    RecordingDialog dialog(s_, CheckDialog::kCheckSpelling);
    s_.SetAutoCorrect(0);
    Load(dialog, "teh zzq teh zzq");
    RunResumeProcedure(s_, dialog);
    // The user dictionary's automatic change is only offered.
    EXPECT_EQ(dialog.problemWord, "teh");
    EXPECT_EQ(dialog.label, "Consid&er changing:");
    EXPECT_EQ(dialog.replacement, "the");
    ActionIgnore(s_, dialog);
    EXPECT_EQ(dialog.problemWord, "zzq");
    dialog.SetReplacement("cat");
    ActionChangeAll(s_, dialog);
    // teh is offered again; the second zzq, changed all by the user, is changed without asking.
    EXPECT_EQ(dialog.problemWord, "teh");
    ActionIgnore(s_, dialog);
    EXPECT_EQ(dialog.ends, 1);
    EXPECT_STREQ(ORTAU_GetText(s_), "teh cat teh cat");
    EXPECT_EQ(dialog.mirror, "teh cat teh cat");
}

TEST_F(ControllerTest, IgnoreAllAndChangeAllHoldForLaterTextsOfTheSession) {
    RecordingDialog dialog(s_, CheckDialog::kCheckSpelling);
    Load(dialog, "zzq qqx");
    RunResumeProcedure(s_, dialog);
    ASSERT_EQ(dialog.problemWord, "zzq");
    ActionIgnoreAll(s_, dialog);
    ASSERT_EQ(dialog.problemWord, "qqx");
    dialog.SetReplacement("cat");
    ActionChangeAll(s_, dialog);
    EXPECT_EQ(dialog.ends, 1);
    Load(dialog, "Qqx zzq qqx");
    RunResumeProcedure(s_, dialog);
    EXPECT_EQ(dialog.ends, 2);                       // nothing left to ask about
    EXPECT_STREQ(ORTAU_GetText(s_), "Cat zzq cat");  // the change takes each occurrence's case
}

// A change-all of a possessive stores the change without the ending on both sides, so plain and
// possessive occurrences both come out right.
TEST_F(ControllerTest, ChangeAllOfAPossessiveKeepsTheEndingOnce) {
    RecordingDialog dialog(s_, CheckDialog::kCheckSpelling);
    Load(dialog, "zzq's");
    RunResumeProcedure(s_, dialog);
    ASSERT_EQ(dialog.problemWord, "zzq's");
    dialog.SetReplacement("cat's");
    ActionChangeAll(s_, dialog);
    Load(dialog, "zzq zzq's");
    RunResumeProcedure(s_, dialog);
    EXPECT_STREQ(ORTAU_GetText(s_), "cat cat's");
}

TEST_F(ControllerTest, ChangeWithAnEmptyReplacementDeletesTheWordAndTheSpaceBeforeIt) {
    RecordingDialog dialog(s_, CheckDialog::kCheckSpelling);
    ASSERT_GE(s_.EnsureSession(), 0);
    s_.SetReportDoubledWords(1);
    Load(dialog, "see the the end");
    RunResumeProcedure(s_, dialog);
    ASSERT_EQ(dialog.problemWord, "the");
    ASSERT_EQ(dialog.replacement, "");  // a doubled word offers nothing: Change deletes
    EXPECT_EQ(ORTAU_GetCursor(s_), 8u);
    ActionChange(s_, dialog);
    EXPECT_STREQ(ORTAU_GetText(s_), "see the end");
    EXPECT_EQ(dialog.mirror, "see the end");
    // Straight through the controller: the offset where text went, and what went.
    Load(dialog, "see the the end");
    ORTAU_Resume(s_);
    EXPECT_EQ(ORTAU_Delete(s_), 7);
    EXPECT_STREQ(ORTAU_GetWord(s_), " the");
}

TEST_F(ControllerTest, SuggestionsKeepTheFloorAndSpreadAndDeepenOnEachCall) {
    ORTAU_SetText(s_, "thn");
    ORTAU_Resume(s_);
    ORTAU_SetWord(s_, "thn");
    std::vector<int> depths;
    for (int press = 0; press < 11; ++press) {
        depths.push_back(ORTAU_GetSuggestDepth(s_));
        ORTAU_Suggest(s_);
    }
    EXPECT_EQ(depths, std::vector<int>({50, 60, 70, 80, 90, 100, 100, 100, 100, 100, 100}));
    ASSERT_GT(ORTAU_GetSuggestionCount(s_), 0);
    const auto *entries = static_cast<const orta::host::SuggestionEntry *>(s_.suggestions.data);
    const int best = entries[0].score;
    for (int16_t i = 0; i < ORTAU_GetSuggestionCount(s_); ++i) {
        EXPECT_GE(entries[i].score, s_.minSuggestScore);
        EXPECT_LE(best - entries[i].score, s_.maxScoreSpread);
        EXPECT_STREQ(ORTAU_GetSuggestion(s_, i), entries[i].text);
    }
    EXPECT_EQ(ORTAU_GetSuggestion(s_, -1), nullptr);
    EXPECT_EQ(ORTAU_GetSuggestion(s_, ORTAU_GetSuggestionCount(s_)), nullptr);
    // A new word starts from the lowest depth again.
    ORTAU_SetWord(s_, "cst");
    EXPECT_EQ(ORTAU_GetSuggestDepth(s_), 50);
    // A narrow spread keeps only what is as good as the best.
    s_.maxScoreSpread = 0;
    ORTAU_Suggest(s_);
    entries = static_cast<const orta::host::SuggestionEntry *>(s_.suggestions.data);
    for (int16_t i = 0; i < ORTAU_GetSuggestionCount(s_); ++i)
        EXPECT_EQ(entries[i].score, entries[0].score);
}

// A suggestion exactly at the floor, or exactly as far below the best as the spread allows, is shown;
// one step further is not. Worked out against the engine's own list for the word at the same depth.
TEST_F(ControllerTest, SuggestionsAtTheFloorAndAtTheSpreadAreShown) {
    ORTAU_SetText(s_, "thn");
    ORTAU_Resume(s_);
    ORTAU_SetWord(s_, "thn");
    const int16_t max = s_.maxSuggestions;
    std::vector<char> text(static_cast<size_t>(max) * ORTA_WORD_SIZE + 1);
    std::vector<uint16_t> scores(static_cast<size_t>(max));
    constexpr int16_t kDepth = 100;  // the whole small main list
    ASSERT_EQ(ORTA_Suggest(s_.sessionId, "thn", kDepth, text.data(), static_cast<int32_t>(text.size()),
                           scores.data(), max),
              0);
    int16_t n = 0;
    for (const char *entry = text.data(); *entry && n < max; entry += strlen(entry) + 1)
        ++n;
    ASSERT_GE(n, 3);
    ASSERT_GT(scores[0], scores[n - 1]) << "the word needs suggestions of different scores";
    // The lowest score below the best, taken as the edge of each limit in turn.
    const int edge = scores[n - 1];
    auto expected = [&] {
        int16_t shown = 0;
        while (shown < n && scores[shown] >= s_.minSuggestScore &&
               scores[0] - scores[shown] <= s_.maxScoreSpread)
            ++shown;
        return shown;
    };
    struct Limits {
        const char *name;
        int16_t floor, spread;
    };
    const Limits cases[] = {
        {"the floor at the lowest score", static_cast<int16_t>(edge), 100},
        {"the floor just above it", static_cast<int16_t>(edge + 1), 100},
        {"the spread reaching the lowest score", 0, static_cast<int16_t>(scores[0] - edge)},
        {"the spread one short of it", 0, static_cast<int16_t>(scores[0] - edge - 1)},
    };
    for (const Limits &c : cases) {
        SCOPED_TRACE(c.name);
        s_.minSuggestScore = c.floor;
        s_.maxScoreSpread = c.spread;
        ORTAU_SetWord(s_, "cst");
        ORTAU_SetWord(s_, "thn");
        s_.suggestDepth = kDepth;
        ORTAU_Suggest(s_);
        EXPECT_EQ(ORTAU_GetSuggestionCount(s_), expected());
    }
    // The edges themselves: the lowest score is in at its own floor and spread, and out one step past.
    s_.minSuggestScore = static_cast<int16_t>(edge);
    s_.maxScoreSpread = 100;
    EXPECT_EQ(expected(), n);
}

// Under the Best ranking the first word is shown whatever its score (the replacement field gets it), the
// ones after it keep the floor, and each call still deepens the search.
TEST_F(ControllerTest, TheBestRankingAlwaysOffersItsFirstWord) {
    s_.SetSuggestionRanking(ORTA_RANKING_BEST);
    ASSERT_GE(s_.EnsureSession(), 0);
    EXPECT_EQ(ORTA_GetOption(s_.sessionId, SuggestionRankingOption), ORTA_RANKING_BEST);
    s_.minSuggestScore = 101;  // above every score
    RecordingDialog dialog(s_, CheckDialog::kCheckSpelling);
    Load(dialog, "a cst b");
    RunResumeProcedure(s_, dialog);
    ASSERT_EQ(dialog.problemWord, "cst");
    ASSERT_EQ(dialog.suggestions.size(), 1u);
    EXPECT_EQ(dialog.replacement, dialog.suggestions[0]);
    EXPECT_EQ(ORTAU_GetSuggestDepth(s_), 60);
    ORTAU_Suggest(s_);
    EXPECT_EQ(ORTAU_GetSuggestionCount(s_), 1);
    EXPECT_EQ(ORTAU_GetSuggestDepth(s_), 70);
    // The specified ranking keeps the floor for its first word too.
    s_.SetSuggestionRanking(ORTA_RANKING_SPECIFIED);
    ORTAU_Suggest(s_);
    EXPECT_EQ(ORTAU_GetSuggestionCount(s_), 0);
}

TEST_F(ControllerTest, AMisspellingGetsItsSuggestionsAndTheFirstAsReplacement) {
    RecordingDialog dialog(s_, CheckDialog::kCheckSpelling);
    Load(dialog, "a cst b");
    RunResumeProcedure(s_, dialog);
    ASSERT_EQ(dialog.problemWord, "cst");
    ASSERT_FALSE(dialog.suggestions.empty());
    EXPECT_NE(std::find(dialog.suggestions.begin(), dialog.suggestions.end(), "cat"),
              dialog.suggestions.end());
    EXPECT_EQ(dialog.replacement, dialog.suggestions[0]);
    ActionChange(s_, dialog);
    EXPECT_EQ(ORTAU_GetText(s_), "a " + dialog.suggestions[0] + " b");
}

// A run of letters longer than any word is one problem, shown and selected whole, with nothing to
// suggest, and a change replaces all of it.
TEST_F(ControllerTest, ARunLongerThanAnyWordIsOneProblemWithoutSuggestions) {
    const std::string run(200, 'q');
    RecordingDialog dialog(s_, CheckDialog::kCheckSpelling);
    Load(dialog, "the " + run + " cst");
    RunResumeProcedure(s_, dialog);
    EXPECT_EQ(dialog.problemWord, run.substr(0, 127));
    EXPECT_EQ(dialog.selected, run);
    EXPECT_TRUE(dialog.suggestions.empty());
    ORTAU_SetOtherWord(s_, "cat");
    ActionChange(s_, dialog);
    EXPECT_STREQ(ORTAU_GetText(s_), "the cat cst");
    EXPECT_EQ(dialog.mirror, "the cat cst");
    EXPECT_EQ(dialog.problemWord, "cst");
}

TEST_F(ControllerTest, AReplacementThatDoesNotFitIsReportedAndLeavesTheText) {
    RecordingDialog dialog(s_, CheckDialog::kCheckSpelling);
    const std::string longWord = "supercalifragilisticexpialidociousnessextraordinarilylonger";
    Load(dialog, "zq zq zq zq zq zq");  // 17 bytes, room for 273
    RunResumeProcedure(s_, dialog);
    int changes = 0;
    while (dialog.problemWord == "zq" && changes < 10) {
        dialog.SetReplacement(longWord.c_str());
        ActionChange(s_, dialog);
        ++changes;
        if (!Messages().empty()) break;
    }
    EXPECT_EQ(Messages(), std::vector<std::string>({"Can't replace word; probably out of space"}));
    EXPECT_EQ(orta::ui::Headless().message_boxes()[0].caption, "Check spelling");
    const std::string text = ORTAU_GetText(s_);
    EXPECT_LT(text.size(), s_.textCapacity);
    EXPECT_NE(text.find("zq"), std::string::npos);  // the word that did not fit is still there
    EXPECT_EQ(dialog.mirror, text);
}

TEST_F(ControllerTest, AFailingMirrorStopsTheAutomaticChanges) {
    RecordingDialog dialog(s_, CheckDialog::kCheckSpelling);
    Load(dialog, "teh cat");
    dialog.mirrorFails = true;
    RunResumeProcedure(s_, dialog);
    EXPECT_EQ(Messages(), std::vector<std::string>({"Can't replace word; probably out of space"}));
    EXPECT_EQ(dialog.ends, 0);
}

// A change whose replacement holds the word again would go on for ever: five changes at the same
// place are made, then the word is skipped.
TEST_F(ControllerTest, NestedAutomaticChangesStopAfterFiveAtOnePlace) {
    WriteBytes(user_, "#LID 30840\r\nloop\taloop again\r\nagain\tiagain\r\n");
    s_.UseUserLexFiles(user_.c_str());
    RecordingDialog dialog(s_, CheckDialog::kCheckSpelling);
    Load(dialog, "loop cat");
    RunResumeProcedure(s_, dialog);
    EXPECT_EQ(dialog.mirrored, 5);
    EXPECT_EQ(dialog.ends, 1);
    EXPECT_STREQ(ORTAU_GetText(s_), "loop again again again again again cat");
}

TEST_F(ControllerTest, CapacityLeavesRoomToGrow) {
    struct Case {
        size_t length;
        uint32_t capacity;
    };
    for (const Case &c : {Case{0, 256}, Case{100, 356}, Case{1024, 1280}, Case{2000, 2500}}) {
        ASSERT_GE(ORTAU_SetText(s_, std::string(c.length, 'a').c_str()), 0);
        EXPECT_EQ(s_.textCapacity, c.capacity) << c.length;
    }
    ORTAU_SetText(s_, "");
    EXPECT_EQ(ORTAU_Resume(s_), ORTA_RESULT_END_OF_BLOCK);
    EXPECT_STREQ(ORTAU_GetText(s_), "");
}

TEST_F(ControllerTest, AddingPutsTheWordInTheUserDictionaryAndGoesOn) {
    RecordingDialog dialog(s_, CheckDialog::kCheckSpelling);
    const std::string dict = dir_.File("mine.dic");
    WriteBytes(dict, "#LID 30840\r\n");
    WriteBytes(dir_.File("ORTA.INI"), "[ORTA User]\nUserLexFiles=" + dict + "\n");
    s_.UseUserLexFiles(dict.c_str());
    Load(dialog, "zzq cat zzq");
    RunResumeProcedure(s_, dialog);
    ASSERT_EQ(dialog.problemWord, "zzq");
    ActionAdd(s_, dialog);
    EXPECT_EQ(dialog.ends, 1);  // the second zzq is a word now
    EXPECT_EQ(orta_test::ReadBytes(dict), "#LID 30840\r\nzzq\ti\r\n");
    EXPECT_TRUE(Messages().empty());
}

// A word that cannot be kept is told with the reason, and the check goes on.
TEST_F(ControllerTest, AddingToADictionaryThatCannotBeWrittenSaysWhy) {
    RecordingDialog dialog(s_, CheckDialog::kCheckSpelling);
    const std::string dict = dir_.File("mine.dic");
    WriteBytes(dict, "#LID 30840\r\n");
    ASSERT_EQ(chmod(dict.c_str(), 0444), 0);
    WriteBytes(dir_.File("ORTA.INI"), "[ORTA User]\nUserLexFiles=" + dict + "\n");
    s_.UseUserLexFiles(dict.c_str());
    Load(dialog, "zzq cat");
    RunResumeProcedure(s_, dialog);
    ASSERT_EQ(dialog.problemWord, "zzq");
    ActionAdd(s_, dialog);
    EXPECT_EQ(orta_test::ReadBytes(dict), "#LID 30840\r\n");
    const std::vector<std::string> messages = Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Can't add word to user dictionary\ncannot write '" + dict + "': it is read-only");
    EXPECT_EQ(dialog.ends, 1);
}

TEST_F(ControllerTest, NoBlockMeansTheEndAtOnce) {
    EXPECT_EQ(ORTAU_Resume(s_), ORTA_RESULT_END_OF_BLOCK);
    EXPECT_EQ(ORTAU_Skip(s_), 0);
    EXPECT_EQ(ORTAU_Delete(s_), -1);
    EXPECT_LT(ORTAU_Replace(s_), 0);
    EXPECT_EQ(ORTAU_GetCursor(s_), 0u);
    EXPECT_EQ(ORTAU_GetWordCount(s_), 0u);
    EXPECT_STREQ(ORTAU_GetText(s_), "");
    ORTAU_SetText(s_, "one two three");
    EXPECT_EQ(ORTAU_GetWordCount(s_), 3u);
}

}  // namespace

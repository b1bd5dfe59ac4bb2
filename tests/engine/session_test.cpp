// Sessions: the table of 16, options and language, and the identifier check of every entry point.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "engine/engine_int.h"
#include "engine/orta.h"
#include "platform/kernel/named_mutex.h"
#include "support/log_file.h"

namespace {

using orta_test::LogFile;

TEST(Sessions, SlotsAreHandedOutLowestFirstAndReused) {
    LogFile log;
    EXPECT_EQ(ORTA_OpenSession(), 0);
    EXPECT_EQ(ORTA_OpenSession(), 1);
    EXPECT_EQ(ORTA_CloseSession(0), 0);
    EXPECT_EQ(ORTA_OpenSession(), 0);
    EXPECT_EQ(ORTA_CloseSession(1), 0);
    EXPECT_EQ(ORTA_CloseSession(1), ORTA_ERR_BAD_SESSION);
    EXPECT_EQ(log.Lines(), std::vector<std::string>({
                               "ORTA_OpenSession: session opened",
                               "ORTA_OpenSession: session opened",
                               "ORTA_CloseSession: Session 0 closed",
                               "ORTA_OpenSession: session opened",
                               "ORTA_CloseSession: Session 1 closed",
                               "ORTA_CloseSession: bad session id 1",
                           }));
    ORTA_CloseSession(0);
}

TEST(Sessions, SeventeenthOpenFailsAndLeavesTheTableAsItWas) {
    for (int16_t i = 0; i < ORTA_MAX_SESSIONS; ++i)
        ASSERT_EQ(ORTA_OpenSession(), i);
    ASSERT_EQ(ORTA_SetOption(15, SplitWords, 1), 0);
    LogFile log;
    EXPECT_EQ(ORTA_OpenSession(), ORTA_ERR_FAILED);
    EXPECT_EQ(log.Lines(), std::vector<std::string>({"ORTA_OpenSession: too many sessions"}));
    EXPECT_EQ(ORTA_GetOption(15, SplitWords), 1);
    ASSERT_EQ(ORTA_CloseSession(9), 0);
    EXPECT_EQ(ORTA_OpenSession(), 9);
    for (int16_t i = 0; i < ORTA_MAX_SESSIONS; ++i)
        EXPECT_EQ(ORTA_CloseSession(i), 0);
}

TEST(Options, NewSessionHasTheDefaults) {
    const int16_t sid = ORTA_OpenSession();
    ASSERT_GE(sid, 0);
    const uint32_t on[] = {CheckSpelling, CaseSensitive, SplitHyphenatedWords, TypographicalSuggestions,
                           StripPossessives};
    const uint32_t off[] = {
        IgnoreCappedWords, IgnoreMixedCase,     IgnoreMixedDigits,  IgnoreAllCapsWords,   ReportUncappedWords,
        ReportMixedCase,   ReportMixedDigits,   ReportDoubledWords, SplitContractedWords, SplitWords,
        SuggestSplitWords, PhoneticSuggestions, 0x20000u,           0x8000000u,           0x80000000u,
        IgnoreQuantities,  IgnoreAddresses};
    for (uint32_t bit : on)
        EXPECT_EQ(ORTA_GetOption(sid, bit), 1) << std::hex << bit;
    for (uint32_t bit : off)
        EXPECT_EQ(ORTA_GetOption(sid, bit), 0) << std::hex << bit;
    EXPECT_EQ(ORTA_GetOption(sid, LanguageOption), 0x616D);
    EXPECT_EQ(ORTA_GetOption(sid, 0), 0);
    // A new session starts from the defaults, whatever the slot's previous session did.
    ORTA_SetOption(sid, CheckSpelling, 0);
    ORTA_SetOption(sid, LanguageOption, 0x6672);
    ORTA_CloseSession(sid);
    ASSERT_EQ(ORTA_OpenSession(), sid);
    EXPECT_EQ(ORTA_GetOption(sid, CheckSpelling), 1);
    EXPECT_EQ(ORTA_GetOption(sid, LanguageOption), 0x616D);
    ORTA_CloseSession(sid);
}

// Every option the engine interprets has a name, found without case, and back; other bits have none.
TEST(Options, NamesOfTheOptionBits) {
    struct Named {
        uint32_t bit;
        const char *name;
    };
    const Named named[] = {{IgnoreCappedWords, "IgnoreCappedWords"},
                           {StripPossessives, "StripPossessives"},
                           {SplitWords, "SplitWords"},
                           {IgnoreQuantities, "IgnoreQuantities"},
                           {IgnoreAddresses, "IgnoreAddresses"}};
    for (const Named &n : named) {
        EXPECT_STREQ(ORTA_OptionName(n.bit), n.name);
        EXPECT_EQ(ORTA_OptionBit(n.name), n.bit);
        std::string lower = n.name;
        for (char &c : lower)
            c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
        EXPECT_EQ(ORTA_OptionBit(lower.c_str()), n.bit);
    }
    for (uint32_t bit : {0x20000u, 0x8000000u, 0x40000000u, 0x80000000u, 0u})
        EXPECT_EQ(ORTA_OptionName(bit), nullptr) << std::hex << bit;
    EXPECT_EQ(ORTA_OptionBit("IgnoreQuantity"), 0u);
}

TEST(Options, SeveralBitsAtOnceAnswerAndChangeTogether) {
    const int16_t sid = ORTA_OpenSession();
    const uint32_t both = IgnoreCappedWords | IgnoreAllCapsWords;  // 0x9
    EXPECT_EQ(ORTA_SetOption(sid, both, 1), 0);
    EXPECT_EQ(ORTA_GetOption(sid, IgnoreCappedWords), 1);
    EXPECT_EQ(ORTA_GetOption(sid, IgnoreAllCapsWords), 1);
    EXPECT_EQ(ORTA_SetOption(sid, both, 0), 1);
    EXPECT_EQ(ORTA_GetOption(sid, IgnoreCappedWords), 0);
    EXPECT_EQ(ORTA_GetOption(sid, IgnoreAllCapsWords), 0);
    // Any bit set answers 1; clearing a mix clears every bit of it.
    EXPECT_EQ(ORTA_GetOption(sid, IgnoreCappedWords | CheckSpelling), 1);
    EXPECT_EQ(ORTA_SetOption(sid, IgnoreCappedWords | CheckSpelling, 0), 1);
    EXPECT_EQ(ORTA_GetOption(sid, IgnoreCappedWords | CheckSpelling), 0);
    EXPECT_EQ(ORTA_GetOption(sid, CaseSensitive), 1);  // untouched neighbours
    // Any non-zero value sets; the host's field switches above the engine's bits are kept as given.
    EXPECT_EQ(ORTA_SetOption(sid, 0x8020000u, 0x100u), 0);
    EXPECT_EQ(ORTA_GetOption(sid, 0x20000u), 1);
    EXPECT_EQ(ORTA_GetOption(sid, 0x8000000u), 1);
    ORTA_CloseSession(sid);
}

TEST(Options, LanguageIsSixteenBitsSignExtended) {
    const int16_t sid = ORTA_OpenSession();
    EXPECT_EQ(ORTA_SetOption(sid, LanguageOption, 0x7878), 0x616D);
    EXPECT_EQ(ORTA_GetOption(sid, LanguageOption), 0x7878);
    EXPECT_EQ(ORTA_SetOption(sid, LanguageOption, 0x12346672u), 0x7878);  // only the low 16 bits
    EXPECT_EQ(ORTA_GetOption(sid, LanguageOption), 0x6672);
    EXPECT_EQ(ORTA_SetOption(sid, LanguageOption, 0xFFFFu), 0x6672);
    EXPECT_EQ(ORTA_GetOption(sid, LanguageOption), -1);
    // The language is a value, not a bit set: it leaves the option mask alone.
    EXPECT_EQ(ORTA_GetOption(sid, CheckSpelling), 1);
    EXPECT_EQ(ORTA_GetOption(sid, 0x2u), 0);
    ORTA_CloseSession(sid);
}

// The ranking is a value of its own: 0 or 1, each answered with the previous one; any other value is
// refused with one line and leaves the ranking, and the option mask, as they were.
TEST(Options, SuggestionRankingTakesSpecifiedOrBestOnly) {
    LogFile log;
    const int16_t sid = ORTA_OpenSession();
    ASSERT_GE(sid, 0);
    log.Clear();
    EXPECT_EQ(ORTA_GetOption(sid, SuggestionRankingOption), ORTA_RANKING_SPECIFIED);
    struct Case {
        uint32_t value;
        int32_t result;  // the previous ranking, or the refusal
        int32_t after;
    };
    const Case cases[] = {
        {ORTA_RANKING_BEST, ORTA_RANKING_SPECIFIED, ORTA_RANKING_BEST},
        {ORTA_RANKING_BEST, ORTA_RANKING_BEST, ORTA_RANKING_BEST},
        {2, ORTA_ERR_UNSUPPORTED, ORTA_RANKING_BEST},
        {0x101u, ORTA_ERR_UNSUPPORTED, ORTA_RANKING_BEST},  // not cut to a byte
        {ORTA_RANKING_SPECIFIED, ORTA_RANKING_BEST, ORTA_RANKING_SPECIFIED},
        {0xFFFFFFFFu, ORTA_ERR_UNSUPPORTED, ORTA_RANKING_SPECIFIED},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ORTA_SetOption(sid, SuggestionRankingOption, c.value), c.result) << c.value;
        EXPECT_EQ(ORTA_GetOption(sid, SuggestionRankingOption), c.after) << c.value;
    }
    EXPECT_EQ(log.Lines(), std::vector<std::string>({
                               "ORTA_SetOption: unknown suggestion ranking 2",
                               "ORTA_SetOption: unknown suggestion ranking 257",
                               "ORTA_SetOption: unknown suggestion ranking 4294967295",
                           }));
    EXPECT_EQ(ORTA_GetOption(sid, CheckSpelling), 1);
    EXPECT_EQ(ORTA_GetOption(sid, LanguageOption), 0x616D);
    // A new session in the slot starts from the specified ranking.
    ORTA_SetOption(sid, SuggestionRankingOption, ORTA_RANKING_BEST);
    ORTA_CloseSession(sid);
    ASSERT_EQ(ORTA_OpenSession(), sid);
    EXPECT_EQ(ORTA_GetOption(sid, SuggestionRankingOption), ORTA_RANKING_SPECIFIED);
    ORTA_CloseSession(sid);
}

// The session and lexicon entry points check the session first, each with its own log line (the block
// entry points have the same check, with their outputs, in block_test.cpp).
struct EntryPoint {
    const char *name;
    std::function<int32_t(int16_t sid)> call;
};

TEST(IdentifierChecks, BadSessionIdsGiveMinusTwoWithTheEntryPointsLine) {
    const int16_t open = ORTA_OpenSession();  // 0; slot 1 is empty
    ASSERT_EQ(open, 0);
    const EntryPoint entryPoints[] = {
        {"ORTA_CloseSession", [](int16_t s) { return ORTA_CloseSession(s); }},
        {"ORTA_GetOption", [](int16_t s) { return ORTA_GetOption(s, CheckSpelling); }},
        {"ORTA_GetOption", [](int16_t s) { return ORTA_GetOption(s, LanguageOption); }},
        {"ORTA_SetOption", [](int16_t s) { return ORTA_SetOption(s, CheckSpelling, 0); }},
        {"ORTA_SetOption", [](int16_t s) { return ORTA_SetOption(s, LanguageOption, 0x7878); }},
        {"ORTA_CloseLex", [](int16_t s) { return ORTA_CloseLex(s, 0); }},
    };
    for (const EntryPoint &entry : entryPoints) {
        for (int16_t sid : {int16_t(-1), int16_t(16), int16_t(1), int16_t(-32768), int16_t(32767)}) {
            LogFile log;
            EXPECT_EQ(entry.call(sid), ORTA_ERR_BAD_SESSION) << entry.name << " " << sid;
            EXPECT_EQ(log.Lines(), std::vector<std::string>({std::string(entry.name) + ": bad session id " +
                                                             std::to_string(sid)}));
        }
    }
    // The open session was not touched.
    EXPECT_EQ(ORTA_GetOption(0, CheckSpelling), 1);
    EXPECT_EQ(ORTA_GetOption(0, LanguageOption), 0x616D);
    ORTA_CloseSession(open);
}

TEST(IdentifierChecks, BadLexiconIdsGiveMinusSeven) {
    const int16_t sid = ORTA_OpenSession();
    for (int16_t lex : {int16_t(-1), int16_t(32), int16_t(0), int16_t(31)}) {
        LogFile log;
        EXPECT_EQ(ORTA_CloseLex(sid, lex), ORTA_ERR_BAD_LEXICON);
        EXPECT_EQ(log.Lines(),
                  std::vector<std::string>({"ORTA_CloseLex: bad lex id " + std::to_string(lex)}));
    }
    ORTA_CloseSession(sid);
}

// Closing a session closes its blocks (the leak checker of the sanitizer build sees a copy left behind)
// and leaves in-place buffers to their owners.
TEST(Sessions, CloseClosesEveryBlock) {
    const int16_t sid = ORTA_OpenSession();
    char inPlace[] = "kept by its owner";
    char source[] = "copied text";
    ASSERT_EQ(ORTA_OpenBlock(sid, source, 11, 64, 1), 0);
    ASSERT_EQ(ORTA_OpenBlock(sid, inPlace, 17, 18, 0), 1);
    ASSERT_EQ(ORTA_OpenBlock(sid, source, 11, 11, 1), 2);
    LogFile log;
    EXPECT_EQ(ORTA_CloseSession(sid), 0);
    EXPECT_EQ(log.Lines(), std::vector<std::string>({"ORTA_CloseSession: Session 0 closed"}));
    EXPECT_STREQ(inPlace, "kept by its owner");
    EXPECT_EQ(ORTA_CloseBlock(sid, 0), ORTA_ERR_BAD_SESSION);
    // A new session in the same slot starts with no blocks.
    ASSERT_EQ(ORTA_OpenSession(), sid);
    EXPECT_EQ(ORTA_NextBlockWord(sid, 0), ORTA_ERR_BAD_BLOCK);
    ORTA_CloseSession(sid);
}

// Another process holding the session lock only delays opening: after the wait it goes on.
TEST(SessionLock, HeldElsewhereDelaysButNeverRefusesAnOpen) {
    // The engine keeps the name's address: it must outlive the test, and both settings go back after.
    static const std::string name = "ORTA_Mutex_test_" + std::to_string(getpid());
    struct Restore {
        const char *lockName = orta::g_sessionLockName;
        int waitMs = orta::g_sessionLockWaitMs;
        ~Restore() {
            orta::g_sessionLockName = lockName;
            orta::g_sessionLockWaitMs = waitMs;
        }
    } restore;
    orta::g_sessionLockName = name.c_str();
    orta::g_sessionLockWaitMs = 200;
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        orta::kernel::NamedMutex held(name);
        char ok = held.Lock(5000) ? 'y' : 'n';
        if (write(ready[1], &ok, 1) != 1) _exit(1);
        pause();
        _exit(0);
    }
    char ok = 0;
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, 'y');
    orta_test::LogFile log;
    const int16_t sid = ORTA_OpenSession();
    EXPECT_EQ(sid, 0);
    // The log says once who held it.
    EXPECT_EQ(log.Lines(), std::vector<std::string>({"ORTA_OpenSession: gave up waiting for the lock " +
                                                         name + ", held by process " + std::to_string(child),
                                                     "ORTA_OpenSession: session opened"}));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    // With the other holder gone, opening takes the lock and gives it back before it returns.
    const int16_t second = ORTA_OpenSession();
    EXPECT_EQ(second, 1);
    orta::kernel::NamedMutex probe(name);
    EXPECT_TRUE(probe.TryLock());
    probe.Unlock();
    ORTA_CloseSession(second);
    ORTA_CloseSession(sid);
    unlink(orta::kernel::NamedMutex::PathFor(name).c_str());
}

}  // namespace

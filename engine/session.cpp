// The session table of 16 slots, the option interface, and the identifier checks that every engine
// entry point runs before anything else.

#include <stdarg.h>

#include <new>

#include "engine/check_memo.h"
#include "engine/engine_int.h"
#include "engine/orta.h"
#include "engine/session_words.h"
#include "platform/kernel/file.h"
#include "platform/kernel/named_mutex.h"

namespace orta {

namespace {
SessionRecord *g_sessions[ORTA_MAX_SESSIONS];
}

int g_sessionLockWaitMs = 10000;
const char *g_sessionLockName = "ORTA_Mutex";

int16_t Fail(int16_t code, const char *format, ...) {
    va_list args;
    va_start(args, format);
    DebugLogV(format, args);
    va_end(args);
    return code;
}

SessionRecord *CheckSession(const char *entryPoint, int16_t sid) {
    if (sid < 0 || sid >= ORTA_MAX_SESSIONS || !g_sessions[sid]) {
        Fail(ORTA_ERR_BAD_SESSION, "%s: bad session id %hd", entryPoint, sid);
        return nullptr;
    }
    return g_sessions[sid];
}

BlockRecord *CheckBlock(const char *entryPoint, SessionRecord *session, int16_t blk) {
    if (blk < 0 || blk >= ORTA_MAX_BLOCKS || !session->blocks[blk]) {
        Fail(ORTA_ERR_BAD_BLOCK, "%s: bad block id %hd", entryPoint, blk);
        return nullptr;
    }
    return session->blocks[blk];
}

namespace {

// Claims the first empty slot while holding the system-wide lock, so that instances in several
// processes never open sessions at the same moment. A lock that can't be had within the wait is no
// error: opening goes on, since the table itself is private to this process. Returns the slot, or
// ORTA_ERR_FAILED (no empty slot) or ORTA_ERR_NO_MEMORY; the caller logs after the lock is released.
int16_t ClaimSlot() {
    kernel::NamedMutex lock(g_sessionLockName);
    // Said once, naming the holder, so that a slow start can be explained from the log.
    if (lock.valid() && !lock.Lock(g_sessionLockWaitMs))
        DebugLog("ORTA_OpenSession: %s", kernel::LastFileError().c_str());
    for (int16_t slot = 0; slot < ORTA_MAX_SESSIONS; ++slot) {
        if (g_sessions[slot]) continue;
        g_sessions[slot] = new (std::nothrow) SessionRecord();
        return g_sessions[slot] ? slot : ORTA_ERR_NO_MEMORY;
    }
    return ORTA_ERR_FAILED;
}

}  // namespace

}  // namespace orta

using orta::CheckSession;
using orta::Fail;
using orta::SessionRecord;

extern "C" {

int16_t ORTA_OpenSession(void) {
    const int16_t slot = orta::ClaimSlot();
    if (slot == ORTA_ERR_FAILED) return Fail(slot, "ORTA_OpenSession: too many sessions");
    if (slot == ORTA_ERR_NO_MEMORY) return Fail(slot, "ORTA_OpenSession: out of memory");
    DebugLog("ORTA_OpenSession: session opened");
    return slot;
}

int16_t ORTA_CloseSession(int16_t sid) {
    SessionRecord *session = CheckSession("ORTA_CloseSession", sid);
    if (!session) return ORTA_ERR_BAD_SESSION;
    for (int16_t lex = 0; lex < ORTA_MAX_LEXICONS; ++lex)
        if (session->lexicons[lex]) ORTA_CloseLex(sid, lex);
    for (int16_t blk = 0; blk < ORTA_MAX_BLOCKS; ++blk)
        if (session->blocks[blk]) ORTA_CloseBlock(sid, blk);
    orta::FreeSessionWords(session);
    orta::FreeCheckMemo(session);
    delete session;
    orta::g_sessions[sid] = nullptr;
    DebugLog("ORTA_CloseSession: Session %hd closed", sid);
    return 0;
}

int32_t ORTA_GetOption(int16_t sid, uint32_t option) {
    SessionRecord *session = CheckSession("ORTA_GetOption", sid);
    if (!session) return ORTA_ERR_BAD_SESSION;
    if (option == LanguageOption) return session->language;
    if (option == SuggestionRankingOption) return session->ranking;
    return (session->options & option) ? 1 : 0;
}

int32_t ORTA_SetOption(int16_t sid, uint32_t option, uint32_t value) {
    SessionRecord *session = CheckSession("ORTA_SetOption", sid);
    if (!session) return ORTA_ERR_BAD_SESSION;
    if (option == LanguageOption) {
        int32_t previous = session->language;
        session->language = static_cast<int16_t>(value & 0xFFFFu);
        return previous;
    }
    if (option == SuggestionRankingOption) {
        if (value != ORTA_RANKING_SPECIFIED && value != ORTA_RANKING_BEST)
            return Fail(ORTA_ERR_UNSUPPORTED, "ORTA_SetOption: unknown suggestion ranking %lu",
                        static_cast<unsigned long>(value));
        const int32_t previous = session->ranking;
        session->ranking = static_cast<uint8_t>(value);
        // The record of correct words is the Best ranking's alone: leaving it frees the record.
        if (value != ORTA_RANKING_BEST) orta::FreeSessionWords(session);
        return previous;
    }
    int32_t previous = (session->options & option) ? 1 : 0;
    if (value)
        session->options |= option;
    else
        session->options &= ~option;
    return previous;
}

}  // extern "C"

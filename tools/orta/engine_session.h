// An engine session held for the length of one subcommand of the `orta` tool; closing it closes every
// block and lexicon opened in it, on every way out of the command.
#ifndef ORTA_TOOLS_ORTA_ENGINE_SESSION_H
#define ORTA_TOOLS_ORTA_ENGINE_SESSION_H

#include <cstdint>

#include "engine/orta.h"

namespace orta::tool {

class EngineSession {
  public:
    EngineSession() = default;
    ~EngineSession() {
        if (sid_ >= 0) ORTA_CloseSession(sid_);
    }
    EngineSession(const EngineSession &) = delete;
    EngineSession &operator=(const EngineSession &) = delete;

    // ORTA_OpenSession's result: the session id, or a negative result code.
    int16_t Open() {
        sid_ = ORTA_OpenSession();
        return sid_;
    }
    int16_t id() const { return sid_; }

  private:
    int16_t sid_ = -1;
};

}  // namespace orta::tool

#endif

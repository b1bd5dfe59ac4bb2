// Fuzz target for block scanning: arbitrary bytes opened as a block twice in one session, once as the
// engine's own copy and once in place in the caller's buffer, then the same random walk of reads, moves,
// replacements and deletions on both. Every result must be in range and both blocks must agree. The
// input: the options and the room beyond the text, the text, then the steps of the walk to its end.
#include <string.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/orta.h"
#include "fuzz/fuzz_files.h"
#include "fuzz/fuzz_input.h"

namespace {

constexpr size_t kMaxOps = 256;
constexpr int16_t kMaxWordBuffer = 80;  // above the engine's 64 so that cutting by the caller shows
constexpr uint32_t kAllOptionBits = 0x1FFFF | IgnoreQuantities | IgnoreAddresses;
// The bits a step may change: the engine's seventeen, then the two above the host's field bits.
constexpr uint32_t kSwitchable[] = {0x1,
                                    0x2,
                                    0x4,
                                    0x8,
                                    0x10,
                                    0x20,
                                    0x40,
                                    0x80,
                                    0x100,
                                    0x200,
                                    0x400,
                                    0x800,
                                    0x1000,
                                    0x2000,
                                    0x4000,
                                    0x8000,
                                    0x10000,
                                    IgnoreQuantities,
                                    IgnoreAddresses};

using orta_fuzz::Require;

// A heap buffer of exactly n bytes, so that any write or read past it is a sanitizer report.
std::unique_ptr<char[]> Exact(size_t n) {
    return std::unique_ptr<char[]>(new char[n]);
}

struct Info {
    uint32_t length = 0, capacity = 0, cursor = 0, words = 0;
    bool operator==(const Info &o) const {
        return length == o.length && capacity == o.capacity && cursor == o.cursor && words == o.words;
    }
};

Info GetInfo(int16_t sid, int16_t blk, bool count) {
    Info i;
    Require(ORTA_GetBlockInfo(sid, blk, &i.length, &i.capacity, &i.cursor, count ? &i.words : nullptr) == 0);
    Require(i.length <= i.capacity);
    Require(i.cursor <= i.length);
    Require(i.words <= i.length);
    return i;
}

// The walk: one kind of step (0-5, as in the switch below) and what that step takes.
struct Op {
    int kind = 0;
    int16_t size = 0;   // a buffer for the word (read, delete)
    bool none = false;  // delete into no buffer at all
    std::string with;   // the replacement
    int bit = 0;        // the option to change (an index into kSwitchable)
    bool on = false;
};

struct Given {
    uint32_t options = 0;
    uint32_t extra = 0;  // capacity beyond the text
    std::string text;
    std::vector<Op> ops;
};

enum Step { kOpened, kWalked, kReadWord, kChanged, kNoRoom, kOtherKind };

Given Consume(orta_fuzz::Input &in) {
    Given g;
    g.options = in.Int<uint32_t>("options") & kAllOptionBits;
    g.extra = in.Int<uint32_t>("extra", 0, 64);
    g.text = in.String("text", 4096);
    while (g.ops.size() < kMaxOps && in.More("op")) {
        Op op;
        op.kind = in.Int("op", 0, 5);
        if (op.kind == 0 || op.kind == 3) op.size = in.Int<int16_t>("size", 0, kMaxWordBuffer);
        if (op.kind == 3) op.none = op.size == 0 && in.Bool("none");
        if (op.kind == 2) op.with = in.String("with", kMaxWordBuffer);
        if (op.kind == 5) {
            op.bit = in.Int("bit", 0, static_cast<int>(sizeof kSwitchable / sizeof kSwitchable[0]) - 1);
            op.on = in.Bool("on");
        }
        g.ops.push_back(std::move(op));
    }
    return g;
}

void Run(const Given &g, orta_fuzz::Reach *reach) {
    const int16_t sid = ORTA_OpenSession();
    Require(sid >= 0);
    ORTA_SetOption(sid, kAllOptionBits, 0);
    if (g.options) ORTA_SetOption(sid, g.options, 1);
    const std::string &text = g.text;
    const uint32_t length = static_cast<uint32_t>(text.size());
    const uint32_t capacity = length + g.extra;

    // A capacity below the length is refused and leaves no slot taken.
    if (length > 0) {
        std::unique_ptr<char[]> small = Exact(length);
        memcpy(small.get(), text.data(), length);
        Require(ORTA_OpenBlock(sid, small.get(), length, length - 1, 1) == ORTA_ERR_BUFFER_TOO_SMALL);
        Require(ORTA_OpenBlock(sid, small.get(), length, length - 1, 0) == ORTA_ERR_BUFFER_TOO_SMALL);
    }

    // The copy is made from a buffer of length bytes that is gone once the block is open.
    int16_t copied;
    {
        std::unique_ptr<char[]> source = Exact(length);
        memcpy(source.get(), text.data(), length);
        copied = ORTA_OpenBlock(sid, source.get(), length, capacity, 1);
    }
    std::unique_ptr<char[]> buffer = Exact(capacity);
    memcpy(buffer.get(), text.data(), length);
    const int16_t inPlace = ORTA_OpenBlock(sid, buffer.get(), length, capacity, 0);
    Require(copied >= 0 && inPlace >= 0 && copied != inPlace);
    Require(GetInfo(sid, copied, true) == GetInfo(sid, inPlace, true));
    if (length > 0) reach->Got(kOpened);
    if (!g.ops.empty()) reach->Got(kWalked);

    for (const Op &op : g.ops) {
        switch (op.kind) {
            case 0: {  // read the word
                const int16_t n = op.size;
                std::unique_ptr<char[]> a = Exact(n), b = Exact(n);
                const int16_t ra = ORTA_GetBlockWord(sid, copied, a.get(), n);
                const int16_t rb = ORTA_GetBlockWord(sid, inPlace, b.get(), n);
                Require(ra == rb);
                Require(ra == ORTA_ERR_NOT_FOUND || (ra >= 0 && ra <= 255));
                if (ra >= 0 && n > 0) {
                    Require(strnlen(a.get(), n) < static_cast<size_t>(n));
                    Require(strcmp(a.get(), b.get()) == 0);
                    if (a[0] != '\0') reach->Got(kReadWord);
                }
                // The extent: the same for both blocks, at the cursor or after it (a replacement by text
                // that starts with no letter leaves the cursor before the word), inside the text, holding
                // the word.
                uint32_t sa = 0, la = 0, sb = 0, lb = 0;
                const int16_t ka = ORTA_GetBlockWordExtent(sid, copied, &sa, &la);
                Require(ka == ORTA_GetBlockWordExtent(sid, inPlace, &sb, &lb));
                Require((ka == ORTA_ERR_NOT_FOUND) == (ra == ORTA_ERR_NOT_FOUND));
                if (ka >= 0) {
                    Require(ka <= ORTA_WORD_LONG && sa == sb && la == lb);
                    const Info at = GetInfo(sid, inPlace, false);
                    Require(sa >= at.cursor && sa < at.length && la >= 1 && la <= at.length - sa);
                    // A buffer over 64 bytes may also take the final full stop of a 63-character plain
                    // word, which the walk leaves (as a 64-byte read does).
                    const size_t got = n > 0 ? strnlen(a.get(), n) : 0;
                    Require(got <= la + (ka == ORTA_WORD_PLAIN ? 1 : 0));
                    Require(memcmp(a.get(), buffer.get() + sa, got) == 0);
                    if (ka != ORTA_WORD_PLAIN) reach->Got(kOtherKind);
                }
                break;
            }
            case 1: {  // move on
                const int16_t ra = ORTA_NextBlockWord(sid, copied);
                Require(ra == ORTA_NextBlockWord(sid, inPlace));
                Require(ra == 0 || ra == ORTA_ERR_NOT_FOUND);
                break;
            }
            case 2: {  // replace the word with bytes from the input (up to their first NUL)
                const std::string before(buffer.get(), GetInfo(sid, inPlace, false).length);
                const int16_t ra = ORTA_ReplaceBlockWord(sid, copied, op.with.c_str());
                Require(ra == ORTA_ReplaceBlockWord(sid, inPlace, op.with.c_str()));
                Require(ra == 0 || ra == ORTA_ERR_NOT_FOUND || ra == ORTA_ERR_BUFFER_TOO_SMALL);
                const Info after = GetInfo(sid, inPlace, false);
                if (ra == 0) Require(after.length < after.capacity);
                if (ra != 0) Require(std::string(buffer.get(), after.length) == before);
                if (ra == 0) reach->Got(kChanged);
                if (ra == ORTA_ERR_BUFFER_TOO_SMALL) reach->Got(kNoRoom);
                break;
            }
            case 3: {  // delete the word, into a buffer or none
                const int16_t n = op.size;
                std::unique_ptr<char[]> a = Exact(n), b = Exact(n);
                const int32_t ra = ORTA_DelBlockWord(sid, copied, op.none ? nullptr : a.get(), n);
                const int32_t rb = ORTA_DelBlockWord(sid, inPlace, op.none ? nullptr : b.get(), n);
                Require(ra == rb);
                Require(ra == ORTA_ERR_NOT_FOUND || ra >= 0);
                if (ra >= 0 && n > 0) {
                    Require(strnlen(a.get(), n) < static_cast<size_t>(n));
                    Require(strcmp(a.get(), b.get()) == 0);
                }
                if (ra >= 0) reach->Got(kChanged);
                break;
            }
            case 4:  // count the words; the cursor must not move
                Require(GetInfo(sid, copied, true) == GetInfo(sid, inPlace, true));
                break;
            case 5:  // change an option between steps
                ORTA_SetOption(sid, kSwitchable[op.bit], op.on);
                break;
        }
        Require(GetInfo(sid, copied, false) == GetInfo(sid, inPlace, false));
    }

    Require(ORTA_CloseBlock(sid, copied) == 0);
    Require(ORTA_CloseBlock(sid, inPlace) == 0);
    Require(ORTA_CloseSession(sid) == 0);
}

}  // namespace

ORTA_FUZZ_TARGET(block_scan_fuzz, Consume, Run, {"opened a text as two blocks", orta_fuzz::kMainPath},
                 {"walked the blocks", orta_fuzz::kMainPath}, {"read a word", orta_fuzz::kMainPath},
                 {"changed the text", orta_fuzz::kMainPath},
                 {"found no room for a replacement", orta_fuzz::kBranch},
                 {"read a foreign word, an address or a long word", orta_fuzz::kBranch})

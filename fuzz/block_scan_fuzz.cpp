// Fuzz target for block scanning: arbitrary bytes opened as a block twice in one session, once as the
// engine's own copy and once in place in the caller's buffer, then the same random walk of reads, moves,
// replacements and deletions on both. Every result must be in range and both blocks must agree.
#include <fuzzer/FuzzedDataProvider.h>
#include <string.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/orta.h"

namespace {

constexpr int kMaxOps = 256;
constexpr int16_t kMaxWordBuffer = 80;  // above the engine's 64 so that cutting by the caller shows
constexpr uint32_t kAllOptionBits = 0x1FFFF;

void Require(bool ok) {
    if (!ok) abort();
}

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

int16_t Session() {
    static const int16_t sid = ORTA_OpenSession();
    Require(sid >= 0);
    return sid;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzedDataProvider in(data, size);
    const int16_t sid = Session();
    const uint32_t options = in.ConsumeIntegral<uint32_t>() & kAllOptionBits;
    ORTA_SetOption(sid, kAllOptionBits, 0);
    if (options) ORTA_SetOption(sid, options, 1);
    const uint32_t extra = in.ConsumeIntegralInRange<uint32_t>(0, 64);
    const std::string text = in.ConsumeRandomLengthString(4096);
    const uint32_t length = static_cast<uint32_t>(text.size());
    const uint32_t capacity = length + extra;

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

    for (int op = 0; op < kMaxOps && in.remaining_bytes() > 0; ++op) {
        switch (in.ConsumeIntegralInRange(0, 5)) {
            case 0: {  // read the word
                const int16_t n = in.ConsumeIntegralInRange<int16_t>(0, kMaxWordBuffer);
                std::unique_ptr<char[]> a = Exact(n), b = Exact(n);
                const int16_t ra = ORTA_GetBlockWord(sid, copied, a.get(), n);
                const int16_t rb = ORTA_GetBlockWord(sid, inPlace, b.get(), n);
                Require(ra == rb);
                Require(ra == ORTA_ERR_NOT_FOUND || (ra >= 0 && ra <= 255));
                if (ra >= 0 && n > 0) {
                    Require(strnlen(a.get(), n) < static_cast<size_t>(n));
                    Require(strcmp(a.get(), b.get()) == 0);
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
                const std::string with = in.ConsumeRandomLengthString(kMaxWordBuffer);
                const std::string before(buffer.get(), GetInfo(sid, inPlace, false).length);
                const int16_t ra = ORTA_ReplaceBlockWord(sid, copied, with.c_str());
                Require(ra == ORTA_ReplaceBlockWord(sid, inPlace, with.c_str()));
                Require(ra == 0 || ra == ORTA_ERR_NOT_FOUND || ra == ORTA_ERR_BUFFER_TOO_SMALL);
                const Info after = GetInfo(sid, inPlace, false);
                if (ra == 0) Require(after.length < after.capacity);
                if (ra != 0) Require(std::string(buffer.get(), after.length) == before);
                break;
            }
            case 3: {  // delete the word, into a buffer or none
                const int16_t n = in.ConsumeIntegralInRange<int16_t>(0, kMaxWordBuffer);
                const bool none = n == 0 && in.ConsumeBool();
                std::unique_ptr<char[]> a = Exact(n), b = Exact(n);
                const int32_t ra = ORTA_DelBlockWord(sid, copied, none ? nullptr : a.get(), n);
                const int32_t rb = ORTA_DelBlockWord(sid, inPlace, none ? nullptr : b.get(), n);
                Require(ra == rb);
                Require(ra == ORTA_ERR_NOT_FOUND || ra >= 0);
                if (ra >= 0 && n > 0) {
                    Require(strnlen(a.get(), n) < static_cast<size_t>(n));
                    Require(strcmp(a.get(), b.get()) == 0);
                }
                break;
            }
            case 4:  // count the words; the cursor must not move
                Require(GetInfo(sid, copied, true) == GetInfo(sid, inPlace, true));
                break;
            case 5: {  // change an option between steps
                const uint32_t bit = 1u << in.ConsumeIntegralInRange(0, 16);
                ORTA_SetOption(sid, bit, in.ConsumeBool());
                break;
            }
        }
        Require(GetInfo(sid, copied, false) == GetInfo(sid, inPlace, false));
    }

    Require(ORTA_CloseBlock(sid, copied) == 0);
    Require(ORTA_CloseBlock(sid, inPlace) == 0);
    return 0;
}

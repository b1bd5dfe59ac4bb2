// The input of a fuzz target as named values: each target takes its numbers, strings and bytes through
// these calls in one function of its own, which the seed writer (fuzz/seed_layout.h) also runs to lay
// out seeds, so a target's layout is written once. The names cost nothing in a fuzzing build; the replay
// build (ORTA_FUZZ_REPLAY) records them, and what each run reached.
#ifndef ORTA_FUZZ_FUZZ_INPUT_H
#define ORTA_FUZZ_FUZZ_INPUT_H

#include <fuzzer/FuzzedDataProvider.h>
#include <stddef.h>
#include <stdint.h>

#include <limits>
#include <string>
#include <vector>

#ifdef ORTA_FUZZ_REPLAY
#include "fuzz/seed_layout.h"
#endif

namespace orta_fuzz {

// The steps of its run that a target got to, one bit per step in the order of the target's step list.
// Filled by the target; only the replay test reads it.
struct Reach {
    uint32_t steps = 0;
    void Got(int step) { steps |= 1u << step; }
};

// One step of a target: its name, and whether every seed must reach it (the main path) or only the
// seeds laid out for it.
struct Step {
    const char *name;
    bool main;
};
constexpr bool kMainPath = true;
constexpr bool kBranch = false;

// What the data provider gives, under names: numbers from the end of the input, strings and bytes from
// the front, the rest last. The seed writer answers the same calls from the values a seed wants.
class Input {
  public:
    Input(const uint8_t *data, size_t size) : in_(data, size) {}

    template <class T>
    T Int(const char *name, T min, T max) {
#ifdef ORTA_FUZZ_REPLAY
        if (layout_) return layout_->Int<T>(name, min, max);
        return Noted(name, in_.ConsumeIntegralInRange<T>(min, max));
#else
        (void)name;
        return in_.ConsumeIntegralInRange<T>(min, max);
#endif
    }
    // Any value of T.
    template <class T>
    T Int(const char *name) {
        return Int<T>(name, std::numeric_limits<T>::min(), std::numeric_limits<T>::max());
    }
    bool Bool(const char *name) {
        return Int<uint8_t>(name) & 1;
    }
    // How many values of name follow, between min and max: the seed writer gives the number of values
    // its seed has for that name.
    int Count(const char *name, int min, int max) {
#ifdef ORTA_FUZZ_REPLAY
        if (layout_) return layout_->Count(name, min, max);
        return Noted(("#" + std::string(name)).c_str(), in_.ConsumeIntegralInRange<int>(min, max));
#else
        (void)name;
        return in_.ConsumeIntegralInRange<int>(min, max);
#endif
    }
    // Up to max bytes from the front; a backslash doubles as itself, and followed by anything else ends
    // the string.
    std::string String(const char *name, size_t max) {
#ifdef ORTA_FUZZ_REPLAY
        if (layout_) return layout_->String(name, max);
        return Noted(name, in_.ConsumeRandomLengthString(max));
#else
        (void)name;
        return in_.ConsumeRandomLengthString(max);
#endif
    }
    // A length up to max from the end, then that many bytes from the front.
    std::vector<uint8_t> Bytes(const char *name, size_t max) {
#ifdef ORTA_FUZZ_REPLAY
        if (layout_) return layout_->Bytes(name, max);
#endif
        const size_t n = in_.ConsumeIntegralInRange<size_t>(0, max);
        std::vector<uint8_t> bytes = in_.ConsumeBytes<uint8_t>(n);
#ifdef ORTA_FUZZ_REPLAY
        Noted(name, std::string(bytes.begin(), bytes.end()));
#else
        (void)name;
#endif
        return bytes;
    }
    // Everything not taken yet; whatever is taken after it is empty or the least value.
    std::string Rest(const char *name) {
#ifdef ORTA_FUZZ_REPLAY
        if (layout_) return layout_->Rest(name);
        return Noted(name, in_.ConsumeRemainingBytesAsString());
#else
        (void)name;
        return in_.ConsumeRemainingBytesAsString();
#endif
    }
    // Whether bytes are left, for a loop that takes values of name until they run out: the seed writer
    // answers whether its seed has more values of name.
    bool More(const char *name) {
#ifdef ORTA_FUZZ_REPLAY
        if (layout_) return layout_->More(name);
#endif
        (void)name;
        return in_.remaining_bytes() > 0;
    }

#ifdef ORTA_FUZZ_REPLAY
    // Takes values from layout instead of bytes: each call lays out the bytes that give its value.
    explicit Input(SeedLayout *layout) : in_(nullptr, 0), layout_(layout) {}
    // Records every value taken from the bytes, under its name.
    void Record(Transcript *taken) {
        taken_ = taken;
    }
#endif

  private:
    FuzzedDataProvider in_;
#ifdef ORTA_FUZZ_REPLAY
    template <class T>
    T Noted(const char *name, T value) {
        if (taken_) taken_->push_back({name, std::to_string(value)});
        return value;
    }
    std::string Noted(const char *name, std::string value) {
        if (taken_) taken_->push_back({name, value});
        return value;
    }
    SeedLayout *layout_ = nullptr;
    Transcript *taken_ = nullptr;
#endif
};

#ifdef ORTA_FUZZ_REPLAY
// Adds a target to the ones the replay test and the seed writer know (fuzz/replay.h); play takes the
// input and runs the target's checks on it, take only takes the input.
bool AddTarget(const char *name, std::vector<Step> steps, Reach (*play)(Input &), void (*take)(Input &));
#endif

}  // namespace orta_fuzz

// Ends a target's source: given its consumption (a function from Input & to what the target takes) and
// its run (taking that and a Reach *), the fuzzing entry point, or in the replay build the target's
// entry in the replay test's table; the steps are the target's Step list, in the order of its bits.
#ifdef ORTA_FUZZ_REPLAY
#define ORTA_FUZZ_TARGET(target, consume, run, ...) \
    namespace {                                     \
    const bool kTargetAdded = orta_fuzz::AddTarget( \
        #target, {__VA_ARGS__},                     \
        [](orta_fuzz::Input &in) {                  \
            orta_fuzz::Reach reach;                 \
            run(consume(in), &reach);               \
            return reach;                           \
        },                                          \
        [](orta_fuzz::Input &in) { consume(in); }); \
    }
#else
#define ORTA_FUZZ_TARGET(target, consume, run, ...)                           \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) { \
        orta_fuzz::Input in(data, size);                                      \
        orta_fuzz::Reach reach;                                               \
        run(consume(in), &reach);                                             \
        return 0;                                                             \
    }
#endif

#endif

// The seed writer's byte layout, mirroring how the data provider takes its input: numbers from the end
// (each in as many bytes as its range needs, its high byte last in the file), strings from the front
// until a backslash that is not doubled, the rest from what lies between.
#include "fuzz/seed_layout.h"

#include <algorithm>

namespace orta_fuzz {

namespace {

// What ends a string shorter than its limit: a backslash and a byte that is not one.
constexpr char kStringEnd[] = "\\ ";

}  // namespace

SeedValues &SeedValues::Number(const std::string &name, long long value) {
    values_[name].push_back({false, value, {}});
    return *this;
}

SeedValues &SeedValues::Numbers(const std::string &name, std::initializer_list<long long> values) {
    for (long long v : values)
        Number(name, v);
    return *this;
}

SeedValues &SeedValues::Text(const std::string &name, std::string value) {
    values_[name].push_back({true, 0, std::move(value)});
    return *this;
}

SeedValues &SeedValues::Texts(const std::string &name, std::initializer_list<std::string> values) {
    for (const std::string &v : values)
        Text(name, v);
    return *this;
}

// Keeps the first error only, as the layout goes on with substitute values after one and later
// errors may just follow from it.
void SeedLayout::Fail(const std::string &error) {
    if (error_.empty()) error_ = error;
}

// Gives the next unused value of name, or null. A name the seed lacks is no error and the caller
// falls back to its least value; a name that runs out of values, or holds the wrong kind, is one.
const SeedValues::Value *SeedLayout::Next(const char *name, bool text) {
    const auto it = values_.values().find(name);
    if (it == values_.values().end()) return nullptr;
    size_t &used = used_[name];
    if (used == it->second.size()) {
        Fail(std::string(name) + ": the target takes more than the " + std::to_string(used) +
             " values the seed gives");
        return nullptr;
    }
    // Counted as used before its kind is checked, so a mismatch is not reported again as a value
    // never taken.
    const SeedValues::Value &v = it->second[used++];
    if (v.isText != text) {
        Fail(std::string(name) + ": the seed gives " + (v.isText ? "a text" : "a number") +
             " where the target takes " + (text ? "a text" : "a number"));
        return nullptr;
    }
    return &v;
}

bool SeedLayout::NextNumber(const char *name, long long *value) {
    const SeedValues::Value *v = Next(name, false);
    if (v) *value = v->number;
    return v != nullptr;
}

std::string SeedLayout::NextText(const char *name) {
    const SeedValues::Value *v = Next(name, true);
    std::string text = v ? v->text : std::string();
    // Once the rest is taken the provider has no bytes left, so only an empty text can be given
    // back. Rest sets rested_ after its own call here, so its text passes.
    if (rested_ && !text.empty()) {
        Fail(std::string(name) + ": a text the target takes after the rest, which is always empty");
        text.clear();
    }
    return text;
}

// Lays out offset, the distance from the least value, in the width that range needs. After the
// rest it writes nothing, and notLeast tells whether the seed wanted something other than the
// least value.
void SeedLayout::PutNumber(const char *name, uint64_t range, size_t size, uint64_t offset, bool notLeast) {
    if (rested_) {
        if (notLeast)
            Fail(std::string(name) + ": a number the target takes after the rest, which is always its least");
        return;
    }
    size_t bytes = 0;
    // A range of 0 needs no byte, 255 needs one and 256 needs two. Testing bytes < size first also
    // keeps the shift below 64 bits for an eight-byte type.
    while (bytes < size && (range >> (8 * bytes)) > 0)
        ++bytes;
    // High byte first, because the provider shifts up what it has before adding the next byte from
    // the end. Offset 0x0102 in two bytes is pushed as 01, 02, and Finish reverses end_, so the
    // file ends in 02, 01.
    for (size_t i = bytes; i-- > 0;)
        end_.push_back(static_cast<uint8_t>(offset >> (8 * i)));
}

// Answers with the values of name not used yet and uses none of them; the calls that follow do.
// With three left and limits 0 to 8 it gives 3. A name the seed lacks counts as 0, which is an
// error if min is higher.
int SeedLayout::Count(const char *name, int min, int max) {
    const auto it = values_.values().find(name);
    const size_t left = it == values_.values().end() ? 0 : it->second.size() - used_[name];
    int count = static_cast<int>(std::min<size_t>(left, static_cast<size_t>(max)));
    if (left > static_cast<size_t>(max) || count < min) {
        Fail(std::string(name) + ": the seed gives " + std::to_string(left) +
             " values where the target takes " + std::to_string(min) + " to " + std::to_string(max));
        // Even after an error the target gets a count within its limits, so its consumption can
        // run to the end.
        count = std::max(count, min);
    }
    PutNumber(name, static_cast<uint64_t>(max) - static_cast<uint64_t>(min), sizeof(int),
              static_cast<uint64_t>(count) - static_cast<uint64_t>(min), count != min);
    // With no bytes left the provider gives the least value, so the answer must be that too.
    if (rested_) count = min;
    taken_.push_back({"#" + std::string(name), std::to_string(count)});
    return count;
}

std::string SeedLayout::String(const char *name, size_t max) {
    std::string text = NextText(name);
    if (text.size() > max) {
        Fail(std::string(name) + ": a string of " + std::to_string(text.size()) +
             " bytes where the target takes " + std::to_string(max) + " at most");
        // Cut to the limit so the target never sees a longer string than the provider could give;
        // the error is already kept.
        text.resize(max);
    }
    if (!rested_) {
        // The limit counts characters after decoding, so doubled backslashes do not use it up: a
        // three-character text with one backslash takes four bytes here and still fits a limit of
        // 3.
        for (char c : text) {
            front_ += c;
            if (c == '\\') front_ += c;
        }
        // A string of the full length ends there; a mark after it would be the next value's bytes.
        if (text.size() < max) front_ += kStringEnd;
    }
    taken_.push_back({name, text});
    return text;
}

std::vector<uint8_t> SeedLayout::Bytes(const char *name, size_t max) {
    std::string text = NextText(name);
    if (text.size() > max) {
        Fail(std::string(name) + ": " + std::to_string(text.size()) + " bytes where the target takes " +
             std::to_string(max) + " at most");
        text.resize(max);
    }
    // The length goes with the numbers at the end and the bytes go to the front as they are, with
    // no doubling or end mark. Passing false for notLeast is enough: after the rest, NextText has
    // already refused a text that is not empty, so the length is 0.
    PutNumber(name, max, sizeof(size_t), text.size(), false);
    front_ += text;
    // One entry without the length, as Input::Bytes notes it, so that both transcripts compare
    // equal.
    taken_.push_back({name, text});
    return std::vector<uint8_t>(text.begin(), text.end());
}

std::string SeedLayout::Rest(const char *name) {
    const std::string text = NextText(name);
    rest_ += text;
    // From here on numbers are the least and texts are empty, as nothing is left to read; a second
    // Rest gives an empty text as well.
    rested_ = true;
    taken_.push_back({name, text});
    return text;
}

// Looks the use count up with find, since indexing used_ would add an entry and this method is
// const. It is false for a name the seed lacks, which ends the target's loop at once.
bool SeedLayout::More(const char *name) const {
    if (rested_) return false;
    const auto it = values_.values().find(name);
    if (it == values_.values().end()) return false;
    const auto used = used_.find(name);
    return (used == used_.end() ? 0 : used->second) < it->second.size();
}

// Call it once the target has taken its input: values still unused then are an error, reported
// only if no earlier one was kept. On failure bytes is left untouched.
bool SeedLayout::Finish(std::string *bytes, std::string *error) const {
    std::string problem = error_;
    for (const auto &[name, values] : values_.values()) {
        const auto used = used_.find(name);
        const size_t n = used == used_.end() ? 0 : used->second;
        if (problem.empty() && n < values.size())
            problem = name + ": the seed gives " + std::to_string(values.size()) +
                      " values and the target takes " + std::to_string(n);
    }
    if (!problem.empty()) {
        *error = problem;
        return false;
    }
    *bytes = front_ + rest_ + std::string(end_.rbegin(), end_.rend());
    return true;
}

}  // namespace orta_fuzz

// Lays out a fuzz seed: given the value a seed wants each named call of a target's consumption to
// return, writes the bytes from which the data provider gives exactly those values (numbers at the end
// with the first one taken last, strings at the front with their backslashes doubled and a backslash and
// one more byte after each, the rest in between). Part of the replay build only (fuzz/replay.h).
#ifndef ORTA_FUZZ_SEED_LAYOUT_H
#define ORTA_FUZZ_SEED_LAYOUT_H

#include <stddef.h>
#include <stdint.h>

#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace orta_fuzz {

// The values a run took, in order: each name with its value as text (numbers in decimal, counts under
// "#" and the name counted).
using Transcript = std::vector<std::pair<std::string, std::string>>;

// What a seed wants the calls of each name to return, in the order they are made. A name the seed does
// not give gets the least number or an empty text, so that a value a target starts taking later does
// not break the seeds that do not care about it.
class SeedValues {
  public:
    struct Value {
        bool isText;
        long long number;
        std::string text;
    };
    SeedValues &Number(const std::string &name, long long value);
    SeedValues &Numbers(const std::string &name, std::initializer_list<long long> values);
    SeedValues &Text(const std::string &name, std::string value);  // for String, Bytes and Rest
    SeedValues &Texts(const std::string &name, std::initializer_list<std::string> values);
    const std::map<std::string, std::vector<Value>> &values() const { return values_; }

  private:
    std::map<std::string, std::vector<Value>> values_;
};

// Answers the calls of orta_fuzz::Input from a seed's values and lays out the bytes behind each answer.
// A value the target cannot take (out of its range, too long, a text where it takes a number, given
// after the rest or never taken at all) is an error that Finish reports.
class SeedLayout {
  public:
    explicit SeedLayout(const SeedValues &values) : values_(values) {}

    template <class T>
    T Int(const char *name, T min, T max) {
        T value = min;
        long long wanted = 0;
        if (NextNumber(name, &wanted)) {
            if (std::in_range<T>(wanted) && static_cast<T>(wanted) >= min && static_cast<T>(wanted) <= max)
                value = static_cast<T>(wanted);
            else
                Fail(std::string(name) + ": " + std::to_string(wanted) + " is outside " +
                     std::to_string(min) + " to " + std::to_string(max));
        }
        // The provider's arithmetic: an offset from min, in as many bytes as the range needs.
        PutNumber(name, static_cast<uint64_t>(max) - static_cast<uint64_t>(min), sizeof(T),
                  static_cast<uint64_t>(value) - static_cast<uint64_t>(min), value != min);
        if (rested_) value = min;
        taken_.push_back({name, std::to_string(value)});
        return value;
    }
    int Count(const char *name, int min, int max);
    std::string String(const char *name, size_t max);
    std::vector<uint8_t> Bytes(const char *name, size_t max);
    std::string Rest(const char *name);
    bool More(const char *name) const;

    // After the target took its input: the seed's bytes, or false with the first error.
    bool Finish(std::string *bytes, std::string *error) const;
    // The values handed out, as orta_fuzz::Input records them when it reads the bytes.
    const Transcript &taken() const { return taken_; }

  private:
    const SeedValues::Value *Next(const char *name, bool text);
    bool NextNumber(const char *name, long long *value);
    std::string NextText(const char *name);
    void PutNumber(const char *name, uint64_t range, size_t size, uint64_t offset, bool notLeast);
    void Fail(const std::string &error);

    SeedValues values_;
    std::map<std::string, size_t> used_;  // values taken of each name
    std::string front_, rest_;
    std::vector<uint8_t> end_;  // the bytes taken from the end, in the order they are taken
    bool rested_ = false;
    std::string error_;
    Transcript taken_;
};

}  // namespace orta_fuzz

#endif

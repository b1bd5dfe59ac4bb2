// The table of fuzz targets in the replay build, and laying out or replaying a seed through one of them.
#include "fuzz/replay.h"

namespace orta_fuzz {

namespace {

// A function-local static, because targets add themselves from static initializers in other source
// files, whose order is not fixed: the first call builds the table, whichever file makes it.
std::vector<Target> &Table() {
    static std::vector<Target> targets;
    return targets;
}

}  // namespace

// Returns true so that ORTA_FUZZ_TARGET can make the call as the initializer of a constant, before
// main runs.
bool AddTarget(const char *name, std::vector<Step> steps, Reach (*play)(Input &), void (*take)(Input &)) {
    Table().push_back({name, std::move(steps), play, take});
    return true;
}

const std::vector<Target> &Targets() {
    return Table();
}

// The pointer goes into the table's vector, so a later AddTarget may leave it dangling.
const Target *FindTarget(const std::string &name) {
    for (const Target &t : Table())
        if (t.name == name) return &t;
    return nullptr;
}

uint32_t MainPath(const Target &target) {
    uint32_t bits = 0;
    // Bit i is the step at index i, the numbering Reach::Got uses: steps {main, main, branch} give
    // 3.
    for (size_t i = 0; i < target.steps.size(); ++i)
        if (target.steps[i].main) bits |= 1u << i;
    return bits;
}

uint32_t StepBit(const Target &target, const std::string &step) {
    for (size_t i = 0; i < target.steps.size(); ++i)
        if (step == target.steps[i].name) return 1u << i;
    return 0;
}

std::string StepNames(const Target &target, uint32_t bits) {
    std::string names;
    for (size_t i = 0; i < target.steps.size(); ++i) {
        if (!(bits & (1u << i))) continue;
        if (!names.empty()) names += ", ";
        names += target.steps[i].name;
    }
    return names;
}

bool LaySeed(const Seed &seed, std::string *bytes, Transcript *taken, std::string *error) {
    const Target *target = FindTarget(seed.target);
    if (!target) {
        *error = "no fuzz target " + seed.target;
        return false;
    }
    SeedLayout layout(seed.values);
    Input in(&layout);
    // Only the consumption runs, without the target's checks; it has to come before Finish, which
    // reports values left untaken.
    target->take(in);
    if (!layout.Finish(bytes, error)) {
        *error = seed.target + "/" + seed.file + ": " + *error;
        return false;
    }
    *taken = layout.taken();
    return true;
}

Reach Replay(const Target &target, const std::string &bytes, Transcript *taken) {
    Input in(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
    // Has to precede play, since values are noted as they are taken; with a null transcript
    // nothing is noted.
    in.Record(taken);
    return target.play(in);
}

}  // namespace orta_fuzz

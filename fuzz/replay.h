// The fuzz targets built with the normal compilers (ORTA_FUZZ_REPLAY): the table of targets that their
// sources add themselves to, the seeds laid out for them (fuzz/seeds.cpp), and running a seed through
// a target. The seed generator (fuzz/make_seeds.cpp) and the replay test (tests/fuzz/) are built on it.
#ifndef ORTA_FUZZ_REPLAY_H
#define ORTA_FUZZ_REPLAY_H

#include <stdint.h>

#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "fuzz/seed_layout.h"

namespace orta_fuzz {

struct Target {
    std::string name;  // the fuzz target's program, source and seed folder (fuzz/corpus/<name>/)
    std::vector<Step> steps;
    Reach (*play)(Input &in);  // takes the input and runs the target's checks on it
    void (*take)(Input &in);   // only takes the input
};

// Every target linked in, by name.
const std::vector<Target> &Targets();
const Target *FindTarget(const std::string &name);

// The bits of the target's main path, of the steps named (0 for a name it does not have), and the names
// of the steps in bits, joined by ", ".
uint32_t MainPath(const Target &target);
uint32_t StepBit(const Target &target, const std::string &step);
std::string StepNames(const Target &target, uint32_t bits);

// A seed the generator writes into fuzz/corpus/<target>/<file>: the values it wants the target to take,
// and the steps beyond the main path that it is there to reach.
struct Seed {
    std::string target;
    std::string file;
    SeedValues values;
    std::vector<std::string> reaches;
};
const std::vector<Seed> &Seeds();

// The seed's bytes, laid out by running the target's own consumption over the seed's values, and the
// values handed out; false with the reason when the seed does not fit the target.
bool LaySeed(const Seed &seed, std::string *bytes, Transcript *taken, std::string *error);

// Runs bytes through the target as a fuzzing run does: what it reached, and the values it took.
Reach Replay(const Target &target, const std::string &bytes, Transcript *taken);

}  // namespace orta_fuzz

#endif

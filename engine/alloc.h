// The one allocation function behind the engine's own blocks of memory that it can do without (grown
// arrays, text blocks, candidate lists, lexicon entries and segments), with the switch that lets tests
// make any of them fail on purpose, the way the file layer's fault switches fail a file step.
#ifndef ORTA_ENGINE_ALLOC_H
#define ORTA_ENGINE_ALLOC_H

#include <stddef.h>

namespace orta {

// malloc, unless the switch says this allocation fails: then null, as from a system out of memory.
// Blocks from it are freed with free().
void *EngineAlloc(size_t bytes);
// Counts one allocation against the switch; true when it must fail. For the few allocations made with
// new (std::nothrow), which ask this before allocating.
bool AllocationFails();

// ---- Switch (tests only) -----------------------------------------------------------------------------

// Makes the next `count` allocations fail, after `after` further ones have succeeded.
void FailAllocations(int after, int count = 1);
// Turns the switch off.
void ClearAllocationFaults();

}  // namespace orta

#endif

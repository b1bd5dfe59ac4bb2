// The engine's allocation function and its test switch.

#include "engine/alloc.h"

#include <stdlib.h>

namespace orta {

namespace {

int g_succeedFirst = -1;  // allocations that still succeed before the failures; -1: switch off
int g_failCount = 0;      // failures still to come once g_succeedFirst reaches 0

}  // namespace

bool AllocationFails() {
    if (g_succeedFirst < 0) return false;
    if (g_succeedFirst > 0) {
        --g_succeedFirst;
        return false;
    }
    if (--g_failCount <= 0) g_succeedFirst = -1;
    return true;
}

void *EngineAlloc(size_t bytes) {
    return AllocationFails() ? nullptr : malloc(bytes);
}

void FailAllocations(int after, int count) {
    if (count <= 0) {
        ClearAllocationFaults();
        return;
    }
    g_succeedFirst = after < 0 ? 0 : after;
    g_failCount = count;
}

void ClearAllocationFaults() {
    g_succeedFirst = -1;
    g_failCount = 0;
}

}  // namespace orta

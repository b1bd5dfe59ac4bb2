// The shared growable array. Sizes are worked out in 64 bits, so that a request whose size in bytes
// does not fit is an allocation failure rather than a small block that the caller would overrun.

#include "engine/grow_array.h"

#include <stdlib.h>
#include <string.h>

#include "engine/alloc.h"
#include "engine/orta.h"

extern "C" {

int16_t GrowArray_MakeRoom(GrowArray *array, uint32_t n) {
    if (array->capacity >= n) return 0;
    const uint64_t elements = static_cast<uint64_t>(array->growth) + n;
    const uint64_t bytes = elements * array->elementSize;
    void *block = nullptr;
    if (elements <= UINT32_MAX && bytes / array->elementSize == elements && bytes <= SIZE_MAX / 2)
        block = orta::EngineAlloc(bytes > 0 ? static_cast<size_t>(bytes) : 1);
    if (!block) {
        DebugLog("out of memory");
        return ORTA_ERR_NO_MEMORY;
    }
    if (array->data) {
        memcpy(block, array->data, static_cast<size_t>(array->capacity) * array->elementSize);
        free(array->data);
    }
    array->data = block;
    array->capacity = static_cast<uint32_t>(elements);
    return 0;
}

int16_t GrowArray_Create(GrowArray *array, uint32_t elementSize, uint32_t initial, uint32_t growth) {
    array->data = nullptr;
    array->elementSize = elementSize > 0 ? elementSize : 1;
    array->capacity = 0;
    array->growth = growth;
    return GrowArray_MakeRoom(array, initial);
}

void GrowArray_Release(GrowArray *array) {
    free(array->data);
    array->data = nullptr;
    array->capacity = 0;
}

void *GrowArray_At(const GrowArray *array, uint32_t i) {
    return static_cast<char *>(array->data) + static_cast<size_t>(i) * array->elementSize;
}

}  // extern "C"

/* A growable array of fixed-size elements, shared by the text lexicons, the spell state and the check
 * controller. The owner keeps the count in use; the array only knows its capacity. Making room for n
 * elements does nothing when the capacity is at least n, and otherwise moves the elements into a new
 * block of growth + n elements, so that growing one at a time reallocates once every `growth` elements.
 * Elements are moved with memcpy: only trivially copyable elements belong here.
 */
#ifndef ORTA_ENGINE_GROW_ARRAY_H
#define ORTA_ENGINE_GROW_ARRAY_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct GrowArray {
    void *data;
    uint32_t elementSize;
    uint32_t capacity; /* in elements */
    uint32_t growth;
} GrowArray;

/* Sets the array up and makes room for initial elements. 0, or ORTA_ERR_NO_MEMORY (logged as
 * "out of memory"; the array is then empty with capacity 0, and may be released or grown later). */
int16_t GrowArray_Create(GrowArray *array, uint32_t elementSize, uint32_t initial, uint32_t growth);

/* Makes room for n elements. 0, or ORTA_ERR_NO_MEMORY (logged as "out of memory"), in which case the
 * array keeps its old block and capacity. */
int16_t GrowArray_MakeRoom(GrowArray *array, uint32_t n);

/* Frees the block; the capacity becomes 0. */
void GrowArray_Release(GrowArray *array);

/* The address of element i (no bounds check: i must be below the capacity). */
void *GrowArray_At(const GrowArray *array, uint32_t i);

#ifdef __cplusplus
}
#endif

#endif /* ORTA_ENGINE_GROW_ARRAY_H */

// Internal to the engine: copying the bytes of one word. Checking copies each word of a text three
// times (out of the text, into its working form, into the other word), and a call of the library's
// copy costs more than the copy of a few bytes; these moves are whole 8- and 4-byte pieces in line.
#ifndef ORTA_ENGINE_SHORT_COPY_H
#define ORTA_ENGINE_SHORT_COPY_H

#include <stddef.h>
#include <string.h>

namespace orta {

// Copies n bytes from src to dst, which do not overlap. Reads and writes only those n bytes.
inline void CopyShort(char *dst, const char *src, size_t n) {
    if (n >= 8) {
        size_t i = 0;
        for (; i + 8 <= n; i += 8)
            memcpy(dst + i, src + i, 8);
        // The last piece ends at n and may cover bytes already copied.
        if (i < n) memcpy(dst + n - 8, src + n - 8, 8);
    } else if (n >= 4) {
        memcpy(dst, src, 4);
        memcpy(dst + n - 4, src + n - 4, 4);
    } else {
        for (size_t i = 0; i < n; ++i)
            dst[i] = src[i];
    }
}

}  // namespace orta

#endif  // ORTA_ENGINE_SHORT_COPY_H

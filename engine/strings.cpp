// Bounded string functions of the engine. Every writer takes the full size of its destination and
// never writes past it, terminator included; a size of 0 writes nothing at all.

#include <stdlib.h>
#include <string.h>

#include "engine/alloc.h"
#include "engine/orta_chars.h"

extern "C" {

void StrCopy(char *dst, const char *src, size_t size) {
    if (size == 0) return;
    size_t n = 0;
    while (n + 1 < size && src[n]) {
        dst[n] = src[n];
        ++n;
    }
    dst[n] = '\0';
}

void StrCopyCount(char *dst, const char *src, size_t count, size_t size) {
    if (size == 0) return;
    size_t n = 0;
    while (n < count && n + 1 < size && src[n]) {
        dst[n] = src[n];
        ++n;
    }
    dst[n] = '\0';
}

void StrAppend(char *dst, const char *src, size_t size) {
    if (size == 0) return;
    size_t n = strnlen(dst, size);
    if (n >= size) return;  // not terminated within size: nothing may be appended safely
    StrCopy(dst + n, src, size - n);
}

void StrAppendChar(char *dst, char c, size_t size) {
    if (size == 0) return;
    size_t n = strnlen(dst, size);
    if (n + 2 > size) return;
    dst[n] = c;
    dst[n + 1] = '\0';
}

size_t StrLength(const char *s) {
    return strlen(s);
}

char *StrDuplicate(const char *s) {
    size_t n = strlen(s) + 1;
    char *copy = static_cast<char *>(orta::EngineAlloc(n));
    if (copy) memcpy(copy, s, n);
    return copy;
}

const char *StrFindChar(const char *s, char c) {
    for (; *s; ++s)
        if (*s == c) return s;
    return nullptr;
}

const char *StrFindLastChar(const char *s, char c) {
    const char *found = nullptr;
    for (; *s; ++s)
        if (*s == c) found = s;
    return found;
}

void FormatDecimal(int32_t value, char *dst, size_t size) {
    if (size == 0) return;
    char digits[12];
    size_t n = 0;
    // Work on the magnitude as unsigned so that the most negative value has one too.
    uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    do {
        digits[n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    size_t out = 0;
    if (value < 0 && out + 1 < size) dst[out++] = '-';
    while (n > 0 && out + 1 < size)
        dst[out++] = digits[--n];
    dst[out] = '\0';
}

int32_t ParseDecimal(const char *s) {
    bool negative = false;
    if (*s == '-') {
        negative = true;
        ++s;
    }
    uint32_t value = 0;
    for (; *s >= '0' && *s <= '9'; ++s)
        value = value * 10u + static_cast<uint32_t>(*s - '0');
    if (negative) value = 0u - value;
    return static_cast<int32_t>(value);
}

}  // extern "C"

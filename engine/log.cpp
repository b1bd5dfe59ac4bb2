// The diagnostic log: two writers (engine and host layer) with one line format, each with its own file
// name. Every line opens and closes the file, so it is on disk when the call returns and the file may be
// moved or removed between lines. A log that cannot be written loses the line and tells nobody.

#include <stdarg.h>
#include <stdio.h>
#include <time.h>

#include "engine/engine_int.h"
#include "engine/orta.h"
#include "engine/orta_chars.h"

namespace {

// Sizes of the two file names, terminator included.
constexpr size_t kEngineLogNameSize = 516;
constexpr size_t kHostLogNameSize = 260;
// The source of the version number.
constexpr const char kRevisionText[] = "$Revision: 12 $";
constexpr int16_t kVersionBufferSize = 20;

char g_engineLogName[kEngineLogNameSize];
char g_hostLogName[kHostLogNameSize];

void WriteLine(const char *fileName, const char *format, va_list args) {
    time_t now = time(nullptr);
    struct tm local;
    if (!localtime_r(&now, &local)) return;
    if (fileName[0] == '\0') return;
    FILE *file = fopen(fileName, "a");
    if (!file) return;
    fprintf(file, "%02d:%02d:%02d ", local.tm_hour, local.tm_min, local.tm_sec);
    vfprintf(file, format, args);
    fputc('\n', file);
    fclose(file);
}

}  // namespace

void orta::DebugLogV(const char *format, va_list args) {
    WriteLine(g_engineLogName, format, args);
}

extern "C" {

void DebugLog(const char *format, ...) {
    va_list args;
    va_start(args, format);
    WriteLine(g_engineLogName, format, args);
    va_end(args);
}

void DebugLogU(const char *format, ...) {
    va_list args;
    va_start(args, format);
    WriteLine(g_hostLogName, format, args);
    va_end(args);
}

void SetDebugFile(const char *name) {
    StrCopy(g_engineLogName, name ? name : "", sizeof g_engineLogName);
    if (g_engineLogName[0] == '\0') return;
    time_t now = time(nullptr);
    char calendar[26];  // the ctime form: weekday, month, day, time, year and a newline
    if (!ctime_r(&now, calendar)) calendar[0] = '\0';
    DebugLog("Debugging started at %s", calendar);
    char version[kVersionBufferSize];
    GetVersionText(version, sizeof version);
    DebugLog("ORTA version: %s", version);
}

void SetDebugFileU(const char *name) {
    StrCopy(g_hostLogName, name ? name : "", sizeof g_hostLogName);
}

void GetVersionText(char *buffer, int16_t size) {
    if (!buffer || size <= 0) return;
    char work[80];
    StrCopy(work, kRevisionText, sizeof work);
    const char *first = StrFindChar(work, ' ');
    if (!first) {
        StrCopy(buffer, kRevisionText, static_cast<size_t>(size));
        buffer[size - 1] = '\0';
        return;
    }
    char *second = const_cast<char *>(StrFindChar(first + 1, ' '));
    if (second) *second = '\0';
    StrCopy(buffer, first + 1, static_cast<size_t>(size));
    buffer[size - 1] = '\0';
}

}  // extern "C"

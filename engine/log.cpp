// The diagnostic log: two writers (engine and host layer) with one line format, each with its own file
// name. Every line opens and closes the file, so it is on disk when the call returns and the file may be
// moved or removed between lines. A log that cannot be written loses the line and tells nobody.

#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <string>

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
    // The whole line is formed first and goes out in one append, so that lines of several processes
    // sharing the file interleave whole.
    char stamp[16];
    snprintf(stamp, sizeof stamp, "%02d:%02d:%02d ", local.tm_hour, local.tm_min, local.tm_sec);
    va_list copy;
    va_copy(copy, args);
    char small[512];
    const int length = vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (length < 0) return;
    std::string line = stamp;
    if (static_cast<size_t>(length) < sizeof small) {
        line.append(small, static_cast<size_t>(length));
    } else {
        std::string message(static_cast<size_t>(length) + 1, '\0');
        vsnprintf(message.data(), message.size(), format, args);
        line.append(message.data(), static_cast<size_t>(length));
    }
    line += '\n';
    // Non-blocking, and only into a regular file: a log named after a pipe or a device must never
    // stall the caller.
    int fd = open(fileName, O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) return;
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        if (write(fd, line.data(), line.size()) < 0) {
            // lost silently: the log never reports its own failures
        }
    }
    close(fd);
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

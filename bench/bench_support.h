// What the benchmark programs share: a clock in seconds and where the built American English
// dictionary is ($ORTA_DICTS, else the dicts folder of the build the program belongs to).
#ifndef ORTA_BENCH_BENCH_SUPPORT_H
#define ORTA_BENCH_BENCH_SUPPORT_H

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace orta::bench {

using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

inline std::string DefaultDictionary() {
    const char *env = getenv("ORTA_DICTS");
    if (env && *env) return std::string(env) + "/am.lex";
    char exe[4096];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return "am.lex";
    std::string path(exe, static_cast<size_t>(n));
    return path.substr(0, path.rfind('/') + 1) + "../dicts/am.lex";
}

}  // namespace orta::bench

#endif

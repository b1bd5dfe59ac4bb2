// Module file names through dladdr and the process identifier through getpid.

#include "platform/kernel/module.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

namespace orta::kernel {

namespace {

std::string Absolute(const char *name) {
    char resolved[PATH_MAX];
    if (name && name[0] && std::string(name).find('/') != std::string::npos) {
        // A module that was replaced or removed since it was loaded keeps the name it was loaded by.
        return realpath(name, resolved) ? std::string(resolved) : std::string(name);
    }
    // The main program is often known by the name it was started with: ask the system instead.
    const ssize_t n = readlink("/proc/self/exe", resolved, sizeof resolved - 1);
    if (n <= 0) return std::string();
    return std::string(resolved, static_cast<size_t>(n));
}

}  // namespace

std::string ModulePathOf(const void *address) {
    Dl_info info;
    if (dladdr(address, &info) == 0) return std::string();
    return Absolute(info.dli_fname);
}

std::string OwnModulePath() {
    return ModulePathOf(reinterpret_cast<const void *>(&OwnModulePath));
}

uint32_t ProcessId() {
    return static_cast<uint32_t>(getpid());
}

}  // namespace orta::kernel

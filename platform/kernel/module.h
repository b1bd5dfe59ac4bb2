// Who we are, as the operating system sees it: the file of the module (shared library or program) that
// holds this code, found with dladdr, and the identifier of the running process.
#ifndef ORTA_PLATFORM_KERNEL_MODULE_H
#define ORTA_PLATFORM_KERNEL_MODULE_H

#include <stdint.h>

#include <string>

namespace orta::kernel {

// The absolute path of the module file that holds the code at address; "" when it cannot be told.
// A module known only by a bare name (the main program, on some systems) is looked up through
// /proc/self/exe.
std::string ModulePathOf(const void *address);

// The module file that holds the ORTA libraries themselves.
std::string OwnModulePath();

// The process identifier.
uint32_t ProcessId();

}  // namespace orta::kernel

#endif

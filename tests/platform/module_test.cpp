// The module file and the process identifier: what the settings layer logs and where it looks for its
// settings file.

#include "platform/kernel/module.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(Module, OwnModuleIsThisProgram) {
    // The libraries are linked statically into the test program, so their module is the program.
    const std::string path = orta::kernel::OwnModulePath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path[0], '/');
    struct stat own, self;
    ASSERT_EQ(stat(path.c_str(), &own), 0);
    ASSERT_EQ(stat("/proc/self/exe", &self), 0);
    EXPECT_EQ(own.st_ino, self.st_ino);
    EXPECT_EQ(own.st_dev, self.st_dev);
}

TEST(Module, AddressOutsideAnyModule) {
    EXPECT_EQ(orta::kernel::ModulePathOf(nullptr), "");
}

TEST(Module, ProcessId) {
    EXPECT_EQ(orta::kernel::ProcessId(), static_cast<uint32_t>(getpid()));
}

}  // namespace

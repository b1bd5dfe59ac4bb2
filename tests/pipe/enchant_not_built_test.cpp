// Stands in for the Enchant provider's tests in a build configured without Enchant's development files,
// where neither the provider nor its tests are built: a suite that simply lacked them would pass.

#include <gtest/gtest.h>

TEST(EnchantProvider, IsBuilt) {
    GTEST_SKIP() << "enchant-2 was not found when the build was configured (pkg-config enchant-2, Debian "
                    "package libenchant-2-dev): the Enchant provider and its tests were not built";
}

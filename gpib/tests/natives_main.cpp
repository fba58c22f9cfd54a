// One JVM for every test of the natives in this process.
#include "jvm_harness.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    kelvane::testing::start_jvm({KELVANE_TEST_CLASS_PATH, KELVANE_ADAPTOR_DIR});
    return RUN_ALL_TESTS();
}

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "testsupport/testsupport.hpp"

int main(int argc, char** argv)
{
    // Message boxes must never wait for a user in a test.
    ::setenv("RUZI_HEADLESS", "1", 0);
    ::setenv("RUZI_PRODUCT_DIR", RUZI_DEFAULT_PRODUCT_DIR, 0);
    ::setenv("RUZI_SOURCE_DIR", RUZI_DEFAULT_SOURCE_DIR, 0);
    ::setenv("RUZI_TEST_RUN_ID", std::to_string(::getpid()).c_str(), 0);
    for (int i = 1; i < argc; ++i)
        if (std::strstr(argv[i], "internal_run_death_test"))
            testsupport::set_in_death_test_child(true);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
    return RUN_ALL_TESTS();
}

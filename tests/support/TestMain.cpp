// Test entry point: points every folder the program writes to at a
// temporary root before any test runs.

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

#include "tests/support/TestEnv.h"

int main(int argc, char** argv)
{
    namespace fs = std::filesystem;
    const fs::path root(testenv::Root());
    const char* folders[][2] = {{"XDG_DATA_HOME", "data"},
                                {"XDG_CONFIG_HOME", "config"},
                                {"XDG_CACHE_HOME", "cache"},
                                {"HOME", "home"},
                                {"DRAVO_PROGRAM_DIR", "program/"}};
    for (auto& folder : folders) {
        fs::path dir = root / folder[1];
        fs::create_directories(dir);
        setenv(folder[0], dir.string().c_str(), 1);
    }
    setenv("XDG_DATA_DIRS", (root / "sysdata").string().c_str(), 1);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

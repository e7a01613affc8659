// The main of every test program: it sets the environment the suites expect (offscreen Qt, silent audio,
// the SDK library folder, PoCL's cache) unless the caller already set it, then runs GoogleTest.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

// Written by the build for each test program: "NAME=value" lines.
extern char const* const pellixTestEnvironment;

int main(int argc, char** argv)
{
    std::istringstream settings(pellixTestEnvironment);
    std::string entry;
    while (std::getline(settings, entry, '\n')) {
        auto const eq = entry.find('=');
        if (eq != std::string::npos && eq > 0) {
            ::setenv(entry.substr(0, eq).c_str(), entry.substr(eq + 1).c_str(), 0);
        }
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

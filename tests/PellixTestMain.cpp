// The main of every test program: it sets the environment the suites expect (offscreen Qt, silent audio,
// the SDK library folder, PoCL's cache) unless the caller already set it, then runs GoogleTest.
//
// PoCL's kernel cache lives in the user's cache folder, not in the build folder: PoCL keys each entry by
// the kernel text, its build options and the device, so a fresh clone reuses the kernels built before
// and a changed kernel is still built again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

// Written by the build for each test program: "NAME=value" lines.
extern char const* const pellixTestEnvironment;

namespace {

void setDefaultPoclCache()
{
    char const* const xdgCache = std::getenv("XDG_CACHE_HOME");
    char const* const home = std::getenv("HOME");
    std::string base;
    // The base directory spec ignores a relative XDG_CACHE_HOME.
    if (xdgCache && xdgCache[0] == '/')
        base = xdgCache;
    else if (home && home[0] == '/')
        base = std::string(home) + "/.cache";
    else
        return; // PoCL's own default then
    ::setenv("POCL_CACHE_DIR", (base + "/pellix/pocl").c_str(), 0);
}

} // namespace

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
    setDefaultPoclCache();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

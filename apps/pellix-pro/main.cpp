#include "PellixProStartup.h"

#include <cstdlib>

namespace {
// Registered during static initialisation, so it runs after everything main started has ended.
int const leakCheckRegistered = std::atexit(runLeaks);
} // namespace

int main(int argc, char** argv)
{
    (void)leakCheckRegistered;
    return pellixProMain(argc, argv);
}

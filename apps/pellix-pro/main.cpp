#include "PellixProStartup.h"

#include "platform/os/AddressSpace.h"
#include "platform/os/UsableCpuCount.h"

#include <cstdlib>

namespace {
// Registered during static initialisation, so it runs after everything main started has ended.
int const leakCheckRegistered = std::atexit(runLeaks);
} // namespace

int main(int argc, char** argv)
{
    (void)leakCheckRegistered;
    zarn::os::fitMallocArenasToAddressSpace();
    zarn::os::sizeOpenClCpuDriverToUsableCpus();
    return pellixProMain(argc, argv);
}

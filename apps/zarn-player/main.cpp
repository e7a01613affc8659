/*
 * Runs two process set-up calls before zarnPlayerMain, whose result becomes the exit status.
 */
#include "apps/zarn-player/ZarnPlayerStartup.h"

#include "platform/os/AddressSpace.h"
#include "platform/os/UsableCpuCount.h"

int main(int argc, char** argv)
{
    zarn::os::fitMallocArenasToAddressSpace();
    zarn::os::sizeOpenClCpuDriverToUsableCpus();
    return zarnPlayerMain(argc, argv);
}

#include "apps/zarn-player/ZarnPlayerStartup.h"

#include "platform/os/UsableCpuCount.h"

int main(int argc, char** argv)
{
    zarn::os::sizeOpenClCpuDriverToUsableCpus();
    return zarnPlayerMain(argc, argv);
}

#include "apps/zarn-player/ZarnPlayerStartup.h"

int main(int argc, char** argv)
{
    return zarnPlayerMain(argc, argv);
}

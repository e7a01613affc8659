// The CUDA library: its table is bound for the loader, and nothing of this system calls it. Every entry
// answers "unsupported".
#include "decode/sdk/k7qsdk_abi.h"

extern "C" {

int fa74f161b2c7d06bfc126f3de9ae0b4cf(void)
{
    return K7QSDK::DecodeUnsupported;
}
int f01269de0ca8fb4f45448446c00196f7b(void)
{
    return K7QSDK::DecodeUnsupported;
}
int f50a476828e271960251a28a61dd9d022(void)
{
    return K7QSDK::DecodeUnsupported;
}
int fad5e8c2189f11f6ceb2f006edbf91157(void)
{
    return K7QSDK::DecodeUnsupported;
}
int f3dc9f47df48dc819b612df87ae1ffcb8(void)
{
    return K7QSDK::DecodeUnsupported;
}
int f79c0a7626b2b3e3a544871ea65768c99(void)
{
    return K7QSDK::DecodeUnsupported;
}
int f112d70e4e588a21120308bb20d52d3a9(void)
{
    return K7QSDK::DecodeUnsupported;
}
int f951c0b025ea5fad51473096e867fe4e8(void)
{
    return K7QSDK::DecodeUnsupported;
}
int fb44effc028b0afd3998c2929035e002e(void)
{
    return K7QSDK::DecodeUnsupported;
}

} // extern "C"

// The Metal debayer library. The debayer runs later behind these same entries; until then every entry
// answers "unsupported" (or null / 0 where the entry answers no status), never a fake success.
#include "decode/sdk/k7qsdk_abi.h"

namespace {
int unsupported(int* error)
{
    if (error)
        *error = K7QSDK::DecodeUnsupported;
    return K7QSDK::DecodeUnsupported;
}
} // namespace

extern "C" {

int f51a49e8872818fbdbf138e7e557c12eb(void)
{
    return K7QSDK::DecodeUnsupported;
}
int f2ae38ecf1fdbfd21bbc46d77b216232f(void)
{
    return K7QSDK::DecodeUnsupported;
}
unsigned long fdeb671b73f56d4cf9929bde07c2fee06(const K7QSDK::DebayerMetalJob*)
{
    return 0;
}
void f4ae49d3f0dd0773b2f77da75c6229c4b(K7QSDK::DebayerMetalJob*) {}
K7QSDK::DebayerMetalJob* f97641f7ee0db9c1c163931c58a217ecf(void*)
{
    return nullptr;
}
void f9ab321dba7d833c81482dfdce17385a8(K7QSDK::DebayerMetalJob*) {}
void* ff9cf6f79b9b1725cdc4e7125025260bd(K7QSDK::EXT_METAL_API*)
{
    return nullptr;
}
void fc6010ca4fc7822bbad87cd98c1945666(void*) {}
int f66decdc7725db7c28336bf803cc16ec5(void*, K7QSDK::MetalCommandQueue, int* error)
{
    return unsupported(error);
}
int f615a534f9a50444aaab4a4b2ab4f38c8(void*, K7QSDK::MetalCommandQueue, K7QSDK::DebayerMetalJob*, int* error)
{
    return unsupported(error);
}
int f9978148f920e78e9b72a987cb465e827(void*, K7QSDK::MetalCommandQueue, K7QSDK::DebayerMetalJob*, int* error)
{
    return unsupported(error);
}
int fdfd722fbbf87029ac1c2478c8b641434(void*, K7QSDK::MetalCommandQueue, int* error)
{
    return unsupported(error);
}

} // extern "C"

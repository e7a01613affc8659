// The OpenCL debayer library. The debayer runs later behind these same entries; until then every entry
// answers "unsupported" (or null / 0 where the entry answers no status), never a fake success.
#include "decode/sdk/k7qsdk_abi.h"

extern "C" {

unsigned long fcd54fa9aadff6c12a22cf3319a73a12c(const K7QSDK::DebayerOpenCLJob*)
{
    return 0;
}
void fdaa332e3cddb9704453f726ed4f8c0db(K7QSDK::DebayerOpenCLJob*) {}
K7QSDK::DebayerOpenCLJob* fec0c1d581a1073589b2a944d1b3bed28(void*)
{
    return nullptr;
}
void f5bb1055c5f86b86fd7efb960cf5ed0d1(K7QSDK::DebayerOpenCLJob*) {}
void* f2130dfbceb7155edd1eb316357580441(K7QSDK::EXT_OCLAPI_1_1*, const char*)
{
    return nullptr;
}
void fd304461ef20cea8d1558d50625b4430d(void*) {}
int f995643fbfce6bbd5bf1fe078d565f7df(void*, _cl_context*, _cl_command_queue*, int* error)
{
    if (error)
        *error = K7QSDK::DecodeUnsupported;
    return K7QSDK::DecodeUnsupported;
}
int f0c9e0944145f2aa4cafd89eb891854d2(void*, _cl_context*, _cl_command_queue*, K7QSDK::DebayerOpenCLJob*,
                                      int* error)
{
    if (error)
        *error = K7QSDK::DecodeUnsupported;
    return K7QSDK::DecodeUnsupported;
}
int f012905b098d2132ac7aac130f111f1b6(void*, _cl_context*, _cl_command_queue*, K7QSDK::DebayerOpenCLJob*,
                                      int* error)
{
    if (error)
        *error = K7QSDK::DecodeUnsupported;
    return K7QSDK::DecodeUnsupported;
}

} // extern "C"

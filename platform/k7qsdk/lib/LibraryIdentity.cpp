// The identity and version symbols every SDK library exports. Compiled into each library with its own
// K7Q_LIB_ID and K7Q_LIB_NAME; libraries without state of their own also take the plain lifecycle.
#include "decode/sdk/k7qsdk_abi.h"

#ifndef K7Q_LIB_ID
#error "K7Q_LIB_ID must be defined"
#endif
#ifndef K7Q_LIB_NAME
#error "K7Q_LIB_NAME must be defined"
#endif

extern "C" {

uint32_t ZARN_LIB_ID(void)
{
    return K7Q_LIB_ID;
}
uint32_t ZARN_LIB_MAJOR_VERSION(void)
{
    return K7QSDK::StaticVersionMajor;
}
uint32_t ZARN_LIB_MINOR_VERSION(void)
{
    return K7QSDK::StaticVersionMinor;
}
uint32_t ZARN_LIB_PATCH_VERSION(void)
{
    return K7QSDK::StaticVersionPatch;
}
uint32_t ZARN_MINIMUM_MAJOR_VERSION(void)
{
    return K7QSDK::StaticVersionMajor;
}
uint32_t ZARN_MINIMUM_MINOR_VERSION(void)
{
    return K7QSDK::StaticVersionMinor;
}
uint32_t ZARN_MINIMUM_PATCH_VERSION(void)
{
    return K7QSDK::StaticVersionPatch;
}
uint32_t ZARN_STATICLIB_MAJOR_VERSION(void)
{
    return K7QSDK::StaticVersionMajor;
}
uint32_t ZARN_STATICLIB_MINOR_VERSION(void)
{
    return K7QSDK::StaticVersionMinor;
}
uint32_t ZARN_STATICLIB_PATCH_VERSION(void)
{
    return K7QSDK::StaticVersionPatch;
}
const char* ZARN_LIB_BUILD_NAME(void)
{
    return K7Q_LIB_NAME " linux 8.3.0";
}
const char* ZARN_STATICLIB_BUILD_NAME(void)
{
    return "none";
}

#ifdef K7Q_LIB_PLAIN_LIFECYCLE
int ZARN_LIB_INITIALIZE(int, K7QSDK::IKeyValueStore*, void const**, unsigned int)
{
    return 0;
}
void ZARN_LIB_FINALIZE(void) {}
#endif

} // extern "C"

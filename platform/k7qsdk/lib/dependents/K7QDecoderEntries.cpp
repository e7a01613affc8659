// The decoder library: its table is bound for the loader, and nothing of this system calls it. Every entry
// answers "unsupported".
#include "decode/sdk/k7qsdk_abi.h"

extern "C" {

// This entry and those below declare no parameters, so whatever a caller passes stays unread and
// no output argument gets a value: the returned status is the whole answer. A caller must test it
// before using anything it expected to be filled in.
int f31c000bfdab16741fc60a38a5bf17891(void)
{
    return K7QSDK::DecodeUnsupported;
}
int f4906d2aa005dc14930f26fce81460e3d(void)
{
    return K7QSDK::DecodeUnsupported;
}
int f72d0883edd40209c3b5020ac5c0406a4(void)
{
    return K7QSDK::DecodeUnsupported;
}
int f6edbbbe96b10207b642267dc32fa49c2(void)
{
    return K7QSDK::DecodeUnsupported;
}
int f7a9a30de65646e3e4ddc996c3fe132d7(void)
{
    return K7QSDK::DecodeUnsupported;
}
int f310d397c9ecd9caff408619daef99197(void)
{
    return K7QSDK::DecodeUnsupported;
}
int ff67a0ac6bbeb6af3bcc6209c295cf51f(void)
{
    return K7QSDK::DecodeUnsupported;
}
int f69ff449a6e338bdad0f7d7f3cb616db4(void)
{
    return K7QSDK::DecodeUnsupported;
}
// C linkage exports the name exactly as spelled here, so changing one character removes the symbol
// that a lookup by name would find.
int fde5f393d0a669220f0542f00c45f147c(void)
{
    return K7QSDK::DecodeUnsupported;
}
int f44dd7493935f92936ed7260158e61262(void)
{
    return K7QSDK::DecodeUnsupported;
}
int f48a6663327eee3dc451f5f9303913d89(void)
{
    return K7QSDK::DecodeUnsupported;
}
int f801c2afa99c22e073052549cef11d3f6(void)
{
    return K7QSDK::DecodeUnsupported;
}
int f1e82f5c153d982b538b8a2216af5b574(void)
{
    return K7QSDK::DecodeUnsupported;
}
int f580bf9ae8327f7969f8da4a61135d98e(void)
{
    return K7QSDK::DecodeUnsupported;
}
int fdc10d4e58a741b656a3f315d98b51f61(void)
{
    return K7QSDK::DecodeUnsupported;
}
int f1702b956ad32adf534c5bfe5de2ac8db(void)
{
    return K7QSDK::DecodeUnsupported;
}
int f2c6238fbd38d451afed9b22ff2e06431(void)
{
    return K7QSDK::DecodeUnsupported;
}
// None of these entries touches shared state, so they can be called in any order and from several
// threads at once.
int f41edabd8abfe97037982a01ccf5de86f(void)
{
    return K7QSDK::DecodeUnsupported;
}

} // extern "C"

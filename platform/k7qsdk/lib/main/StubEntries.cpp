// The tables of ZARNK7Q.so that the system binds but never calls (camera control, streaming, the
// accelerator trim). Every entry answers "unsupported".
#include "decode/sdk/k7qsdk_abi.h"

extern "C" {

// C linkage exports the bare name without parameter types, so a lookup by name finds this entry
// whatever signature the caller holds. Arguments passed are not read.
int K7Q_DAB(void)
{
    return K7QSDK::DecodeUnsupported;
}
int K7Q_DAA(void)
{
    return K7QSDK::DecodeUnsupported;
}
int K7Q_DAC(void)
{
    return K7QSDK::DecodeUnsupported;
}
// Nothing is written through a caller's pointers, so only the return code may be relied on, not
// the contents of output arguments.
int K7Q_DAE(void)
{
    return K7QSDK::DecodeUnsupported;
}
int K7Q_DAF(void)
{
    return K7QSDK::DecodeUnsupported;
}
int K7Q_DAG(void)
{
    return K7QSDK::DecodeUnsupported;
}
int K7Q_DAH(void)
{
    return K7QSDK::DecodeUnsupported;
}
int K7Q_DAK(void)
{
    return K7QSDK::DecodeUnsupported;
}
int K7Q_DAL(void)
{
    return K7QSDK::DecodeUnsupported;
}
int K7Q_DAM(void)
{
    return K7QSDK::DecodeUnsupported;
}
int K7Q_DAN(void)
{
    return K7QSDK::DecodeUnsupported;
}
int K7Q_DAO(void)
{
    return K7QSDK::DecodeUnsupported;
}
int K7Q_DAP(void)
{
    return K7QSDK::DecodeUnsupported;
}
// Touches no LibraryState, so the answer is the same before initialisation, after finalisation and
// from several threads at once.
int K7Q_EAB(void)
{
    return K7QSDK::DecodeUnsupported;
}
int K7Q_EAA(void)
{
    return K7QSDK::DecodeUnsupported;
}
int K7Q_FAB(void)
{
    return K7QSDK::DecodeUnsupported;
}
int K7Q_FAA(void)
{
    return K7QSDK::DecodeUnsupported;
}
int K7Q_GAB(void)
{
    return K7QSDK::DecodeUnsupported;
}
int K7Q_GAA(void)
{
    return K7QSDK::DecodeUnsupported;
}
int K7Q_IAB(void)
{
    return K7QSDK::DecodeUnsupported;
}
int K7Q_IAA(void)
{
    return K7QSDK::DecodeUnsupported;
}
// Each entry has its own body, so giving one a real implementation leaves the answers of the
// others unchanged.
int K7Q_EAC(void)
{
    return K7QSDK::DecodeUnsupported;
}
int K7Q_FAC(void)
{
    return K7QSDK::DecodeUnsupported;
}
int K7Q_FAD(void)
{
    return K7QSDK::DecodeUnsupported;
}
int K7Q_FAE(void)
{
    return K7QSDK::DecodeUnsupported;
}
int K7Q_FAF(void)
{
    return K7QSDK::DecodeUnsupported;
}
int K7Q_FAH(void)
{
    return K7QSDK::DecodeUnsupported;
}
int K7Q_GAE(void)
{
    return K7QSDK::DecodeUnsupported;
}
int K7Q_GAF(void)
{
    return K7QSDK::DecodeUnsupported;
}
int K7Q_IAC(void)
{
    return K7QSDK::DecodeUnsupported;
}
int K7Q_IAD(void)
{
    return K7QSDK::DecodeUnsupported;
}
int K7Q_JAB(void)
{
    return K7QSDK::DecodeUnsupported;
}
int K7Q_JAA(void)
{
    return K7QSDK::DecodeUnsupported;
}
int K7Q_JAC(void)
{
    return K7QSDK::DecodeUnsupported;
}
// The exported name is what the system binds to, so renaming an entry breaks that binding even
// though the body does no work.
int K7Q_JAD(void)
{
    return K7QSDK::DecodeUnsupported;
}

} // extern "C"

// AsyncDecoderApi and GpuDecoderApi: both run the same CPU engine; the GPU queue only differs in taking
// no thread count.
#include "AsyncDecoder.h"
#include "ClipHandle.h"
#include "FrameDecode.h"
#include "decode/sdk/k7qsdk_abi.h"
#include "k7q/WorkerPool.h"

#include <algorithm>
#include <thread>

using k7qlib::AsyncDecoder;

namespace {

// Gives 0 for a null job, a null clip or a handle without a reader, so callers must not take 0 as
// a size to allocate.
unsigned long bufferNeeded(const K7QSDK::AsyncDecompressJob* job)
{
    // The static half passes a copy whose clip field holds the library handle.
    const k7qlib::ClipHandle* clip = job ? k7qlib::ClipHandle::from(job->clip) : nullptr;
    return clip ? k7qlib::rawHandoffSize(*clip) : 0;
}

} // namespace

extern "C" {

// The caller owns the result and gives it back through K7Q_CAA.
void* K7Q_CAB(void)
{
    return new AsyncDecoder();
}

void K7Q_CAA(void* d)
{
    delete AsyncDecoder::from(d);
}

int K7Q_CAC(void)
{
    return K7QSDK::DecodeUnsupported;
}

int K7Q_CAH(void* d, unsigned long threads, bool)
{
    if (!d)
        return K7QSDK::DecodeInvalidParameter;
    // Capped before it is narrowed: where unsigned long has 64 bits, 4294967297 threads would
    // otherwise turn into 1.
    return AsyncDecoder::from(d)->open(unsigned(std::min<unsigned long>(threads, 256)));
}

int K7Q_CAD(void* d)
{
    if (!d)
        return K7QSDK::DecodeInvalidParameter;
    AsyncDecoder::from(d)->close();
    return K7QSDK::DecodeOK;
}

int K7Q_CAE(void* d, K7QSDK::AsyncDecompressJob* job)
{
    return d ? AsyncDecoder::from(d)->enqueue(job) : K7QSDK::DecodeInvalidParameter;
}

unsigned long K7Q_CAF(void)
{
    return k7q::usableCpuCount();
}

unsigned long K7Q_CAG(const K7QSDK::AsyncDecompressJob* job)
{
    return bufferNeeded(job);
}

void* K7Q_CGB(void)
{
    return new AsyncDecoder();
}

void K7Q_CGA(void* d)
{
    delete AsyncDecoder::from(d);
}

int K7Q_CGC(void* d)
{
    if (!d)
        return K7QSDK::DecodeInvalidParameter;
    // Half the usable CPUs, 6 of 12; with a single CPU the half is 0 and is raised to 1.
    return AsyncDecoder::from(d)->open(std::max(1u, k7q::usableCpuCount() / 2));
}

int K7Q_CGD(void* d)
{
    // Both kinds of decoder are the same class behind the pointer, so the call and its null check
    // can be shared.
    return K7Q_CAD(d);
}

int K7Q_CGE(void* d, K7QSDK::AsyncDecompressJob* job)
{
    return K7Q_CAE(d, job);
}

int K7Q_CGF(void*, const K7QSDK::Clip* clip)
{
    // Here the caller's own clip object comes in, so its library handle has to be fetched first,
    // unlike in the job passed to bufferNeeded.
    const k7qlib::ClipHandle* c = k7qlib::ClipHandle::from(K7QSDK::ClipHandleOf(clip));
    return c && c->isOpen() ? K7QSDK::DecodeOK : K7QSDK::DecodeClipNotOpen;
}

unsigned long K7Q_CGG(const K7QSDK::AsyncDecompressJob* job)
{
    return bufferNeeded(job);
}

} // extern "C"

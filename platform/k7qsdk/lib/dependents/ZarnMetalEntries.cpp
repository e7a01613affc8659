// The Metal debayer library: positions 3 to 12 of its table over MetalDebayer (1 and 2 are never called).
// Statuses are those of a decode; `error` receives the same status.
#include "MetalDebayer.h"
#include "decode/sdk/k7qsdk_abi.h"

#include <exception>

using k7qmetal::MetalDebayer;

namespace {

MetalDebayer* debayerOf(void* handle)
{
    return static_cast<MetalDebayer*>(handle);
}

int answer(int status, int* error)
{
    if (error)
        *error = status;
    return status;
}

int processEntry(void* handle, K7QSDK::MetalCommandQueue queue, K7QSDK::DebayerMetalJob* job, int* error)
{
    if (!handle || !job)
        return answer(K7QSDK::DecodeInvalidParameter, error);
    return answer(debayerOf(handle)->process(queue, *job), error);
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

unsigned long fdeb671b73f56d4cf9929bde07c2fee06(const K7QSDK::DebayerMetalJob* job)
{
    return job ? MetalDebayer::resultFrameSize(*job) : 0;
}

// The debayer is synchronous: a processed job has nothing left to wait for.
void f4ae49d3f0dd0773b2f77da75c6229c4b(K7QSDK::DebayerMetalJob*) {}

// The host passes its own debayer object, whose first word is the handle Create gave it.
K7QSDK::DebayerMetalJob* f97641f7ee0db9c1c163931c58a217ecf(void* zarnmetal)
{
    void* const handle = zarnmetal ? *static_cast<void* const*>(zarnmetal) : nullptr;
    try {
        return handle ? debayerOf(handle)->createJob() : nullptr;
    } catch (const std::exception&) {
        return nullptr;
    }
}

void f9ab321dba7d833c81482dfdce17385a8(K7QSDK::DebayerMetalJob* job)
{
    MetalDebayer::releaseJob(job);
}

void* ff9cf6f79b9b1725cdc4e7125025260bd(K7QSDK::EXT_METAL_API* api)
{
    try {
        return MetalDebayer::create(api).release();
    } catch (const std::exception&) {
        return nullptr;
    }
}

void fc6010ca4fc7822bbad87cd98c1945666(void* handle)
{
    delete debayerOf(handle);
}

// Every queue can take the result: the debayer itself runs on the CPU.
int f66decdc7725db7c28336bf803cc16ec5(void* handle, K7QSDK::MetalCommandQueue, int* error)
{
    return answer(handle ? K7QSDK::DecodeOK : K7QSDK::DecodeInvalidParameter, error);
}

int f615a534f9a50444aaab4a4b2ab4f38c8(void* handle, K7QSDK::MetalCommandQueue queue,
                                      K7QSDK::DebayerMetalJob* job, int* error)
{
    return processEntry(handle, queue, job, error);
}

int f9978148f920e78e9b72a987cb465e827(void* handle, K7QSDK::MetalCommandQueue queue,
                                      K7QSDK::DebayerMetalJob* job, int* error)
{
    return processEntry(handle, queue, job, error);
}

// Nothing is left pending on the queue.
int fdfd722fbbf87029ac1c2478c8b641434(void* handle, K7QSDK::MetalCommandQueue, int* error)
{
    return answer(handle ? K7QSDK::DecodeOK : K7QSDK::DecodeInvalidParameter, error);
}

// The debayers stay valid for their owners, but lose their threads, so the library may be unloaded.
int ZARN_LIB_INITIALIZE(int, K7QSDK::IKeyValueStore*, void const**, unsigned int)
{
    return 0;
}

void ZARN_LIB_FINALIZE(void)
{
    MetalDebayer::stopAllThreads();
}

} // extern "C"

// The OpenCL debayer library: positions 1 to 9 of its table over OpenClDebayer. Statuses are those of a
// decode; `error` receives the same status.
#include "OpenClDebayer.h"
#include "decode/sdk/k7qsdk_abi.h"

#include <exception>

using k7qcl::OpenClDebayer;

namespace {

OpenClDebayer* debayerOf(void* handle)
{
    return static_cast<OpenClDebayer*>(handle);
}

int answer(int status, int* error)
{
    if (error)
        *error = status;
    return status;
}

int processEntry(void* handle, _cl_command_queue* queue, K7QSDK::DebayerOpenCLJob* job, bool blocking,
                 int* error)
{
    if (!handle || !job)
        return answer(K7QSDK::DecodeInvalidParameter, error);
    return answer(debayerOf(handle)->process(queue, *job, blocking), error);
}

} // namespace

extern "C" {

unsigned long fcd54fa9aadff6c12a22cf3319a73a12c(const K7QSDK::DebayerOpenCLJob* job)
{
    return job ? OpenClDebayer::resultFrameSize(*job) : 0;
}

void fdaa332e3cddb9704453f726ed4f8c0db(K7QSDK::DebayerOpenCLJob* job)
{
    if (k7qcl::DebayerJobState* state = k7qcl::DebayerJobState::of(job))
        state->complete();
}

// The host passes its own debayer object, whose first word is the handle Create gave it.
K7QSDK::DebayerOpenCLJob* fec0c1d581a1073589b2a944d1b3bed28(void* zarncl)
{
    void* const handle = zarncl ? *static_cast<void* const*>(zarncl) : nullptr;
    try {
        return handle ? debayerOf(handle)->createJob() : nullptr;
    } catch (const std::exception&) {
        return nullptr;
    }
}

void f5bb1055c5f86b86fd7efb960cf5ed0d1(K7QSDK::DebayerOpenCLJob* job)
{
    OpenClDebayer::releaseJob(job);
}

void* f2130dfbceb7155edd1eb316357580441(K7QSDK::EXT_OCLAPI_1_1* api, const char* folder)
{
    try {
        return OpenClDebayer::create(api, folder).release();
    } catch (const std::exception&) {
        return nullptr;
    }
}

void fd304461ef20cea8d1558d50625b4430d(void* handle)
{
    delete debayerOf(handle);
}

// Every device can take the result: the debayer itself runs on the CPU.
int f995643fbfce6bbd5bf1fe078d565f7df(void* handle, _cl_context*, _cl_command_queue*, int* error)
{
    return answer(handle ? K7QSDK::DecodeOK : K7QSDK::DecodeInvalidParameter, error);
}

int f0c9e0944145f2aa4cafd89eb891854d2(void* handle, _cl_context*, _cl_command_queue* queue,
                                      K7QSDK::DebayerOpenCLJob* job, int* error)
{
    return processEntry(handle, queue, job, true, error);
}

int f012905b098d2132ac7aac130f111f1b6(void* handle, _cl_context*, _cl_command_queue* queue,
                                      K7QSDK::DebayerOpenCLJob* job, int* error)
{
    return processEntry(handle, queue, job, false, error);
}

// The debayers stay valid for their owners, but lose their threads, so the library may be unloaded.
int ZARN_LIB_INITIALIZE(int, K7QSDK::IKeyValueStore*, void const**, unsigned int)
{
    return 0;
}

void ZARN_LIB_FINALIZE(void)
{
    OpenClDebayer::stopAllThreads();
}

} // extern "C"

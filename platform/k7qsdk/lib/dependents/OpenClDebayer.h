// The OpenCL debayer behind ZARNCL.so. It develops the raw hand-off (RW6P) of the asynchronous decoders
// on the CPU, with the same code and settings record as a frame decode of ZARNK7Q.so, so the bits equal
// the CPU path; then it writes the image into the caller's output buffer on the caller's queue. OpenCL is
// only reached through the caller's entry table, so every buffer goes through the caller's memory pools.
#pragma once

#include "HandoffDeveloper.h"
#include "decode/sdk/k7qsdk_abi.h"

#include <CL/cl.h>
#include <memory>
#include <string>
#include <vector>

namespace k7qcl {

// The entries of the caller's table that the debayer calls, with their OpenCL types.
struct OpenClCalls
{
    decltype(&::clEnqueueWriteBuffer) enqueueWriteBuffer = nullptr;
    decltype(&::clEnqueueReadBuffer) enqueueReadBuffer = nullptr;
    decltype(&::clWaitForEvents) waitForEvents = nullptr;
    decltype(&::clReleaseEvent) releaseEvent = nullptr;
    decltype(&::clFlush) flush = nullptr;

    // False when the table is too old or lacks one of them.
    bool bind(const K7QSDK::EXT_OCLAPI_1_1& api);
};

// What a job keeps between processAsync and its completion: the write's event and the memory the write
// reads from, which must outlive the write.
class DebayerJobState
{
public:
    explicit DebayerJobState(const OpenClCalls& calls) : cl_(calls) {}
    ~DebayerJobState() { complete(); }
    DebayerJobState(const DebayerJobState&) = delete;
    DebayerJobState& operator=(const DebayerJobState&) = delete;

    static DebayerJobState* of(const K7QSDK::DebayerOpenCLJob* job);

    // Waits for the pending write, if any, then frees its event and memory.
    void complete();

    const OpenClCalls& calls() const { return cl_; }
    std::vector<uint8_t>& raw() { return raw_; }
    std::vector<uint8_t>& staging() { return staging_; }
    void setPending(cl_event event) { event_ = event; }

private:
    OpenClCalls cl_;
    std::vector<uint8_t> raw_;     // raw frame read back from the device
    std::vector<uint8_t> staging_; // developed image until the write has read it
    cl_event event_ = nullptr;
};

class OpenClDebayer
{
public:
    // Null when the table cannot be used.
    static std::unique_ptr<OpenClDebayer> create(const K7QSDK::EXT_OCLAPI_1_1* api, const char* folder);
    ~OpenClDebayer();

    // (W >> r)(H >> r) * 6 bytes; 0 when the raw frame is not in host memory or is not a hand-off.
    static unsigned long resultFrameSize(const K7QSDK::DebayerOpenCLJob& job);

    K7QSDK::DebayerOpenCLJob* createJob() const;
    static void releaseJob(K7QSDK::DebayerOpenCLJob* job);

    // Develops the job's raw frame and writes it into the job's output buffer on `queue`: blocking, or
    // leaving the write's event in the job until it completes or is released. Answers a decode status.
    int process(cl_command_queue queue, K7QSDK::DebayerOpenCLJob& job, bool blocking);

    // Joins the worker threads of every debayer (the library's finalisation); they come back on use.
    static void stopAllThreads();

private:
    OpenClDebayer(const OpenClCalls& calls, std::string folder);
    int readRaw(cl_command_queue queue, K7QSDK::DebayerOpenCLJob& job, DebayerJobState& state,
                const void*& raw, uint64_t& rawSize);

    OpenClCalls cl_;
    k7qgpu::HandoffDeveloper developer_;
};

} // namespace k7qcl

#pragma once

#include "decode/sdk/k7qsdk_abi.h"

namespace K7QSDK {

// The Metal debayer object of the ZARNMetal library; the queue is the opaque handle of platform/metal.
class ZARNMetal
{
public:
    explicit ZARNMetal(EXT_METAL_API& api);
    ~ZARNMetal();
    ZARNMetal(const ZARNMetal&) = delete;
    ZARNMetal& operator=(const ZARNMetal&) = delete;

    void* handle() const { return m_handle; }

    DebayerMetalJob* createDebayerJob();
    // Clears the caller's Metal objects in the job before handing it back; a null job is ignored.
    void releaseDebayerJob(DebayerMetalJob* job);
    int checkCompatibility(MetalCommandQueue queue, int& error);
    int process(MetalCommandQueue queue, DebayerMetalJob* job, int& error);
    int processAsync(MetalCommandQueue queue, DebayerMetalJob* job, int& error);
    int flush(MetalCommandQueue queue, int& error);

private:
    // Must stay the only data member: createDebayerJob hands the library this object's address, and the
    // library reads the handle from its first word.
    void* m_handle = nullptr;
};

} // namespace K7QSDK

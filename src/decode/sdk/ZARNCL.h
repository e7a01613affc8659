#pragma once

#include "decode/sdk/k7qsdk_abi.h"

namespace K7QSDK {

// The OpenCL debayer object of the ZARNCL library; its handle is null when the table was not bound at
// construction, and every call then answers 11 (or null, 0, nothing).
class ZARNCL
{
public:
    ZARNCL(EXT_OCLAPI_1_1& api, char const* folder);
    ~ZARNCL();
    ZARNCL(const ZARNCL&) = delete;
    ZARNCL& operator=(const ZARNCL&) = delete;

    void* handle() const { return m_handle; }

    DebayerOpenCLJob* createDebayerJob();
    void releaseDebayerJob(DebayerOpenCLJob* job);
    int checkCompatibility(_cl_context* context, _cl_command_queue* queue, int& error);
    // 2 without calling the library for a null job or refused settings.
    int process(_cl_context* context, _cl_command_queue* queue, DebayerOpenCLJob* job, int& error);
    int processAsync(_cl_context* context, _cl_command_queue* queue, DebayerOpenCLJob* job, int& error);

private:
    // Must stay the only data member: createDebayerJob hands the library this object's address, and the
    // library reads the handle from its first word.
    void* m_handle = nullptr;
};

} // namespace K7QSDK

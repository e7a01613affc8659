#pragma once

#include "imaging/core/Resource.h"
#include "imaging/opencl/Context.h"

#include <thread>
#include <vector>

namespace K7QSDK {
struct DebayerOpenCLJob;
} // namespace K7QSDK

namespace ZarnImageProcessing {

// Binds one frame's OpenCL work to a stream and keeps the frame's device memory until the frame ends.
class OCLResource : public Resource
{
public:
    explicit OCLResource(OpenCL::Context& owner) : context(&owner) {}
    ~OCLResource() override;

    std::string name() override { return "OCLStream"; }
    void release() override;
    // NoStream takes the stream the context hands this thread (waiting for one when all are held).
    using Resource::initialize;
    virtual void initialize(OpenCL::StreamId stream);

    std::vector<OpenCL::Context::BufferRef> buffers;
    std::vector<OpenCL::Context::ImageRef> images;
    K7QSDK::DebayerOpenCLJob* debayerJob = nullptr;
    std::thread::id threadId;
    OpenCL::Context* context;
    OpenCL::StreamId streamId = OpenCL::NoStream;
    bool isReleased = false;

private:
    void dropMemory();
};

} // namespace ZarnImageProcessing

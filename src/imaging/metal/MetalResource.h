#pragma once

#include "imaging/core/Resource.h"
#include "imaging/metal/Context.h"

#include <vector>

namespace K7QSDK {
struct DebayerMetalJob;
} // namespace K7QSDK

namespace ZarnImageProcessing {

// What the Metal components of one graph run share: a stream, a job slot and the buffers they allocate.
class MetalResource : public Resource
{
public:
    explicit MetalResource(Metal::Context* owner) : context(owner) {}
    ~MetalResource() override;

    std::string name() override { return "MetalStream"; }
    void release() override;
    using Resource::initialize;
    // Takes this thread's stream (waiting for one) and then a job slot; a context without streams gives
    // neither.
    virtual void initialize(unsigned long);

    std::vector<Metal::Context::BufferRef> buffers;
    std::vector<Metal::Context::ImageRef> images;
    K7QSDK::DebayerMetalJob* debayerJob = nullptr;
    Metal::Context* context;
    std::int64_t streamIndex = -1;
    bool released = false;

private:
    bool holdsJob = false;
};

} // namespace ZarnImageProcessing

/*
 * Creates an OpenCL sampler and releases it once, through release() or the destructor; the context
 * is held by reference and must outlive it.
 */
#include "imaging/opencl/Sampler.h"

#include "core/Logger.h"
#include "imaging/opencl/Context.h"

namespace OpenCL {

SAMPLER::SAMPLER(Context& owner, std::uint32_t normalized, std::uint32_t addressing, std::uint32_t filter,
                 cl_int& status)
    : context(owner)
{
    status = CL_SUCCESS;
    sampler = context.api().clCreateSampler(context.getOpenCLContext(nullptr, nullptr),
                                            normalized ? CL_TRUE : CL_FALSE, addressing, filter, &status);
    // Null marks a failed creation, and release() then does nothing.
    if (status != CL_SUCCESS)
        sampler = nullptr;
}

SAMPLER::~SAMPLER()
{
    release();
}

void SAMPLER::release()
{
    if (!sampler)
        return;
    Logger::Instance().log(11, "Releasing sampler");
    context.api().clReleaseSampler(sampler);
    // Clearing the handle keeps the destructor from releasing it again after an explicit
    // release().
    sampler = nullptr;
}

} // namespace OpenCL

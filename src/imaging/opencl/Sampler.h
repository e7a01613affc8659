#pragma once

#include "imaging/opencl/OCLAPI.h"

#include <cstdint>

namespace OpenCL {

class Context;

// An owned sampler of a context; null when its creation failed.
class SAMPLER
{
public:
    SAMPLER(Context& owner, std::uint32_t normalized, std::uint32_t addressing, std::uint32_t filter,
            cl_int& status);
    SAMPLER(const SAMPLER&) = delete;
    SAMPLER& operator=(const SAMPLER&) = delete;
    ~SAMPLER();

    void release();

    Context& context;
    cl_sampler sampler = nullptr;
};

} // namespace OpenCL

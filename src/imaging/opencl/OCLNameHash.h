#pragma once

#include <string>

namespace ZarnImageProcessing {

// The names that key OpenCL resources and generated kernels are the plain names.
inline std::string oclNameHash(const std::string& name)
{
    return name;
}

} // namespace ZarnImageProcessing

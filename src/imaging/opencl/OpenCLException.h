#pragma once

#include "imaging/core/ImageProcCS.h"

#include <cstdint>
#include <stdexcept>
#include <string>

namespace ZarnImageProcessing {

// The failure of OpenCL work: an image-processing status code and the OpenCL status behind it.
class OpenCLException : public std::runtime_error
{
public:
    OpenCLException(const std::string& message, ImageProcCS code, std::int32_t clStatus)
        : std::runtime_error(message), code(code), clStatus(clStatus)
    {
    }

    ImageProcCS code;
    std::int32_t clStatus;
};

} // namespace ZarnImageProcessing

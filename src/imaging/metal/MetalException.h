#pragma once

#include "imaging/core/ImageProcCS.h"

#include <cstdint>
#include <stdexcept>
#include <string>

namespace ZarnImageProcessing {

// The failure of Metal work: an image-processing status and the Metal context's error code behind it.
class MetalException : public std::runtime_error
{
public:
    MetalException(const std::string& message, ImageProcCS statusCode, std::int32_t errorCode = -1)
        : std::runtime_error(message), status(statusCode), error(errorCode)
    {
    }

    ImageProcCS status;
    std::int32_t error;
};

} // namespace ZarnImageProcessing

/*
 * Turns an image's geometry into one line of text; the pixel memory itself is not touched.
 */
#include "imaging/core/HostImageParameter.h"

namespace ZarnImageProcessing {

std::string HostImageParameter::about() const
{
    // The pixel type appears as a decimal number, so BGR8 reads 1111970360.
    return "HostImageParameter(width=" + std::to_string(width) + ",height=" + std::to_string(height) +
           ",stride=" + std::to_string(stride) + ",numChannels=" + std::to_string(numChannels) +
           ",bitDepth=" + std::to_string(bitDepth) +
           ",pixelType=" + std::to_string(static_cast<std::uint32_t>(pixelType)) +
           ",pixelSize=" + std::to_string(pixelSize) + ",bufferSize=" + std::to_string(bufferSize) + ")";
}

} // namespace ZarnImageProcessing

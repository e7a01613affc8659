// The lens values of one streamed frame, as the preview shows them.
#pragma once

#include <boost/shared_ptr.hpp>

#include <cstdint>

namespace K7QStreamServer {

struct PerFrameMetadata
{
    uint32_t aperture = 0;         // tenths of a stop number; 65520 and above: closed
    uint32_t focalLength = 0;      // millimetres
    uint32_t focusDistance = 0;    // millimetres
    int32_t focusDistanceUnit = 0; // 1: imperial
    int32_t apertureKind = 0;      // 1: T-stop
};

using PerFrameMetadataPtr = boost::shared_ptr<PerFrameMetadata>;

} // namespace K7QStreamServer

#pragma once

#include "imaging/core/Parameter.h"

#include <cstdint>

namespace ZarnImageProcessing {

// A frame's camera and lens metadata, handed on beside the decoded image as "K7Q Metadata".
// lensAperture is ten times the f- or T-number (65520 and above: closed), focusDistance in millimetres.
class HostMetadataParameter : public Parameter
{
public:
    HostMetadataParameter() : Parameter("K7Q Metadata") {}

    std::uint32_t lensAperture = 0;
    std::uint32_t focalLength = 0;
    std::uint32_t focusDistance = 0;
    std::uint32_t focusDistanceNear = 0;
    std::uint32_t focusDistanceFar = 0;
    bool distanceInImperial = false;
    bool apertureInTStops = false;
    float accelerationX = 0;
    float accelerationY = 0;
    float accelerationZ = 0;
    float rotationX = 0;
    float rotationY = 0;
    float rotationZ = 0;
    float exposureTime = 0;
    float hdrStopsOver = 0;
    float ndStops = 0;
    std::uint32_t shutterType = 0;
    float recordFramerate = 0;
    std::uint32_t shutterDegrees = 0;
    std::uint32_t shutterFractions = 1;
    float shutterPhaseOffset = 0;
};

} // namespace ZarnImageProcessing

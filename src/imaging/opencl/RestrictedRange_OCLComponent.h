#pragma once

#include "imaging/opencl/OpenCLComponent.h"

namespace ZarnImageProcessing {

// Maps a full-range device image into the legal video range (Min + s x Range per sample); half-float
// images are handed on as they are.
class RestrictedRange_OCLComponent : public OpenCLComponent
{
public:
    RestrictedRange_OCLComponent(Context* processingContext, OpenCL::Context* clContext);

    std::string friendlyName() override { return "Restricted Range OpenCL"; }
    std::string details() override { return "Restricted Range OCL"; }
    bool processOpenCL() override;

    struct Mapping
    {
        const char* kernel;
        float minimum;
        float range;
        int samplesPerPixel;
        float maximum; // logged only
    };
    // False for a pixel type without a mapping (the half types included).
    static bool mappingFor(PixelType type, Mapping& mapping);
};

} // namespace ZarnImageProcessing

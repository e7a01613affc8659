#pragma once

#include "export/formats/Export3dMode.h"
#include "look/ClipLookTypes.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <vector>

class ClipFramingSettings;

namespace K7QSDK {
class Clip;
} // namespace K7QSDK

namespace TOVA {

// One output the timeline asks of a frame; 0 in a size means no requirement.
struct OutputRequest
{
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    std::int32_t transformColorSpace = 0, transformGamma = 0; // pixel::ColorSpaceGamut, ColorSpaceGamma
    bool overrideOutput = false;
    ClipLookTypes::ColorSpaceType colorSpace = ClipLookTypes::ColorSpaceType(0);
    ClipLookTypes::GammaCurveType gammaCurve = ClipLookTypes::GammaCurveType(0);
    int hdrPeakNits = 10000;
};

// The timeline's request for one frame of a clip, as the decode-graph builders read it.
struct FrameContext
{
    typedef bool (*DecodeCallback)(void*, K7QSDK::Clip*, unsigned long, unsigned long, unsigned long);

    std::uint64_t frame = 0;
    int mode = 16; // TOVA::Mode: 1 full, 2/3 half, 4, 8, 16, -2 custom
    // 0 the active eye of a stereo clip, 1 to 14 a combined stereo view, 15 the left eye, 16 the right.
    Export3dMode stereoMode = Export3dMode(0);
    std::vector<OutputRequest> outputs;
    int pixelType = 0;
    int debayerMode = 0;
    int resizeFilter = 0;
    bool ppp = false;
    bool resizeOption = false;
    bool applyCrop = false;
    bool useOpenCL = false;
    bool useMetal = false;
    bool cacheDecodedFrames = false;
    boost::shared_ptr<ClipFramingSettings> framingOverride;
    int requestKind = 0;
    bool softwareOnly = false;
    bool noColorConversion = false; // stills built without colour conversion
    void* decodeCallbackContext = nullptr;
    DecodeCallback decodeCallback = nullptr;
};

} // namespace TOVA

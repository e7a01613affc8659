#pragma once

#include "frames/Export3dMode.h"
#include "imaging/core/ColorSpace.h"
#include "imaging/core/PixelType.h"
#include "look/ClipLookTypes.h"

#include <boost/shared_ptr.hpp>

#include <array>
#include <cstdint>
#include <vector>

class ClipFramingSettings;
class ExportContext;

namespace K7QSDK {
class Clip;
} // namespace K7QSDK

namespace TOVA {

// One output the timeline asks of a frame. The clip kinds read the size and the output transform (override
// flag, colour space, gamma, mid grey, HDR peak); the timeline's output stage reads the rest.
struct OutputRequest
{
    // A Metal graph leaves this output in device memory.
    bool deviceResident = false;
    ZarnImageProcessing::PixelType decodePixelType = ZarnImageProcessing::PixelType(0x52423649);
    // 0 means no requirement.
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    // The colour space this output is converted into when the request converts colour spaces.
    pixel::ColorSpace targetColorSpace;
    // The output transform, in the order a frame type carries it.
    bool overrideOutput = false;
    ClipLookTypes::ColorSpaceType colorSpace = ClipLookTypes::ColorSpaceType(0);
    ClipLookTypes::GammaCurveType gammaCurve = ClipLookTypes::GammaCurveType(0);
    int midGreyPercent = 18;
    int hdrPeakNits = 10000;
};

// The decode context of one frame request: built by the frame-list builder, read by every clip kind's graph
// builder and by the timeline's output stage. Fields the clip kinds read keep the names they use:
// `pixelType` is the graph's decode pixel type, `debayerMode` the timeline's default debayer, `ppp` the
// per-pixel scaler, `resizeOption` the SMPTE restricted flag, `applyCrop` the fit flag, `cacheDecodedFrames`
// whether this request uses the host frame cache, `requestKind` the request type and `softwareOnly` the
// CPU-only flag.
struct FrameContext
{
    typedef bool (*DecodeCallback)(void*, K7QSDK::Clip*, unsigned long, unsigned long, unsigned long);

    std::uint64_t frame = 0;
    int mode = 16; // TOVA::Mode: 1 full, 2/3 half, 4, 8, 16, -2 custom
    // 0 the active eye of a stereo clip, 1 to 14 a combined stereo view, 15 the left eye, 16 the right.
    Export3dMode export3dMode = Export3dMode(0);
    std::vector<OutputRequest> outputs;
    int pixelType = 0x52423649;
    int debayerMode = 0;
    int resizeFilter = 0;
    bool ppp = false;
    bool resizeOption = false;
    bool softClamp = false;
    bool applyCrop = false;
    bool borderlessResize = false;
    bool useOpenCL = false;
    bool useMetal = false;
    bool cacheableRequest = false;
    bool cacheDecodedFrames = false;
    // Set only by a stereo clip for one eye; the timeline leaves it empty.
    boost::shared_ptr<ClipFramingSettings> framingOverride;
    int requestKind = 0;
    bool softwareOnly = false;
    boost::shared_ptr<ExportContext> exportContext;
    bool colourSpaceConversion = false;
    bool noColorConversion = false; // stills built without colour conversion
    // Handed through from the frame specification to the CPU decode source.
    void* decodeCallbackContext = nullptr;
    DecodeCallback decodeCallback = nullptr;

    ZarnImageProcessing::PixelType decodePixelType() const
    {
        return ZarnImageProcessing::PixelType(pixelType);
    }
    bool smpteRestricted() const { return resizeOption; }
    bool fit() const { return applyCrop; }
    bool useCache() const { return cacheDecodedFrames; }
    bool cpuOnly() const { return softwareOnly; }
};

} // namespace TOVA

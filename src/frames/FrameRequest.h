#pragma once

#include "decode/ZarnImage.h"
#include "frames/Export3dMode.h"
#include "frames/Frame.h"
#include "frames/FrameKey.h"
#include "frames/Mode.h"
#include "imaging/core/ColorSpace.h"
#include "imaging/core/EffectResizeFilter.h"
#include "look/OutputTransformSettings.h"

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include <cstdint>
#include <vector>

class ExportContext;

namespace K7QSDK {
class Clip;
} // namespace K7QSDK

namespace TIMELINE {
class TimeLine_Core;
} // namespace TIMELINE

namespace LUTLoader {
class TableHold;
} // namespace LUTLoader

namespace TOVA {

class Clip;
class TovaZarnImage;

// A cache of decoded images that a requester may supply.
class IImageCache
{
public:
    virtual ~IImageCache() = default;
    virtual bool insert(std::uintptr_t cacheTag, long clipFrame, FrameKey const& key,
                        boost::shared_ptr<TovaZarnImage> const& image) = 0;
    virtual boost::shared_ptr<TovaZarnImage> find(FrameKey const& key) = 0;
};

// One output image of a request.
struct frame_type
{
    bool gpuResident = false;
    ZarnImage::PixelType pixelType = ZarnImage::BGR8;
    int width = -1;
    int height = -1;
    pixel::ColorSpace colorSpace;
    OutputTransformSettings::OutputTransformSettings_t outputTransform;
};

typedef bool (*RawFrameCallback)(void*, K7QSDK::Clip*, unsigned long, unsigned long, unsigned long);

// What a frame request asks for: resolution, kind, outputs and processing switches.
struct frame_spec
{
    frame_spec();
    frame_spec(Mode mode, ZarnImage::PixelType pixelType, int width, int height, FrameRequestType requestType,
               boost::shared_ptr<IImageCache> imageCache, int hdrTrack, bool selectedSlugsOnly,
               bool resizeToOutput, bool smpteRestricted, bool pppScalar, bool restrictHalfFloatOutputs,
               bool borderlessResize, Effect::ResizeFilter::Type resizeFilter, Export3dMode export3dMode,
               bool convertImageColorSpace, bool stillDecodeFlag, bool noGpu,
               boost::shared_ptr<ExportContext> exportContext);
    frame_spec(Mode mode, std::vector<frame_type>& outputs, FrameRequestType requestType,
               boost::shared_ptr<IImageCache> imageCache, int hdrTrack, bool selectedSlugsOnly,
               bool resizeToOutput, bool smpteRestricted, bool pppScalar, bool restrictHalfFloatOutputs,
               bool borderlessResize, Effect::ResizeFilter::Type resizeFilter, Export3dMode export3dMode,
               bool convertImageColorSpace, bool stillDecodeFlag, bool noGpu,
               boost::shared_ptr<ExportContext> exportContext);

    boost::weak_ptr<IImageCache> imageCache;
    std::uintptr_t cacheTag = 0;
    Mode mode = ModeEighthAlt;
    FrameRequestType requestType = RequestDefault;
    bool resizeToOutput = false;
    bool selectedSlugsOnly = false;
    int hdrTrack = 0;
    bool smpteRestricted = false;
    bool pppScalar = false;
    bool restrictHalfFloatOutputs = false;
    bool borderlessResize = false;
    Effect::ResizeFilter::Type resizeFilter = Effect::ResizeFilter::Type(6);
    Export3dMode export3dMode = Export3dMode(0);
    bool convertImageColorSpace = false;
    bool stillDecodeFlag = false;
    bool noGpu = false;
    std::vector<frame_type> outputs;
    boost::shared_ptr<ExportContext> exportContext;
    // A render's LUT tables, read for its check: every frame of it applies them. The viewer asks with none.
    boost::shared_ptr<LUTLoader::TableHold> lutTables;
    void* rawFrameCallbackData = nullptr;
    RawFrameCallback rawFrameCallback = nullptr;
};

// The common part of a frame reference: its source, the position asked for and the frame inside a clip.
template <typename Source> struct frame_T
{
    frame_T() = default;
    frame_T(Source s, std::uint64_t f, std::int64_t c) : source(std::move(s)), frame(f), clipFrame(c) {}

    Source source;
    std::uint64_t frame = 0;
    std::int64_t clipFrame = 0;
};

} // namespace TOVA

namespace CLIP {

// One frame of one clip, as the timeline hands it to a clip kind.
struct frame_t : TOVA::frame_spec, TOVA::frame_T<boost::shared_ptr<TOVA::Clip>>
{
    frame_t() = default;
    // The first number is the frame inside the clip, the second the timeline position.
    frame_t(TOVA::frame_spec const& spec, boost::shared_ptr<TOVA::Clip> clip, long clipFrame, long frame)
        : TOVA::frame_spec(spec), frame_T(std::move(clip), std::uint64_t(frame), clipFrame)
    {
    }
    frame_t(boost::shared_ptr<TOVA::Clip> clip, long clipFrame, long frame)
        : frame_T(std::move(clip), std::uint64_t(frame), clipFrame)
    {
    }
};

} // namespace CLIP

namespace TIMELINE {

// One frame of a timeline.
struct frame_t : TOVA::frame_spec, TOVA::frame_T<boost::shared_ptr<TimeLine_Core>>
{
    frame_t() = default;
    frame_t(TOVA::frame_spec const& spec, boost::shared_ptr<TimeLine_Core> timeline, unsigned long frame)
        : TOVA::frame_spec(spec), frame_T(std::move(timeline), frame, 0)
    {
    }
    frame_t(boost::shared_ptr<TimeLine_Core> timeline, unsigned long frame)
        : frame_T(std::move(timeline), frame, 0)
    {
    }

    // Need a reference that names a timeline (defined with the timeline).
    TOVA::FrameList getFrameList() const;
    TOVA::Frame getFittedFrame() const;
};

} // namespace TIMELINE

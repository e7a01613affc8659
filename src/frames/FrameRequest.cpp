/*
 * Builds frame requests, either for a single output described by loose arguments or for a list of
 * outputs the caller has prepared. Settings that are not constructor arguments, such as the cache
 * tag, the LUT tables and the raw frame callback, keep their header defaults until the caller
 * assigns them. The image cache is held weakly, so a request does not keep it alive and the
 * supplier must.
 */
#include "frames/FrameRequest.h"

namespace TOVA {

frame_spec::frame_spec() : outputs(1) {}

// The list starts with one default output because the body writes into element 0; the output's
// colour space, transform and device residency stay at their defaults.
frame_spec::frame_spec(Mode mode_, ZarnImage::PixelType pixelType, int width, int height,
                       FrameRequestType requestType_, boost::shared_ptr<IImageCache> imageCache_,
                       int hdrTrack_, bool selectedSlugsOnly_, bool resizeToOutput_, bool smpteRestricted_,
                       bool pppScalar_, bool restrictHalfFloatOutputs_, bool borderlessResize_,
                       Effect::ResizeFilter::Type resizeFilter_, Export3dMode export3dMode_,
                       bool convertImageColorSpace_, bool stillDecodeFlag_, bool noGpu_,
                       boost::shared_ptr<ExportContext> exportContext_)
    : imageCache(imageCache_), mode(mode_), requestType(requestType_), resizeToOutput(resizeToOutput_),
      selectedSlugsOnly(selectedSlugsOnly_), hdrTrack(hdrTrack_), smpteRestricted(smpteRestricted_),
      pppScalar(pppScalar_), restrictHalfFloatOutputs(restrictHalfFloatOutputs_),
      borderlessResize(borderlessResize_), resizeFilter(resizeFilter_), export3dMode(export3dMode_),
      convertImageColorSpace(convertImageColorSpace_), stillDecodeFlag(stillDecodeFlag_), noGpu(noGpu_),
      outputs(1), exportContext(std::move(exportContext_))
{
    outputs[0].pixelType = pixelType;
    outputs[0].width = width;
    outputs[0].height = height;
}

// Copies the caller's outputs, so later changes to that vector do not reach the request. An empty
// vector gives a request with no outputs, unlike the other constructors, which leave one.
frame_spec::frame_spec(Mode mode_, std::vector<frame_type>& outputs_, FrameRequestType requestType_,
                       boost::shared_ptr<IImageCache> imageCache_, int hdrTrack_, bool selectedSlugsOnly_,
                       bool resizeToOutput_, bool smpteRestricted_, bool pppScalar_,
                       bool restrictHalfFloatOutputs_, bool borderlessResize_,
                       Effect::ResizeFilter::Type resizeFilter_, Export3dMode export3dMode_,
                       bool convertImageColorSpace_, bool stillDecodeFlag_, bool noGpu_,
                       boost::shared_ptr<ExportContext> exportContext_)
    : imageCache(imageCache_), mode(mode_), requestType(requestType_), resizeToOutput(resizeToOutput_),
      selectedSlugsOnly(selectedSlugsOnly_), hdrTrack(hdrTrack_), smpteRestricted(smpteRestricted_),
      pppScalar(pppScalar_), restrictHalfFloatOutputs(restrictHalfFloatOutputs_),
      borderlessResize(borderlessResize_), resizeFilter(resizeFilter_), export3dMode(export3dMode_),
      convertImageColorSpace(convertImageColorSpace_), stillDecodeFlag(stillDecodeFlag_), noGpu(noGpu_),
      outputs(outputs_.begin(), outputs_.end()), exportContext(std::move(exportContext_))
{
}

} // namespace TOVA

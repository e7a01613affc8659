#pragma once

#include "imaging/core/EffectResizeFilter.h"

namespace Effect {

// Where the picture lands in a resize and how the scalers step through the source. The CPU resize
// effect and the shared resize settings of the component resizers both compute it with computeResizeFit.
struct ResizeFitResults
{
    int FrameWidthCrop = 0, FrameHeightCrop = 0;
    int ScaledWidth = 0, ScaledHeight = 0;
    int PadX = 0, PadY = 0;
    int OffsetX = 0, OffsetY = 0;
    float CropWOffsetX = 0, CropWOffsetY = 0;
    float FilterRadius = 0;
    bool DownscaleX = false, DownscaleY = false;
    float ScaleX = 0, ScaleY = 0;
    float WOffsetX = 0, WOffsetY = 0;
    int NoOfWeightsPerPixelX = 0, NoOfWeightsPerPixelY = 0;
};

struct ResizeFitRequest
{
    int srcWidth = 0, srcHeight = 0;
    int clipSourceWidth = 0, clipSourceHeight = 0;
    int cropX = 0, cropY = 0, cropWidth = 0, cropHeight = 0;
    int dstWidth = 0, dstHeight = 0;
    int fitMode = 0;
    ResizeFilter::Type filter = ResizeFilter::Mitchell;
    // Bilinear and nearest scalers step source/scaled and take no crop phase; the filter scaler
    // steps scaled/source.
    bool filterScaler = true;
    // The sub-pixel phase of the crop origin, for the filter scaler only.
    bool cropPhase = true;

    // Where the two users differ. The component resizers divide modes 11, 14 and 15 by the
    // single-precision 1.3, 1.6 and 1.8 and count reducing taps in double precision.
    bool singlePrecisionDivisors = false;
    bool doubleTapCount = false;
};

// False, with the results untouched, for a fit mode outside 1 to 16.
bool computeResizeFit(const ResizeFitRequest& request, ResizeFitResults& fit);

} // namespace Effect

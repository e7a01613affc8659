/*
 * Computes where a cropped source picture lands in the destination and which scale, phase and tap
 * count the scalers use. The crop is first converted to source pixels, then the fit mode yields
 * the scaled size, and from that follow offsets and borders. Scales, phases and tap counts build
 * on these values, so the order of the steps matters. The helpers keep no state; everything comes
 * from the request and goes into the results.
 */
#include "imaging/core/ResizeFit.h"

#include <cmath>

namespace Effect {

namespace {

// Names the axis that fills the destination exactly; the other one is computed and centred.
// Stretch fills both.
enum class FitKind
{
    Width,
    Height,
    Stretch
};

// Scaled size along the fitted axis's partner for each fit mode, as the modes define it.
bool fitGeometry(int mode, bool singleDivisors, double fw, double fh, double dw, double dh, FitKind& kind,
                 double& scaled)
{
    // The widened float differs slightly from the double, and the later floor can turn that into a
    // whole pixel. In mode 14 with equal source and destination widths and a height of 1440, 1.6
    // gives 900 rows and 1.6f gives 899.
    const double by13 = singleDivisors ? static_cast<double>(1.3f) : 1.3;
    const double by16 = singleDivisors ? static_cast<double>(1.6f) : 1.6;
    const double by18 = singleDivisors ? static_cast<double>(1.8f) : 1.8;
    switch (mode) {
    case 1:
        kind = FitKind::Width;
        // Keeps the aspect ratio: 1920x1080 into 1280x1024 gives 1280 * 1080 / 1920 = 720 rows.
        scaled = dw * fh / fw;
        return true;
    case 2:
        kind = FitKind::Height;
        // The same source and destination give 1024 * 1920 / 1080 = 1820.4 columns here, wider
        // than the destination.
        scaled = dh * fw / fh;
        return true;
    case 3:
        kind = FitKind::Stretch;
        // Not used for a stretch; set only so that the output has a value.
        scaled = 0;
        return true;
    case 4:
        kind = FitKind::Width;
        scaled = dw * (fh * 0.5) / fw;
        return true;
    case 5:
        kind = FitKind::Width;
        scaled = dw * (fh * 0.89) / fw;
        return true;
    case 6:
        kind = FitKind::Height;
        scaled = dh * fw / (fh * 0.9);
        return true;
    case 7:
        kind = FitKind::Width;
        scaled = dw * (fh / 1.4567) / fw;
        return true;
    case 8:
        kind = FitKind::Width;
        scaled = dw * (fh * 0.9153318077803203) / fw;
        return true;
    case 9:
        kind = FitKind::Width;
        scaled = fh * (dw / fw) * 2;
        return true;
    case 10:
        kind = FitKind::Height;
        scaled = fw * (dh / fh) * 2;
        return true;
    case 11:
        kind = FitKind::Width;
        scaled = dw * (fh / by13) / fw;
        return true;
    case 12:
        kind = FitKind::Height;
        scaled = dh * (fw * 0.7692307829856873) / fh;
        return true;
    case 13:
        kind = FitKind::Width;
        scaled = dw * (fh / 1.25) / fw;
        return true;
    case 14:
        kind = FitKind::Width;
        scaled = dw * (fh / by16) / fw;
        return true;
    case 15:
        kind = FitKind::Width;
        scaled = dw * (fh / by18) / fw;
        return true;
    case 16:
        kind = FitKind::Width;
        scaled = dw * (fh / 1.5) / fw;
        return true;
    default:
        return false;
    }
}

// Centres a scaled length in the destination: the offset before it and the border after it.
void place(int destination, int scaled, int& offset, int& pad)
{
    // An odd remainder goes to the far border: 5 spare pixels give offset 2 and pad 3. A picture
    // that is too large gets a negative offset, rounded toward zero (-5 gives -2), and no border.
    const int diff = destination - scaled;
    offset = diff / 2;
    pad = diff >= 0 ? diff - offset : 0;
}

int taps(float radius, float scale, bool shrinking, bool inDouble)
{
    // Radius 2 gives 5 taps when not shrinking. Shrinking at scale 0.5 widens the reach to 2 * 2 /
    // 0.5 = 8.
    if (!shrinking)
        return static_cast<int>(2.0f * radius + 1.0f);
    // Float and double quotients can fall on different sides of a whole number, and floor then
    // yields different counts.
    if (inDouble)
        return static_cast<int>(std::floor(2.0 * static_cast<double>(radius) / static_cast<double>(scale)));
    return static_cast<int>(std::floor(2.0f * radius / scale));
}

} // namespace

bool computeResizeFit(const ResizeFitRequest& r, ResizeFitResults& fit)
{
    // A crop that equals the whole frame takes the frame size directly and skips the ratio and its
    // rounding.
    const bool wholeSource =
        r.cropX == 0 && r.cropY == 0 && r.cropWidth == r.srcWidth && r.cropHeight == r.srcHeight;
    // Crop sizes are in clip-frame units; a missing clip size leaves them as they are.
    const double ratioX = r.clipSourceWidth != 0 ? static_cast<double>(r.srcWidth) / r.clipSourceWidth : 1.0;
    const double ratioY =
        r.clipSourceHeight != 0 ? static_cast<double>(r.srcHeight) / r.clipSourceHeight : 1.0;
    // A crop 1000 wide in a clip of 1920, with a source frame of 960, becomes floor(1000 * 0.5) =
    // 500 source pixels.
    const int fw = wholeSource ? r.srcWidth : static_cast<int>(std::floor(r.cropWidth * ratioX));
    const int fh = wholeSource ? r.srcHeight : static_cast<int>(std::floor(r.cropHeight * ratioY));
    const int dw = r.dstWidth;
    const int dh = r.dstHeight;

    FitKind kind;
    double scaled;
    // Must stay ahead of the first write to fit, since a rejected mode has to leave the results
    // untouched.
    if (!fitGeometry(r.fitMode, r.singlePrecisionDivisors, fw, fh, dw, dh, kind, scaled))
        return false;

    fit.FrameWidthCrop = fw;
    fit.FrameHeightCrop = fh;
    switch (kind) {
    case FitKind::Width:
        fit.ScaledWidth = dw;
        // Rounded down to whole rows before centring, so offset and pad match the size really
        // used.
        fit.ScaledHeight = static_cast<int>(std::floor(scaled));
        place(dh, fit.ScaledHeight, fit.OffsetY, fit.PadY);
        fit.OffsetX = fit.PadX = 0;
        break;
    case FitKind::Height:
        fit.ScaledHeight = dh;
        fit.ScaledWidth = static_cast<int>(std::floor(scaled));
        place(dw, fit.ScaledWidth, fit.OffsetX, fit.PadX);
        fit.OffsetY = fit.PadY = 0;
        break;
    case FitKind::Stretch:
        fit.ScaledWidth = dw;
        fit.ScaledHeight = dh;
        fit.OffsetX = fit.OffsetY = fit.PadX = fit.PadY = 0;
        break;
    }
    const int sw = fit.ScaledWidth;
    const int sh = fit.ScaledHeight;

    fit.CropWOffsetX = fit.CropWOffsetY = 0;
    if (r.filterScaler && r.cropPhase && r.cropX >= 0 && r.cropY >= 0 && r.cropWidth > 0 && r.cropHeight > 0) {
        const float sx = static_cast<float>(sw) / static_cast<float>(fw);
        // The left side is the width the whole clip would have at this scale: clip 3840, crop 1920
        // and scaled width 1280 give 3840 / 1.5 = 2560. The phase is set only up to 4096 and only
        // when both axes shrink.
        if (sx < 1.0f && std::floor(r.clipSourceWidth / (r.cropWidth / static_cast<float>(sw))) <= 4096.0f) {
            const float sy = static_cast<float>(sh) / static_cast<float>(fh);
            if (sy < 1.0f) {
                // The part of the crop origin lost when its scaled position is rounded down, in
                // source pixels. With origin 101 and scale 0.5, floor(50.5) / 0.5 = 100, which
                // leaves 1.
                fit.CropWOffsetX = r.cropX - std::floor(sx * r.cropX) / sx;
                fit.CropWOffsetY = r.cropY - std::floor(sy * r.cropY) / sy;
            }
        }
    }

    fit.FilterRadius = static_cast<float>(ResizeFilter::filterRadius(r.filter));
    fit.DownscaleX = sw < fw;
    fit.DownscaleY = sh < fh;
    if (!r.filterScaler) {
        // Source over scaled, so 1920 to 1280 gives 1.5; the other branch gives 0.667 for the same
        // sizes.
        fit.ScaleX = static_cast<float>(static_cast<double>(fw) / sw);
        fit.ScaleY = static_cast<float>(static_cast<double>(fh) / sh);
        // The half-pixel terms line up pixel centres: scale 1.5 gives 0.5 - 0.333 = 0.167 before
        // the picture's offset is taken off.
        fit.WOffsetX = 0.5f - 0.5f / fit.ScaleX - fit.OffsetX;
        fit.WOffsetY = 0.5f - 0.5f / fit.ScaleY - fit.OffsetY;
    } else {
        fit.ScaleX = static_cast<float>(sw) / static_cast<float>(fw);
        fit.ScaleY = static_cast<float>(sh) / static_cast<float>(fh);
        // Takes the crop phase in place of the picture offset, so CropWOffsetX must be set by now.
        // Scale 0.667 gives 0.5 - 0.75 = -0.25 without a phase.
        fit.WOffsetX = 0.5f - 0.5f / fit.ScaleX + fit.CropWOffsetX;
        fit.WOffsetY = 0.5f - 0.5f / fit.ScaleY + fit.CropWOffsetY;
    }
    fit.NoOfWeightsPerPixelX = taps(fit.FilterRadius, fit.ScaleX, sw < fw, r.doubleTapCount);
    fit.NoOfWeightsPerPixelY = taps(fit.FilterRadius, fit.ScaleY, sh < fh, r.doubleTapCount);

    // An enlarged picture wider than the destination is centred by a negative offset: 960x540 in
    // mode 2 into 1280x1024 is 1820 wide, so the offset is -270.
    if (dw - sw < 0 && sw > fw) {
        fit.OffsetX = (dw - sw) / 2;
        fit.PadX = 0;
    }
    if (dh - sh < 0 && sh > fh) {
        fit.OffsetY = (dh - sh) / 2;
        fit.PadY = 0;
    }
    return true;
}

} // namespace Effect

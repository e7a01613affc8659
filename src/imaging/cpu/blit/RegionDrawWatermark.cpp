/*
 * Turns watermark settings into a band of pixels and lays that band over a frame. The constructor
 * converts percentages into pixels once, updateFrame() draws the band into the overlay, and
 * applyToImage() blends the finished overlay at the stored position. Drawing has to come first,
 * because applyToImage() answers NotOnThisFrame until imagesBuilt is set.
 */
#include "imaging/cpu/blit/RegionDrawWatermark.h"

#include "imaging/cpu/blit/BlitRaster.h"
#include "imaging/cpu/blit/FontEngine.h"
#include "imaging/cpu/blit/OverlayBlend.h"

namespace Blit {

RegionDrawWatermark::RegionDrawWatermark(unsigned long frameWidth, unsigned long frameHeight,
                                         const Watermark_Settings& settings)
    : bandColor(settings.bandColor), textColor(settings.textColor), textX(settings.locationX),
      font(settings.font), text(settings.text), engine(std::make_unique<FontEngine>())
{
    const auto height = static_cast<float>(frameHeight);
    textSize = settings.height / 100.0f * height;
    size.width = static_cast<std::int32_t>(frameWidth);
    // The text size is cut to whole pixels before doubling, so the height is even: 6.25 percent of
    // 1080 rows is 67.5, which gives 2 * 67 = 134 rows.
    size.height = 2 * static_cast<std::int32_t>(textSize);
    position.x = 0;
    position.y = static_cast<std::int32_t>(settings.locationY / 100.0f * height);
}

// Defaulted here because the header only declares FontEngine, and unique_ptr needs the complete
// type to delete it.
RegionDrawWatermark::~RegionDrawWatermark() = default;

BlitStatus RegionDrawWatermark::updateFrame()
{
    return buildImages();
}

BlitStatus RegionDrawWatermark::buildImages()
{
    if (!engine->initialize(static_cast<BlitRegionFont>(font)))
        return InvalidFont;
    // A text size below one pixel leaves a band without rows and ends here; the 64-bit product
    // cannot overflow.
    if (static_cast<std::int64_t>(size.width) * size.height <= 0)
        return SizeMismatch;
    overlay = clearedOverlay(overlayStore, size);
    if (!enabled)
        return Success;
    buildWatermark();
    imagesBuilt = true;
    return Success;
}

bool RegionDrawWatermark::buildWatermark()
{
    const auto w = static_cast<unsigned long>(size.width);
    const auto h = static_cast<unsigned long>(size.height);
    drawColorBand(0, 0, h, bandColor, overlay, w, h);
    // The baseline lies one text size above the band's bottom edge; the text is cut at the frame's right.
    engine->renderL(
        static_cast<unsigned long>(textX), static_cast<unsigned long>(static_cast<float>(h) - textSize), w,
        static_cast<unsigned long>(textSize), textColor, text.c_str(), BlitBuffer{1, overlay, w, h});
    watermarkBuilt = true;
    return true;
}

BlitStatus RegionDrawWatermark::applyToImage(void* frame, BlitPixelType layout, unsigned long frameWidth,
                                             unsigned long frameHeight)
{
    if (!imagesBuilt)
        return NotOnThisFrame;
    if (static_cast<unsigned long>(size.width) > frameWidth ||
        static_cast<unsigned long>(size.height) > frameHeight)
        return SizeMismatch;
    return blendOverlay(overlay, size, position, frame, layout, frameWidth, frameHeight);
}

} // namespace Blit

/*
 * Lays out a band of four texts, renders it into an overlay and blends that into frames. The
 * constructor fixes the band's geometry; updateFrame opens the font, clears the overlay and draws;
 * applyToImage then blends the result and can be repeated for further frames. Until a build has
 * succeeded, applyToImage reports NotOnThisFrame.
 */
#include "imaging/cpu/blit/RegionDrawBurnIn.h"

#include "imaging/cpu/blit/BlitRaster.h"
#include "imaging/cpu/blit/FontEngine.h"
#include "imaging/cpu/blit/OverlayBlend.h"

#include <algorithm>

namespace Blit {

RegionDrawBurnIn::RegionDrawBurnIn(unsigned long frameWidth, unsigned long frameHeight,
                                   const BurnIn_Settings& settings)
    : textColor(settings.textColor), boxColor(settings.boxColor), font(settings.font),
      bottomLeftText(settings.bottomLeftText), bottomRightText(settings.bottomRightText),
      topLeftText(settings.topLeftText), topRightText(settings.topRightText),
      engine(std::make_unique<FontEngine>())
{
    const auto height = static_cast<float>(frameHeight);
    // For a 1920 × 1080 frame with height 0.05 and location 0.1, textSize is 54, margin 18 and
    // bottom 972; the band is 126 rows high and starts at row 846.
    textSize = std::clamp(settings.height, 0.0f, 1.0f) * height;
    const int margin = static_cast<int>(textSize / 3.0f);
    const int bottom =
        static_cast<int>(frameHeight) - static_cast<int>(std::clamp(settings.location, 0.0f, 1.0f) * height);
    // Two text lines and one margin; the band may reach above the frame and is clipped when blended.
    size.width = static_cast<std::int32_t>(frameWidth);
    size.height = static_cast<std::int32_t>(2.0f * textSize + static_cast<float>(margin));
    position.x = 0;
    position.y =
        static_cast<std::int32_t>(static_cast<float>(bottom) - 2.0f * textSize - static_cast<float>(margin));
}

RegionDrawBurnIn::~RegionDrawBurnIn() = default;

BlitStatus RegionDrawBurnIn::updateFrame()
{
    return buildImages();
}

BlitStatus RegionDrawBurnIn::buildImages()
{
    if (!engine->initialize(static_cast<BlitRegionFont>(font)))
        return InvalidFont;
    // A text size of zero gives a band without rows, which is refused before memory is prepared.
    if (static_cast<std::int64_t>(size.width) * size.height <= 0)
        return SizeMismatch;
    overlay = clearedOverlay(overlayStore, size);
    // When disabled, the overlay stays fully transparent and the call still succeeds.
    if (enabled) {
        buildBurnIn();
        imagesBuilt = true;
    }
    return Success;
}

bool RegionDrawBurnIn::buildBurnIn()
{
    const int pixelSize = static_cast<int>(textSize);
    const int margin = static_cast<int>(textSize / 3.0f);
    const unsigned long w = static_cast<unsigned long>(size.width);
    const unsigned long h = static_cast<unsigned long>(size.height);
    const unsigned long half = w / 2;
    const BlitBuffer buffer{1, overlay, w, h};

    // The band goes first: bitBlipARGB16 looks at the alpha beneath a glyph to choose how its
    // edges fade.
    drawColorBand(0, 0, h, boxColor, overlay, w, h);
    // Baselines lie one text size apart: with 126 rows, text size 54 and margin 18, they are rows
    // 54 and 108.
    const auto yTop =
        static_cast<unsigned long>(static_cast<float>(h) - textSize - static_cast<float>(margin));
    const unsigned long yBottom = h - static_cast<unsigned long>(margin);
    const auto xRight = static_cast<unsigned long>(static_cast<float>(w) - textSize);
    const auto p = static_cast<unsigned long>(pixelSize);
    // half is the right-hand limit for the left texts and the leftmost start for the right ones,
    // so the two share a line.
    engine->renderL(p, yTop, half, p, textColor, topLeftText.c_str(), buffer);
    engine->renderR(xRight, yTop, half, p, textColor, topRightText.c_str(), buffer);
    engine->renderL(p, yBottom, half, p, textColor, bottomLeftText.c_str(), buffer);
    engine->renderR(xRight, yBottom, half, p, textColor, bottomRightText.c_str(), buffer);
    burnInBuilt = true;
    return true;
}

BlitStatus RegionDrawBurnIn::applyToImage(void* frame, BlitPixelType layout, unsigned long frameWidth,
                                          unsigned long frameHeight)
{
    if (!imagesBuilt)
        return NotOnThisFrame;
    return blendOverlay(overlay, size, position, frame, layout, frameWidth, frameHeight);
}

} // namespace Blit

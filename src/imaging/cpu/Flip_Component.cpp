/*
 * Writes a mirrored copy of one host image, moving whole pixels, with sourcePixel naming the input
 * position each output pixel takes. The two flags stored by setup steer process; both start false,
 * and then the input object itself is handed on without a copy.
 */
#include "imaging/cpu/Flip_Component.h"

#include "imaging/cpu/ComponentSupport.h"
#include "imaging/cpu/OutputImage.h"

#include <cstring>

namespace ZarnImageProcessing {

Flip_Component::Flip_Component(Context* context) : ImageProcessingComponent(context)
{
    requiredInputs = 1;
}

void Flip_Component::setup(bool flipHorizontal, bool flipVertical)
{
    horizontal = flipHorizontal;
    vertical = flipVertical;
}

bool Flip_Component::process()
{
    using namespace ComponentSupport;
    auto input = singleInput(*this, kStandardErrorTexts);
    if (!input)
        return false;
    if (!OutputImage::holdsPixels(*input)) {
        report(Report::StandardError, "%s", kStandardErrorTexts.badImage);
        return false;
    }
    if (!horizontal && !vertical) {
        results.push_back(input);
        ImageProcessingComponent::process();
        return true;
    }

    std::uint64_t packed = 0;
    OutputImage::packedBytes(*input, packed);
    // An input that declares no buffer size gets an output of just the packed pixel bytes.
    const std::uint64_t bytes = input->bufferSize != 0 ? input->bufferSize : packed;
    auto output = OutputImage::create(*this, *input, "Flipped Image", bytes);
    if (!output)
        return false;

    const std::size_t w = input->width, h = input->height, p = input->pixelSize;
    const std::uint8_t* src = bytesOf(*input);
    std::uint8_t* dst = bytesOf(*output);
    // This branch also serves both flips together. In a 4 x 3 frame with both set, output (0, 0)
    // takes pixel 2 * 4 + 3 = 11.
    if (horizontal) {
        for (std::size_t y = 0; y < h; ++y)
            for (std::size_t x = 0; x < w; ++x)
                std::memcpy(dst + (y * w + x) * p, src + sourcePixel(x, y, w, h, horizontal, vertical) * p,
                            p);
    } else {
        // Column order is unchanged here, so a whole row moves in one copy.
        for (std::size_t y = 0; y < h; ++y)
            std::memcpy(dst + y * w * p, src + sourcePixel(0, y, w, h, false, true) * p, w * p);
    }
    // The loops fill only the pixels, so any bytes behind them are zeroed.
    if (bytes > packed)
        std::memset(dst + packed, 0, bytes - packed);

    results.push_back(output);
    ImageProcessingComponent::process();
    return true;
}

} // namespace ZarnImageProcessing

/*
 * Fits an image into a frame of another size, padding with zero bytes or cropping on each axis
 * independently. process() checks the input and the sizes, takes a block through
 * OutputImage::create(), clears it and copies the rows that placement() picks out. The size comes
 * from setup(), which has to run first.
 */
#include "imaging/cpu/Pad_Component.h"

#include "imaging/cpu/ComponentSupport.h"
#include "imaging/cpu/OutputImage.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace ZarnImageProcessing {

namespace {

// Where the input starts in the frame: half the growth, except that one extra pixel goes first.
std::int64_t padOffset(std::int64_t growth)
{
    // Division truncates toward zero: growth 5 gives 2 and -5 gives -2, while -1 gives 0, so
    // cropping by one pixel drops the last one.
    return growth == 1 ? 1 : growth / 2;
}

} // namespace

std::string Pad_Component_Settings::toString() const
{
    return std::to_string(width) + "x" + std::to_string(height);
}

Pad_Component::Placement Pad_Component::placement(std::int64_t w, std::int64_t h, std::int64_t tw,
                                                  std::int64_t th)
{
    // A positive offset shifts the image into the frame, a negative one skips input. Width 4 into
    // 7: dx = 1, so all 4 columns start at frame column 1, with 2 empty after them. Width 7 into
    // 4: dx = -1, so input columns 1 to 4 are kept.
    const std::int64_t dx = padOffset(tw - w), dy = padOffset(th - h);
    Placement at;
    at.frameColumn = std::max<std::int64_t>(dx, 0);
    at.inputColumn = std::max<std::int64_t>(-dx, 0);
    at.frameRow = std::max<std::int64_t>(dy, 0);
    at.inputRow = std::max<std::int64_t>(-dy, 0);
    at.columns = std::min(w - at.inputColumn, tw - at.frameColumn);
    at.rows = std::min(h - at.inputRow, th - at.frameRow);
    return at;
}

Pad_Component::Pad_Component(Context* context) : ImageProcessingComponent(context)
{
    requiredInputs = 1;
}

void Pad_Component::setup(const Pad_Component_Settings& padSettings)
{
    settings = padSettings;
}

bool Pad_Component::process()
{
    if (!isReady() || parameterSets.size() != 1)
        return false;
    auto input = ComponentSupport::lastHostImage(parameterSets.front());
    if (!input || !OutputImage::holdsPixels(*input))
        return false;

    // An equal size hands on the input object itself, not a copy.
    if (settings.width == input->width && settings.height == input->height) {
        results.push_back(input);
        ImageProcessingComponent::process();
        return true;
    }
    // Keeps the signed 64-bit casts and differences below from overflowing.
    constexpr std::uint64_t kLimit = std::numeric_limits<std::int32_t>::max();
    if (settings.width > kLimit || settings.height > kLimit || input->width > kLimit ||
        input->height > kLimit)
        return false;

    const std::int64_t w = input->width, h = input->height;
    const std::int64_t wt = settings.width, ht = settings.height;
    const std::size_t p = input->pixelSize;
    std::uint64_t bytes = 0;
    if (__builtin_mul_overflow(settings.width, p, &bytes) ||
        __builtin_mul_overflow(bytes, settings.height, &bytes))
        return false;
    // A zero width or height makes bytes 0, which create() turns down with the out-of-memory
    // status.
    auto output = OutputImage::create(*this, *input, "Padded Image", bytes);
    if (!output)
        return false;
    output->width = settings.width;
    output->height = settings.height;
    output->stride = p * settings.width;
    output->bufferSize = bytes;
    std::uint8_t* dst = ComponentSupport::bytesOf(*output);
    std::memset(dst, 0, bytes);

    const Placement at = placement(w, h, wt, ht);
    const std::uint8_t* src = ComponentSupport::bytesOf(*input);
    // Both sides step by packed rows; the input's stride is not consulted.
    for (std::int64_t i = 0; i < at.rows && at.columns > 0; ++i)
        std::memcpy(dst + ((at.frameRow + i) * wt + at.frameColumn) * p,
                    src + ((at.inputRow + i) * w + at.inputColumn) * p, at.columns * p);

    results.push_back(output);
    ImageProcessingComponent::process();
    return true;
}

} // namespace ZarnImageProcessing

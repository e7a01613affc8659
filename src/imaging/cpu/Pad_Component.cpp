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
    return growth == 1 ? 1 : growth / 2;
}

} // namespace

std::string Pad_Component_Settings::toString() const
{
    return std::to_string(width) + "x" + std::to_string(height);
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

    if (settings.width == input->width && settings.height == input->height) {
        results.push_back(input);
        ImageProcessingComponent::process();
        return true;
    }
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
    auto output = OutputImage::create(*this, *input, "Padded Image", bytes);
    if (!output)
        return false;
    output->width = settings.width;
    output->height = settings.height;
    output->stride = p * settings.width;
    output->bufferSize = bytes;
    std::uint8_t* dst = ComponentSupport::bytesOf(*output);
    std::memset(dst, 0, bytes);

    const std::int64_t dx = padOffset(wt - w), dy = padOffset(ht - h);
    const std::int64_t x0 = std::max<std::int64_t>(dx, 0), x1 = std::max<std::int64_t>(-dx, 0);
    const std::int64_t y0 = std::max<std::int64_t>(dy, 0), y1 = std::max<std::int64_t>(-dy, 0);
    const std::int64_t columns = std::min(w - x1, wt - x0), rows = std::min(h - y1, ht - y0);
    const std::uint8_t* src = ComponentSupport::bytesOf(*input);
    for (std::int64_t i = 0; i < rows && columns > 0; ++i)
        std::memcpy(dst + ((y0 + i) * wt + x0) * p, src + ((y1 + i) * w + x1) * p, columns * p);

    results.push_back(output);
    ImageProcessingComponent::process();
    return true;
}

} // namespace ZarnImageProcessing

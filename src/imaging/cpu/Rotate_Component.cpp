/*
 * Rotates an image by 90, 180 or 270 degrees in either direction by permuting whole pixels inside
 * a copy of the input. process() validates the image, copies its buffer to the output, sets the
 * new dimensions for a quarter turn and passes an index map to permuteUnits(), which picks the
 * permute() for the pixel's byte size. The maps run from output index to source index, and
 * permute() relies on that direction. setup() only stores the angle, so it has to come before
 * process().
 */
#include "imaging/cpu/Rotate_Component.h"

#include "imaging/cpu/ComponentSupport.h"
#include "imaging/cpu/OutputImage.h"

#include <array>
#include <cstring>
#include <utility>

namespace ZarnImageProcessing {

namespace {

// Bytes moved as one pixel; 0 for a type that cannot be rotated.
std::size_t pixelUnit(const HostImageParameter& image)
{
    // DP0B packs its three samples into one 32-bit word, so it moves as four bytes whatever
    // numChannels says.
    switch (image.pixelType) {
    case PixelType_BGR8:
    case PixelType_BRA8:
        return image.numChannels;
    case PixelType_DP0B:
        return 4;
    case PixelType_RB6I:
    case PixelType_RGBA:
    case PixelType_RBHA:
    case PixelType_RBHF:
        return image.numChannels * 2;
    default:
        return 0;
    }
}

// Cycle-leader permutation: afterwards pixel i holds what pixel map(i) held. Each cycle is walked from
// its largest index, so no second image is needed.
template <std::size_t Unit, typename Map> void permute(std::uint8_t* pixels, std::int64_t n, Map map)
{
    using Pixel = std::array<std::uint8_t, Unit>;
    Pixel* p = reinterpret_cast<Pixel*>(pixels);
    std::int64_t remaining = n;
    for (std::int64_t l = 0; l < n && remaining > 0; ++l) {
        // Follows the cycle from l until it meets an index not below l. Ending above l means that
        // the cycle has a larger member and will be handled there. The map must be one-to-one on
        // 0..n-1, or this walk might not end.
        std::int64_t j = map(l);
        while (j < l)
            j = map(j);
        if (j != l)
            continue;
        std::int64_t previous = l;
        std::int64_t current = map(l);
        --remaining;
        while (current != l) {
            // Each swap puts the right pixel in previous and carries the displaced first pixel
            // along to current, where it ends up in the cycle's last place.
            std::swap(p[previous], p[current]);
            previous = current;
            current = map(current);
            --remaining;
        }
    }
}

template <typename Map> bool permuteUnits(std::size_t unit, std::uint8_t* pixels, std::int64_t n, Map map)
{
    switch (unit) {
    case 1:
        permute<1>(pixels, n, map);
        return true;
    case 2:
        permute<2>(pixels, n, map);
        return true;
    case 3:
        permute<3>(pixels, n, map);
        return true;
    case 4:
        permute<4>(pixels, n, map);
        return true;
    case 6:
        permute<6>(pixels, n, map);
        return true;
    case 8:
        permute<8>(pixels, n, map);
        return true;
    default:
        return false;
    }
}

} // namespace

Rotate_Component::Rotate_Component(Context* context) : ImageProcessingComponent(context)
{
    requiredInputs = 1;
}

void Rotate_Component::setup(int degrees)
{
    rotation = degrees;
}

std::int64_t Rotate_Component::indexMapClockwise90(std::int64_t i, std::int64_t wo, std::int64_t ho)
{
    // The source row is wo - 1 - c and the source column is r. A 3x2 input numbered 0 1 2 / 3 4 5
    // has wo = 2 and ho = 3, and the output becomes 3 0 / 4 1 / 5 2.
    const std::int64_t r = i / wo, c = i % wo;
    return r + ho * (wo - 1 - c);
}

std::int64_t Rotate_Component::indexMapCounterClockwise90(std::int64_t i, std::int64_t wo, std::int64_t ho)
{
    // The source row is c and the source column is ho - 1 - r; the same 3x2 input becomes 2 5 / 1
    // 4 / 0 3.
    const std::int64_t r = i / wo, c = i % wo;
    return ho * (c + 1) - r - 1;
}

std::int64_t Rotate_Component::indexMapClockwise180(std::int64_t i, std::int64_t n)
{
    return n - 1 - i;
}

bool Rotate_Component::process()
{
    using namespace ComponentSupport;
    auto input = singleInput(*this, kStandardErrorTexts);
    if (!input)
        return false;
    const std::size_t unit = pixelUnit(*input);
    if (unit == 0) {
        report(Report::StandardError, "Unsupported pixeltype %c%c%c%c for rotation",
               codeChar(input->pixelType, 0), codeChar(input->pixelType, 1), codeChar(input->pixelType, 2),
               codeChar(input->pixelType, 3));
        return false;
    }
    std::uint64_t packed = 0;
    const std::int64_t w = input->width, h = input->height, n = w * h;
    if (!OutputImage::holdsPixels(*input) || !OutputImage::packedBytes(*input, packed) ||
        unit * static_cast<std::uint64_t>(n) > packed) {
        report(Report::StandardError, "%s", kStandardErrorTexts.badImage);
        return false;
    }
    const std::uint64_t bytes = input->bufferSize != 0 ? input->bufferSize : packed;
    auto output = OutputImage::create(*this, *input, "Rotated Image", bytes);
    if (!output)
        return false;
    std::uint8_t* pixels = bytesOf(*output);
    // The permutation works on this copy, so the input's pixels stay unchanged.
    std::memcpy(pixels, bytesOf(*input), bytes);

    // The remainder keeps its sign in C++, so 450 gives 90 and -450 gives -90, hence the tests for
    // both signs. An angle that is not a multiple of 90, or a full turn, leaves a plain copy.
    const int a = rotation % 360;
    if (a == 90 || a == -270 || a == 270 || a == -90) {
        const std::int64_t wo = h, ho = w;
        // A quarter turn swaps width and height, and the stride must follow the new width.
        output->width = input->height;
        output->height = input->width;
        output->stride = output->width * input->pixelSize;
        if (a == 90 || a == -270)
            permuteUnits(unit, pixels, n, [=](std::int64_t i) { return indexMapClockwise90(i, wo, ho); });
        else
            permuteUnits(unit, pixels, n,
                         [=](std::int64_t i) { return indexMapCounterClockwise90(i, wo, ho); });
    } else if (a == 180 || a == -180) {
        permuteUnits(unit, pixels, n, [=](std::int64_t i) { return indexMapClockwise180(i, n); });
    }

    results.push_back(output);
    ImageProcessingComponent::process();
    return true;
}

} // namespace ZarnImageProcessing

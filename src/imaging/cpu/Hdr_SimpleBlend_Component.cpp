/*
 * Blends two images of identical layout, A and X, into a new one by a weighted sum whose weights
 * come from the bias setting. process checks the inputs, picks one of three loops by pixel type
 * (integer, half or packed 10-bit) and pushes the output before calling the base process. Most
 * refusals go through refuse, which keeps the reason in failure for later reading. The loops do no
 * checking themselves and rely on process having matched layouts and buffer sizes.
 */
#include "imaging/cpu/Hdr_SimpleBlend_Component.h"

#include "imaging/core/ColorSpace.h"
#include "imaging/cpu/ComponentSupport.h"
#include "imaging/cpu/OutputImage.h"
#include "imaging/cpu/SampleTraits.h"

#include <string>
#include <utility>

namespace ZarnImageProcessing {

namespace {

// Factors for the A and X samples; process derives them so that they add up to 1.
struct Weights
{
    float a, x;
};

// Integer samples: (x / M × wX + a / M × wA) × M, full scale above M, 0 at or below 0, else truncated.
float blendScaled(float a, float x, float m, const Weights& w)
{
    // With 8-bit samples a = 200 and x = 100 and weights 0.75 and 0.25, the result is about 150 +
    // 25 = 175.
    const float v = (x / m * w.x + a / m * w.a) * m;
    if (v > m)
        return m;
    // Written as a negated comparison so that a NaN also becomes 0. The callers convert the result
    // to an integer, which is defined only for values in range.
    if (!(v > 0.0f))
        return 0.0f;
    return v;
}

template <typename T>
void blendInteger(const T* a, const T* x, T* out, std::size_t pixels, std::size_t channels, int r, int g,
                  int b, int alpha, const Weights& w)
{
    constexpr float m = SampleTraits<T>::white;
    const int colour[3] = {r, g, b};
    for (std::size_t p = 0; p < pixels; ++p) {
        const std::size_t at = p * channels;
        for (int c : colour)
            out[at + c] = static_cast<T>(blendScaled(a[at + c], x[at + c], m, w));
        // Alpha is not blended: four-channel output is fully opaque whatever the inputs hold.
        if (channels == 4)
            out[at + alpha] = static_cast<T>(m);
    }
}

void blendHalf(const Imath::half* a, const Imath::half* x, Imath::half* out, std::size_t samples,
               const Weights& w)
{
    // Halves are blended without scaling, so values above 1 survive. The count is in samples, not
    // pixels, as every channel is treated alike.
    for (std::size_t i = 0; i < samples; ++i) {
        float v = static_cast<float>(x[i]) * w.x + static_cast<float>(a[i]) * w.a;
        // 65504 is the largest finite half; without this limit a larger sum could turn into
        // infinity.
        if (v > 65504.0f)
            v = 65504.0f;
        else if (!(v >= 0.0f))
            v = 0.0f;
        out[i] = Imath::half(v);
    }
}

// DP0B: one big-endian word per pixel, R in bits 31-22, G 21-12, B 11-2.
void blendPacked10(const std::uint8_t* a, const std::uint8_t* x, std::uint8_t* out, std::size_t pixels,
                   const Weights& w)
{
    // Building the word from single bytes gives the same value on hosts of either byte order.
    auto word = [](const std::uint8_t* p) {
        return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
    };
    for (std::size_t p = 0; p < pixels; ++p) {
        const std::uint32_t wa = word(a + 4 * p), wx = word(x + 4 * p);
        std::uint32_t result = 0;
        // Each pass handles one 10-bit field. The two lowest bits of the word are never set, so
        // they come out as 0 whatever the inputs carry there. A full-scale R alone gives
        // 0xFFC00000.
        for (int shift : {22, 12, 2}) {
            const float v = blendScaled(static_cast<float>((wa >> shift) & 0x3FF),
                                        static_cast<float>((wx >> shift) & 0x3FF), 1023.0f, w);
            result |= (static_cast<std::uint32_t>(v) & 0x3FF) << shift;
        }
        out[4 * p] = static_cast<std::uint8_t>(result >> 24);
        out[4 * p + 1] = static_cast<std::uint8_t>(result >> 16);
        out[4 * p + 2] = static_cast<std::uint8_t>(result >> 8);
        out[4 * p + 3] = static_cast<std::uint8_t>(result);
    }
}

bool sameLayout(const HostImageParameter& a, const HostImageParameter& x)
{
    return a.width == x.width && a.height == x.height && a.pixelType == x.pixelType &&
           a.numChannels == x.numChannels && a.pixelSize == x.pixelSize;
}

} // namespace

Hdr_SimpleBlend_Component::Hdr_SimpleBlend_Component(Context* context) : ImageProcessingComponent(context)
{
    requiredInputs = 2;
}

void Hdr_SimpleBlend_Component::setup(const Hdr_SimpleBlend_Component_Settings& blendSettings)
{
    settings = blendSettings;
}

bool Hdr_SimpleBlend_Component::refuse(std::string reason)
{
    failure = std::move(reason);
    return false;
}

bool Hdr_SimpleBlend_Component::process()
{
    // Clears the reason left by an earlier run. If isReady then fails, process returns false with
    // the reason still empty.
    failure.clear();
    if (!isReady())
        return false;
    if (parameterSets.size() != 2) {
        return refuse("Bad number of parameters");
    }
    auto a = ComponentSupport::firstHostImage(parameterSets[0]);
    auto x = ComponentSupport::firstHostImage(parameterSets[1]);
    if (!a || !x) {
        return refuse("Bad A or X image parameter");
    }
    if (!a->buffer || !x->buffer) {
        return refuse("Bad A or X image");
    }
    // X is read with A's layout, so the two must match and hold their pixels.
    if (!sameLayout(*a, *x) || !OutputImage::holdsPixels(*a) || !OutputImage::holdsPixels(*x)) {
        return refuse("A and X images differ in size or type");
    }

    const std::size_t pixels = a->width * a->height;
    const std::size_t channels = a->numChannels;
    const PixelType type = a->pixelType;
    // Type and channel count must agree, because the loops step by the channel count and would
    // misplace samples otherwise.
    const bool eightBit =
        (type == PixelType_BGR8 && channels == 3) || (type == PixelType_BRA8 && channels == 4);
    const bool sixteenBit =
        (type == PixelType_RB6I && channels == 3) || (type == PixelType_RGBA && channels == 4);
    const bool half = (type == PixelType_RBHA || type == PixelType_RBHF) && channels == 3;
    const bool packed = type == PixelType_DP0B;
    if (!eightBit && !sixteenBit && !half && !packed) {
        return refuse("Unsupported pixeltype " + std::to_string(static_cast<unsigned long>(type)) +
                      " for Hdr_SimpleBlend_Component");
    }

    std::uint64_t bytes = 0;
    OutputImage::packedBytes(*a, bytes);
    auto output = OutputImage::create(*this, *a, "HDR Simple Blend Image", bytes);
    if (!output)
        return refuse("No memory for the blended image");
    // The output states only the packed pixel bytes as its size, even if A's buffer is larger.
    output->bufferSize = bytes;

    // A bias of 0 weighs both images equally, 1 yields A alone and -1 yields X alone; 0.5 gives
    // 0.75 for A and 0.25 for X. The bias is not limited here, so beyond that range one weight
    // turns negative and the clamps in the loops bound the result.
    const Weights w{0.5f + 0.5f * settings.bias, 0.5f - 0.5f * settings.bias};
    int r = 0, g = 1, b = 2, alpha = 3;
    // The channel positions depend on the pixel type. Only the integer loop uses them; the half
    // loop treats all samples alike and the packed loop has fixed bit positions.
    pixel::setPixelIndexes(type, r, g, b, alpha);
    const std::uint8_t* pa = ComponentSupport::bytesOf(*a);
    const std::uint8_t* px = ComponentSupport::bytesOf(*x);
    std::uint8_t* out = ComponentSupport::bytesOf(*output);
    if (eightBit)
        blendInteger(pa, px, out, pixels, channels, r, g, b, alpha, w);
    else if (sixteenBit)
        blendInteger(reinterpret_cast<const std::uint16_t*>(pa), reinterpret_cast<const std::uint16_t*>(px),
                     reinterpret_cast<std::uint16_t*>(out), pixels, channels, r, g, b, alpha, w);
    else if (half)
        blendHalf(reinterpret_cast<const Imath::half*>(pa), reinterpret_cast<const Imath::half*>(px),
                  reinterpret_cast<Imath::half*>(out), pixels * 3, w);
    else
        blendPacked10(pa, px, out, pixels, w);

    results.push_back(output);
    ImageProcessingComponent::process();
    return true;
}

} // namespace ZarnImageProcessing

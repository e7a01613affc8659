/*
 * Turns a pair of eye images into one stereo frame: an anaglyph, a difference or overlay, or a
 * layout that moves whole pixels. The three compose functions share one path: takeEyes checks the
 * inputs, newResult makes the block, a pixel rule or a copy fills it, and publish appends it and
 * runs the base step. A refusal returns false before publish, so the results list gains nothing.
 * The rules that compute are templates over a storage type, picked at run time from the pixel
 * type; the layouts need no sample values and so also take pixel types unknown to those rules.
 */
#include "imaging/cpu/StereoCompositing.h"

#include "imaging/core/ColorSpace.h"
#include "imaging/cpu/ComponentSupport.h"
#include "imaging/cpu/OutputImage.h"

#include <Imath/half.h>
#include <algorithm>
#include <boost/make_shared.hpp>
#include <cstring>
#include <type_traits>

namespace ZarnImageProcessing {

void fillBufferSideBySideStereo(std::uint8_t* destination, const std::uint8_t* left,
                                const std::uint8_t* right, int width, int height, int pixelSize)
{
    // A null buffer or a size of zero or less leaves the destination untouched, and the caller
    // gets no sign of it.
    if (height <= 0 || width <= 0 || pixelSize <= 0 || !destination || !left || !right)
        return;
    // The eyes are read at a pitch of eyeRow bytes, so their rows must be packed. A width of 5
    // with 3-byte pixels gives eyeRow 6 and row 15: the left eye fills bytes 0 to 5, the right 6
    // to 11, and the last 3 are cleared.
    const std::size_t eyeRow = static_cast<std::size_t>(width / 2) * pixelSize;
    const std::size_t row = static_cast<std::size_t>(width) * pixelSize;
    for (int y = 0; y < height; ++y) {
        std::uint8_t* out = destination + row * y;
        std::memcpy(out, left + eyeRow * y, eyeRow);
        std::memcpy(out + eyeRow, right + eyeRow * y, eyeRow);
        std::memset(out + 2 * eyeRow, 0, row - 2 * eyeRow);
    }
}

namespace StereoCompositing {

namespace {

using ComponentSupport::Report;
using ComponentSupport::report;

// How a pixel type stores its samples, for the compositors that compute with them.
enum class Samples
{
    Unsupported,
    Eight,
    Sixteen,
    Half,
    Dpx10
};

// How to step over a pixel and read it. A pixelBytes of 0 marks a type the computing rules do not
// know, and takeEyes then uses the image's own pixelSize.
struct SampleLayout
{
    Samples samples;
    int channels;
    std::size_t pixelBytes;
};

// Four channels mean that an alpha sample is stored. DP0B packs three fields into four bytes, so
// pixelBytes cannot be derived from the channel count.
SampleLayout sampleLayout(PixelType type)
{
    switch (type) {
    case PixelType_BGR8:
        return {Samples::Eight, 3, 3};
    case PixelType_BRA8:
        return {Samples::Eight, 4, 4};
    case PixelType_RB6I:
        return {Samples::Sixteen, 3, 6};
    case PixelType_RGBA:
        return {Samples::Sixteen, 4, 8};
    case PixelType_RBHA:
    case PixelType_RBHF:
        return {Samples::Half, 3, 6};
    case PixelType_DP0B:
        return {Samples::Dpx10, 3, 4};
    default:
        return {Samples::Unsupported, 0, 0};
    }
}

// The largest finite half value. A float well above it would become infinity when stored, so the
// half rules clamp to it.
constexpr float kHalfMax = 65504.0f;

// A pixel's samples as the compositors see them: up to four values and their storage.
struct Pixel
{
    float v[4];
};

// Sample access per storage kind; `scale` is the full-scale value of the normalised rules.
struct Eight
{
    static constexpr float scale = 255.0f;
    static float load(const std::uint8_t* p, int i) { return p[i]; }
    // The cast drops the fraction and does not clamp, so callers bring v into 0 to 255 first.
    static void storeInt(std::uint8_t* p, int i, float v) { p[i] = static_cast<std::uint8_t>(v); }
    static void copy(std::uint8_t* out, const std::uint8_t* in, int i) { out[i] = in[i]; }
    static void storeMax(std::uint8_t* p, int i) { p[i] = 255; }
};

// Samples pass through memcpy because a byte pointer need not be aligned for a 16-bit access; they
// are taken in the machine's own byte order.
struct Sixteen
{
    static constexpr float scale = 65535.0f;
    static float load(const std::uint8_t* p, int i)
    {
        std::uint16_t v;
        std::memcpy(&v, p + 2 * i, 2);
        return v;
    }
    static void storeInt(std::uint8_t* p, int i, float v)
    {
        const auto s = static_cast<std::uint16_t>(v);
        std::memcpy(p + 2 * i, &s, 2);
    }
    static void copy(std::uint8_t* out, const std::uint8_t* in, int i)
    {
        std::memcpy(out + 2 * i, in + 2 * i, 2);
    }
    static void storeMax(std::uint8_t* p, int i) { storeInt(p, i, 65535.0f); }
};

// Has neither scale nor storeInt: the shared rules branch on isHalf instead, and values above 1
// survive up to kHalfMax.
struct Half
{
    static float load(const std::uint8_t* p, int i)
    {
        Imath::half h;
        std::uint16_t bits;
        std::memcpy(&bits, p + 2 * i, 2);
        h.setBits(bits);
        return static_cast<float>(h);
    }
    static void store(std::uint8_t* p, int i, float v)
    {
        const std::uint16_t bits = Imath::half(v).bits();
        std::memcpy(p + 2 * i, &bits, 2);
    }
    static void copy(std::uint8_t* out, const std::uint8_t* in, int i)
    {
        std::memcpy(out + 2 * i, in + 2 * i, 2);
    }
};

// Packed 10-bit words (the DP0B layout, most significant byte first): each field counts as a sample.
struct Dpx10
{
    static constexpr float scale = 1023.0f;
    static std::uint32_t word(const std::uint8_t* p)
    {
        return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
    }
    // Field 0 starts at bit 22, field 1 at bit 12 and field 2 at bit 2; the two lowest bits hold
    // no sample.
    static int shift(int i) { return 22 - 10 * i; }
    static float load(const std::uint8_t* p, int i)
    {
        return static_cast<float>((word(p) >> shift(i)) & 0x3FF);
    }
    // Replaces one field and keeps the other two, so the word at p is read first and must already
    // be initialised; the compositors zero the result for this. The two lowest bits are cleared
    // too. Storing 512 in field 1 of a zero word gives 512 << 12 = 0x200000, the bytes 00 20 00
    // 00.
    static void storeField(std::uint8_t* p, int i, std::uint32_t field)
    {
        std::uint32_t w = word(p) & ~(0x3FFu << shift(i)) & ~3u;
        w |= (field & 0x3FF) << shift(i);
        p[0] = static_cast<std::uint8_t>(w >> 24);
        p[1] = static_cast<std::uint8_t>(w >> 16);
        p[2] = static_cast<std::uint8_t>(w >> 8);
        p[3] = static_cast<std::uint8_t>(w);
    }
    static void storeInt(std::uint8_t* p, int i, float v) { storeField(p, i, static_cast<std::uint32_t>(v)); }
    static void copy(std::uint8_t* out, const std::uint8_t* in, int i)
    {
        storeField(out, i, (word(in) >> shift(i)) & 0x3FF);
    }
};

template <typename S> constexpr bool isHalf = std::is_same_v<S, Half>;

// Integer samples: a normalised value back to its range, truncated; above the maximum stores it.
template <typename S> void storeNormalised(std::uint8_t* p, int i, float v)
{
    if constexpr (isHalf<S>) {
        S::store(p, i, v > kHalfMax ? kHalfMax : (v < 0.0f ? 0.0f : v));
    } else {
        // The clamp must come before the cast in storeInt, since converting an out-of-range float
        // to an integer is undefined. In eight bits 0.5 becomes 127.5 and is stored as 127, while
        // 1.2 becomes 306 and is stored as 255.
        const float scaled = v * S::scale;
        S::storeInt(p, i, scaled > S::scale ? S::scale : (scaled <= 0.0f ? 0.0f : scaled));
    }
}

// Integer samples come back as 0 to 1, half samples as they are stored, so a half value may lie
// outside that range.
template <typename S> float normalised(const std::uint8_t* p, int i)
{
    if constexpr (isHalf<S>)
        return S::load(p, i);
    else
        return S::load(p, i) / S::scale;
}

// The weights add up to 1, so a grey pixel keeps its value.
float luma(float r, float g, float b)
{
    return (0.299f * r + 0.587f * g) + 0.114f * b;
}

// Positions of the channels within a pixel, so that the anaglyph rules need not know the storage
// order.
struct Indexes
{
    int r, g, b, a;
};

// Writes the three colour samples of one output pixel: red comes from the left eye, blue from the
// right. Alpha is left to composeAnaglyph.
template <typename S>
void anaglyphPixel(Anaglyph mode, const Indexes& k, const std::uint8_t* l, const std::uint8_t* r,
                   std::uint8_t* out)
{
    switch (mode) {
    case Anaglyph::RedCyan:
        S::copy(out, l, k.r);
        S::copy(out, r, k.g);
        S::copy(out, r, k.b);
        return;
    case Anaglyph::Optimized: {
        // The weights add up to 1.5, so bright pixels pass full scale: green and blue of 200 in
        // eight bits give 90 + 210 = 300, stored as 255. Integer samples cannot be negative and
        // need just the upper limit; half samples can, and are clamped at both ends.
        const float s = 0.45f * S::load(l, k.g) + 1.05f * S::load(l, k.b);
        if constexpr (isHalf<S>)
            S::store(out, k.r, std::clamp(s, 0.0f, kHalfMax));
        else
            S::storeInt(out, k.r, std::min(s, S::scale));
        S::copy(out, r, k.g);
        S::copy(out, r, k.b);
        return;
    }
    case Anaglyph::HalfColor: {
        // The left eye gives its brightness alone, as red, while the right eye keeps its own green
        // and blue.
        const float red = luma(normalised<S>(l, k.r), normalised<S>(l, k.g), normalised<S>(l, k.b));
        const float green = normalised<S>(r, k.g);
        const float blue = normalised<S>(r, k.b);
        storeNormalised<S>(out, k.r, red);
        storeNormalised<S>(out, k.g, green);
        storeNormalised<S>(out, k.b, blue);
        return;
    }
    case Anaglyph::True: {
        // Both eyes shrink to one gamma-corrected brightness, the left in red and the right in
        // blue, with green at 0.
        const float red = pixel::gamma_correct_1p5(
            luma(normalised<S>(l, k.r), normalised<S>(l, k.g), normalised<S>(l, k.b)));
        const float blue = pixel::gamma_correct_1p5(
            luma(normalised<S>(r, k.r), normalised<S>(r, k.g), normalised<S>(r, k.b)));
        storeNormalised<S>(out, k.r, red);
        storeNormalised<S>(out, k.g, 0.0f);
        storeNormalised<S>(out, k.b, blue);
        return;
    }
    }
}

// Combines the samples at one position in both eyes. The same rule holds for every colour, so no
// channel indexes are needed.
template <typename S>
void mixSample(Mix mode, const std::uint8_t* l, const std::uint8_t* r, std::uint8_t* out, int i)
{
    const float a = S::load(l, i);
    const float b = S::load(r, i);
    if constexpr (isHalf<S>) {
        // An average of negative half samples keeps its sign; a difference is cut off at 0.
        if (mode == Mix::Overlay)
            S::store(out, i, std::clamp((a + b) * 0.5f, -kHalfMax, kHalfMax));
        else
            S::store(out, i, std::clamp((a - b) + 0.5f, 0.0f, kHalfMax));
    } else {
        const float m = S::scale;
        if (mode == Mix::Overlay) {
            // Eight-bit samples of 100 and 201 average to 150.5, stored as 150.
            S::storeInt(out, i, std::min(((b / m + a / m) * 0.5f) * m, m));
        } else {
            // Equal samples give mid-grey: 0.5 × 255 = 127.5, stored as 127. A left sample of 200
            // against a right one of 100 gives 227, and 0 against 255 falls to -127.5 and is
            // stored as 0.
            const float v = ((a / m - b / m) + 0.5f) * m;
            S::storeInt(out, i, v > m ? m : (v <= 0.0f ? 0.0f : v));
        }
    }
}

// Walks the three buffers as one unbroken run of pixels at the same index, without regard to any
// stride. takeEyes has checked that both eyes hold that many bytes; the result must be at least as
// long.
template <typename Each>
void forEachPixel(const HostImageParameter& left, const HostImageParameter& right, HostImageParameter& result,
                  std::size_t pixelBytes, Each each)
{
    const auto* l = ComponentSupport::bytesOf(left);
    const auto* r = ComponentSupport::bytesOf(right);
    auto* out = ComponentSupport::bytesOf(result);
    const std::size_t pixels = static_cast<std::size_t>(left.width * left.height);
    for (std::size_t i = 0; i < pixels; ++i)
        each(l + i * pixelBytes, r + i * pixelBytes, out + i * pixelBytes);
}

// Dispatch on storage, so that the loops are specialised per sample size.
template <typename Body> void withSamples(Samples samples, Body body)
{
    // The empty object passed to the body carries just its type, which the body recovers with
    // decltype. Unsupported runs nothing, so callers must refuse it beforehand or they would
    // publish a zeroed frame.
    switch (samples) {
    case Samples::Eight:
        body(Eight{});
        break;
    case Samples::Sixteen:
        body(Sixteen{});
        break;
    case Samples::Half:
        body(Half{});
        break;
    case Samples::Dpx10:
        body(Dpx10{});
        break;
    case Samples::Unsupported:
        break;
    }
}

// Strides and buffer lengths are not compared here; takeEyes tests the lengths itself.
bool sameGeometry(const HostImageParameter& a, const HostImageParameter& b)
{
    return a.width == b.width && a.height == b.height && a.pixelType == b.pixelType &&
           a.pixelSize == b.pixelSize;
}

// A new result with the left eye's description, a pool block of `bytes`, zeroed where no rule writes.
boost::shared_ptr<HostImageParameter> newResult(const ImageProcessingComponent& component,
                                                const HostImageParameter& left, const char* name,
                                                std::size_t bytes)
{
    auto result = OutputImage::describedLike(left, name);
    result->bufferSize = bytes;
    result->buffer = ComponentSupport::takeBlock(component, bytes);
    // Without a block the callers get an empty pointer and return false, with no message from
    // here.
    if (!result->buffer)
        return {};
    return result;
}

// The result is handed on only once it is complete; the base step then releases the eyes.
bool publish(ImageProcessingComponent& component, boost::shared_ptr<HostImageParameter> result)
{
    component.results.push_back(std::move(result));
    // The qualified name calls the base step directly. A plain process() would dispatch to the
    // component's own override and compose the frame again.
    component.ImageProcessingComponent::process();
    return true;
}

// A size that cannot be computed becomes SIZE_MAX, so the length test in takeEyes refuses it like
// a buffer that is too short.
std::size_t eyeBytes(const HostImageParameter& eye, std::size_t pixelBytes)
{
    std::size_t bytes = 0;
    return ComponentSupport::imageBytes(eye.width, eye.height, pixelBytes, bytes) ? bytes : SIZE_MAX;
}

bool reportUnsupported(const HostImageParameter& left, const char* className)
{
    report(Report::StandardError, "Unsupported pixeltype %lu for %s",
           static_cast<unsigned long>(left.pixelType), className);
    return false;
}

} // namespace

Eyes takeEyes(ImageProcessingComponent& component, Refusals refusals)
{
    // Quiet covers the list count and missing images; mismatched or short buffers are reported
    // either way.
    const bool quiet = refusals == Refusals::QuietAboutLists;
    if (!component.isReady())
        return {};
    if (component.parameterSets.size() != 2) {
        if (!quiet)
            report(Report::StandardError, "Bad number of parameters");
        return {};
    }
    Eyes eyes{ComponentSupport::firstHostImage(component.parameterSets[0]),
              ComponentSupport::firstHostImage(component.parameterSets[1])};
    if (!eyes) {
        if (!quiet)
            report(Report::StandardError, "Bad image parameters");
        return {};
    }
    // Buffers must hold the packed rows of the pixel size the rules step by.
    const std::size_t known = sampleLayout(eyes.left->pixelType).pixelBytes;
    const std::size_t pixelBytes = known ? known : static_cast<std::size_t>(eyes.left->pixelSize);
    // Computed from the left eye alone; sameGeometry makes the same figure hold for the right.
    const std::size_t need = eyeBytes(*eyes.left, pixelBytes);
    if (!eyes.left->buffer || !eyes.right->buffer || !sameGeometry(*eyes.left, *eyes.right) ||
        eyes.left->bufferSize < need || eyes.right->bufferSize < need) {
        report(Report::StandardError, "Bad images");
        return {};
    }
    return eyes;
}

bool composeAnaglyph(ImageProcessingComponent& component, Anaglyph mode, const char* resultName,
                     const char* className)
{
    const Eyes eyes = takeEyes(component, Refusals::Reported);
    if (!eyes)
        return false;
    const HostImageParameter& left = *eyes.left;
    // As long as the left buffer, which takeEyes has found to hold all the packed pixels at the
    // step used below.
    auto result = newResult(component, left, resultName, static_cast<std::size_t>(left.bufferSize));
    if (!result)
        return false;
    const SampleLayout layout = sampleLayout(left.pixelType);
    // Returning here drops the new block with its pointer; the component's results are unchanged.
    if (layout.samples == Samples::Unsupported)
        return reportUnsupported(left, className);

    // Storing a DP0B field reads the word it changes, so the block must be zeroed before the loop.
    // Bytes past the last pixel stay zero too.
    std::memset(result->buffer.get(), 0, static_cast<std::size_t>(result->bufferSize));
    Indexes k{};
    pixel::setPixelIndexes(left.pixelType, k.r, k.g, k.b, k.a);
    const bool alpha = layout.channels == 4;
    withSamples(layout.samples, [&](auto samples) {
        using S = decltype(samples);
        forEachPixel(left, *eyes.right, *result, layout.pixelBytes,
                     [&](const std::uint8_t* l, const std::uint8_t* r, std::uint8_t* out) {
                         anaglyphPixel<S>(mode, k, l, r, out);
                         // The right eye's alpha is not used.
                         if (alpha)
                             S::copy(out, l, k.a);
                     });
    });
    return publish(component, result);
}

bool composeMix(ImageProcessingComponent& component, Mix mode, const char* resultName, const char* className)
{
    const Eyes eyes = takeEyes(component, Refusals::Reported);
    if (!eyes)
        return false;
    const HostImageParameter& left = *eyes.left;
    std::size_t bytes = 0;
    if (!ComponentSupport::imageBytes(left.width, left.height, left.pixelSize, bytes))
        return false;
    auto result = newResult(component, left, resultName, bytes);
    if (!result)
        return false;
    const SampleLayout layout = sampleLayout(left.pixelType);
    if (layout.samples == Samples::Unsupported)
        return reportUnsupported(left, className);
    // The block was sized by pixelSize but the loop steps by pixelBytes; if they differed, the
    // loop could run past the end or leave pixels unfilled.
    if (layout.pixelBytes != left.pixelSize) {
        report(Report::StandardError, "Bad images");
        return false;
    }

    std::memset(result->buffer.get(), 0, bytes);
    withSamples(layout.samples, [&](auto samples) {
        using S = decltype(samples);
        forEachPixel(left, *eyes.right, *result, layout.pixelBytes,
                     [&](const std::uint8_t* l, const std::uint8_t* r, std::uint8_t* out) {
                         for (int i = 0; i < 3; ++i)
                             mixSample<S>(mode, l, r, out, i);
                         // The fourth sample is set to full instead of being mixed, so the result
                         // is opaque. The compile-time tests keep out the storage types that have
                         // no storeMax.
                         if (layout.channels == 4) {
                             if constexpr (isHalf<S>)
                                 S::store(out, 3, kHalfMax);
                             else if constexpr (!std::is_same_v<S, Dpx10>)
                                 S::storeMax(out, 3);
                         }
                     });
    });
    return publish(component, result);
}

bool composeLayout(ImageProcessingComponent& component, Layout layout, const char* resultName, int eyeOrder,
                   std::uint64_t frameWidth)
{
    const Eyes eyes =
        takeEyes(component, layout == Layout::SideBySide ? Refusals::QuietAboutLists : Refusals::Reported);
    if (!eyes)
        return false;
    const HostImageParameter& left = *eyes.left;
    const HostImageParameter& right = *eyes.right;
    const std::uint64_t w = left.width;
    const std::uint64_t h = left.height;
    const std::uint64_t p = left.pixelSize;
    std::size_t eye = 0;
    if (!ComponentSupport::imageBytes(w, h, p, eye))
        return false;

    std::uint64_t width = w;
    std::uint64_t height = h;
    std::uint64_t stride = left.stride;
    // The interleaved layouts keep the eye's size; a left buffer longer than its packed rows gives
    // an equally long result.
    std::size_t bytes = static_cast<std::size_t>(std::max<std::uint64_t>(left.bufferSize, eye));
    if (layout == Layout::SideBySide) {
        // Eyes 1920 wide give 3840, or 3841 when frameWidth is exactly 3841; other values of
        // frameWidth are ignored.
        width = frameWidth == 2 * w + 1 ? frameWidth : 2 * w;
        stride = width * p;
        bytes = static_cast<std::size_t>(stride * h);
    } else if (layout == Layout::TopBottom) {
        height = 2 * h;
        stride = w * p;
        bytes = 2 * eye;
    }
    auto result = newResult(component, left, resultName, bytes);
    if (!result)
        return false;
    // Replaces the geometry taken over from the left eye, which no longer fits a joined or stacked
    // frame.
    result->width = width;
    result->height = height;
    result->stride = stride;
    std::uint8_t* out = ComponentSupport::bytesOf(*result);
    std::memset(out, 0, bytes);
    const std::uint8_t* l = ComponentSupport::bytesOf(left);
    const std::uint8_t* r = ComponentSupport::bytesOf(right);

    if (w > 0 && h > 0 && p > 0) {
        switch (layout) {
        case Layout::SideBySide:
            fillBufferSideBySideStereo(out, l, r, static_cast<int>(width), static_cast<int>(h),
                                       static_cast<int>(p));
            break;
        case Layout::TopBottom: {
            const std::uint8_t* top = eyeOrder == 1 ? r : l;
            const std::uint8_t* bottom = eyeOrder == 1 ? l : r;
            std::memcpy(out, top, eye);
            // The rows are packed, so the lower eye starts exactly one eye's bytes in.
            std::memcpy(out + eye, bottom, eye);
            break;
        }
        case Layout::PixelInterleave:
        case Layout::BlockInterleave:
        case Layout::LineInterleave:
            for (std::uint64_t y = 0; y < h; ++y) {
                for (std::uint64_t x = 0; x < w; ++x) {
                    // Each output pixel comes from the same position in one of the eyes. Blocks
                    // are 20 by 20: at x 0, y 0 both tests hold, so the right eye is taken; at x
                    // 25, y 5 one holds, so the left is. By lines, eye order 0 takes the even rows
                    // from the left eye and 1 the odd rows.
                    bool fromLeft = false;
                    if (layout == Layout::PixelInterleave)
                        fromLeft = (x + y) % 2 == 0;
                    else if (layout == Layout::BlockInterleave)
                        fromLeft = (x % 40 < 20) != (y % 40 < 20);
                    else
                        fromLeft = static_cast<int>(y % 2) == eyeOrder;
                    const std::size_t at = static_cast<std::size_t>((y * w + x) * p);
                    std::memcpy(out + at, (fromLeft ? l : r) + at, static_cast<std::size_t>(p));
                }
            }
            break;
        }
    }
    return publish(component, result);
}

} // namespace StereoCompositing

} // namespace ZarnImageProcessing

/*
 * Turns 16-bit RGB frames into packed or planar YCbCr in two stages. The matrix stage writes an
 * intermediate of the same layout, three 16-bit words a pixel in the order Y, Cb, Cr; the pack
 * function of the chosen format then reduces it to the output's bit depth and chroma layout.
 * convertToYuvOutput() drives both and gets stride, packer and target type from one format record,
 * which must agree with each other because the output block is sized from that stride. The matrix
 * runs eight pixels at a time, with a scalar loop for the remainder.
 */
#include "imaging/cpu/YuvOutputConverter.h"

#include "imaging/core/HostImageParameter.h"
#include "imaging/cpu/ComponentSupport.h"

#include <boost/make_shared.hpp>
#include <cstring>

namespace ZarnImageProcessing {

namespace YuvOutput {

namespace {

// One row of weights for each output: the first letter names the output (y, b for Cb, r for Cr),
// the second the input channel. Only luma has an offset here, as the chroma offset is the same for
// both ranges.
struct Coefficients
{
    float yr, yg, yb;
    double yOffset;
    float br, bg, bb;
    float rr, rg, rb;
};

// The middle of the 16-bit range. Each row of chroma weights sums to about 0, so a grey pixel
// lands here in both Cb and Cr.
constexpr double kChromaOffset = 32768.0;

// BT.709 scaled to video range (219/255 luma, 224/255 chroma), and the same times 255/219.
constexpr Coefficients kVideoRange{0.18258432f,  0.61423135f, 0.062007844f, 4096.0,      -0.100643136f,
                                   -0.33857256f, 0.4392157f,  0.4392157f,   -0.3989412f, -0.04027451f};
constexpr Coefficients kFullRange{0.212598f,  0.715201f, 0.072201f, 0.0,        -0.117187f,
                                  -0.394228f, 0.511415f, 0.511415f, -0.464521f, -0.046895f};

const Coefficients& coefficients(bool fullRange)
{
    return fullRange ? kFullRange : kVideoRange;
}

// Clamped to 0..65535 and rounded half up; zero, negative and NaN sums give 0.
inline std::uint16_t toSample(double s)
{
    if (!(s > 0.0))
        return 0;
    // The cap comes before the half is added, so the largest value is 65535.5, which truncates to
    // 65535 and still fits the word.
    return static_cast<std::uint16_t>(static_cast<int>((s < 65535.0 ? s : 65535.0) + 0.5));
}

constexpr std::size_t kLanes = 8;
typedef float Floats __attribute__((vector_size(kLanes * sizeof(float))));
typedef int Ints __attribute__((vector_size(kLanes * sizeof(int))));
typedef std::uint16_t Words __attribute__((vector_size(kLanes * sizeof(std::uint16_t))));
typedef std::int16_t Picks __attribute__((vector_size(kLanes * sizeof(std::int16_t))));

[[gnu::always_inline]] inline Words loadWords(const std::uint16_t* p)
{
    // Copying through memcpy puts no alignment demand on the pointer, which can start at any
    // pixel.
    Words w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

[[gnu::always_inline]] inline void storeWords(std::uint16_t* p, Words w)
{
    std::memcpy(p, &w, sizeof w);
}

// toSample(double(f) + offset) without leaving single precision: with f = i + frac (i = floor(f), so the
// split is exact) the sum is the integer k = i + offset plus frac, and rounding half up adds frac >= 0.5.
// A sum is positive when k > 0, or k is 0 and frac is not. Wide vectors cross in by reference and come
// back as words, so the plain x86-64 build passes no AVX-sized vector by value.
[[gnu::always_inline]] inline Words toSamples(const Floats& f, int offset)
{
    // With f = -2.25 and offset 32768, truncation gives -2, the next line makes it -3 and frac is
    // 0.75; k is 32765 and rounds up to 32766, as 32765.75 should.
    Ints i = __builtin_convertvector(f, Ints);
    i += __builtin_convertvector(i, Floats) > f; // truncation to floor: a true lane is -1
    const Floats frac = f - __builtin_convertvector(i, Floats);
    const Ints k = i + offset;
    // Vector comparisons give -1 for true, so the minus sign turns the mask into the 1 to add.
    const Ints up = -(frac >= 0.5f);
    const Ints rounded = k + up;
    const Ints positive = (k > 0) | ((k == 0) & (frac > 0.0f));
    // Testing k before rounding is enough: 65534 can round up to 65535 at most, which still fits.
    const Ints clamped = k >= 65535 ? 65535 : rounded;
    return __builtin_convertvector(clamped & positive, Words);
}

// A two-vector shuffle with constant lanes; GCC and clang spell the builtin differently.
#if defined(__clang__)
#define PELLIX_SHUFFLE(a, b, ...) __builtin_shufflevector(a, b, __VA_ARGS__)
#else
#define PELLIX_SHUFFLE(a, b, ...) __builtin_shuffle(a, b, Picks{__VA_ARGS__})
#endif

// Built once for AVX2 and once for the baseline, with the choice made at run time from the
// processor. It handles whole blocks only; the caller deals with the remaining pixels.
__attribute__((target_clones("avx2", "default"))) void
matrixBlocks(const std::uint16_t* rgb, std::uint16_t* ycc, std::size_t blocks, const Coefficients& k)
{
    // toSamples() takes whole offsets; those in use, 0, 4096 and 32768, lose nothing in the cast.
    const int yOffset = static_cast<int>(k.yOffset);
    const int chromaOffset = static_cast<int>(kChromaOffset);
    for (std::size_t block = 0; block < blocks; ++block) {
        const std::uint16_t* in = rgb + block * kLanes * 3;
        // Eight interleaved R, G, B pixels are three vectors of words; shuffles take each channel out.
        const Words v0 = loadWords(in), v1 = loadWords(in + kLanes), v2 = loadWords(in + 2 * kLanes);
        // Lanes 0 to 7 pick from the first operand and 8 to 15 from the second. Red sits at words
        // 0, 3, 6, 9, 12, 15, 18 and 21; the last two are lanes 2 and 5 of v2, hence 10 and 13.
        // The trailing zeros of the inner shuffle are fillers that the outer one replaces.
        const Words rw =
            PELLIX_SHUFFLE(PELLIX_SHUFFLE(v0, v1, 0, 3, 6, 9, 12, 15, 0, 0), v2, 0, 1, 2, 3, 4, 5, 10, 13);
        const Words gw =
            PELLIX_SHUFFLE(PELLIX_SHUFFLE(v0, v1, 1, 4, 7, 10, 13, 0, 0, 0), v2, 0, 1, 2, 3, 4, 8, 11, 14);
        const Words bw =
            PELLIX_SHUFFLE(PELLIX_SHUFFLE(v0, v1, 2, 5, 8, 11, 14, 0, 0, 0), v2, 0, 1, 2, 3, 4, 9, 12, 15);
        const Floats r = __builtin_convertvector(rw, Floats);
        const Floats g = __builtin_convertvector(gw, Floats);
        const Floats b = __builtin_convertvector(bw, Floats);
        // Keep the same grouping as matrixPixels(): float addition is not associative, so another
        // order could make a pixel's value depend on whether it fell in a block or in the
        // remainder.
        const Floats y = (k.yg * g + k.yr * r) + k.yb * b;
        const Floats cb = (k.bg * g + k.br * r) + k.bb * b;
        const Floats cr = (k.rg * g + k.rr * r) + k.rb * b;
        const Words ys = toSamples(y, yOffset);
        const Words cbs = toSamples(cb, chromaOffset);
        const Words crs = toSamples(cr, chromaOffset);
        std::uint16_t* out = ycc + block * kLanes * 3;
        // The inner shuffle places Y and Cb and leaves fillers where the outer one drops in Cr.
        // This first vector becomes Y0 Cb0 Cr0 Y1 Cb1 Cr1 Y2 Cb2, and the next one carries on with
        // Cr2.
        storeWords(out, PELLIX_SHUFFLE(PELLIX_SHUFFLE(ys, cbs, 0, 8, 0, 1, 9, 0, 2, 10), crs, 0, 1, 8, 3, 4,
                                       9, 6, 7));
        storeWords(out + kLanes, PELLIX_SHUFFLE(PELLIX_SHUFFLE(ys, cbs, 0, 3, 11, 0, 4, 12, 0, 5), crs, 10, 1,
                                                2, 11, 4, 5, 12, 7));
        storeWords(out + 2 * kLanes, PELLIX_SHUFFLE(PELLIX_SHUFFLE(ys, cbs, 13, 0, 6, 14, 0, 7, 15, 0), crs,
                                                    0, 13, 2, 3, 14, 5, 6, 15));
    }
}

#undef PELLIX_SHUFFLE

void matrixPixels(const std::uint16_t* rgb, std::uint16_t* ycc, std::size_t pixels, const Coefficients& k)
{
    for (std::size_t i = 0; i < pixels; ++i) {
        const float r = rgb[3 * i];
        const float g = rgb[3 * i + 1];
        const float b = rgb[3 * i + 2];
        const float y = (k.yg * g + k.yr * r) + k.yb * b;
        const float cb = (k.bg * g + k.br * r) + k.bb * b;
        const float cr = (k.rg * g + k.rr * r) + k.rb * b;
        // The offset is added in double because a float near 32768 moves in steps of 1/256, which
        // would blur the fraction that decides the rounding.
        ycc[3 * i] = toSample(static_cast<double>(y) + k.yOffset);
        ycc[3 * i + 1] = toSample(static_cast<double>(cb) + kChromaOffset);
        ycc[3 * i + 2] = toSample(static_cast<double>(cr) + kChromaOffset);
    }
}

inline std::uint8_t high8(std::uint16_t v)
{
    return static_cast<std::uint8_t>(v >> 8);
}

inline std::uint32_t low10(std::uint16_t v)
{
    // Keeps the top ten of the sixteen bits by dropping the lowest six: 65535 becomes 1023, and
    // video-range white, 60379, becomes 943.
    return v >> 6;
}

void storeLittleEndian32(std::uint8_t* p, std::uint32_t v)
{
    // Written byte by byte, lowest first, so the result does not depend on the byte order of the
    // host or the alignment of p.
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    p[3] = static_cast<std::uint8_t>(v >> 24);
}

} // namespace

void matrixPassScalar(const std::uint16_t* rgb, std::uint16_t* ycc, std::size_t pixels, bool fullRange)
{
    matrixPixels(rgb, ycc, pixels, coefficients(fullRange));
}

void matrixPass(const std::uint16_t* rgb, std::uint16_t* ycc, std::size_t pixels, bool fullRange)
{
    const Coefficients& k = coefficients(fullRange);
    // For 21 pixels this gives 2 blocks; the scalar loop then takes the last 5, starting at word
    // 48.
    const std::size_t blocks = pixels / kLanes;
    matrixBlocks(rgb, ycc, blocks, k);
    const std::size_t done = blocks * kLanes;
    matrixPixels(rgb + 3 * done, ycc + 3 * done, pixels - done, k);
}

std::uint64_t uyvyStride(std::uint64_t width)
{
    return 2 * width;
}

std::uint64_t v210Stride(std::uint64_t width)
{
    // Each started group of 48 pixels takes 128 bytes: width 1920 gives 40 groups and 5120 bytes,
    // width 1921 gives 41 and 5248.
    return (width + 47) / 48 * 128;
}

std::uint64_t y420Stride(std::uint64_t width)
{
    // One luma byte a pixel plus half a byte for both chroma planes. An odd width rounds down, yet
    // stride times height still covers what pack420() writes.
    return 3 * width / 2;
}

void packUyvy(const std::uint16_t* ycc, std::uint8_t* out, std::uint64_t width, std::uint64_t height,
              std::uint64_t stride)
{
    // Pairs run on across row ends, so an odd width needs nothing special; chroma is the even pixel's.
    const std::uint64_t pairs = width * height / 2;
    for (std::uint64_t k = 0; k < pairs; ++k) {
        // Six words are two pixels. They go out as Cb, Y, Cr, Y, and the second pixel's chroma in
        // p[4] and p[5] is dropped.
        const std::uint16_t* p = ycc + 6 * k;
        std::uint8_t* o = out + 4 * k;
        o[0] = high8(p[1]);
        o[1] = high8(p[0]);
        o[2] = high8(p[2]);
        o[3] = high8(p[3]);
    }
    // An odd pixel count leaves the last pixel without a word; its bytes stay defined.
    std::memset(out + 4 * pairs, 0, stride * height - 4 * pairs);
}

void packV210(const std::uint16_t* ycc, std::uint8_t* out, std::uint64_t width, std::uint64_t height,
              std::uint64_t stride)
{
    // Each 16-byte block holds 6 pixels, so a row of 1920 in 5120 bytes has 320 blocks.
    const std::uint64_t blocks = stride / 16;
    for (std::uint64_t y = 0; y < height; ++y) {
        const std::uint16_t* row = ycc + 3 * width * y;
        std::uint8_t* o = out + stride * y;
        // Positions past the width are all-zero fields, which round each row up to 48-pixel groups.
        auto field = [&](std::uint64_t x, int component) -> std::uint32_t {
            return x < width ? low10(row[3 * x + component]) : 0;
        };
        for (std::uint64_t b = 0; b < blocks; ++b) {
            const std::uint64_t x0 = 6 * b;
            enum
            {
                Y = 0,
                Cb = 1,
                Cr = 2
            };
            // Each 32-bit word carries three ten-bit fields, lowest first, with the top two bits
            // zero. Over the four words all six lumas are stored, but chroma comes only from
            // pixels 0, 2 and 4.
            storeLittleEndian32(o, field(x0, Cb) | field(x0, Y) << 10 | field(x0, Cr) << 20);
            storeLittleEndian32(o + 4, field(x0 + 1, Y) | field(x0 + 2, Cb) << 10 | field(x0 + 2, Y) << 20);
            storeLittleEndian32(o + 8, field(x0 + 2, Cr) | field(x0 + 3, Y) << 10 | field(x0 + 4, Cb) << 20);
            storeLittleEndian32(o + 12, field(x0 + 4, Y) | field(x0 + 4, Cr) << 10 | field(x0 + 5, Y) << 20);
            o += 16;
        }
    }
}

void pack420(const std::uint16_t* ycc, std::uint8_t* out, std::uint64_t width, std::uint64_t height,
             std::uint64_t stride)
{
    const std::uint64_t pixels = width * height;
    // The luma plane is written without gaps between rows; the stride serves only to find the
    // total size at the end.
    for (std::uint64_t i = 0; i < pixels; ++i)
        out[i] = luma420(ycc[3 * i]);

    // An odd last column or row has no 2 × 2 block of its own and is left out of the chroma planes.
    const std::uint64_t chromaWidth = width / 2;
    const std::uint64_t chromaHeight = height / 2;
    std::uint8_t* u = out + pixels;
    std::uint8_t* v = u + chromaWidth * chromaHeight;
    for (std::uint64_t j = 0; j < chromaHeight; ++j) {
        const std::uint16_t* top = ycc + 3 * width * (2 * j);
        const std::uint16_t* bottom = top + 3 * width;
        for (std::uint64_t i = 0; i < chromaWidth; ++i) {
            const std::uint16_t* a = top + 6 * i;
            const std::uint16_t* c = bottom + 6 * i;
            // Words 1 and 4 are the Cb of two neighbouring pixels, so the four arguments are one 2
            // × 2 block; the next line does the same for Cr with words 2 and 5.
            u[j * chromaWidth + i] = chroma420(a[1], a[4], c[1], c[4]);
            v[j * chromaWidth + i] = chroma420(a[2], a[5], c[2], c[5]);
        }
    }
    const std::uint64_t used = pixels + 2 * chromaWidth * chromaHeight;
    std::memset(out + used, 0, stride * height - used);
}

} // namespace YuvOutput

bool convertToYuvOutput(ImageProcessingComponent& component, const YuvOutputFormat& format, bool fullRange)
{
    using namespace ComponentSupport;
    const boost::shared_ptr<HostImageParameter> input = singleInput(component, kLoggerTexts);
    if (!input)
        return false;
    // A frame already in the target type is passed on as the same shared object, without a copy.
    if (input->pixelType == format.target) {
        component.results.push_back(input);
        return true;
    }
    if (input->pixelType != PixelType_RB6I) {
        const PixelType t = input->pixelType;
        report(Report::Logger, "Pixel Type %c%c%c%c not supported by this %s conversion component.",
               codeChar(t, 0), codeChar(t, 1), codeChar(t, 2), codeChar(t, 3), format.shortName);
        return false;
    }
    const std::uint64_t stride = format.stride(input->width);
    std::size_t inputBytes = 0;
    std::size_t outputBytes = 0;
    // The input is read as packed rows: one whose buffer is too short for them is refused.
    if (!imageBytes(input->width, input->height, 6, inputBytes) ||
        !imageBytes(stride, input->height, 1, outputBytes) || input->bufferSize < inputBytes) {
        report(Report::Logger, "%s", kLoggerTexts.badImage);
        return false;
    }

    // Sized like the input buffer, which the check above has shown to hold at least 6 bytes for
    // every pixel, just what the matrix stage writes.
    boost::shared_ptr<void> intermediate = takeBlock(component, static_cast<std::size_t>(input->bufferSize));
    if (!intermediate)
        return false;
    boost::shared_ptr<void> block = takeBlock(component, outputBytes);
    if (!block)
        return false;

    auto* ycc = static_cast<std::uint16_t*>(intermediate.get());
    YuvOutput::matrixPass(reinterpret_cast<const std::uint16_t*>(bytesOf(*input)), ycc,
                          static_cast<std::size_t>(input->width * input->height), fullRange);
    format.pack(ycc, static_cast<std::uint8_t*>(block.get()), input->width, input->height, stride);

    auto output = boost::make_shared<HostImageParameter>();
    output->width = input->width;
    output->height = input->height;
    output->stride = stride;
    output->numChannels = 3;
    output->bitDepth = format.bitDepth;
    output->pixelType = format.target;
    output->pixelSize = 16;
    output->bufferSize = outputBytes;
    output->buffer = std::move(block);
    component.results.push_back(output);
    // Naming the class bypasses virtual dispatch, so the base step runs even if the component
    // overrides process(); a plain call could lead back into this function.
    component.ImageProcessingComponent::process();
    return true;
}

} // namespace ZarnImageProcessing

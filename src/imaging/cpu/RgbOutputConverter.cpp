/*
 * Converts packed RGB images between 8-bit, 10-bit and 16-bit layouts through a table of routes,
 * one for each supported pair of target and input type. A route holds a plain function whose pixel
 * routine and pixel sizes are template arguments, so the choice is made once for an image and not
 * for each pixel. convertToRgbOutput() runs a component's whole pass: fetch the input, hand it on
 * if it already has the target type, find the route, check sizes, convert into a block and publish
 * the result. rowConverter() gives out the same functions for use without a component.
 */
#include "imaging/cpu/RgbOutputConverter.h"

#include "imaging/core/HostImageParameter.h"

#include <boost/make_shared.hpp>
#include <bit>
#include <cstring>

namespace ZarnImageProcessing {

namespace {

using namespace RgbOutputSamples;
using ComponentSupport::Report;

std::uint16_t load16(const std::uint8_t* p)
{
    // Copying the bytes puts no alignment demand on p; the sample is taken in the host's byte
    // order.
    std::uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

void store16(std::uint8_t* p, std::uint16_t v)
{
    std::memcpy(p, &v, 2);
}

void storeBigEndian16(std::uint8_t* p, std::uint16_t v)
{
    p[0] = static_cast<std::uint8_t>(v >> 8);
    p[1] = static_cast<std::uint8_t>(v);
}

std::uint32_t loadBigEndian32(const std::uint8_t* p)
{
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) |
           std::uint32_t(p[3]);
}

void storeBigEndian32(std::uint8_t* p, std::uint32_t v)
{
    p[0] = static_cast<std::uint8_t>(v >> 24);
    p[1] = static_cast<std::uint8_t>(v >> 16);
    p[2] = static_cast<std::uint8_t>(v >> 8);
    p[3] = static_cast<std::uint8_t>(v);
}

// R, G, B as 16-bit samples, read from the sample indexes of a 16-bit input pixel.
struct Rgb16
{
    std::uint16_t r, g, b;
};

template <int R, int G, int B> Rgb16 read16(const std::uint8_t* in)
{
    return {load16(in + 2 * R), load16(in + 2 * G), load16(in + 2 * B)};
}

void writeBgr8(std::uint8_t* out, const Rgb16& s)
{
    // c8 truncates, so only 65535 reaches 255; 65534 already gives 254.
    out[0] = c8(s.b);
    out[1] = c8(s.g);
    out[2] = c8(s.r);
}

void writeBgra8(std::uint8_t* out, const Rgb16& s)
{
    writeBgr8(out, s);
    out[3] = 255;
}

void writeRgb8(std::uint8_t* out, const Rgb16& s)
{
    out[0] = c8(s.r);
    out[1] = c8(s.g);
    out[2] = c8(s.b);
}

void writeRgb16(std::uint8_t* out, const Rgb16& s)
{
    store16(out, s.r);
    store16(out + 2, s.g);
    store16(out + 4, s.b);
}

void writeRgba16(std::uint8_t* out, const Rgb16& s)
{
    // Alpha is the first word, so the colour words start at byte 2. fromRgbaTrailing relies on the
    // same order when it reads words 1, 2 and 3.
    store16(out, 65535);
    writeRgb16(out + 2, s);
}

void writeArgbSwapped(std::uint8_t* out, const Rgb16& s)
{
    // The same alpha-first order as writeRgba16, but with the high byte of each word first
    // whatever the host's byte order.
    storeBigEndian16(out, 65535);
    storeBigEndian16(out + 2, s.r);
    storeBigEndian16(out + 4, s.g);
    storeBigEndian16(out + 6, s.b);
}

void writeDpx10(std::uint8_t* out, const Rgb16& s)
{
    // Red takes bits 31..22, green 21..12 and blue 11..2, with the two lowest bits zero. Full red
    // alone gives 1023 << 22 = 0xFFC00000, stored as FF C0 00 00.
    storeBigEndian32(out, (c10(s.r) << 22) | (c10(s.g) << 12) | (c10(s.b) << 2));
}

void writeR210(std::uint8_t* out, const Rgb16& s)
{
    // The three samples sit at the low end of the word, in bits 29..20, 19..10 and 9..0, and the
    // two top bits stay zero.
    storeBigEndian32(out, (c10(s.r) << 20) | (c10(s.g) << 10) | c10(s.b));
}

// One flat loop per (input, output) pair, the pixel routine fixed at compile time.
template <std::size_t InSize, std::size_t OutSize, typename Pixel>
void convertPixels(const std::uint8_t* in, std::uint8_t* out, std::size_t pixels, Pixel pixel)
{
    // Pixels are taken as one unbroken run with no stride, so padding at the end of a row would be
    // read as pixels.
    for (std::size_t i = 0; i < pixels; ++i)
        pixel(in + i * InSize, out + i * OutSize);
}

using Converter = void (*)(const std::uint8_t*, std::uint8_t*, std::size_t);

// The 8-bit outputs read an RGBA input's w0, w1, w2 as R, G, B; the others take w1, w2, w3 (alpha first).
template <void (*Write)(std::uint8_t*, const Rgb16&), std::size_t OutSize>
constexpr Converter from16 = [](const std::uint8_t* in, std::uint8_t* out, std::size_t n) {
    convertPixels<6, OutSize>(in, out, n,
                              [](const std::uint8_t* i, std::uint8_t* o) { Write(o, read16<0, 1, 2>(i)); });
};
template <void (*Write)(std::uint8_t*, const Rgb16&), std::size_t OutSize>
constexpr Converter fromRgbaLeading = [](const std::uint8_t* in, std::uint8_t* out, std::size_t n) {
    convertPixels<8, OutSize>(in, out, n,
                              [](const std::uint8_t* i, std::uint8_t* o) { Write(o, read16<0, 1, 2>(i)); });
};
template <void (*Write)(std::uint8_t*, const Rgb16&), std::size_t OutSize>
constexpr Converter fromRgbaTrailing = [](const std::uint8_t* in, std::uint8_t* out, std::size_t n) {
    convertPixels<8, OutSize>(in, out, n,
                              [](const std::uint8_t* i, std::uint8_t* o) { Write(o, read16<1, 2, 3>(i)); });
};

void bgra8ToBgr8(const std::uint8_t* in, std::uint8_t* out, std::size_t n)
{
    convertPixels<4, 3>(in, out, n, [](const std::uint8_t* i, std::uint8_t* o) {
        o[0] = i[0];
        o[1] = i[1];
        o[2] = i[2];
    });
}

void bgra8ToRgb8(const std::uint8_t* in, std::uint8_t* out, std::size_t n)
{
    convertPixels<4, 3>(in, out, n, [](const std::uint8_t* i, std::uint8_t* o) {
        o[0] = i[2];
        o[1] = i[1];
        o[2] = i[0];
    });
}

// What the viewer's frames go through: four pixels at a time as three words in, four out, where a byte
// loop costs a load and a store for every byte.
void bgr8ToBgra8(const std::uint8_t* in, std::uint8_t* out, std::size_t n)
{
    // Counts the pixels already written by the word loop; it stays 0 on a big-endian host, where
    // the byte loop below does them all.
    std::size_t done = 0;
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::uint32_t opaque = 0xFF000000u;
        // A step reads 12 bytes and writes 16, so it runs only while four whole pixels remain.
        for (; done + 4 <= n; done += 4) {
            std::uint32_t w[3];
            std::memcpy(w, in + 3 * done, sizeof w);
            // On a little-endian host the first byte is the lowest. w[0] holds B0 G0 R0 B1, w[1]
            // G1 R1 B2 G2 and w[2] R2 B3 G3 R3. The shifts bring each pixel's blue to the low
            // byte, and the top byte, which may still hold the next pixel's blue, is overwritten
            // by the opaque alpha.
            const std::uint32_t pixels[4] = {w[0] | opaque, (w[0] >> 24) | (w[1] << 8) | opaque,
                                             (w[1] >> 16) | (w[2] << 16) | opaque, (w[2] >> 8) | opaque};
            std::memcpy(out + 4 * done, pixels, sizeof pixels);
        }
    }
    // Finishes the pixels that do not fill a group of four: for n = 10 the word loop stops at 8
    // and two are left.
    convertPixels<3, 4>(in + 3 * done, out + 4 * done, n - done, [](const std::uint8_t* i, std::uint8_t* o) {
        o[0] = i[0];
        o[1] = i[1];
        o[2] = i[2];
        o[3] = 255;
    });
}

void dpx10ToR210(const std::uint8_t* in, std::uint8_t* out, std::size_t n)
{
    convertPixels<4, 4>(in, out, n, [](const std::uint8_t* i, std::uint8_t* o) {
        // Both layouts keep red, green and blue in the same order, two bits apart, so one shift
        // moves all three: 0xFFC00000 becomes 0x3FF00000, which is 1023 << 20.
        storeBigEndian32(o, loadBigEndian32(i) >> 2);
    });
}

// inputPixelSize has to match the InSize built into convert, because callers size and check the
// input by it.
struct Route
{
    PixelType target;
    PixelType input;
    std::size_t inputPixelSize;
    Converter convert;
};

// Each pair appears once, and equal types have no entry. The BGRA routes write three bytes per
// pixel in the order R, G, B, whatever the name suggests. For RGBA input, choosing between the
// leading and trailing form decides which three of the four words count as colour.
const Route kRoutes[] = {
    {PixelType_BGR8, PixelType_BRA8, 4, bgra8ToBgr8},
    {PixelType_BGR8, PixelType_RB6I, 6, from16<writeBgr8, 3>},
    {PixelType_BGR8, PixelType_RGBA, 8, fromRgbaLeading<writeBgr8, 3>},
    {PixelType_BRA8, PixelType_BGR8, 3, bgr8ToBgra8},
    {PixelType_BRA8, PixelType_RB6I, 6, from16<writeBgra8, 4>},
    {PixelType_BRA8, PixelType_RGBA, 8, fromRgbaLeading<writeBgra8, 4>},
    {PixelType_BGRA, PixelType_BRA8, 4, bgra8ToRgb8},
    {PixelType_BGRA, PixelType_RB6I, 6, from16<writeRgb8, 3>},
    {PixelType_BGRA, PixelType_RGBA, 8, fromRgbaLeading<writeRgb8, 3>},
    {PixelType_RB6I, PixelType_RGBA, 8, fromRgbaTrailing<writeRgb16, 6>},
    {PixelType_RGBA, PixelType_RB6I, 6, from16<writeRgba16, 8>},
    {PixelType_ARGB, PixelType_RB6I, 6, from16<writeArgbSwapped, 8>},
    {PixelType_ARGB, PixelType_RGBA, 8, fromRgbaTrailing<writeArgbSwapped, 8>},
    {PixelType_DP0B, PixelType_RB6I, 6, from16<writeDpx10, 4>},
    {PixelType_DP0B, PixelType_RGBA, 8, fromRgbaTrailing<writeDpx10, 4>},
    {PixelType_r210, PixelType_RB6I, 6, from16<writeR210, 4>},
    {PixelType_r210, PixelType_RGBA, 8, fromRgbaTrailing<writeR210, 4>},
    {PixelType_r210, PixelType_DP0B, 4, dpx10ToR210},
};

const Route* findRoute(PixelType target, PixelType input)
{
    for (const Route& route : kRoutes)
        if (route.target == target && route.input == input)
            return &route;
    return nullptr;
}

} // namespace

RgbOutput::RowConverter RgbOutput::rowConverter(PixelType target, PixelType input,
                                                std::size_t& inputPixelSize)
{
    const Route* route = findRoute(target, input);
    // A missing route also sets the size to 0, so the caller does not keep an old value. Equal
    // types count as missing here, since the table has no identity entry.
    inputPixelSize = route ? route->inputPixelSize : 0;
    return route ? route->convert : nullptr;
}

bool convertToRgbOutput(ImageProcessingComponent& component, const RgbOutputFormat& format)
{
    using namespace ComponentSupport;
    const SingleInputTexts& texts = format.report == Report::Logger ? kLoggerTexts : kStandardErrorTexts;
    const boost::shared_ptr<HostImageParameter> input = singleInput(component, texts);
    if (!input)
        return false;
    // The input object itself becomes the result, without a copy. This has to come before the
    // route search, which would refuse equal types.
    if (input->pixelType == format.target) {
        component.results.push_back(input);
        return true;
    }
    const Route* route = findRoute(format.target, input->pixelType);
    if (!route) {
        const PixelType t = input->pixelType;
        report(format.report,
               format.report == Report::Logger
                   ? "Pixel Type %c%c%c%c not supported by this %s conversion component."
                   : "Pixel type %c%c%c%c not supported by this %s conversion component.",
               codeChar(t, 0), codeChar(t, 1), codeChar(t, 2), codeChar(t, 3), format.shortName);
        return false;
    }
    // The input is read as packed rows: refuse one whose buffer is too short for them.
    std::size_t inputBytes = 0;
    std::size_t outputBytes = 0;
    // A bufferSize of 0 gets no special treatment: it is refused as too short for any image that
    // needs bytes. The output size comes from format.pixelSize while the converter writes its own
    // fixed OutSize, so the two must agree or the block would not fit the pixels.
    if (!imageBytes(input->width, input->height, route->inputPixelSize, inputBytes) ||
        !imageBytes(input->width, input->height, format.pixelSize, outputBytes) ||
        input->bufferSize < inputBytes) {
        report(format.report, "%s", texts.badImage);
        return false;
    }

    auto output = boost::make_shared<HostImageParameter>(format.description);
    output->width = input->width;
    output->height = input->height;
    output->stride = input->width * format.pixelSize;
    output->pixelType = format.target;
    output->numChannels = format.numChannels;
    output->bitDepth = format.bitDepth ? format.bitDepth : input->bitDepth;
    output->pixelSize = format.pixelSize;
    output->bufferSize = outputBytes;

    // Taken only after the checks, so a refused image costs no block; if none is available,
    // results stays as it was.
    boost::shared_ptr<void> block = takeBlock(component, outputBytes);
    if (!block)
        return false;
    route->convert(bytesOf(*input), static_cast<std::uint8_t*>(block.get()),
                   static_cast<std::size_t>(input->width * input->height));
    // The block is attached and the image published only once the pixels are complete.
    output->buffer = std::move(block);
    component.results.push_back(output);
    // The qualified name calls the base version directly; a plain process() would dispatch to the
    // component's own override and could come back here.
    component.ImageProcessingComponent::process();
    return true;
}

} // namespace ZarnImageProcessing

/*
 * Looks up how an output pixel type is laid out and builds the name of the kernel that makes it. A
 * caller gets a row from target and hands it to the size, stride and kernel-name functions, which
 * branch on the row's production: the three YUV productions ask YuvOutput for their strides, and
 * the rest work from bits per pixel. The table is constant and nothing else is stored, so the
 * pointers handed out stay valid for the whole run.
 */
#include "imaging/metal/MetalPixelConversion.h"

#include "imaging/cpu/YuvOutputConverter.h"

namespace ZarnImageProcessing::MetalPixelConversion {

namespace {

struct TargetRow
{
    std::uint32_t type;
    Target target;
};

// PixelType_BGRA is a three-byte target here with the suffix RGB8; the four-byte 8-bit target is
// PixelType_BRA8. In the last three rows the suffix is null and bitsPerPixel plays no part in the
// sizes computed below.
const TargetRow kTargets[] = {
    {PixelType_BGR8, {"BGR8", 8, 24, 3, Production::OneKernel}},
    {PixelType_BGRA, {"RGB8", 8, 24, 3, Production::OneKernel}},
    {PixelType_BRA8, {"BGRA8", 8, 32, 4, Production::OneKernel}},
    {PixelType_BR12, {"BGR12", 12, 36, 3, Production::OneKernel}},
    {PixelType_DP0B, {"DPXB10", 10, 32, 3, Production::OneKernel}},
    {PixelType_r210, {"R210", 10, 32, 3, Production::OneKernel}},
    {PixelType_RB6I, {"RGB16", 16, 48, 3, Production::OneKernel}},
    {kRgb16Alias1, {"RGB16", 16, 48, 3, Production::OneKernel}},
    {PixelType_RB6P, {"RGB16P", 16, 48, 3, Production::OneKernel}},
    {fourCC("RGBV"), {"10bit_RGB16", 16, 48, 3, Production::OneKernel}},
    {PixelType_RGBA, {"RGBA16", 16, 64, 4, Production::OneKernel}},
    {PixelType_ARGB, {"RGBA16_Swapped", 16, 64, 4, Production::OneKernel}},
    {PixelType_RBHA, {"RGBHalfFloat", 16, 48, 3, Production::ByteCopy}},
    {PixelType_RBHF, {"RGBHalfFloat", 16, 48, 3, Production::ByteCopy}},
    {PixelType_420P, {nullptr, 8, 24, 3, Production::Planar420}},
    {PixelType_422I, {nullptr, 8, 24, 3, Production::Uyvy422}},
    {PixelType_v210, {nullptr, 10, 16, 3, Production::V210}},
};

} // namespace

const char* sourcePrefix(PixelType source)
{
    switch (static_cast<std::uint32_t>(source)) {
    case PixelType_BGR8:
        return "BGR8_To_";
    case PixelType_BRA8:
        return "BGRA8_To_";
    case PixelType_DP0B:
        return "DPXB10_To_";
    case PixelType_RB6I:
        return "RGB16_To_";
    case PixelType_RGBA:
        return "RGBA16_To_";
    default:
        return nullptr;
    }
}

const Target* target(std::uint32_t type)
{
    for (const TargetRow& row : kTargets)
        if (row.type == type)
            return &row.target;
    return nullptr;
}

// kRgb16Alias1 has a row of its own, but kRgb16Alias2 is found by target only after this mapping.
std::uint32_t normalised(std::uint32_t type)
{
    return type == kRgb16Alias1 || type == kRgb16Alias2 ? std::uint32_t(PixelType_RB6I) : type;
}

bool isHalf(std::uint32_t type)
{
    return type == PixelType_RBHF || type == PixelType_RBHA;
}

std::uint64_t outputBytes(const Target& t, std::uint64_t width, std::uint64_t height)
{
    switch (t.production) {
    case Production::Planar420:
        return YuvOutput::y420Stride(width) * height;
    case Production::Uyvy422:
        return YuvOutput::uyvyStride(width) * height;
    case Production::V210:
        return YuvOutput::v210Stride(width) * height;
    default:
        // Multiplies before dividing, so no bits are lost per pixel: 1920 × 1080 at 36 bits gives
        // 9,331,200 bytes.
        return width * t.bitsPerPixel * height / 8;
    }
}

std::uint64_t outputStride(const Target& t, std::uint64_t width)
{
    switch (t.production) {
    case Production::Planar420:
        return YuvOutput::y420Stride(width);
    case Production::Uyvy422:
        return YuvOutput::uyvyStride(width);
    case Production::V210:
        return YuvOutput::v210Stride(width);
    default:
        return outputPixelSize(t) * width;
    }
}

std::uint64_t outputPixelSize(const Target& t)
{
    // The YUV productions return fixed values that do not come from bitsPerPixel, and outputStride
    // does not use them.
    switch (t.production) {
    case Production::Planar420:
        return 8;
    case Production::Uyvy422:
        return 16;
    case Production::V210:
        return 48;
    default:
        return t.bitsPerPixel / 8;
    }
}

std::string kernelName(PixelType source, const Target& t)
{
    const char* prefix = sourcePrefix(source);
    // A null prefix or suffix becomes an empty string, because building a std::string from null is
    // undefined. BGR8 to r210 gives "BGR8_To_R210"; a planar target gives just "BGR8_To_".
    return std::string(prefix ? prefix : "") + (t.suffix ? t.suffix : "");
}

} // namespace ZarnImageProcessing::MetalPixelConversion

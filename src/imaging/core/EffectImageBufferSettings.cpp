/*
 * Holds the index rule of the buffer lists and turns a crop window given in clip pixels into the
 * stored crop fields. The host and OpenCL accessors go through the same small templates, so a
 * negative, missing or out-of-range index behaves alike for both. Sizes and colour spaces are
 * plain public fields, so what is derived from them, the crop window and the conversion code, is
 * only as fresh as the last computation.
 */
#include "imaging/core/EffectImageBufferSettings.h"

#include "core/Logger.h"

#include <cmath>

namespace Effect {

namespace {

// Index rule of every buffer list; -1 when the list cannot answer the index.
template <typename List> long resolveIndex(const List& list, int index)
{
    if (list.empty())
        return -1;
    // Five entries give index 2, four entries also give 2, and a single entry gives 0.
    if (index < 0)
        return static_cast<long>(list.size() / 2);
    return index < static_cast<long>(list.size()) ? index : -1;
}

// A negative index on an empty list appends the first entry, so a single buffer can be set without
// sizing the list. Other indexes that the list cannot answer are ignored without notice.
template <typename List, typename Value> void setAt(List& list, const Value& value, int index)
{
    if (index < 0 && list.empty()) {
        list.push_back(value);
        return;
    }
    const long at = resolveIndex(list, index);
    if (at >= 0)
        list[static_cast<std::size_t>(at)] = value;
}

template <typename List> typename List::value_type getAt(const List& list, int index)
{
    const long at = resolveIndex(list, index);
    // The fallback is value-initialised: a null pointer for host buffers, an empty reference for
    // OpenCL ones.
    return at >= 0 ? list[static_cast<std::size_t>(at)] : typename List::value_type();
}

// Leaves at least one entry, an empty reference when no buffers are given, so index 0 can be set
// afterwards. The argument must not be the list itself, which is cleared first.
void setAll(std::vector<OCLBufferRef>& list, const std::vector<OCLBufferRef>& buffers)
{
    list.clear();
    list.insert(list.end(), buffers.begin(), buffers.end());
    if (list.empty())
        list.push_back(OCLBufferRef());
}

} // namespace

ImageBufferSettings::ImageBufferSettings()
{
    // Changing a colour space field later does not update this code.
    conversionCode = pixel::colorSpaceConversionCode(srcColorSpace, dstColorSpace);
    // The clip size is still 0 here, so this takes the fallback and the crop window becomes empty.
    setCropWindow(0, 0, srcWidth, srcHeight);
}

// Reads the source and clip sizes, so these must be set before the call. The zero tests on the
// clip size also protect the divisions.
bool ImageBufferSettings::setCropWindow(int x, int y, int width, int height)
{
    if (x >= 0 && y >= 0 && width > 0 && height > 0 && clipSourceWidth != 0 && clipSourceHeight != 0) {
        // Just the corner is scaled to the source; width and height are stored as given. With a
        // 960 wide source for a 1920 wide clip, x = 101 becomes floor(50.5) = 50, while a width of
        // 400 stays 400.
        cropX = static_cast<std::int32_t>(std::floor(x * (static_cast<double>(srcWidth) / clipSourceWidth)));
        cropY =
            static_cast<std::int32_t>(std::floor(y * (static_cast<double>(srcHeight) / clipSourceHeight)));
        cropWidth = width;
        cropHeight = height;
        return true;
    }
    cropX = 0;
    cropY = 0;
    cropWidth = srcWidth;
    cropHeight = srcHeight;
    return false;
}

void ImageBufferSettings::setSrcOCLBuffer(const OCLBufferRef& buffer, int index)
{
    setAt(srcOCLBufferList, buffer, index);
}

OCLBufferRef ImageBufferSettings::srcOCLBuffer(int index) const
{
    return getAt(srcOCLBufferList, index);
}

void ImageBufferSettings::setSrcOCLBuffers(const std::vector<OCLBufferRef>& buffers)
{
    setAll(srcOCLBufferList, buffers);
}

void ImageBufferSettings::setDstOCLBuffer(const OCLBufferRef& buffer, int index)
{
    setAt(dstOCLBufferList, buffer, index);
}

OCLBufferRef ImageBufferSettings::dstOCLBuffer(int index) const
{
    return getAt(dstOCLBufferList, index);
}

void ImageBufferSettings::setDstOCLBuffers(const std::vector<OCLBufferRef>& buffers)
{
    setAll(dstOCLBufferList, buffers);
}

// A negative index is resolved for each list on its own, so lists of different lengths compare
// their own centres. Two empty references count as equal, since both give null.
bool ImageBufferSettings::isOCLSrcEqualDst(int index) const
{
    if (resolveIndex(srcOCLBufferList, index) < 0 || resolveIndex(dstOCLBufferList, index) < 0)
        return false;
    return srcOCLBuffer(index).get() == dstOCLBuffer(index).get();
}

void* ImageBufferSettings::srcBuffer(int index) const
{
    return getAt(srcBuffers, index);
}

void* ImageBufferSettings::dstBuffer(int index) const
{
    return getAt(dstBuffers, index);
}

void ImageBufferSettings::displayValues() const
{
    Logger& logger = Logger::Instance();
    // Sizes and enum values are cast to int below to match the %d in the format strings.
    const int level = Logger::LevelVerbose;
    logger.log(level, "No of SrcBuffers = %d", static_cast<int>(srcBuffers.size()));
    logger.log(level, "No of DstBuffers = %d", static_cast<int>(dstBuffers.size()));
    logger.log(level, "No of SrcOCLBuffers = %d", static_cast<int>(srcOCLBufferList.size()));
    logger.log(level, "No of DstOCLBuffers = %d", static_cast<int>(dstOCLBufferList.size()));
    logger.log(level, "Src Image Width = %d", srcWidth);
    logger.log(level, "Src Image Height = %d ", srcHeight);
    logger.log(level, "Src nChannels = %d", srcChannels);
    logger.log(level, "Src Channel Stride = %d", srcChannelStride);
    logger.log(level, "Src Pixel Stride = %d ", srcPixelStride);
    logger.log(level, "Src Colorspace = %d %d", static_cast<int>(srcColorSpace.gamut),
               static_cast<int>(srcColorSpace.gamma));
    logger.log(level, "Dst Image Width = %d ", dstWidth);
    logger.log(level, "Dst Image Height = %d ", dstHeight);
    logger.log(level, "Dst nChannels = %d ", dstChannels);
    logger.log(level, "Dst Channel Stride = %d ", dstChannelStride);
    logger.log(level, "Dst Pixel Stride = %d ", dstPixelStride);
    logger.log(level, "Dst Colorspace = %d %d", static_cast<int>(dstColorSpace.gamut),
               static_cast<int>(dstColorSpace.gamma));
    logger.log(level, "ColorSpace Conversion Code = %x", conversionCode);
    logger.log(level, "Clip Source Width= %d ", clipSourceWidth);
    logger.log(level, "Clip Source Height= %d ", clipSourceHeight);
    logger.log(level, "CropX = %d ", cropX);
    logger.log(level, "CropY = %d ", cropY);
    logger.log(level, "CropWidth = %d ", cropWidth);
    logger.log(level, "CropHeight = %d ", cropHeight);
}

} // namespace Effect

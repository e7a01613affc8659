// The fit step of ZarnImage: enableFit before decoding decides decode size, crop and where the decoder
// writes; finishFit after decoding crops, scales, rotates, flips and converts.
#include "decode/ClipFramingSettings.h"

#include "platform/os/UsableCpuCount.h"
#include "decode/ZarnImage.h"

#include "core/ApplicationStats.h"
#include "core/Logger.h"
#include "decode/ZarnImageSupport.h"
#include "imaging/core/CpuMemoryPool.h"
#include "imaging/core/EffectContext.h"
#include "imaging/core/EffectResize.h"
#include "imaging/core/HostImageParameter.h"

#include <Imath/half.h>
#include <boost/thread/thread.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using ZarnImageSupport::kAlign;
using ZarnImageSupport::roundUp;
using ZarnImageSupport::swap16;

constexpr std::uint64_t kFinishFitStat = 2;

// Tells which side of the destination a fit type holds fixed. The types listed here keep the width
// and let the height follow; CalculateFit treats the rest as height fits, apart from StretchWH,
// which it handles before asking.
bool isWidthFit(ZarnImage::FitType type)
{
    switch (type) {
    case ZarnImage::FitWidth:
    case ZarnImage::FitWidth2x:
    case ZarnImage::FitWidth146x:
    case ZarnImage::FitWidth109x:
    case ZarnImage::FitWidth09x:
    case ZarnImage::FitWidth05x:
    case ZarnImage::FitWidth13x:
    case ZarnImage::FitWidth125x:
    case ZarnImage::FitWidth16x:
    case ZarnImage::FitWidth18x:
    case ZarnImage::FitWidth15x:
        return true;
    default:
        return false;
    }
}

// A multiplier for the side that CalculateFit computes, not for the fixed side. For a 1920x1080
// source and a 1920 wide destination, FitWidth gives a height of 1080 and FitWidth2x, with 0.5,
// gives 540.
double fitFactor(ZarnImage::FitType type)
{
    switch (type) {
    case ZarnImage::FitWidth2x:
        return 0.5;
    case ZarnImage::FitWidth146x:
        return 1.4567;
    case ZarnImage::FitWidth109x:
        return 1.0925;
    case ZarnImage::FitWidth09x:
        return 0.89;
    case ZarnImage::FitHeight09x:
        return 1.11111;
    case ZarnImage::FitWidth05x:
    case ZarnImage::FitHeight05x:
        return 2.0;
    case ZarnImage::FitWidth13x:
        return 1.3;
    case ZarnImage::FitHeight13x:
        return 0.7692300081253052;
    case ZarnImage::FitWidth125x:
        return 1.25;
    case ZarnImage::FitWidth16x:
        return 1.6;
    case ZarnImage::FitWidth18x:
        return 1.8;
    case ZarnImage::FitWidth15x:
        return 1.5;
    default:
        return 1.0;
    }
}

// True for odd multiples of 90 in both directions: 270 leaves 90, and -270 leaves -90, whose sign
// fabs removes. The comparison is exact, so 89.9 does not count.
bool isQuarterTurn(float rotation)
{
    return std::fabs(std::fmod(rotation, 180.0f)) == 90.0f;
}

bool isNoTurn(float rotation)
{
    return std::fmod(rotation, 360.0f) == 0.0f;
}

// The crop as enableFit validates it.
struct CropValues
{
    int width = 0, height = 0, originX = 0, originY = 0, sourceWidth = 0, sourceHeight = 0;
};

enum class Turn
{
    None,
    Clockwise90,
    CounterClockwise90,
    Clockwise180
};

// Brings the angle to one of the turns the pixel code can do. 450 leaves 90 and so turns
// clockwise, -270 is the same turn, and an angle such as 45 yields None, which leaves the pixels
// where they are.
Turn turnOf(float degrees)
{
    const float d = std::fmod(degrees, 360.0f);
    if (d == 90.0f || d == -270.0f)
        return Turn::Clockwise90;
    if (d == -90.0f || d == 270.0f)
        return Turn::CounterClockwise90;
    if (d == 180.0f || d == -180.0f)
        return Turn::Clockwise180;
    return Turn::None;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Rotation, flips and pixel copies

int indexMapClockwise90(int index, int rows, int columns)
{
    // Gives the source index of the pixel that belongs at index in the turned picture; rows and
    // columns are those of the turned picture. A 3x2 source 0 1 2 / 3 4 5 becomes 3 rows of 2:
    // index 0 gives 0 + 3 * (2 - 0 - 1) = 3 and index 1 gives 0, so the first row is 3 0.
    return index / columns + rows * (columns - index % columns - 1);
}

int indexMapCounterClockwise90(int index, int rows, int columns)
{
    // The same 3x2 source turned this way starts with 2 5: index 0 gives 3 * 1 - 0 - 1 = 2 and
    // index 1 gives 3 * 2 - 0 - 1 = 5.
    return rows * (index % columns + 1) - index / columns - 1;
}

int indexMapClockwise180(int index, int rows, int columns)
{
    // Rows and columns change places for the second quarter turn, because the picture between the
    // two has the other shape. With 2 rows of 3, index 0 maps to 4 and then to 5, the last pixel.
    return indexMapClockwise90(indexMapClockwise90(index, rows, columns), columns, rows);
}

// Turns the pixels within their own buffer. The result says whether width and height were
// exchanged, not whether anything moved: a half turn and a quarter turn of a square both return
// false with the pixels turned.
template <typename T> bool rotate(T* pixels, int& width, int& height, int channels, float degrees)
{
    const Turn turn = turnOf(degrees);
    if (turn == Turn::None || !pixels || width <= 0 || height <= 0 || channels <= 0)
        return false;
    Logger::Instance().log(Logger::LevelTrace, "=== Software Rotate %f ===", std::fmod(degrees, 360.0f));

    const int oldWidth = width, oldHeight = height;
    bool swapped = false;
    int rows = oldHeight, columns = oldWidth;
    if (turn != Turn::Clockwise180) {
        rows = oldWidth;
        columns = oldHeight;
        if (width != height) {
            std::swap(width, height);
            swapped = true;
        }
    }
    auto map = [turn, rows, columns](int i) {
        switch (turn) {
        case Turn::Clockwise90:
            return indexMapClockwise90(i, rows, columns);
        case Turn::CounterClockwise90:
            return indexMapCounterClockwise90(i, rows, columns);
        default:
            return indexMapClockwise180(i, rows, columns);
        }
    };
    // The pixel that lands at i comes from map(i); each cycle is walked once, from its smallest index.
    const long long n = static_cast<long long>(oldWidth) * oldHeight;
    long long placed = 0;
    for (int i = 0; i < n && placed < n; ++i) {
        // Follow the cycle until it comes to i or below. Ending below i means that a smaller index
        // has already moved this cycle, and moving it again would displace its pixels.
        int j = map(i);
        while (j > i)
            j = map(j);
        if (j != i)
            continue;
        int p = i;
        for (;;) {
            // Each swap puts the right pixel at p and carries the displaced one on to q. In the
            // 3x2 clockwise case the cycle 0, 3, 1 takes two swaps and the cycle 2, 4, 5 two more;
            // the last position is right without a swap.
            const int q = map(p);
            ++placed;
            if (q == i)
                break;
            std::swap_ranges(pixels + static_cast<long long>(p) * channels,
                             pixels + static_cast<long long>(p + 1) * channels,
                             pixels + static_cast<long long>(q) * channels);
            p = q;
        }
    }
    return swapped;
}

template bool rotate<Imath::half>(Imath::half*, int&, int&, int, float);
template bool rotate<unsigned int>(unsigned int*, int&, int&, int, float);
template bool rotate<unsigned short>(unsigned short*, int&, int&, int, float);
template bool rotate<unsigned char>(unsigned char*, int&, int&, int, float);

// Adds an opaque alpha to each pixel. The buffers must not overlap: the first output pixel fills
// four samples, and the fourth is where the second input pixel begins. 65535 reads the same in
// both byte orders, so alpha needs no swap.
void copyRGB16InterleavedToARGB16Interleaved(unsigned short* destination, unsigned short* source,
                                             unsigned long count, bool swap)
{
    if (!destination || !source || count == 0)
        return;
    for (unsigned long i = 0; i < count; ++i) {
        unsigned short* out = destination + i * 4;
        unsigned short const* in = source + i * 3;
        out[0] = 65535;
        for (int c = 0; c < 3; ++c)
            out[c + 1] = swap ? swap16(in[c]) : in[c];
    }
}

// Picks an element type that keeps samples whole. The return value is that of rotate, so false
// does not mean failure.
bool ZarnImage::rotateBuffer(void* pixels, int& width, int& height)
{
    switch (m_pixelType) {
    case RGBHalf:
    case RGBHalfACES:
        return rotate(static_cast<Imath::half*>(pixels), width, height, int(m_numChannels), m_rotation);
    case RGB10:
    case R210:
        return rotate(static_cast<unsigned int*>(pixels), width, height, 1, m_rotation);
    default:
        // 8-bit types move by their bytes: counting them in 16-bit samples would tear the pixels apart.
        if (m_bytesPerChannel == 1)
            return rotate(static_cast<unsigned char*>(pixels), width, height, int(m_numChannels), m_rotation);
        return rotate(static_cast<unsigned short*>(pixels), width, height, int(m_numChannels), m_rotation);
    }
}

// Mirrors the picture in place; a null image means this one. It moves whole pixels by their byte
// size, so the image size and pixel type must already match what the buffer holds.
void ZarnImage::flipImage(bool horizontal, bool vertical, ZarnImage* image)
{
    ZarnImage* target = image ? image : this;
    auto* pixels = reinterpret_cast<unsigned char*>(target->getImageBuffer());
    const std::uint64_t bpp = target->bytesPerPixel();
    const long long width = target->m_imageWidth, height = target->m_imageHeight;
    if (!pixels || bpp == 0 || width <= 0 || height <= 0 || (!horizontal && !vertical))
        return;
    auto pixelAt = [pixels, bpp](long long index) { return pixels + index * bpp; };
    if (horizontal && vertical) {
        // Both flips together reverse the order of all pixels. With 9 pixels, k runs from 0 to 3
        // and pixel 4 in the middle stays.
        const long long n = width * height;
        for (long long k = 0; k < n / 2; ++k)
            std::swap_ranges(pixelAt(k), pixelAt(k) + bpp, pixelAt(n - 1 - k));
    } else if (horizontal) {
        if (width < 2)
            return;
        for (long long y = 0; y < height; ++y) {
            for (long long x = 0; x < width / 2; ++x)
                std::swap_ranges(pixelAt(y * width + x), pixelAt(y * width + x) + bpp,
                                 pixelAt(y * width + width - 1 - x));
        }
    } else {
        // Rows are exchanged through one spare row; if memory for it runs out, the picture is left
        // unflipped.
        const std::uint64_t rowBytes = width * bpp;
        auto* row = static_cast<unsigned char*>(target->m_memoryPool ? target->m_memoryPool->get(rowBytes, 16)
                                                                     : std::malloc(rowBytes));
        if (!row)
            return;
        for (long long y = 0; y < height / 2; ++y) {
            unsigned char* a = pixelAt(y * width);
            unsigned char* b = pixelAt((height - 1 - y) * width);
            std::memcpy(row, a, rowBytes);
            std::memcpy(a, b, rowBytes);
            std::memcpy(b, row, rowBytes);
        }
        if (target->m_memoryPool)
            target->m_memoryPool->release(row);
        else
            std::free(row);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Geometry

bool ZarnImage::CalculateFit(QSize& fitSize, QSize& offset, QSize source, QSize destination, FitType type)
{
    // fitSize is the scaled picture and offset is how far the destination window sits inside it.
    // The offset is 0 where the scaled picture is no larger than the destination, so a border does
    // not show here; hardwareFit works it out.
    const double sw = source.width(), sh = source.height();
    const double dw = destination.width(), dh = destination.height();
    if (type < 0 || type > 15) {
        offset = QSize(0, 0);
        return false;
    }
    if (type == StretchWH) {
        fitSize = destination;
        offset = QSize(0, 0);
        return true;
    }
    if (isWidthFit(type)) {
        const double width = type == FitWidth ? double(float(destination.width())) : dw;
        // Rounded down to whole lines. A 1440x1080 source fitted to the width of 1920x1080 gives
        // 1920 * 1080 / 1440 = 1440 lines; 360 are too many, so the offset is 180.
        const int fh = static_cast<int>(std::floor(width * sh / sw * fitFactor(type)));
        fitSize = QSize(destination.width(), fh);
        offset = QSize(0, std::max(0, (fh - destination.height()) / 2));
        return true;
    }
    // A 2048x1080 source fitted to the height of 1920x1080 stays 2048 wide, which leaves 128
    // columns over and an offset of 64.
    const int fw = static_cast<int>(std::floor(dh * sw / sh * fitFactor(type)));
    fitSize = QSize(fw, destination.height());
    offset = QSize(std::max(0, (fw - destination.width()) / 2), 0);
    return true;
}

// Turns a crop given in source pixels into a decode size and a window in the decoded frame,
// overwriting the crop arguments. A false result has two meanings: with m_softwareFit set the
// caller starts again with the software fit, otherwise the crop is refused. m_fitType must be set
// before the call.
bool ZarnImage::calculateCrop(int sourceWidth, int sourceHeight, int destWidth, int destHeight, bool centred,
                              int& cropSourceWidth, int& cropSourceHeight, int& cropOriginX, int& cropOriginY,
                              int& cropWidth, int& cropHeight, unsigned long& decodeWidth,
                              unsigned long& decodeHeight)
{
    Logger& logger = Logger::Instance();
    if (cropWidth <= 0 && cropHeight <= 0) {
        cropWidth = cropHeight = cropOriginX = cropOriginY = 0;
        return true;
    }
    if (sourceWidth == cropSourceWidth && sourceHeight == cropSourceHeight && sourceWidth == m_imageWidth &&
        sourceHeight == m_imageHeight)
        return true;
    const float cropAspect = float(cropSourceWidth) / float(cropSourceHeight);
    const float sourceAspect = float(sourceWidth) / float(sourceHeight);
    // The test is a negated less-than so that a NaN is refused as well; a crop source size of 0 by
    // 0 gives one.
    if (!(std::fabs(cropAspect - sourceAspect) < 0.01f)) {
        logger.log(Logger::LevelSevere,
                   "The specified Crop requires an aspect of %f and cannot be applied to the a clip with an "
                   "aspect ratio of %f.",
                   cropAspect, sourceAspect);
        return false;
    }
    QSize fit, offset;
    if (!CalculateFit(fit, offset, QSize(cropWidth, cropHeight), QSize(destWidth, destHeight), m_fitType))
        return false;
    // Source pixels per output pixel. A 960x540 crop of a 1920x1080 clip fitted to 480x270 gives
    // 2, so the whole clip has to be decoded at 960x540 for the crop to come out at 480x270.
    const float scaleX = float(cropWidth) / float(fit.width());
    const float scaleY = float(cropHeight) / float(fit.height());
    const float u = float(sourceWidth) / scaleX;
    const float v = float(sourceHeight) / scaleY;
    // The decoder's scaling is used up to a width of 4096 and not above the source height; a
    // decode at exactly the source size is exempt from both limits.
    if ((u > 4096.0f || v > float(sourceHeight)) && !(u == float(sourceWidth) && v == float(sourceHeight))) {
        logger.log(
            Logger::LevelInfo,
            "Requested scaled decode width is greater 4096 or height is greater than clip source height "
            "of %d. Cannot be done in hardware! Switching to software scaling.",
            sourceHeight);
        m_softwareFit = true;
        return false;
    }
    const int srcOriginX = cropOriginX, srcOriginY = cropOriginY, srcWidth = cropWidth,
              srcHeight = cropHeight;
    decodeWidth = static_cast<unsigned long>(u);
    decodeHeight = static_cast<unsigned long>(v);
    cropWidth = fit.width();
    cropHeight = fit.height();
    // A centred crop keeps its given origin, because hardwareFit derives the start from the
    // decoded size. Otherwise the origin is scaled like the picture: 100 source pixels at a scale
    // of 2 become 50, plus the offset.
    if (!centred) {
        cropOriginX = static_cast<int>(offset.width() + cropOriginX / scaleX);
        cropOriginY = static_cast<int>(offset.height() + cropOriginY / scaleY);
    }
    logger.log(
        Logger::LevelVerbose,
        "CalculatedCrop: sourceWidth = %d\n\tsourceHeight = %d\n\tdestWidth = %d\n\tdestHeight = "
        "%d\n\tcropSourceResX = %d\n\tcropSourceResY = %d\n\tcropOriginX = %d\n\tcropOriginY = "
        "%d\n\tcropWidth = %d\n\tcropHeight = %d\n\tdecodeWidth = %d\n\tdecodeHeight=%d\n\tsrcCropOriginX "
        "= %d\n\tsrcCropOriginY = %d\n\tsrcCropWidth = %d\n\tsrcCropHeight = "
        "%d\n\twidthScalarCropToSource=%f\n\theightScalarCropToSource=%f\n\tresultOffsetX = "
        "%d\n\tresultOffsetY = %d",
        sourceWidth, sourceHeight, destWidth, destHeight, cropSourceWidth, cropSourceHeight, cropOriginX,
        cropOriginY, cropWidth, cropHeight, int(decodeWidth), int(decodeHeight), srcOriginX, srcOriginY,
        srcWidth, srcHeight, scaleX, scaleY, offset.width(), offset.height());
    return true;
}

// Makes the plan that getDecodeBuffer and finishFit carry out, so it must run before both. True
// with m_fitEnabled false means that no fit is needed; false means that the wanted output cannot
// be planned. The method raises m_softwareFit but does not clear it, which lets it call itself
// again and land in the software branch.
bool ZarnImage::enableFit(bool decodeAtSource, int sourceWidth, int sourceHeight, int destWidth,
                          int destHeight, unsigned long requestedWidth, unsigned long requestedHeight,
                          boost::shared_ptr<ClipFramingSettings> const& framing)
{
    Logger& logger = Logger::Instance();
    if (!framing) {
        logger.log(Logger::LevelError, "enableFit: no framing settings for frame %d", m_frameNumber);
        return false;
    }
    const int srcW = sourceWidth, srcH = sourceHeight, dstW = destWidth, dstH = destHeight;
    const int reqW = static_cast<int>(requestedWidth), reqH = static_cast<int>(requestedHeight);

    // 1. What the framing asks for.
    m_flipHorizontal = framing->getFlipHorizontally();
    m_flipVertical = framing->getFlipVertically();
    m_rotation = framing->getRotation();
    m_cropIsCentred = false;
    CropValues crop;
    if (framing->getCropSetting() != 0) {
        m_cropIsCentred = framing->getCropSetting() == ClipFramingSettings::CenterCrop;
        crop.width = framing->getCropWidth();
        crop.height = framing->getCropHeight();
        crop.originX = framing->getCropOriginX();
        crop.originY = framing->getCropOriginY();
        crop.sourceWidth = framing->getCropSourceWidth();
        crop.sourceHeight = framing->getCropSourceHeight();
    }
    const FitType fitType = FitType(framing->getFitType());
    const bool centred = m_cropIsCentred;

    // 2. A quarter turn changes the shape, which only the software fit can do unless the decode is square.
    if (isQuarterTurn(m_rotation) && !(reqW == reqH && reqW != 0))
        m_softwareFit = true;

    // 3. Corrections of the user's crop.
    const QByteArray fitName = FitTypeToString(fitType).toLatin1();
    // Logs the values before they are changed, so each call must come ahead of its assignment.
    auto override = [&](char const* reason) {
        const std::string format = std::string("Overriding user crop settings! ") + reason +
                                   " Source: %dx%d Dest: %dx%d Fit: %s CropSource: %dx%d CropOrigin: %dx%d "
                                   "Crop: %dx%d";
        logger.log(Logger::LevelCaution, format.c_str(), srcW, srcH, dstW, dstH, fitName.constData(),
                   crop.sourceWidth, crop.sourceHeight, crop.originX, crop.originY, crop.width, crop.height);
    };
    if (crop.originX < 0) {
        override("Crop Origin X is negative! Setting to 0.");
        crop.originX = 0;
    }
    if (crop.originY < 0) {
        override("Crop Origin Y is negative! Setting to 0.");
        crop.originY = 0;
    }
    if (crop.width < 0) {
        override("Crop Width is negative! Setting to output width.");
        crop.width = dstW;
    }
    if (crop.height < 0) {
        override("Crop Height is negative! Setting to output height.");
        crop.height = dstH;
    }
    if (crop.height > srcH) {
        override("Height is larger than source clip! ");
        crop.height = srcH;
    }
    if (crop.width > srcW) {
        override("Chosen crop exceedes clip width boundaries! ");
        crop.width = srcW;
    }
    // The start of a centred crop is worked out later, so the edge check is for a free crop. In a
    // 1920 wide source, origin 1000 and width 1200 leave 920.
    if (!centred) {
        if (crop.originX + crop.width > srcW) {
            override("Chosen crop exceedes clip width boundaries! ");
            crop.width = srcW - crop.originX;
        }
        if (crop.originY + crop.height > srcH) {
            override("Chosen crop exceedes clip height boundaries! ");
            crop.height = srcH - crop.originY;
        }
    }

    // 4. Validity.
    m_scaledDecodeWidth = m_scaledDecodeHeight = 0;
    m_sourceWidth = srcW;
    m_sourceHeight = srcH;
    // A free crop that starts beyond the edge ends here: origin 2000 with width 100 in a 1920 wide
    // source was cut to -80 above, so it is treated as absent.
    bool validCrop = crop.width > 0 && crop.height > 0;
    bool smallerCrop = validCrop && (crop.width < dstW || crop.height < dstH);
    if (validCrop &&
        (crop.width > srcW || crop.height > srcH || (crop.width == srcW && crop.height == srcH))) {
        crop = CropValues();
        validCrop = smallerCrop = false;
    }

    // 5. Nothing to do.
    const bool typeChange = m_pixelType != m_postFitPixelType;
    const bool flips = m_flipHorizontal || m_flipVertical;
    if (dstW == srcW && srcW == reqW && dstH == srcH && srcH == reqH && fitType <= StretchWH && !typeChange &&
        !flips && !validCrop && isNoTurn(m_rotation)) {
        // With the fit off, getDecodeBuffer hands out the image's own buffer and finishFit returns
        // at once. A requested size of 0 does not equal a real source size, so such a call goes on
        // to the full planning.
        m_fitEnabled = false;
        return true;
    }

    // 6. - 7.
    m_fitEnabled = true;
    const bool asked = reqW != 0 && reqH != 0;
    // Once both sides of a requested size are given, it replaces the destination as the measure
    // for a crop that needs enlarging.
    if (asked)
        smallerCrop = validCrop && (crop.width < reqW || crop.height < reqH);
    const bool scalable = isSoftwareScalarSupportedPixelType(m_pixelType);
    QSize fit, offset;
    if (!CalculateFit(fit, offset, QSize(srcW, srcH), QSize(dstW, dstH), fitType)) {
        if (scalable) {
            m_softwareFit = true;
        } else {
            logger.log(Logger::LevelWarning, "Requested is currently supported for only RGB16 pixel data.  "
                                             "Please try another output format.");
            return false;
        }
    }
    // The decoder scales to the size from CalculateFit, so another requested size needs the
    // resizer.
    if (asked && fit != QSize(reqW, reqH))
        m_softwareFit = true;

    // 8. - 9.
    const QSize candidate = m_softwareFit ? QSize(dstW, dstH) : fit;
    bool upscale =
        asked ? (reqW > srcW || reqH > srcH) : (candidate.width() > srcW || candidate.height() > srcH);
    if (smallerCrop)
        upscale = true;
    // With a requested size, a crop or a different destination also forces the software fit.
    // Without one, enlarging does: 1920x1080 to 3840x2160 goes to the resizer if the pixel type
    // allows it, and otherwise fails at the hardware check below.
    if ((asked && (QSize(dstW, dstH) != QSize(reqW, reqH) || validCrop)) || (upscale && scalable))
        m_softwareFit = true;

    if (!m_softwareFit) {
        // 10. What the decoder's own scaling can deliver.
        const bool hardwareAllowed =
            !smallerCrop && candidate.width() <= srcW && candidate.height() <= srcH &&
            (candidate.width() == srcW || candidate.width() >= dstW || candidate.width() <= 4096);
        // Enlarging a scalable type was already sent to software above. Such a type gets here when
        // the fitted width is over 4096, short of the destination width and different from the
        // source width.
        if (!hardwareAllowed) {
            logger.log(Logger::LevelSevere,
                       "Requested Fitted size is larger than original image! Cannot upscale in hardware! "
                       "Switching to software scaling. Requested: %dx%d Image: %dx%d",
                       candidate.width(), candidate.height(), srcW, srcH);
            if (!scalable) {
                logger.log(Logger::LevelSevere, "Upscaling is currently only supported for the pixel type "
                                                "RGB16.  Please try another output format.");
                return false;
            }
            m_softwareFit = true;
            return enableFit(decodeAtSource, srcW, srcH, dstW, dstH, static_cast<unsigned long>(crop.width),
                             static_cast<unsigned long>(crop.height), framing);
        }

        // 11. Hardware fit.
        m_fitType = fitType;
        m_decodeWidth = candidate.width();
        m_decodeHeight = candidate.height();
        growAllocation(m_decodeWidth, m_decodeHeight);
        if (!validCrop) {
            m_cropWidth = m_cropHeight = m_cropOriginX = m_cropOriginY = 0;
        } else {
            // A working copy, because calculateCrop overwrites its arguments and the software
            // retry below needs the crop in source pixels.
            CropValues fitted = crop;
            unsigned long decodeWidth = m_decodeWidth, decodeHeight = m_decodeHeight;
            if (!calculateCrop(srcW, srcH, dstW, dstH, centred, fitted.sourceWidth, fitted.sourceHeight,
                               fitted.originX, fitted.originY, fitted.width, fitted.height, decodeWidth,
                               decodeHeight)) {
                if (!m_softwareFit)
                    return false;
                // The retry reads its crop from framing settings, so the corrected crop goes into
                // a copy and the caller's object is not written to.
                boost::shared_ptr<ClipFramingSettings> corrected = framing->copy();
                corrected->setCropOriginX(crop.originX);
                corrected->setCropOriginY(crop.originY);
                corrected->setCropWidth(crop.width);
                corrected->setCropHeight(crop.height);
                corrected->setCropSourceWidth(crop.sourceWidth);
                corrected->setCropSourceHeight(crop.sourceHeight);
                return enableFit(decodeAtSource, srcW, srcH, dstW, dstH, requestedWidth, requestedHeight,
                                 corrected);
            }
            m_cropWidth = fitted.width;
            m_cropHeight = fitted.height;
            m_cropOriginX = fitted.originX;
            m_cropOriginY = fitted.originY;
            m_decodeWidth = static_cast<int>(decodeWidth);
            m_decodeHeight = static_cast<int>(decodeHeight);
            growAllocation(m_decodeWidth, m_decodeHeight);
            if (!centred) {
                if (m_cropOriginX + m_cropWidth >= srcW)
                    m_cropWidth = srcW - m_cropOriginX;
                if (m_cropOriginY + m_cropHeight >= srcH)
                    m_cropHeight = srcH - m_cropOriginY;
            }
            m_cropWidth = std::min(m_cropWidth, dstW);
            m_cropHeight = std::min(m_cropHeight, dstH);
            if (centred && !m_softwareFit) {
                // For a centred crop the decoded frame as a whole becomes the crop; hardwareFit
                // then cuts an image-sized window from its middle. A 960x540 decode for a 480x270
                // image starts at (960 - 480) / 2 = 240 and (540 - 270) / 2 = 135.
                m_scaledDecodeWidth = m_decodeWidth;
                m_scaledDecodeHeight = m_decodeHeight;
                m_cropWidth = m_decodeWidth;
                m_cropHeight = m_decodeHeight;
                if (m_cropWidth == dstW && m_cropHeight == dstH && !typeChange && !flips &&
                    isNoTurn(m_rotation))
                    m_fitEnabled = false;
            }
            logger.log(Logger::LevelVerbose,
                       "CropSettings:  sourceWidth %d,  sourceHeight %d,  decodeWidth %d,  decodeHeight %d, "
                       "cropSourceResX %d, cropSourceResY %d, cropOriginX %d, cropOriginY %d,cropWidth  %d,  "
                       "cropHeight  %d, decodeWidth %d, decodeHeight %d, destWidth %d, destHeight %d",
                       srcW, srcH, m_decodeWidth, m_decodeHeight, crop.sourceWidth, crop.sourceHeight,
                       m_cropOriginX, m_cropOriginY, m_cropWidth, m_cropHeight, m_decodeWidth, m_decodeHeight,
                       dstW, dstH);
        }
        const bool decodeFits = m_decodeWidth <= 4096 || (m_decodeWidth == srcW && m_decodeHeight == srcH);
        const bool scaledFits =
            m_scaledDecodeWidth <= 4096 || (m_scaledDecodeWidth == srcW && m_scaledDecodeHeight == srcH);
        if (decodeFits && scaledFits)
            return true;
        // Too wide a decode is split in two: the scaled size moves to the m_scaledDecode fields
        // and the decode size becomes the destination. 5000x2800 for a 1920x1080 output leaves
        // 5000x2800 as the scaled size and 1920x1080 as the decode size.
        m_scaledDecodeWidth = m_decodeWidth;
        m_scaledDecodeHeight = m_decodeHeight;
        m_decodeWidth = dstW;
        m_decodeHeight = dstH;
        if (m_scaledDecodeWidth > srcW || m_scaledDecodeHeight > srcH) {
            logger.log(
                Logger::LevelSevere,
                "Error: To do requested export a decode size larger than the source dimensions would be "
                "required! Required Decode Size: %dx%d Source Size: %dx%d",
                m_scaledDecodeWidth, m_scaledDecodeHeight, srcW, srcH);
            return false;
        }
        return true;
    }

    // 12. Software fit.
    if (asked) {
        // A requested size wins over decodeAtSource. With neither, the decode size set earlier
        // stays.
        m_decodeWidth = reqW;
        m_decodeHeight = reqH;
    } else if (decodeAtSource) {
        m_decodeWidth = srcW;
        m_decodeHeight = srcH;
    }
    if (!validCrop) {
        crop.originX = crop.originY = 0;
    } else if (centred) {
        // A 1280x720 crop centred in 1920x1080 starts at 320, 180.
        crop.originX = (srcW - crop.width) / 2;
        crop.originY = (srcH - crop.height) / 2;
    }
    // The image has the decode size at first and the destination size at the end, so the larger of
    // the two is taken for each side.
    growAllocation(std::max(dstW, m_decodeWidth), std::max(dstH, m_decodeHeight));
    // Until softwareFit has run, the image has the size of the decoded frame; the final size waits
    // in m_fitDestWidth and m_fitDestHeight.
    m_imageWidth = m_decodeWidth;
    m_imageHeight = m_decodeHeight;
    m_pictureLeft = m_pictureTop = 0;
    m_pictureRight = m_decodeWidth;
    m_pictureBottom = m_decodeHeight;
    m_fitType = fitType;
    m_fitDestWidth = dstW;
    m_fitDestHeight = dstH;
    m_cropOriginX = crop.originX;
    m_cropOriginY = crop.originY;
    m_cropWidth = validCrop ? crop.width : 0;
    m_cropHeight = validCrop ? crop.height : 0;
    return true;
}

// ---------------------------------------------------------------------------------------------------------
// Where the decoder writes

unsigned short* ZarnImage::getDecodeBuffer(unsigned long& size)
{
    // Chooses where the decoder writes: the host's buffer, the image's own buffer, a place further
    // down in it, or a separate block. size receives the bytes to provide. The fits call this
    // again after decoding to find the pixels, so the choice must come out the same both times.
    Logger& logger = Logger::Instance();
    if (m_hostImage && !m_useSharedMemory) {
        size = static_cast<unsigned long>(m_hostImage->bufferSize);
        return getImageBuffer();
    }
    const std::uint64_t pad = m_rowPadEnabled ? m_rowPad : 0;
    const std::uint64_t decodeWidth = std::max(m_decodeWidth, 0) + pad;
    // Rounded up to kAlign, which separateDecodeBuffer relies on: std::aligned_alloc wants a size
    // that is a multiple of the alignment.
    size = static_cast<unsigned long>(
        roundUp(bytesPerPixel() * std::uint64_t(std::max(m_decodeHeight, 0)) * decodeWidth, kAlign));
    if (!m_fitEnabled)
        return getImageBuffer();

    // softwareFit gives up if decode and image are the same buffer, and a decode larger than the
    // image has no place inside it.
    if (m_softwareFit || m_decodeHeight > m_imageHeight || decodeWidth > std::uint64_t(m_imageWidth))
        return separateDecodeBuffer(size);

    // The decoder writes into the image's own buffer, low enough that the fit can move the rows up.
    if (m_decodeBuffer && !m_ownsDecodeBuffer)
        return reinterpret_cast<unsigned short*>(m_decodeBuffer);
    unsigned short* image = getImageBuffer();
    if (!image) {
        logger.log(Logger::LevelSevere, "getImageBuffer: NULL Image: %dx%dx%dCx%dB", m_decodeWidth,
                   m_decodeHeight, int(m_numChannels), int(m_bytesPerChannel));
        return nullptr;
    }
    // A block this image did not size itself (a named or lent segment) may be too small for the decode.
    unsigned char const* blockEnd = m_block ? static_cast<unsigned char*>(m_block) + m_blockSize : nullptr;
    auto fitsInBlock = [blockEnd](unsigned char const* end) { return blockEnd && end <= blockEnd; };
    const bool typeChange = m_postFitPixelType != m_pixelType;
    const bool noCrop = m_cropWidth == 0 && m_cropHeight == 0;
    if ((m_fitType == StretchWH && noCrop && !typeChange) || !m_interleaved ||
        (m_fitType == FitWidth && m_imageHeight == m_decodeHeight && noCrop && !typeChange)) {
        if (!fitsInBlock(m_data + size))
            return separateDecodeBuffer(size);
        m_decodeBuffer = m_data;
        return image;
    }
    // The area must suit the frame before and after conversion, so the larger channel count and
    // sample size are taken. RGB16I leaving as ARGB16 counts 4 channels of 2 bytes: 1920x1080
    // takes 16588800 bytes instead of 12441600.
    const std::uint64_t channels = std::max(m_numChannels, getNumChannels(m_postFitPixelType));
    const std::uint64_t sampleBytes = std::max(m_bytesPerChannel, getBytesPerChannel(m_postFitPixelType));
    const std::uint64_t fitted =
        roundUp(std::uint64_t(m_imageWidth) * m_imageHeight * channels * sampleBytes, kAlign);
    const std::uint64_t rowBytes = (std::uint64_t(m_imageWidth) * bytesPerPixel()) & ~std::uint64_t(3);
    std::uint64_t rows = 0;
    // With nothing to crop or convert, the decode is placed below the top border, by the same half
    // difference that hardwareFit computes: a decode of 800 lines in 1080 leaves 140 above. The
    // rows then hardly have to move.
    if (m_imageWidth <= m_decodeWidth && noCrop && !typeChange) {
        rows = std::uint64_t(m_imageHeight - m_decodeHeight) / 2;
    } else {
        if (fitted < size || rowBytes == 0) {
            if (!fitsInBlock(m_data + size))
                return separateDecodeBuffer(size);
            m_decodeBuffer = m_data;
            return image;
        }
        // Otherwise the decode goes to the tail of the fitted area, so that widening rows from the
        // front does not run over rows still to be read. With 1920x1080 from 6 to 8 bytes a pixel,
        // 4147200 spare bytes over 11520 a row give 360, plus 1 is 361, leaving aside the rounding
        // to kAlign.
        rows = (fitted - size) / (std::uint64_t(m_imageWidth) * bytesPerPixel()) + 1;
    }
    unsigned char* decode = m_data + rows * rowBytes;
    const std::uint64_t misalignment = reinterpret_cast<std::uintptr_t>(decode) % kAlign;
    // The decode and m_data are moved by the same shift, so the distance between them stays a
    // whole number of rowBytes.
    const std::uint64_t shift = misalignment ? kAlign - misalignment : 0;
    // Both ends are checked before any member changes, so the way out to a separate buffer leaves
    // the image data where it was.
    if (!fitsInBlock(decode + shift + size) || !fitsInBlock(m_data + shift + fitted))
        return separateDecodeBuffer(size);
    decode += shift;
    m_data += shift;
    m_headerSpace += static_cast<std::uint32_t>(shift);
    // Remembered so that the call from the fit gets the address the decoder wrote to.
    m_decodeBuffer = decode;
    return reinterpret_cast<unsigned short*>(decode);
}

// Tells whether the image buffer can take this many bytes; both fits ask before they write the
// output. For a block the count starts at m_data, not at the block's start, because
// getDecodeBuffer may have moved m_data forward.
bool ZarnImage::holds(std::uint64_t bytes) const
{
    if (m_hostImage && !m_useSharedMemory)
        return bytes <= m_hostImage->bufferSize;
    if (!m_block || !m_data)
        return false;
    return m_data + bytes <= static_cast<unsigned char*>(m_block) + m_blockSize;
}

// Supplies a decode buffer apart from the image, from the pool or the heap. The fit asks again
// after decoding and must get the block that holds the frame, so an owned buffer is handed out
// again.
unsigned short* ZarnImage::separateDecodeBuffer(unsigned long size)
{
    if (m_decodeBuffer && m_ownsDecodeBuffer)
        return reinterpret_cast<unsigned short*>(m_decodeBuffer);
    m_decodeBlock = m_memoryPool ? m_memoryPool->get(size, kAlign) : std::aligned_alloc(kAlign, size);
    if (!m_decodeBlock) {
        Logger::Instance().log(Logger::LevelSevere,
                               m_memoryPool
                                   ? "No Memory Available (Pool): Unable to allocate decode buffer Image: "
                                     "%dx%dx%dCx%dB"
                                   : "No Memory Available: Unable to allocate decode buffer Image: "
                                     "%dx%dx%dCx%dB",
                               m_decodeWidth, m_decodeHeight, int(m_numChannels), int(m_bytesPerChannel));
        return nullptr;
    }
    m_decodeBlockSize = size;
    m_bytesAllocated += size;
    m_decodeBuffer = static_cast<unsigned char*>(m_decodeBlock);
    m_ownsDecodeBuffer = true;
    return reinterpret_cast<unsigned short*>(m_decodeBuffer);
}

// ---------------------------------------------------------------------------------------------------------
// finishFit

bool ZarnImage::finishFit()
{
    if (m_fitStarted || !m_fitEnabled)
        return true;
    // Set before the work starts, so a second call cannot crop, turn or flip the picture twice.
    m_fitStarted = true;
    ZarnPerformanceMonitoring::ContextTimedStat timer(kFinishFitStat);
    return m_softwareFit ? softwareFit() : hardwareFit();
}

// Turns the decoded frame first, moves the crop to match, then resizes into the image and flips
// last. The size and pixel type of the image change after the resizer has succeeded; an earlier
// failure returns false with them untouched.
bool ZarnImage::softwareFit()
{
    Logger& logger = Logger::Instance();
    unsigned short* image = getImageBuffer();
    if (!image) {
        logger.log(Logger::LevelWarning, "Fit aborted due to null image buffer frame: %d", m_frameNumber);
        return false;
    }
    unsigned long decodeSize = 0;
    unsigned short* decode = getDecodeBuffer(decodeSize);
    if (!decode || decode == image) {
        logger.log(Logger::LevelWarning, "Fit aborted due to null decode buffer frame: %d", m_frameNumber);
        return false;
    }

    bool swapped = false;
    if (m_rotation != 0.0f) {
        int width = m_decodeWidth, height = m_decodeHeight;
        swapped = rotateBuffer(decode, width, height);
        m_decodeWidth = width;
        m_decodeHeight = height;
    }
    // These are the sizes after the turn, while the crop still has its sizes from before it. For a
    // 1920x1080 decode with a 400x200 crop at 100, 50, clockwise gives x = 1080 - 50 - 200 = 830
    // and y = 100, counter-clockwise x = 50 and y = 1920 - 100 - 400 = 1420, and a half turn 1420,
    // 830.
    const int dw = m_decodeWidth, dh = m_decodeHeight;
    const int ox = m_cropOriginX, oy = m_cropOriginY;
    switch (turnOf(m_rotation)) {
    case Turn::Clockwise90:
        m_cropOriginX = dw - oy - m_cropHeight;
        m_cropOriginY = ox;
        break;
    case Turn::CounterClockwise90:
        m_cropOriginX = oy;
        m_cropOriginY = dh - ox - m_cropWidth;
        break;
    case Turn::Clockwise180:
        m_cropOriginX = dw - ox - m_cropWidth;
        m_cropOriginY = dh - oy - m_cropHeight;
        break;
    case Turn::None:
        break;
    }
    // This has to follow the switch, whose sums use the crop's width and height from before the
    // turn.
    if (swapped) {
        std::swap(m_sourceWidth, m_sourceHeight);
        std::swap(m_cropWidth, m_cropHeight);
    }

    prepareTempImageBuffer();
    if (!m_tempBuffer) {
        logger.log(Logger::LevelWarning, "Fit aborted due to null temp buffer");
        return false;
    }

    // An RGB16 frame that leaves as ARGB16 is scaled into the temporary buffer and expanded on the copy.
    const bool expandToArgb =
        m_pixelType == RGB16I && (m_postFitPixelType == ARGB16 || m_postFitPixelType == ARGB16Swapped);
    // The resizer sees a packed pixel as a single 32-bit sample, which is why the sample size
    // below is 4 for one channel.
    const int channels = (m_pixelType == RGB10 || m_pixelType == R210) ? 1 : int(m_numChannels);
    int outChannels = channels;
    if (!expandToArgb && m_postFitPixelType != m_pixelType && getNumChannels(m_postFitPixelType) != 0)
        outChannels = (m_postFitPixelType == RGB10 || m_postFitPixelType == R210)
                          ? 1
                          : int(getNumChannels(m_postFitPixelType));

    const std::uint64_t sampleBytes = channels == 1 ? 4 : m_bytesPerChannel;
    const std::uint64_t destBytes = std::uint64_t(std::max(m_fitDestWidth, 0)) *
                                    std::max(m_fitDestHeight, 0) *
                                    (expandToArgb ? 8 : outChannels * sampleBytes);
    // Checked before the resizer writes. A 1920x1080 result needs 16588800 bytes when expanded to
    // ARGB16 and 12441600 as RGB16I.
    if (!holds(destBytes)) {
        logger.log(Logger::LevelError, "Fit aborted: frame %d needs more than its image buffer holds",
                   m_frameNumber);
        return false;
    }
    // A pool for this call if the image has none. It is declared ahead of the context, so it is
    // destroyed after the context that is bound to it.
    std::unique_ptr<ZarnImageProcessing::CpuMemoryPool> ownPool;
    ZarnImageProcessing::CpuMemoryPool* pool = m_memoryPool;
    if (!pool) {
        ownPool = std::make_unique<ZarnImageProcessing::CpuMemoryPool>(1ul << 30);
        pool = ownPool.get();
    }
    Effect::Context context;
    context.bindCpuMemoryPool(*pool);
    context.setNoOfThreads(zarn::os::usableCpuCount());
    context.frameNumber = m_frameNumber;
    context.isSMPTERestricted = m_smpteRestricted;
    Effect::ImageBufferSettings& b = context.bufferSettings;
    b.srcBuffers = {decode};
    b.dstBuffers = {expandToArgb ? static_cast<void*>(m_tempBuffer) : static_cast<void*>(image)};
    b.srcWidth = m_decodeWidth;
    b.srcHeight = m_decodeHeight;
    b.clipSourceWidth = m_sourceWidth;
    b.clipSourceHeight = m_sourceHeight;
    b.dstWidth = m_fitDestWidth;
    b.dstHeight = m_fitDestHeight;
    b.srcChannels = channels;
    b.dstChannels = outChannels;
    b.srcPixelStride = channels;
    b.dstPixelStride = outChannels;
    b.srcChannelStride = b.dstChannelStride = 1;
    b.setCropWindow(m_cropOriginX, m_cropOriginY, m_cropWidth, m_cropHeight);

    Effect::Resize resize;
    resize.FilterType = Effect::ResizeFilter::Type(m_softwareZoomFilter);
    resize.FitMode = Effect::fitModeForFitType(m_fitType);
    resize.PPPEnabled = m_pppScalar;
    // The byte swap must happen once: with expandToArgb the copy below does it, so the resizer
    // must not.
    resize.SixteenBitSwapped = !expandToArgb && m_postFitPixelType == ARGB16Swapped;
    int status = 0;
    switch (m_pixelType) {
    case RGBHalf:
    case RGBHalfACES:
        status = resize.applyCPU<Imath::half>(context);
        break;
    case RGB10:
    case R210:
        status = resize.applyCPU<unsigned int>(context);
        break;
    case BGR8:
        status = resize.applyCPU<unsigned char>(context);
        break;
    default:
        status = resize.applyCPU<unsigned short>(context);
        break;
    }
    if (status != 0) {
        logger.log(Logger::LevelError, "Fit aborted: the resizer refused frame %d (status %d)", m_frameNumber,
                   status);
        return false;
    }
    if (expandToArgb)
        copyRGB16InterleavedToARGB16Interleaved(image, reinterpret_cast<unsigned short*>(m_tempBuffer),
                                                std::uint64_t(m_fitDestWidth) * m_fitDestHeight,
                                                m_postFitPixelType == ARGB16Swapped);

    // flipImage reads the image size and pixel type, so both must be final before the flips below.
    if (m_fitDestWidth > 0 && m_fitDestHeight > 0) {
        m_imageWidth = m_fitDestWidth;
        m_imageHeight = m_fitDestHeight;
        m_pictureLeft = m_pictureTop = 0;
        m_pictureRight = m_imageWidth;
        m_pictureBottom = m_imageHeight;
    }
    if (m_postFitPixelType != m_pixelType)
        setPixelType(m_postFitPixelType);
    releaseTempBlock();
    releaseDecodeBlock();
    m_decodeBuffer = m_data;

    // The flips are meant for the axes of the unturned frame. After a turn that exchanged the
    // sides, its horizontal axis runs down the picture, so the two flags trade places.
    if (swapped)
        flipImage(m_flipVertical, m_flipHorizontal, this);
    else
        flipImage(m_flipHorizontal, m_flipVertical, this);
    return true;
}

// Finishes a frame that the decoder has already scaled. Pixels are copied one to one: a window is
// cut out, set into the image, framed with zeros and, for RGB16I to ARGB16, given an alpha; turns
// and flips come last. The decode may share the image's buffer, which dictates much of the order
// below.
bool ZarnImage::hardwareFit()
{
    Logger& logger = Logger::Instance();
    const int imageWidth = m_imageWidth, imageHeight = m_imageHeight;
    const int decodeWidth = m_decodeWidth, decodeHeight = m_decodeHeight;
    const bool crop = m_cropWidth > 0 && m_cropHeight > 0;

    // 1. The window of the decoded frame that is kept.
    int copyWidth, rows, startX = 0, startY = 0;
    if (crop) {
        copyWidth = std::min(m_cropWidth, imageWidth);
        rows = std::min(m_cropHeight, imageHeight);
        if (m_cropIsCentred) {
            // Centre the window actually copied: the decoder-side fit sets the crop to the whole decode,
            // and centring that would keep the top-left corner of the frame.
            startX = (decodeWidth - copyWidth) / 2;
            startY = (decodeHeight - rows) / 2;
        } else {
            startX = m_cropOriginX;
            startY = m_cropOriginY;
        }
    } else {
        copyWidth = decodeWidth;
        rows = decodeHeight;
        if (imageHeight < decodeHeight)
            startY = (decodeHeight - imageHeight) / 2;
        if (imageWidth < decodeWidth)
            startX = (decodeWidth - imageWidth) / 2;
    }
    copyWidth = std::min(copyWidth, imageWidth);
    rows = std::min(rows, imageHeight);

    // 2. Borders.
    const int top = std::max(0, (imageHeight - rows) / 2);
    // The integer division puts an odd pixel on the right: 1441 pixels in 1920 leave 479, split
    // into 239 and 240.
    const int left = std::max(0, imageWidth - copyWidth) / 2;
    m_pictureLeft = left;
    m_pictureTop = top;
    m_pictureRight = imageWidth - left;
    m_pictureBottom = imageHeight - top;

    // 3. Buffers.
    unsigned long decodeSize = 0;
    // getDecodeBuffer may move m_data, so the image address is fetched after it.
    auto* decode = reinterpret_cast<unsigned char*>(getDecodeBuffer(decodeSize));
    if (!decode) {
        logger.log(Logger::LevelError, "Invalid output buffer (NULL)");
        return false;
    }
    auto* image = reinterpret_cast<unsigned char*>(getImageBuffer());
    if (!image) {
        logger.log(Logger::LevelWarning, "Fit aborted due to null image buffer frame: %d", m_frameNumber);
        return false;
    }
    const long long destIndex = static_cast<long long>(top) * imageWidth + left;
    // The window must lie inside the decoded frame, or the copy would read past the decode buffer.
    if (destIndex < 0 || startX < 0 || startY < 0 || copyWidth < 0 || rows < 0 ||
        startX + copyWidth > decodeWidth || startY + rows > decodeHeight) {
        logger.log(Logger::LevelWarning,
                   "Error: Cropping settings caused a negative index! Crop: %dx%d Destination: %dx%d",
                   m_cropWidth, m_cropHeight, imageWidth, imageHeight);
        return false;
    }

    // 4. Rows into place, converted on the way.
    const bool toArgb =
        m_pixelType == RGB16I && (m_postFitPixelType == ARGB16 || m_postFitPixelType == ARGB16Swapped);
    const bool typeChange = m_postFitPixelType != m_pixelType;
    // Other conversions are not made: the rows are copied as they are and m_pixelType keeps the
    // decoded type, which still describes the pixels.
    if (typeChange && !toArgb)
        logger.log(Logger::LevelWarning,
                   "Hardware fit cannot convert pixel type %d to %d; frame %d keeps its decoded type",
                   int(m_pixelType), int(m_postFitPixelType), m_frameNumber);
    const std::uint64_t sourceBpp = bytesPerPixel();
    const std::uint64_t destBpp = toArgb ? 8 : sourceBpp;
    const std::uint64_t sourceStride = std::uint64_t(decodeWidth) * sourceBpp;
    const std::uint64_t destStride = std::uint64_t(imageWidth) * destBpp;
    if (!holds(std::uint64_t(imageHeight) * destStride)) {
        logger.log(Logger::LevelError, "Fit aborted: frame %d needs more than its image buffer holds",
                   m_frameNumber);
        return false;
    }
    auto sourceRow = [&](int r) {
        return decode + (std::uint64_t(startY) + r) * sourceStride + startX * sourceBpp;
    };
    auto destRow = [&](int r) { return image + (std::uint64_t(top) + r) * destStride + left * destBpp; };
    // Expansion writes four samples for three read, so in a shared buffer it could overrun its own
    // input; the scratch row prevents that. It stays empty when no conversion is made.
    std::vector<unsigned char> row(toArgb ? std::uint64_t(copyWidth) * sourceBpp : 0);
    // When the output lies behind the input in a shared buffer, the rows are copied from the last
    // one up. If a decode at the buffer's start has to go 140 rows down, row 0 would otherwise
    // land on row 140 before that was read.
    const bool downwards = rows > 0 && destRow(0) > sourceRow(0);
    for (int i = 0; i < rows; ++i) {
        const int r = downwards ? rows - 1 - i : i;
        if (toArgb) {
            std::memcpy(row.data(), sourceRow(r), row.size());
            copyRGB16InterleavedToARGB16Interleaved(
                reinterpret_cast<unsigned short*>(destRow(r)), reinterpret_cast<unsigned short*>(row.data()),
                std::uint64_t(copyWidth), m_postFitPixelType == ARGB16Swapped);
        } else {
            // memmove, because a row shifted sideways by a few pixels overlaps itself.
            std::memmove(destRow(r), sourceRow(r), std::uint64_t(copyWidth) * sourceBpp);
        }
    }
    // The borders are cleared after the copy, since decoded rows not yet copied may have been
    // lying there.
    std::memset(image, 0, std::uint64_t(top) * destStride);
    for (int r = 0; r < rows; ++r) {
        unsigned char* line = image + (std::uint64_t(top) + r) * destStride;
        std::memset(line, 0, std::uint64_t(left) * destBpp);
        std::memset(line + (std::uint64_t(left) + copyWidth) * destBpp, 0,
                    std::uint64_t(imageWidth - left - copyWidth) * destBpp);
    }
    std::memset(image + (std::uint64_t(top) + rows) * destStride, 0,
                std::uint64_t(imageHeight - top - rows) * destStride);

    // 5. - 7.
    if (toArgb)
        setPixelType(m_postFitPixelType);
    // A new pixel type is set by now, which rotateBuffer and flipImage need to move whole pixels.
    const float turn = std::fabs(std::fmod(m_rotation, 360.0f));
    if (turn == 180.0f || (isQuarterTurn(m_rotation) && imageWidth == imageHeight)) {
        // Local copies suffice, as a half turn or a square quarter turn does not change the shape.
        // Other quarter turns were sent to the software fit by enableFit, unless the requested
        // decode was square.
        int width = m_imageWidth, height = m_imageHeight;
        rotateBuffer(image, width, height);
    }
    if (m_flipHorizontal || m_flipVertical)
        flipImage(m_flipHorizontal, m_flipVertical, this);
    return true;
}

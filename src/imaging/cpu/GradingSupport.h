#pragma once

#include "imaging/core/HostImageParameter.h"
#include "imaging/core/PixelType.h"

#include <Imath/half.h>
#include <boost/shared_ptr.hpp>

#include <atomic>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>

namespace ZarnImageProcessing {
class Context;
class ImageProcessingComponent;
} // namespace ZarnImageProcessing

// What the CPU grading and detail components share: their output image, the rows of a sub-task and the
// choice of the sample type by pixel type.
namespace ZarnImageProcessing::grading {

// A new image with the input's geometry and format (and its name when keepName) and a 16-byte aligned
// block of bufferSize bytes from the context's pool. Empty, after logging for `component`, when the pool
// gives no block.
boost::shared_ptr<HostImageParameter> makeOutputImage(Context* context, const HostImageParameter& input,
                                                      bool keepName, const char* component);

// Whether width x height pixels of samplesPerPixel (at least 3) samples of the pixel type's sample size lie
// inside the image's buffer; false, after logging for `component`, when they do not.
bool imageFits(const HostImageParameter& image, std::uint64_t samplesPerPixel, const char* component);

// Copies the input into the output when its pixels have samples beyond the three a component writes, so that
// none is left unwritten.
void keepUnwrittenSamples(const HostImageParameter& input, HostImageParameter& output);

// A 16-byte aligned scratch block from the context's pool; empty when the pool gives none.
boost::shared_ptr<void> scratchBlock(Context* context, std::uint64_t bytes);

// Rows (or columns) index, index + count, ... below limit.
template <typename F> inline void forEachLine(int index, int count, std::uint64_t limit, F&& f)
{
    if (count < 1)
        count = 1;
    for (std::uint64_t line = static_cast<std::uint64_t>(index); line < limit;
         line += static_cast<std::uint64_t>(count))
        f(static_cast<int>(line));
}

// The three-sample RGB types of the grading components.
inline bool isRgbType(PixelType type)
{
    return type == PixelType_BGR8 || type == PixelType_RB6I || type == PixelType_RBHA ||
           type == PixelType_RBHF;
}

// Calls f with a sample of the pixel type's sample type (unsigned char, unsigned short or Imath::half);
// false for another type.
template <typename F> inline bool withSampleType(PixelType type, F&& f)
{
    switch (type) {
    case PixelType_BGR8:
        f(static_cast<unsigned char>(0));
        return true;
    case PixelType_RB6I:
        f(static_cast<unsigned short>(0));
        return true;
    case PixelType_RBHA:
    case PixelType_RBHF:
        f(Imath::half());
        return true;
    default:
        return false;
    }
}

// One run of every part of the component with `success` set first; the output is handed on only when no
// part cleared it.
bool runAndHandOn(ImageProcessingComponent& component, std::atomic<bool>& success,
                  const boost::shared_ptr<HostImageParameter>& output);

// Logs "Unsupported pixel type to image." and marks the component's run failed.
void failUnsupportedType(std::atomic<bool>& success);

// withSampleType for one part of a component's run; a type it does not take fails the run.
template <typename F> inline void runForSampleType(PixelType type, std::atomic<bool>& success, F&& f)
{
    if (!withSampleType(type, std::forward<F>(f)))
        failUnsupportedType(success);
}

// Calls f(sample tag, full scale, R index, G index, B index) for the RGB types. Half samples are graded as
// they are (full scale 1), as in the rest of the graph; the indexes move up by `skipped` leading samples.
// False for other types.
template <typename F> inline bool withRgbLayout(PixelType type, int skipped, F&& f)
{
    switch (type) {
    case PixelType_BGR8:
        f(static_cast<unsigned char>(0), 255.0f, 2 + skipped, 1 + skipped, skipped);
        return true;
    case PixelType_RB6I:
        f(static_cast<unsigned short>(0), 65535.0f, skipped, 1 + skipped, 2 + skipped);
        return true;
    case PixelType_RBHA:
    case PixelType_RBHF:
        f(Imath::half(), 1.0f, skipped, 1 + skipped, 2 + skipped);
        return true;
    default:
        return false;
    }
}

// The full scale the integer types are normalised by; half samples are used as they are (1).
template <typename T> constexpr float normalScale()
{
    if constexpr (sizeof(T) == 1)
        return 255.0f;
    else if constexpr (std::is_same_v<T, unsigned short>)
        return 65535.0f;
    else
        return 1.0f;
}

template <typename T> constexpr bool isHalf()
{
    return std::is_same_v<T, Imath::half>;
}

} // namespace ZarnImageProcessing::grading

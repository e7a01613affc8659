#pragma once

#include "imaging/core/HostImageParameter.h"
#include "imaging/core/ImageProcessingComponent.h"

#include <boost/shared_ptr.hpp>
#include <cstdint>

// What the CPU stereo compositors share: taking the two eyes, making the result, and the pixel rules.
namespace ZarnImageProcessing::StereoCompositing {

enum class Anaglyph
{
    RedCyan,
    Optimized,
    HalfColor,
    True
};

enum class Mix
{
    Difference,
    Overlay
};

enum class Layout
{
    PixelInterleave,
    BlockInterleave,
    LineInterleave,
    SideBySide,
    TopBottom
};

// How much a compositor says when it refuses its inputs: the side-by-side form is quiet about the list
// count and a missing image.
enum class Refusals
{
    Reported,
    QuietAboutLists
};

// The left eye (input 0) and the right eye (input 1), or empty after the refusal was reported. Eyes that
// differ in size, pixel type or pixel size, or whose buffers are shorter than their packed rows, are
// refused as bad images: all geometry comes from the left eye and the right one must not be overrun.
struct Eyes
{
    boost::shared_ptr<HostImageParameter> left;
    boost::shared_ptr<HostImageParameter> right;
    explicit operator bool() const { return left && right; }
};
Eyes takeEyes(ImageProcessingComponent& component, Refusals refusals);

// The anaglyph of the two eyes, appended to the results once it is filled.
bool composeAnaglyph(ImageProcessingComponent& component, Anaglyph mode, const char* resultName,
                     const char* className);
// The difference or 50 % overlay of the two eyes, appended once filled.
bool composeMix(ImageProcessingComponent& component, Mix mode, const char* resultName, const char* className);
// One of the byte-moving layouts. eyeOrder is the top-bottom and line-interleave eye order; frameWidth,
// when it is one more than twice the eye width, gives side by side a black last column.
bool composeLayout(ImageProcessingComponent& component, Layout layout, const char* resultName, int eyeOrder,
                   std::uint64_t frameWidth = 0);

} // namespace ZarnImageProcessing::StereoCompositing

namespace ZarnImageProcessing {

// The rows of the left and the right eye side by side in rows width × pixelSize bytes apart; each eye row is
// ⌊width / 2⌋ pixels. With an odd width the last pixel of each row is set to zero.
void fillBufferSideBySideStereo(std::uint8_t* destination, const std::uint8_t* left,
                                const std::uint8_t* right, int width, int height, int pixelSize);

} // namespace ZarnImageProcessing

#pragma once

#include "imaging/core/HostImageParameter.h"
#include "imaging/core/ImageProcessingComponent.h"

#include <boost/shared_ptr.hpp>
#include <cstddef>
#include <cstdint>

// What the CPU output components share: finding their input image, their refusal messages, pool blocks.
namespace ZarnImageProcessing::ComponentSupport {

// Where a component's refusals go: standard error with a line feed, or the logger at level 4.
enum class Report
{
    StandardError,
    Logger
};

void report(Report where, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The code's characters from the most significant byte, as "%c%c%c%c" prints them.
inline char codeChar(PixelType type, int index)
{
    return static_cast<char>((static_cast<std::uint32_t>(type) >> (24 - 8 * index)) & 0xFF);
}

boost::shared_ptr<HostImageParameter> firstHostImage(const ParameterSet& set);

// The set's last host image, for components that take the latest of several; empty when it has none.
boost::shared_ptr<HostImageParameter> lastHostImage(const ParameterSet& set);

// width × height × pixelSize, false when it does not fit in a size_t.
bool imageBytes(std::uint64_t width, std::uint64_t height, std::uint64_t pixelSize, std::size_t& bytes);

// A 16-byte aligned block of the component's pool; empty when the pool gives none.
boost::shared_ptr<void> takeBlock(const ImageProcessingComponent& component, std::size_t bytes);

inline std::uint8_t* bytesOf(const HostImageParameter& image)
{
    return static_cast<std::uint8_t*>(image.buffer.get());
}

// The texts of a one-input component's refusals.
struct SingleInputTexts
{
    Report where;
    const char* parameterCount;
    const char* imageParameter;
    const char* badImage;
};

// Texts of the components that write to standard error, and of those that log.
extern const SingleInputTexts kStandardErrorTexts;
extern const SingleInputTexts kLoggerTexts;

// The first host image of the one parameter list, after the readiness, list-count and data checks, or
// empty after reporting why not. Reports nothing when the component is not ready.
boost::shared_ptr<HostImageParameter> singleInput(ImageProcessingComponent& component,
                                                  const SingleInputTexts& texts);

} // namespace ZarnImageProcessing::ComponentSupport

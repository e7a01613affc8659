/*
 * Checks a CPU component's one input image and obtains its pool memory. singleInput stops at the
 * first condition that fails, reports it with the caller's texts, and returns an empty pointer.
 * Each table of texts also names its sink, which report uses to choose between logger and standard
 * error. takeBlock passes its byte count on as given, so a size built from image dimensions
 * belongs in imageBytes first.
 */
#include "imaging/cpu/ComponentSupport.h"

#include "core/Logger.h"
#include "imaging/core/Context.h"
#include "imaging/core/CpuMemoryPool.h"

#include <cstdarg>
#include <cstdio>
#include <limits>

namespace ZarnImageProcessing::ComponentSupport {

const SingleInputTexts kStandardErrorTexts{Report::StandardError, "Bad number of parameters",
                                           "Bad image parameter", "Bad image"};
const SingleInputTexts kLoggerTexts{Report::Logger, "Invalid number of parameters", "Bad Image Parameter",
                                    "Bad Image."};

void report(Report where, const char* format, ...)
{
    // The buffer is fixed, so vsnprintf cuts a longer message and still terminates it.
    char text[Logger::MessageBufferSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // The finished text goes through "%s" so that a percent sign in it is not read as a format
    // again.
    if (where == Report::Logger)
        Logger::Instance().log(Logger::LevelWarning, "%s", text);
    else
        std::fprintf(stderr, "%s\n", text);
}

boost::shared_ptr<HostImageParameter> firstHostImage(const ParameterSet& set)
{
    for (const auto& parameter : set)
        if (auto image = boost::dynamic_pointer_cast<HostImageParameter>(parameter))
            return image;
    return {};
}

boost::shared_ptr<HostImageParameter> lastHostImage(const ParameterSet& set)
{
    for (auto parameter = set.rbegin(); parameter != set.rend(); ++parameter)
        if (auto image = boost::dynamic_pointer_cast<HostImageParameter>(*parameter))
            return image;
    return {};
}

bool imageBytes(std::uint64_t width, std::uint64_t height, std::uint64_t pixelSize, std::size_t& bytes)
{
    // Both products are formed in 64 bits with a check on each, for example 1920 × 1080 × 6 =
    // 12441600. A zero dimension succeeds with 0 bytes, and on failure `bytes` keeps its old
    // value.
    std::uint64_t pixels = 0;
    std::uint64_t total = 0;
    if (__builtin_mul_overflow(width, height, &pixels) || __builtin_mul_overflow(pixels, pixelSize, &total) ||
        total > std::numeric_limits<std::size_t>::max())
        return false;
    bytes = static_cast<std::size_t>(total);
    return true;
}

boost::shared_ptr<void> takeBlock(const ImageProcessingComponent& component, std::size_t bytes)
{
    // A missing context or pool looks the same to the caller as an empty block.
    if (!component.context || !component.context->memoryPool)
        return {};
    return component.context->memoryPool->getAuto(bytes, 16);
}

boost::shared_ptr<HostImageParameter> singleInput(ImageProcessingComponent& component,
                                                  const SingleInputTexts& texts)
{
    if (!component.isReady())
        return {};
    if (component.parameterSets.size() != 1) {
        report(texts.where, "%s", texts.parameterCount);
        return {};
    }
    auto image = firstHostImage(component.parameterSets.front());
    if (!image) {
        report(texts.where, "%s", texts.imageParameter);
        return {};
    }
    // An image object can exist without data, so callers may use the buffer of a returned image
    // without testing it again.
    if (!image->buffer) {
        report(texts.where, "%s", texts.badImage);
        return {};
    }
    return image;
}

} // namespace ZarnImageProcessing::ComponentSupport

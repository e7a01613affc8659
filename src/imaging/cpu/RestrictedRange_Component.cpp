/*
 * Compresses full-range samples into the legal video range and writes them to a new output image.
 * process() picks a RangeMapping by pixel type, checks that the samples fit the input's buffer,
 * then runs mapSamples over the channels as one flat run of bytes or 16-bit words. RBHA and RBHF
 * input skips all this and becomes the result itself, uncopied. A type without a usable mapping is
 * logged as a warning and refused, with nothing added to results.
 */
#include "imaging/cpu/RestrictedRange_Component.h"

#include "core/Logger.h"
#include "imaging/cpu/ComponentSupport.h"
#include "imaging/cpu/GradingFormulas.h"
#include "imaging/cpu/OutputImage.h"

namespace ZarnImageProcessing {

namespace {

struct RangeMapping
{
    float offset;
    // Goes only into the log message; the samples are mapped with scale and offset.
    float max;
    float scale;
    int bytesPerSample; // 0: no mapping for this type
};

bool mappingFor(PixelType type, RangeMapping& mapping)
{
    // The 8-bit scale is 219/255, the width of 16..235 over the full 8-bit span. The deeper types
    // use 219/256, which is both 876/1024 for 64..940 and 56064/65536 for 4096..60160.
    switch (type) {
    case PixelType_BGR8:
    case PixelType_BRA8:
        mapping = {16.0f, 235.0f, 0.85882354f, 1};
        return true;
    case PixelType_422I:
        mapping = {16.0f, 235.0f, 0.85882354f, 0};
        return true;
    case PixelType_DP0B:
    case PixelType_r210:
        mapping = {64.0f, 940.0f, 0.85546875f, 0};
        return true;
    case PixelType_RB6I:
    case PixelType_RGBA:
        mapping = {4096.0f, 60160.0f, 0.85546875f, 2};
        return true;
    default:
        return false;
    }
}

template <typename T> void mapSamples(const T* in, T* out, std::size_t samples, const RangeMapping& m)
{
    for (std::size_t i = 0; i < samples; ++i)
        out[i] = static_cast<T>(formulas::legalRange(static_cast<float>(in[i]), m.scale, m.offset));
}

void logUnsupportedRange()
{
    Logger::Instance().log(Logger::LevelWarning, "Unsupported pixel type for SMPTE Restricted Range");
}

} // namespace

RestrictedRange_Component::RestrictedRange_Component(Context* context) : ImageProcessingComponent(context)
{
    requiredInputs = 1;
}

bool RestrictedRange_Component::process()
{
    if (!isReady())
        return false;
    if (parameterSets.size() < requiredInputs) {
        Logger::Instance().log(Logger::LevelWarning, "Not enough parameters to OCL effect");
        return false;
    }
    auto input = ComponentSupport::lastHostImage(parameterSets.front());
    if (!input || !input->buffer)
        return false;

    if (input->pixelType == PixelType_RBHA || input->pixelType == PixelType_RBHF) {
        results.push_back(input);
        return true;
    }
    RangeMapping mapping{};
    if (!mappingFor(input->pixelType, mapping)) {
        logUnsupportedRange();
        return false;
    }
    Logger::Instance().log(Logger::LevelVerbose,
                           "Applying SMPTE Restricted Range.\nMin: %f\nMax: %f\nRange: %f",
                           static_cast<double>(mapping.offset), static_cast<double>(mapping.max),
                           static_cast<double>(mapping.scale));
    // 422I, DP0B and r210 have a range but no sample loop, so they get past mappingFor() and are
    // refused here, after the range has been logged.
    if (mapping.bytesPerSample == 0) {
        logUnsupportedRange();
        return false;
    }

    std::uint64_t samples = 0;
    // A product that wrapped round could pass as a small size, hence the checked multiplications.
    // With a bufferSize of 0 the limit becomes the largest 64-bit value, so the comparison cannot
    // fail and holdsPixels() has to decide.
    if (__builtin_mul_overflow(input->width, input->height, &samples) ||
        __builtin_mul_overflow(samples, input->numChannels, &samples) ||
        samples * mapping.bytesPerSample > (input->bufferSize != 0 ? input->bufferSize : ~0ull) ||
        !OutputImage::holdsPixels(*input))
        return false;
    auto output =
        OutputImage::create(*this, *input, input->name,
                            input->bufferSize != 0 ? input->bufferSize : samples * mapping.bytesPerSample);
    if (!output)
        return false;

    const std::uint8_t* in = ComponentSupport::bytesOf(*input);
    std::uint8_t* out = ComponentSupport::bytesOf(*output);
    if (mapping.bytesPerSample == 1)
        mapSamples(in, out, samples, mapping);
    else
        mapSamples(reinterpret_cast<const std::uint16_t*>(in), reinterpret_cast<std::uint16_t*>(out), samples,
                   mapping);
    results.push_back(output);
    return true;
}

} // namespace ZarnImageProcessing

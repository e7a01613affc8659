/*
 * Sharpens a frame by blurring it with an average or binomial mask and overlaying the frame with
 * the difference. setup stores the parameters; processOpenCL then finds the input, turns the
 * radius into an odd tap count, uploads the weights and fills a TiledFilterJob that
 * TiledFilterPasses::runFilter carries out. Row and column pass must be built from the same
 * kernelUnroll and tap count, because both share one weight buffer.
 */
#include "imaging/opencl/FilterSharpen_OCLComponent.h"

#include "core/Logger.h"
#include "imaging/core/EffectCaches.h"
#include "imaging/opencl/CLStore.h"
#include "imaging/opencl/FilterOCLKernels.h"
#include "imaging/opencl/TapSumText.h"
#include "imaging/opencl/TiledFilterPasses.h"
#include "imaging/opencl/kernels/FilterKernels.h"

#include <Imath/half.h>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace ZarnImageProcessing {

namespace {

// Half the channel range as the channel type holds it (a tie goes up), back as a float.
float halfMaxOf(const TiledPixelType& type)
{
    // For a maximum of 255 the product is 127.5, and the last line returns floor(128.0) = 128. The
    // column pass gets this rounded value as its grey offset and the plain 127.5 as its threshold.
    const float threshold = type.pixelMaxValue * 0.5f;
    if (type.channel == TiledPixelType::Half)
        return static_cast<float>(Imath::half(threshold));
    return std::floor(threshold + 0.5f);
}

} // namespace

FilterSharpen_OCLComponent::FilterSharpen_OCLComponent(Context* processingContext, OpenCL::Context* clContext)
    : OpenCLComponent(processingContext, clContext)
{
    // With 4, both passes are generated and read their weights from a device buffer; 0 picks
    // built-in passes, and a negative value writes the weights into the text.
    kernelUnroll = 4;
    if (openclContext && openclContext->store())
        OpenCL::kernels::ensureFilterKernels(*openclContext->store());
}

std::string FilterSharpen_OCLComponent::details()
{
    std::ostringstream out;
    out << radius;
    return out.str();
}

void FilterSharpen_OCLComponent::setup(Effect::Caches* maskCaches, std::uint32_t conversion,
                                       bool copyResultsToHost, PixelType pixelType, FilterSharpenType type,
                                       float value, float strength)
{
    OpenCLComponent::setup(copyResultsToHost, pixelType);
    caches = maskCaches;
    colorConversion = conversion;
    filterType = type;
    radius = value;
    amount = strength;
}

int FilterSharpen_OCLComponent::maskWidth(float value, std::uint64_t width, std::uint64_t height,
                                          bool& limited)
{
    // Radius 2.4 gives n = 2 and 5 taps; anything that rounds below 2 gives 3. Radius 10 asks for
    // 21 taps, which a 100 × 8 frame limits to 2 * (7 / 2) + 1 = 7. A side of 2 yields 1 and a
    // side of 0 yields 0, both of which the caller treats as too small.
    const double n = std::floor(static_cast<double>(value) + 0.5);
    int taps = n < 2.0 ? 3 : 2 * static_cast<int>(n) + 1;
    const std::uint64_t side = std::min(width, height);
    limited = static_cast<std::uint64_t>(taps) > side;
    // Odd, so that the mask keeps its centre and its weights still sum to one.
    if (limited)
        taps = side == 0 ? 0 : static_cast<int>(2 * ((side - 1) / 2) + 1);
    return taps;
}

std::string FilterSharpen_OCLComponent::FilterSharpen_kernel_name(OpenCL::CLStore& store, int unroll,
                                                                  int width, const float* mask)
{
    // This built-in name has a capital B in "BlurAndBlendY", unlike the generated names below, so
    // the two cannot collide in the store.
    if (unroll == 0)
        return "filterSharpen_BlurAndBlendY_kernel_float";
    // The blend darkens or lightens by the detail layer, depending on which side of the threshold
    // the pixel lies. With maximum 255, pixel 100 and blur 90, mask is 100 - 90 + 128 = 138; as
    // 100 is below 127.5, the result is 2 * 100 * 138 / 255, about 108. The source is read with x
    // and y swapped because the row pass wrote its output transposed.
    return TapSumText::addBlendPass(
        store,
        TapSumText::passName("filterSharpen_blurAndBlendY_kernel_float_w", unroll, width, std::nullopt),
        {.unroll = unroll,
         .taps = width,
         .weights = mask,
         .tail = ", \n    __private const float halfMax, \n    __private const float threshold, \n"
                 "    __private const float pixelMaxValue",
         .firstItemCopiesMask = true,
         .castOffsets = false,
         .body =
             "       float4 result = read_imagef(srcImage, sampler, (int2) (y+get_global_offset(0), x)); \n"
             "       float4 mask = result - wsum + halfMax;\n"
             "//       result = clamp(mask, 0.0f, pixelMaxValue); \n"
             "       result = select(clamp(pixelMaxValue - 2.0f * (pixelMaxValue - mask) * "
             "(pixelMaxValue - result) / pixelMaxValue, 0.0f, pixelMaxValue), \n"
             "                       clamp(2.0f * result * mask / pixelMaxValue, 0.0f, pixelMaxValue), \n"
             "                       isless(result, threshold)); \n"});
}

bool FilterSharpen_OCLComponent::processOpenCL()
{
    Logger& log = Logger::Instance();
    TiledFilterJob job;
    const boost::shared_ptr<CLMemImageParameter> input = TiledFilterPasses::tiledInput(*this, job.type);
    if (!input)
        return false;
    bool limited = false;
    const int taps = maskWidth(radius, input->width, input->height, limited);
    if (limited)
        log.log(2, "=== Filter Sharpen Effect:Radius cannot exceed the minimum of half the width or height.");
    if (taps < 3) {
        // Too small for a mask of three taps: the frame passes unchanged.
        results.push_back(input);
        return true;
    }
    const float* mask = nullptr;
    if (caches && filterType == Binomial)
        mask = caches->getBinomialFilterMask(taps);
    else if (caches && filterType == Average)
        mask = caches->getAverageFilterMask(taps);
    // Also reached when there are no caches or the filter type is neither of the two above, since
    // mask then stays null.
    if (!mask) {
        log.log(1, "=== Insufficient memory for Filter Sharpen Effect mask");
        return false;
    }
    const OpenCL::Context::BufferRef deviceMask =
        TiledFilterPasses::uploadWeights(*openclContext, streamId, mask, taps);
    if (!deviceMask)
        return false;

    OpenCL::CLStore& store = *openclContext->store();
    job.colorConversion = colorConversion;
    job.outputName = "HighPass Result Image";
    // The generator does not take unroll 0; the row pass then uses the generic built-in pass.
    job.rowName = kernelUnroll != 0 ? FilterOCLKernels::add_filter_kernel(store, kernelUnroll, taps, mask)
                                    : std::string("gaussianBlur_NxNBlur_kernel_float");
    job.columnName = FilterSharpen_kernel_name(store, kernelUnroll, taps, mask);
    // For a negative unroll the weights are already in the kernel text, so neither pass has a
    // weight argument.
    job.rowTakesWeights = job.columnTakesWeights = kernelUnroll >= 0;
    // The job holds only the raw handle; deviceMask owns the buffer and has to stay in scope until
    // runFilter returns.
    job.run.weights = deviceMask->clMem();
    job.run.weightCount = taps;
    // The order must match the parameters declared in the column kernel's tail: halfMax,
    // threshold, pixelMaxValue.
    job.run.columnValues = {halfMaxOf(job.type), job.type.pixelMaxValue * 0.5f, job.type.pixelMaxValue};
    job.run.rowArgumentsMessage =
        "Error: Failed to set USM gaussianBlur kernel arguments for %s X pass! %d\n";
    job.run.columnArgumentsMessage = "Error: Failed to set USM kernel arguments for %s Y pass! %d\n";
    return TiledFilterPasses::runFilter(*this, *input, job);
}

} // namespace ZarnImageProcessing

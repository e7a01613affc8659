/*
 * Applies a skin effect: the detail that a wide Gaussian blur removes is inverted, slightly
 * blurred and blended back over the picture. processOpenCL() works strip by strip on float images
 * that all strips share: A holds the converted source, B transposed intermediate results, C the
 * inverted detail and D the blended strip without its apron. Each blur is split into two
 * one-dimensional passes, and the second pass of each also does the inverting or blending. The
 * passes must keep their order, because B is used twice per strip and A is refilled for the next
 * strip as soon as the blend has read it.
 */
#include "imaging/opencl/Skin_OCLComponent.h"

#include "core/Logger.h"
#include "imaging/core/DemosaicCache.h"
#include "imaging/opencl/CLStore.h"
#include "imaging/opencl/GaussianOCLKernels.h"
#include "imaging/opencl/Sampler.h"
#include "imaging/opencl/TapSumText.h"
#include "imaging/opencl/TiledFilterPasses.h"
#include "imaging/opencl/kernels/FilterKernels.h"
#include "imaging/opencl/kernels/OutputStageKernels.h"

#include <sstream>

namespace ZarnImageProcessing {

namespace {

// The two blurs of the CPU twin.
constexpr int kWideTaps = 15, kWideRadius = 7;
constexpr float kWideSigma = 6.027f;
// Each tap count is twice the radius plus one, the centre tap: 2 x 7 + 1 = 15 and 2 x 2 + 1 = 5. A
// radius must be changed together with its count.
constexpr int kNarrowTaps = 5, kNarrowRadius = 2;
constexpr float kNarrowSigma = 1.0f;
// The apron covers both blurs twice over, so strips join without seams.
constexpr int kApron = 2 * kWideRadius;

} // namespace

Skin_OCLComponent::Skin_OCLComponent(Context* processingContext, OpenCL::Context* clContext)
    : OpenCLComponent(processingContext, clContext)
{
    // Any value other than 0 makes the name functions below generate their kernel text, while 0
    // picks kernels with fixed names. Values from 0 upwards also make processOpenCL() supply
    // weight buffers.
    kernelUnroll = 4;
    if (openclContext && openclContext->store()) {
        OpenCL::kernels::ensureFilterKernels(*openclContext->store());
        OpenCL::kernels::ensureOutputStageKernels(*openclContext->store());
    }
}

void Skin_OCLComponent::setup(bool copyResultsToHost, PixelType pixelType, float value)
{
    amount = value;
    OpenCLComponent::setup(copyResultsToHost, pixelType);
}

std::string Skin_OCLComponent::details()
{
    std::ostringstream out;
    out << amount;
    return out.str();
}

// Names the second pass of the wide blur. The generated name carries unroll, taps and sigma, so
// different blurs get different names in the store.
std::string Skin_OCLComponent::invertKernelName(OpenCL::CLStore& store, int unroll, int taps, float sigma,
                                                const float* weights)
{
    if (unroll == 0)
        return "skin_BlurAndInvertY_kernel_float";
    // The body takes the source minus its blur, centres it on half the maximum and inverts it.
    // With a maximum of 1, a source of 0.7 and a blur of 0.6 give 0.6, which is inverted to 0.4;
    // where source and blur agree the result is 0.5. The source is read at (y, x) because the pass
    // walks the transposed B while A is upright. The extra parameter in the tail must stay last,
    // as processOpenCL() adds it last.
    return TapSumText::addBlendPass(
        store, TapSumText::passName("skin_blurAndInvertY_kernel_float_w", unroll, taps, sigma),
        {.unroll = unroll,
         .taps = taps,
         .weights = weights,
         .tail = ", \n    __private const float pixelMaxValue",
         .body = "       float4 srcPixel = read_imagef(srcImage, sampler, (int2) (y, x)); \n"
                 "       float4 result = srcPixel - wsum + (0.5f * pixelMaxValue); \n"
                 "       result = pixelMaxValue - max(min(result, pixelMaxValue), 0.0f); \n"});
}

std::string Skin_OCLComponent::blendKernelName(OpenCL::CLStore& store, int unroll, int taps, float sigma,
                                               const float* weights)
{
    if (unroll == 0)
        return "skin_BlurAndBlendY_kernel_float";
    // The blurred detail is scaled about 0.5 by amount and combined as a hard-light blend. At
    // exactly 0.5 the source comes out unchanged, since 2 x s x 0.5 = s. With amount 0.5, detail
    // 0.7 becomes 0.6, and a source of 0.4 then gives 1 - 2 x 0.6 x 0.4 = 0.52. The pass runs with
    // an offset along its first axis only, so the text adds that offset to y to skip the apron of
    // A along the other axis too.
    return TapSumText::addBlendPass(
        store, TapSumText::passName("skin_blurAndBlendY_kernel_float_w", unroll, taps, sigma),
        {.unroll = unroll,
         .taps = taps,
         .weights = weights,
         .tail = ", \n    __private const float amount, \n    __private const float pixelMaxValue",
         .body =
             "       float4 srcPixel = read_imagef(srcImage, sampler, (int2) (y+get_global_offset(0), x)) / "
             "pixelMaxValue; \n"
             "       float4 result = mad(wsum / pixelMaxValue - 0.5f, amount, 0.5f); \n"
             "       result = select(2.0f * srcPixel * result, mad((1.0f - srcPixel) * (result - 1.0f), "
             "2.0f, 1.0f), isgreater(result, 0.5f)); \n"
             "       result = result * pixelMaxValue; \n"});
}

bool Skin_OCLComponent::processOpenCL()
{
    Logger& log = Logger::Instance();
    TiledPixelType type;
    // tiledInput() also fills in type, which later selects the conversion kernels and supplies
    // pixelMaxValue.
    const boost::shared_ptr<CLMemImageParameter> input = TiledFilterPasses::tiledInput(*this, type);
    if (!input)
        return false;
    auto output = TiledFilterPasses::makeOutput(*openclContext, streamId, *input, "Skin Result Image");
    // Every pass reads or writes CL images, so a device without image support is turned away here.
    if (!output || !openclContext->supportsCLImage())
        return false;
    const int width = static_cast<int>(input->width), height = static_cast<int>(input->height);
    // The blend gets half the setting: an amount of 1 scales the detail by 0.5, and an amount of 0
    // leaves the picture as it is.
    const float halfAmount = amount * 0.5f;
    const auto wide = TiledFilterPasses::gaussian(context, kWideTaps, kWideSigma);
    const auto narrow = TiledFilterPasses::gaussian(context, kNarrowTaps, kNarrowSigma);
    if (!wide || !narrow) {
        log.log(1, "=== Insufficient memory for Skin Effect mask");
        return false;
    }
    cl_int status = CL_SUCCESS;
    // Coordinates are not normalized, because the kernels address whole pixels. The sampler is a
    // local object and is released on every way out of the method.
    OpenCL::SAMPLER sampler(*openclContext, CL_FALSE, TiledFilterPasses::kSamplerAddressing,
                            TiledFilterPasses::kSamplerFilter, status);
    if (!sampler.sampler || status != CL_SUCCESS)
        return false;
    // With a negative kernelUnroll no weight buffers are fetched, and the same flag tells each
    // weights() call below about it.
    const bool takesWeights = kernelUnroll >= 0;
    OpenCL::Context::BufferRef wideWeights, narrowWeights;
    if (takesWeights) {
        wideWeights = TiledFilterPasses::cachedWeights(*openclContext, streamId, wide);
        narrowWeights = TiledFilterPasses::cachedWeights(*openclContext, streamId, narrow);
        if (!wideWeights || !narrowWeights)
            return false;
    }

    // A result pixel depends on neighbours up to 7 + 2 = 9 pixels away along each axis, which the
    // apron of 14 covers.
    const TiledFilterLayout layout = TiledFilterLayout::of(width, height, kApron, tileWidth);
    const int tw = layout.paddedWidth, th = layout.paddedHeight;
    const cl_image_format format{CL_RGBA, CL_FLOAT};
    const auto a = openclContext->createImage(CL_MEM_READ_WRITE, format, tw, th, nullptr, streamId, status);
    // B has its sides swapped, since each first pass writes its output transposed and the second
    // pass turns it upright again.
    const auto b = openclContext->createImage(CL_MEM_READ_WRITE, format, th, tw, nullptr, streamId, status);
    const auto c = openclContext->createImage(CL_MEM_READ_WRITE, format, tw, th, nullptr, streamId, status);
    // D holds only the finished inner part, 28 pixels less on each axis: a padded width of 1052
    // leaves 1024.
    const auto d = openclContext->createImage(CL_MEM_READ_WRITE, format, tw - 2 * kApron, th - 2 * kApron,
                                              nullptr, streamId, status);
    if (!a || !b || !c || !d)
        return false;

    OpenCL::CLStore& store = *openclContext->store();
    std::int32_t error = 0;
    // The conversion may consist of several named kernels; the last one in the list is the one
    // that gets run.
    const auto inputNames = TiledFilterPasses::inputConversion(store, type, colorConversion, false);
    OpenCL::Context::KERNEL* toRGBA =
        openclContext->createKernel(inputNames, inputNames.back(), streamId, error);
    const auto backNames = TiledFilterPasses::writeBack(store, type);
    OpenCL::Context::KERNEL* fromRGBA =
        openclContext->createKernel(backNames, backNames.back(), streamId, error);
    const float* w1 = wide->taps.get();
    const float* w2 = narrow->taps.get();
    OpenCL::Context::KERNEL* wideBlur = openclContext->createKernel(
        GaussianOCLKernels::kernel_name(store, kernelUnroll, kWideTaps, kWideSigma, w1), streamId, error);
    OpenCL::Context::KERNEL* invert = openclContext->createKernel(
        invertKernelName(store, kernelUnroll, kWideTaps, kWideSigma, w1), streamId, error);
    OpenCL::Context::KERNEL* narrowBlur = openclContext->createKernel(
        GaussianOCLKernels::kernel_name(store, kernelUnroll, kNarrowTaps, kNarrowSigma, w2), streamId, error);
    OpenCL::Context::KERNEL* blend = openclContext->createKernel(
        blendKernelName(store, kernelUnroll, kNarrowTaps, kNarrowSigma, w2), streamId, error);
    // All six kernels are checked before the first pass, so a missing one cannot stop the work
    // halfway through the strips.
    if (!toRGBA || !fromRGBA || !wideBlur || !invert || !narrowBlur || !blend)
        return false;

    const cl_mem in = input->buffer->clMem(), out = output->buffer->clMem();
    const cl_mem ma = a->clMem(), mb = b->clMem(), mc = c->clMem(), md = d->clMem();
    const cl_mem m1 = takesWeights ? wideWeights->clMem() : nullptr;
    const cl_mem m2 = takesWeights ? narrowWeights->clMem() : nullptr;
    const std::size_t bytes1 = kWideTaps * sizeof(float), bytes2 = kNarrowTaps * sizeof(float);
    const cl_sampler s = sampler.sampler;
    // Every pass waits for the stream; a pass that fails to run fails the component.
    auto execute = [&](OpenCL::Context::KERNEL* kernel, int x, int y, int w, int h) {
        if (openclContext->execute(kernel->kernel, {x, y}, {w, h}, streamId) != CL_SUCCESS) {
            log.log(1, "Error: Failed to execute %s!\n", kernel->name.c_str());
            return false;
        }
        return true;
    };
    // Loads one strip into A. The range starts at the strip's place in the whole image, and the
    // apron is passed for both axes.
    auto convert = [&](const Effect::Utils::Tile& tile) {
        TiledFilterPasses::Arguments args(openclContext->api(), *toRGBA);
        args.add(in).add(ma).add(width).add(height).add(kApron).add(kApron);
        return args.ok() &&
               execute(toRGBA, tile.source.x, tile.source.y, tile.source.width, tile.source.height);
    };
    for (std::size_t t = 0; t < layout.tiles.size(); ++t) {
        const Effect::Utils::Tile& tile = layout.tiles[t];
        // The ranges follow the strip while the images have the padded layout size, so a smaller
        // strip simply uses part of them.
        const int g = tile.source.width, h = tile.source.height;
        // Only the first strip is converted here; each later one is already in A, loaded at the
        // end of the round before.
        if (t == 0 && !convert(tile))
            return false;
        TiledFilterPasses::Arguments first(openclContext->api(), *wideBlur);
        first.add(ma).add(mb).weights(takesWeights, m1, bytes1).add(s).add(kWideRadius);
        if (!first.ok() || !execute(wideBlur, 0, 0, g, h))
            return false;
        // The range is h x g, not g x h, because this pass walks the transposed B. It also reads A
        // to form the detail and writes C upright.
        TiledFilterPasses::Arguments inverted(openclContext->api(), *invert);
        inverted.add(ma)
            .add(mb)
            .add(mc)
            .weights(takesWeights, m1, bytes1)
            .add(s)
            .add(kWideRadius)
            .add(type.pixelMaxValue);
        if (!inverted.ok() || !execute(invert, 0, 0, h, g))
            return false;
        TiledFilterPasses::Arguments second(openclContext->api(), *narrowBlur);
        second.add(mc).add(mb).weights(takesWeights, m2, bytes2).add(s).add(kNarrowRadius);
        // The apron columns are needed as neighbours but not as output, so the range starts at 14
        // and is 28 narrower. The full height is kept, because the blend still needs rows above
        // and below.
        if (!second.ok() || !execute(narrowBlur, kApron, 0, g - 2 * kApron, h))
            return false;
        TiledFilterPasses::Arguments blended(openclContext->api(), *blend);
        blended.add(ma)
            .add(mb)
            .add(md)
            .weights(takesWeights, m2, bytes2)
            .add(s)
            .add(kNarrowRadius)
            .add(halfAmount)
            .add(type.pixelMaxValue);
        // On the transposed image the first axis is the height, so the apron rows are dropped
        // here, after the columns were dropped in the pass before.
        if (!blended.ok() || !execute(blend, kApron, 0, h - 2 * kApron, g - 2 * kApron))
            return false;
        // The blend has read A: the next strip may overwrite it.
        if (t + 1 < layout.tiles.size() && !convert(layout.tiles[t + 1]))
            return false;
        TiledFilterPasses::Arguments back(openclContext->api(), *fromRGBA);
        // The two zeros stand where convert() passes kApron, since D has no apron to skip.
        back.add(md).add(out).add(s).add(width).add(0).add(0);
        if (!back.ok() || !execute(fromRGBA, tile.source.x, tile.source.y, g - 2 * kApron, h - 2 * kApron))
            return false;
    }
    // The output is published once all strips are written; a failure in any strip returns earlier
    // and leaves results without it.
    results.push_back(output);
    return true;
}

} // namespace ZarnImageProcessing

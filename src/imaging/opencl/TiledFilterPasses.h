#pragma once

#include "imaging/core/EffectUtils.h"
#include "imaging/core/PixelType.h"
#include "imaging/opencl/CLMemImageParameter.h"
#include "imaging/opencl/Context.h"

#include <boost/shared_ptr.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ZarnImageProcessing {

struct Gauss1DKernelNormalized;

// The frame layout of a tiled filter: full-height strips of `tileWidth` inner columns (one strip for
// frames up to 1280 columns), each with an apron of `halfWidth` pixels on every side.
struct TiledFilterLayout
{
    static TiledFilterLayout of(int width, int height, int halfWidth, int tileWidth);

    int width = 0;
    int height = 0;
    int halfWidth = 0;
    int paddedWidth = 0;  // PW: strip width plus both aprons
    int paddedHeight = 0; // PH: frame height plus both aprons
    std::vector<Effect::Utils::Tile> tiles;
};

// What a tiled filter needs to know of a frame's samples.
struct TiledPixelType
{
    enum Channel
    {
        UnsignedChar,
        UnsignedShort,
        Half
    };
    // False for a pixel type the tiled filters do not take.
    static bool describe(PixelType type, TiledPixelType& out);

    Channel channel = UnsignedChar;
    bool bgr = false;
    float pixelMaxValue = 0.0f;
    float pixelMinValue = 0.0f;
};

// The four kernels of a tiled filter: input conversion, row pass, column pass (blur and blend), write-back.
struct TiledFilterKernels
{
    OpenCL::Context::KERNEL* input = nullptr;
    OpenCL::Context::KERNEL* row = nullptr;
    OpenCL::Context::KERNEL* column = nullptr;
    OpenCL::Context::KERNEL* writeBack = nullptr;
    // Fully unrolled generated passes take no weight buffer and no local memory.
    bool rowTakesWeights = true;
    bool columnTakesWeights = true;
};

// One run of a tiled filter over a frame: the three float work images and the passes over every strip.
// Every pass waits for the stream, so the work images are reused from strip to strip.
class TiledFilterPasses
{
public:
    struct Run
    {
        cl_mem input = nullptr;
        cl_mem output = nullptr;
        cl_mem weights = nullptr;
        // The weight count in floats; the kernels copy halfWidth + 1 of them into local memory.
        int weightCount = 0;
        cl_sampler sampler = nullptr;
        // The inverting input conversion takes the channel maximum as a last argument.
        std::optional<float> inputMaximum;
        // The column pass arguments after the radius, in order.
        std::vector<float> columnValues;
        // Level-1 messages for the row and column passes whose arguments could not be set.
        const char* rowArgumentsMessage = "";
        const char* columnArgumentsMessage = "";
    };

    // The sampler of the tiled filters: unnormalised, nearest, clamped to the edge (the aprons hold the
    // mirrored frame, so no read needs a value from outside an image).
    static constexpr std::uint32_t kSamplerAddressing = 0x1131; // CL_ADDRESS_CLAMP_TO_EDGE
    static constexpr std::uint32_t kSamplerFilter = 0x1140;     // CL_FILTER_NEAREST

    TiledFilterPasses(OpenCL::Context& context, OpenCL::StreamId stream, TiledFilterLayout layout);

    const TiledFilterLayout& layout() const { return frame; }
    // The padded tile, row-blur and result tile images, in that order; false when one is not made.
    bool createImages();
    // All strips; false (logged) when arguments cannot be set or a pass fails to run.
    bool run(const TiledFilterKernels& kernels, const Run& run);

    // The source lists of the two conversions of a channel type (inverted: the high-pass input).
    static std::vector<std::string> inputConversion(OpenCL::CLStore& store, const TiledPixelType& type,
                                                    std::uint32_t conversion, bool inverted);
    static std::vector<std::string> writeBack(OpenCL::CLStore& store, const TiledPixelType& type);

    // A device image described as `input`, named `name`, with a read-write buffer of its size; empty after
    // logging "Error creating image buffer! %s".
    static boost::shared_ptr<CLMemImageParameter> makeOutput(OpenCL::Context& context,
                                                             OpenCL::StreamId stream,
                                                             const CLMemImageParameter& input,
                                                             const char* name);
    // The device copy of normalised Gaussian weights from the context's device cache (made once per stream
    // and table); empty when it cannot be had.
    static OpenCL::Context::BufferRef
    cachedWeights(OpenCL::Context& context, OpenCL::StreamId stream,
                  const boost::shared_ptr<Gauss1DKernelNormalized>& weights);
    // A read-only device copy of `count` weights; empty when it cannot be made.
    static OpenCL::Context::BufferRef uploadWeights(OpenCL::Context& context, OpenCL::StreamId stream,
                                                    const float* weights, int count);

private:
    bool convertInput(const TiledFilterKernels& kernels, const Run& run, const Effect::Utils::Tile& tile);
    bool execute(OpenCL::Context::KERNEL* kernel, const Effect::Utils::TileRegion& region);

    OpenCL::Context& context;
    OpenCL::StreamId stream;
    TiledFilterLayout frame;
    OpenCL::Context::ImageRef paddedTile;
    OpenCL::Context::ImageRef rowBlur;
    OpenCL::Context::ImageRef resultTile;
};

} // namespace ZarnImageProcessing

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

class Context;
class OpenCLComponent;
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

struct TiledFilterJob;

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

    // Sets a pass's arguments in order, ORing the statuses.
    class Arguments
    {
    public:
        Arguments(const OpenCL::OCLAPI_1_2& api, const OpenCL::Context::KERNEL& kernel)
            : api(api), kernel(kernel)
        {
        }
        template <typename T> Arguments& add(const T& value)
        {
            status |= api.clSetKernelArg(kernel.kernel, index++, sizeof(T), &value);
            return *this;
        }
        // The weight buffer and its local copy of `bytes`, for a pass that takes them.
        Arguments& weights(bool takesWeights, cl_mem buffer, std::size_t bytes);
        // False, logged "Error: Failed to set kernel arguments for <kernel>! <status>", when one was refused.
        bool ok() const;

        cl_int status = CL_SUCCESS;

    private:
        const OpenCL::OCLAPI_1_2& api;
        const OpenCL::Context::KERNEL& kernel;
        cl_uint index = 0;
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
    // Normalised Gaussian weights of the processing context's cache; empty when it has none.
    static boost::shared_ptr<Gauss1DKernelNormalized> gaussian(Context* processing, int taps, float sigma);

    // The component's input when it is there and of a type the tiled filters take (else logged
    // "Unsupported pixel type to image."), with its type; empty otherwise.
    static boost::shared_ptr<CLMemImageParameter> tiledInput(OpenCLComponent& component,
                                                             TiledPixelType& type);
    // The whole of a filter of one row and one column pass on the component's stream and strips: the result
    // image, the sampler, the work images, the four kernels and every strip, the aprons of the weights'
    // half width. The result goes onto the component's results; false when any of it fails.
    static bool runFilter(OpenCLComponent& component, const CLMemImageParameter& input,
                          const TiledFilterJob& job);
    // runFilter with a Gaussian row pass of `taps` weights from the processing context's cache (logging
    // `insufficientMessage` without them), the column pass named for those weights by the job.
    static bool runGaussianFilter(OpenCLComponent& component, const CLMemImageParameter& input, int taps,
                                  float sigma, const char* insufficientMessage, TiledFilterJob job);
    // runGaussianFilter with the blur of a radius as the CPU twins size it; a frame too small for three taps
    // passes unchanged.
    static bool runRadiusFilter(OpenCLComponent& component,
                                const boost::shared_ptr<CLMemImageParameter>& input, float radius,
                                const char* insufficientMessage, const TiledFilterJob& job);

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

// What a component's filter brings to TiledFilterPasses::runFilter besides its frame.
struct TiledFilterJob
{
    // Names a generated column pass for the blur's weights (the blend passes of the components).
    using ColumnPassName = std::string (*)(OpenCL::CLStore& store, int unroll, int taps, float sigma,
                                           const float* weights);

    TiledPixelType type;
    std::uint32_t colorConversion = 0;
    // The high-pass input conversion, which inverts the frame about the channel maximum.
    bool invertedInput = false;
    const char* outputName = "";
    std::string rowName;
    std::string columnName;
    // For runGaussianFilter, in place of a column name.
    ColumnPassName columnPassName = nullptr;
    bool rowTakesWeights = true;
    bool columnTakesWeights = true;
    // The weights, their count and the column values and messages; input, output, sampler and input
    // maximum are runFilter's.
    TiledFilterPasses::Run run;
};

} // namespace ZarnImageProcessing

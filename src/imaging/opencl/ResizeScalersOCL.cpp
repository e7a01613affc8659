/*
 * Resizes a frame held in an OpenCL buffer, either with one nearest or bilinear launch plus border
 * fills, or with a two-pass separable filter. The filter path fetches weight and position tables
 * per scaled axis, runs the X kernel into a float image stored transposed, then runs the Y kernel
 * from that image into the destination buffer, borders included. Kernels with the taps written out
 * are generated as text, kept in the store under a name that encodes their shape, and take the
 * same arguments as the built-in looping ones. Argument order here and parameter order in the
 * kernel text must therefore change together.
 */
#include "imaging/opencl/ResizeScalersOCL.h"

#include "core/Logger.h"
#include "imaging/core/ColorSpace.h"
#include "imaging/core/Context.h"
#include "imaging/core/DemosaicCache.h"
#include "imaging/opencl/CLStore.h"
#include "imaging/opencl/OpenCLDeviceCache.h"

#include <Imath/half.h>

#include <algorithm>
#include <limits>
#include <sstream>
#include <type_traits>

namespace ZarnImageProcessing {

namespace {

// The levels handed to the kernels; the half and float scalers ignore the restricted flag.
struct Levels
{
    float black, white, borderBlack, alpha;
};

// The 16-bit restricted levels are the 8-bit ones times 257, 16 to 4112 and 235 to 60395, the same
// factor that takes 255 to 65535. For half, 65504 is the largest finite value, so white only keeps
// results finite; alpha is 1 there and for float.
template <typename T> Levels levelsOf(bool restricted)
{
    if constexpr (std::is_same_v<T, unsigned char>)
        return restricted ? Levels{16.0f, 235.0f, 16.0f, 255.0f} : Levels{0.0f, 255.0f, 0.0f, 255.0f};
    else if constexpr (std::is_same_v<T, unsigned short>)
        return restricted ? Levels{4112.0f, 60395.0f, 4112.0f, 65535.0f}
                          : Levels{0.0f, 65535.0f, 0.0f, 65535.0f};
    else if constexpr (std::is_same_v<T, Imath::half>)
        return {0.0f, 65504.0f, 0.0f, 1.0f};
    else
        return {0.0f, std::numeric_limits<float>::max(), 0.0f, 1.0f};
}

template <typename T> constexpr bool isHalf()
{
    return std::is_same_v<T, Imath::half>;
}

// Sets the arguments in order, ORing their statuses.
class Arguments
{
public:
    Arguments(OpenCL::Context& context, cl_kernel kernel) : api(context.api()), kernel(kernel) {}
    // The size comes from the C++ type, so each value must have exactly the kernel parameter's
    // type: an int where the kernel has a float would be accepted with the wrong bits. The index
    // moves on even after a failure.
    template <typename V> Arguments& operator<<(const V& value)
    {
        status |= api.clSetKernelArg(kernel, index++, sizeof(V), &value);
        return *this;
    }
    cl_int status = CL_SUCCESS;

private:
    const OpenCL::OCLAPI_1_2& api;
    cl_kernel kernel;
    cl_uint index = 0;
};

// The common name of both passes: "resize_filter" ("Up" when enlarging) "Scalar" axis "_w" taps ...
template <typename T> std::string functionName(char axis, int unroll, int taps, bool ppp, bool downscale)
{
    // Six taps on X, enlarging, 8-bit and unroll 0 give
    // resize_filterUpScalarX_w6_kernel_unsigned_char; PPP puts _PPP after w6, and an unroll of 4
    // adds _unroll4 at the end.
    std::string name = std::string("resize_filter") + (downscale ? "" : "Up") + "Scalar" + axis + "_w" +
                       std::to_string(taps) + (ppp ? "_PPP" : "") + "_kernel_" + pixel::type_suffix<T>();
    if (unroll < 0)
        name += "_fullUnroll";
    else if (unroll > 0)
        name += "_unroll" + std::to_string(unroll);
    return name;
}

// Integer coordinates need an unnormalised nearest sampler. CLK_ADDRESS_NONE leaves reads outside
// an image undefined, so positions and weight rows have to stay inside their images.
const char* kGeneratedSampler =
    "__constant sampler_t sampler = CLK_NORMALIZED_COORDS_FALSE | CLK_ADDRESS_NONE | CLK_FILTER_NEAREST;\n";

template <typename T> std::string load(const std::string& buffer, const std::string& index)
{
    if constexpr (isHalf<T>())
        return "vload_half(" + index + ", " + buffer + ")";
    else
        return "(float)" + buffer + "[" + index + "]";
}

template <typename T>
std::string store(const std::string& buffer, const std::string& index, const std::string& value)
{
    // The integer cast drops the fraction and does not saturate, so values must already be clamped
    // to the type's range: 127.9 is stored as 127.
    if constexpr (isHalf<T>())
        return "vstore_half(" + value + ", " + index + ", " + buffer + ");\n";
    else
        return buffer + "[" + index + "] = (" + pixel::type_name<T>() + ")(" + value + ");\n";
}

// The log-space sum of the PPP step, taps written out; `sample(i)` is the text of tap i's float4.
template <typename Sample> std::string pppStep(int taps, const std::string& weightRow, Sample sample)
{
    // The emitted block runs only where the plain weighted sum left a colour channel negative, and
    // then replaces the whole sum. Colour is floored at 0 before the 0.0108 offset, so the
    // logarithm's argument stays positive. Weights 1.2 and -0.2 on samples 0 and 1 sum to -0.2;
    // the log form gives about -0.006, so the caller still has to clamp.
    std::ostringstream out;
    out << "    if (acc.x < 0.0f || acc.y < 0.0f || acc.z < 0.0f) {\n        acc = (float4)(0.0f);\n";
    for (int i = 0; i < taps; ++i)
        out << "        p = " << sample(i) << ";\n        p.xyz = max(p.xyz, 0.0f);\n"
            << "        acc += native_log10(p + 0.0108f) * read_imagef(pixelWeight, sampler, (int2)(" << i
            << ", " << weightRow << ")).x;\n";
    out << "        acc = native_powr(10.0f, acc) - 0.0108f;\n    }\n";
    return out.str();
}

// Global x is the output column and y the source row. The taps are unrolled as text, so
// noOfWeights, height and frameWidthCrop go unread; they keep the parameter list equal to what
// Resize_executeFilterScalerOCL sets for either kind of kernel.
template <typename T> std::string generatedX(const std::string& name, int taps, bool ppp)
{
    const std::string type = pixel::type_name<T>();
    std::ostringstream out;
    // Columns outside xStart to xEnd return before writing, leaving their texels undefined; the
    // generated Y kernel treats the same columns as border and does not read them. rowOffset
    // counts samples: width 1920, stride 3 and row 2 start at 11520 plus the buffer offset.
    out << kGeneratedSampler << "__kernel void " << name << "(__global const " << type
        << "* srcBuffer, __write_only image2d_t dstImage, __read_only image2d_t pixelWeight,\n"
        << "    __read_only image2d_t pixelPosition, __private const int srcBufferOffset, __private const "
           "int width,\n"
        << "    __private const int height, __private const int srcPixelStride, __private const int "
           "noOfWeights,\n"
        << "    __private const int offset, __private const int xStart, __private const int xEnd,\n"
        << "    __private const int frameWidthCrop)\n{\n"
        << "    const int x = get_global_id(0);\n    const int y = get_global_id(1);\n"
        << "    if (x < xStart || x >= xEnd)\n        return;\n"
        << "    const int rowOffset = y * width * srcPixelStride + srcBufferOffset;\n"
        << "    float4 acc = (float4)(0.0f);\n    float4 p;\n    int s;\n";
    // Three consecutive samples from the index become xyz, whatever the pixel stride; w is set to
    // 1, so in the plain sum it accumulates the total of the weights.
    auto sampleAt = [](const std::string& s) {
        return "(float4)(" + load<T>("srcBuffer", s) + ", " + load<T>("srcBuffer", s + " + 1") + ", " +
               load<T>("srcBuffer", s + " + 2") + ", 1.0f)";
    };
    // Each weight table row belongs to one output column, counted from the picture's offset, with
    // the taps across. An offset of -10 makes column 0 read row 10, which crops the left of the
    // picture.
    for (int i = 0; i < taps; ++i)
        out << "    s = read_imagei(pixelPosition, sampler, (int2)(" << i
            << ", x - offset)).x * srcPixelStride + rowOffset;\n    p = " << sampleAt("s") << ";\n"
            << "    acc += p * read_imagef(pixelWeight, sampler, (int2)(" << i << ", x - offset)).x;\n";
    if (ppp)
        out << pppStep(taps, "x - offset", [&](int i) {
            const std::string s = "(read_imagei(pixelPosition, sampler, (int2)(" + std::to_string(i) +
                                  ", x - offset)).x * srcPixelStride + rowOffset)";
            return sampleAt(s);
        });
    // Writing to (y, x) transposes the image: the source row becomes the horizontal coordinate, so
    // the Y pass walks along image rows for its taps. Values above white are kept here and clipped
    // after the second pass.
    out << "    acc = max(acc, 0.0f);\n    write_imagef(dstImage, (int2)(y, x), acc);\n}\n";
    return out.str();
}

// Global x is the output row and y the output column, so the parameters read differently from
// their names: height receives the output width, offsetX the vertical offset and offsetY the
// horizontal one.
template <typename T> std::string generatedY(const std::string& name, int taps, bool ppp)
{
    const std::string type = pixel::type_name<T>();
    std::ostringstream out;
    // dstPx is a sample index: row times output width plus column, times the pixel stride. Row 2,
    // column 5 of a 100 pixel wide output at stride 4 gives 820.
    out << kGeneratedSampler << "__kernel void " << name << "(__read_only image2d_t srcImage, __global "
        << type << "* dstBuffer, __read_only image2d_t pixelWeight,\n"
        << "    __read_only image2d_t pixelPosition, __private const int width, __private const int height,\n"
        << "    __private const int dstChannels, __private const int dstChannelStride,\n"
        << "    __private const int dstPixelStride, __private const int noOfWeights, __private const int "
           "offsetX,\n"
        << "    __private const int offsetY, __private const int xStart, __private const int xEnd,\n"
        << "    __private const int yEnd, __private const float black, __private const float white,\n"
        << "    __private const float borderBlack, __private const float alpha)\n{\n"
        << "    const int x = get_global_id(0);\n    const int y = get_global_id(1);\n"
        << "    int dstPx = (y + height * x) * dstPixelStride;\n"
        << "    if (y >= offsetY && y < yEnd && x >= xStart && x < xEnd) {\n"
        << "        float4 acc = (float4)(0.0f);\n        float4 p;\n        int r;\n";
    for (int i = 0; i < taps; ++i)
        out << "        r = read_imagei(pixelPosition, sampler, (int2)(" << i << ", x - offsetX)).x;\n"
            << "        acc += read_imagef(srcImage, sampler, (int2)(r, y)) * read_imagef(pixelWeight, "
               "sampler, (int2)("
            << i << ", x - offsetX)).x;\n";
    if (ppp)
        out << pppStep(taps, "x - offsetX", [](int i) {
            return "read_imagef(srcImage, sampler, (int2)(read_imagei(pixelPosition, sampler, (int2)(" +
                   std::to_string(i) + ", x - offsetX)).x, y))";
        });
    // With four channels alpha goes in first and dstPx then moves by dstChannelStride, so the
    // three colours follow from there; a stride of 1 gives alpha, x, y, z. The text is emitted
    // into both branches, so border pixels get their alpha too.
    const std::string alpha = "        if (dstChannels == 4) {\n            " +
                              store<T>("dstBuffer", "dstPx", "alpha") +
                              "            dstPx += dstChannelStride;\n        }\n";
    // The clamp has to come before the stores, whose integer casts do not saturate; with
    // restricted 8-bit levels a sum of 250 ends as 235.
    out << "        acc = clamp(acc, black, white);\n"
        << alpha << "        " << store<T>("dstBuffer", "dstPx", "acc.x") << "        "
        << store<T>("dstBuffer", "dstPx + 1", "acc.y") << "        "
        << store<T>("dstBuffer", "dstPx + 2", "acc.z") << "    } else {\n"
        << alpha << "        " << store<T>("dstBuffer", "dstPx", "borderBlack") << "        "
        << store<T>("dstBuffer", "dstPx + 1", "borderBlack") << "        "
        << store<T>("dstBuffer", "dstPx + 2", "borderBlack") << "    }\n}\n";
    return out.str();
}

// The text is a callable, so nothing is generated when the name is already stored. That works only
// while the name carries all that shapes the text: axis, type, taps and PPP.
template <typename T, typename Text>
std::string addGenerated(OpenCL::CLStore& store, const std::string& name, Text text)
{
    if (store.get(name).empty())
        store.add(name, text(), true);
    return name;
}

} // namespace

template <typename T>
std::string Resize_filterScalarX_kernel_function_name(int unroll, int taps, bool ppp, bool downscale)
{
    return functionName<T>('X', unroll, taps, ppp, downscale);
}

template <typename T>
std::string Resize_filterScalarY_kernel_function_name(int unroll, int taps, bool ppp, bool downscale)
{
    return functionName<T>('Y', unroll, taps, ppp, downscale);
}

template <typename T>
std::string Resize_add_filterScalarX_kernel(OpenCL::CLStore& store, int unroll, int taps, bool ppp,
                                            bool downscale)
{
    // unroll and downscale alter only the name; the generated text has its taps fully written out
    // in either case.
    const std::string name = Resize_filterScalarX_kernel_function_name<T>(unroll, taps, ppp, downscale);
    return addGenerated<T>(store, name, [&] { return generatedX<T>(name, taps, ppp); });
}

template <typename T>
std::string Resize_add_filterScalarY_kernel(OpenCL::CLStore& store, int unroll, int taps, bool ppp,
                                            bool downscale)
{
    const std::string name = Resize_filterScalarY_kernel_function_name<T>(unroll, taps, ppp, downscale);
    return addGenerated<T>(store, name, [&] { return generatedY<T>(name, taps, ppp); });
}

template <typename T>
std::string Resize_filterScalarX_kernel_name(OpenCL::CLStore& store, int unroll, int taps, bool ppp,
                                             bool downscale)
{
    // The built-in name carries no tap count because that kernel loops over a count taken as an
    // argument; enlarging passes and any other unroll value get a kernel made for their exact
    // taps.
    if (unroll == 0 && downscale)
        return std::string(ppp ? "resize_filterScalarX_PPP_kernel_" : "resize_filterScalarX_kernel_") +
               pixel::type_suffix<T>();
    return Resize_add_filterScalarX_kernel<T>(store, unroll, taps, ppp, downscale);
}

template <typename T>
std::string Resize_filterScalarY_kernel_name(OpenCL::CLStore& store, int unroll, int taps, bool ppp,
                                             bool downscale)
{
    if (unroll == 0 && downscale)
        return std::string(ppp ? "resize_filterScalarY_PPP_kernel_" : "resize_filterScalarY_kernel_") +
               pixel::type_suffix<T>();
    return Resize_add_filterScalarY_kernel<T>(store, unroll, taps, ppp, downscale);
}

template <typename T>
int Resize_executeScalerOCL(OpenCL::StreamId stream, OpenCL::Context* context, OpenCL::CLStore&,
                            Resize_Component_NEW::ScalerType scaler, const cl_mem& source, int sourceOffset,
                            const cl_mem& destination, int inWidth, int inHeight, int outWidth, int outHeight,
                            int inChannels, int outChannels, int, int, int, int cropWidth, int cropHeight,
                            int padX, int padY, int offsetX, int offsetY, float wOffsetX, float wOffsetY,
                            float scaleX, float scaleY, bool restricted)
{
    const Levels levels = levelsOf<T>(restricted);
    const std::string suffix = pixel::type_suffix<T>();
    const std::string scaling =
        std::string(scaler == Resize_Component_NEW::Nearest ? "resize_nearest_kernel"
                                                            : "resize_bilinear_kernel") +
        "_" + suffix;
    std::int32_t error = 0;
    OpenCL::Context::KERNEL* kernel = context->createKernel(scaling, stream, error);
    if (!kernel)
        return error ? error : 1;
    // Fetched before the first launch, so that a missing border kernel fails the call with the
    // destination still untouched.
    OpenCL::Context::KERNEL* border =
        context->createKernel("resize_borderfill_kernel_" + suffix, stream, error);
    if (!border)
        return error ? error : 1;

    Arguments args(*context, kernel->kernel);
    args << source << destination << sourceOffset << inWidth << inHeight << cropWidth << cropHeight
         << outWidth << outHeight << inChannels << outChannels << scaleX << scaleY << wOffsetX << wOffsetY
         << levels.black << levels.white << levels.alpha;
    if (args.status != CL_SUCCESS) {
        Logger::Instance().log(3, "Error: Failed to set kernel arguments for %s! %d\n", kernel->name.c_str(),
                               args.status);
        return 1;
    }
    // A negative offset starts the picture at 0 and gets no border band. With an output width of
    // 1920 and offset and pad of 240 each, the picture launch covers 1440 columns from column 240.
    const int x0 = std::max(offsetX, 0), y0 = std::max(offsetY, 0);
    const int pictureWidth = outWidth - padX - x0, pictureHeight = outHeight - padY - y0;
    if (pictureWidth > 0 && pictureHeight > 0) {
        const cl_int status =
            context->execute(kernel->kernel, {x0, y0}, {pictureWidth, pictureHeight}, {0, 0}, stream);
        if (status != CL_SUCCESS)
            return status;
    }

    Arguments borderArgs(*context, border->kernel);
    borderArgs << destination << outWidth << outChannels << levels.borderBlack << levels.alpha;
    if (borderArgs.status != CL_SUCCESS) {
        Logger::Instance().log(3, "Error: Failed to set kernel arguments for %s! %d\n", border->name.c_str(),
                               borderArgs.status);
        return 1;
    }
    struct Band
    {
        bool present;
        int x, y, width, height;
    };
    // Left and right run the full height, so the corners are filled twice.
    const Band bands[] = {{offsetY > 0, 0, 0, outWidth, offsetY},
                          {padY > 0, 0, outHeight - padY, outWidth, padY},
                          {offsetX > 0, 0, 0, offsetX, outHeight},
                          {padX > 0, outWidth - padX, 0, padX, outHeight}};
    for (const Band& band : bands) {
        if (!band.present)
            continue;
        const cl_int status =
            context->execute(border->kernel, {band.x, band.y}, {band.width, band.height}, {0, 0}, stream);
        if (status != CL_SUCCESS)
            return status;
    }
    return 0;
}

template <typename T>
int Resize_executeFilterScalerOCL(Context* processing, OpenCL::Context& context, OpenCL::CLStore& store,
                                  const cl_mem& source, int sourceOffset, const cl_mem& destination,
                                  Resize_Component_NEW::FilterType filter, const void* filterParameter,
                                  int unroll, int dstW, int srcW, int dstH, int srcH, int cropOffsetX,
                                  int cropOffsetY, int offsetX, int offsetY, int padX, int padY, int inWidth,
                                  int outWidth, int outHeight, int inChannels, int dstPixelStride,
                                  int dstChannels, int dstChannelStride, bool downscaleX, bool downscaleY,
                                  float, float, float, OpenCL::StreamId stream, bool restricted, bool ppp)
{
    const Levels levels = levelsOf<T>(restricted);
    // A null processing context or device cache is an error only when an axis scales; an unscaled
    // axis needs no table.
    DemosaicCache* tables = processing ? processing->demosaicCache.get() : nullptr;
    OpenCL::OpenCLDeviceCache* deviceTables = context.getDeviceCache();
    auto* parameter = const_cast<void*>(filterParameter);
    const auto type = static_cast<EffectsUtilities::Type>(filter);

    // Held until the function returns, so the weight and position images outlive both launches
    // that read them.
    boost::shared_ptr<gpuWEIGHTS> tableX, tableY;
    boost::shared_ptr<OpenCL::ScalarWeightsStore> deviceX, deviceY;
    if (srcW != dstW) {
        if (!tables || !deviceTables ||
            !(tableX =
                  tables->getGpu(type, parameter, dstW, srcW, inChannels, static_cast<float>(cropOffsetX))) ||
            !(deviceX = deviceTables->get(tableX, stream)))
            return 1;
    }
    // The vertical table is asked for with 4 channels, since the second pass reads the RGBA float
    // image and not the source's packed pixels.
    if (srcH != dstH) {
        if (!tables || !deviceTables ||
            !(tableY = tables->getGpu(type, parameter, dstH, srcH, 4, static_cast<float>(cropOffsetY))) ||
            !(deviceY = deviceTables->get(tableY, stream)))
            return 1;
    }

    cl_int status = CL_SUCCESS;
    // Width is the source height and height the output width: reducing 1920 by 1080 to 1280 by 720
    // needs a 1080 by 1280 image. Float texels carry the first pass's fractions and overshoot into
    // the second.
    const OpenCL::Context::ImageRef intermediate = context.createImage(
        CL_MEM_READ_WRITE, cl_image_format{CL_RGBA, CL_FLOAT}, srcH, outWidth, nullptr, stream, status);
    if (!intermediate || status != CL_SUCCESS)
        return 1;
    const cl_mem between = intermediate->clMem();
    const int xStart = std::max(offsetX, 0), xEnd = outWidth - padX;
    std::int32_t error = 0;

    const std::string nameX =
        tableX ? Resize_filterScalarX_kernel_name<T>(store, unroll, tableX->taps, ppp, downscaleX)
               : "resize_noScaleX_kernel_" + std::string(pixel::type_suffix<T>());
    OpenCL::Context::KERNEL* kernelX = context.createKernel(nameX, stream, error);
    if (!kernelX)
        return 1;
    Arguments argsX(context, kernelX->kernel);
    if (tableX) {
        const cl_mem weights = deviceX->weightImage->clMem(), positions = deviceX->indexImage->clMem();
        argsX << source << between << weights << positions << sourceOffset << inWidth << srcH << inChannels
              << tableX->taps << offsetX << xStart << xEnd << srcW;
    } else {
        argsX << source << between << sourceOffset << inWidth << srcH << inChannels << offsetX << xStart
              << xEnd << levels.black << levels.white;
    }
    if (argsX.status != CL_SUCCESS)
        return 1;
    status = context.execute(kernelX->kernel, {outWidth, srcH}, stream);
    if (status != CL_SUCCESS)
        return status;

    const std::string nameY =
        tableY ? Resize_filterScalarY_kernel_name<T>(store, unroll, tableY->taps, ppp, downscaleY)
               : "resize_noScaleY_kernel_" + std::string(pixel::type_suffix<T>());
    OpenCL::Context::KERNEL* kernelY = context.createKernel(nameY, stream, error);
    if (!kernelY)
        return 1;
    const int rowStart = std::max(offsetY, 0), rowEnd = outHeight - padY, columnEnd = outWidth - padX;
    Arguments argsY(context, kernelY->kernel);
    argsY << between << destination;
    if (tableY) {
        const cl_mem weights = deviceY->weightImage->clMem(), positions = deviceY->indexImage->clMem();
        argsY << weights << positions << srcH << outWidth << dstChannels << dstChannelStride << dstPixelStride
              << tableY->taps;
    } else {
        argsY << srcH << outWidth << dstChannels << dstChannelStride << dstPixelStride;
    }
    // Vertical values come before horizontal ones because the kernel's x runs down the output
    // rows: its xStart and xEnd take rowStart and rowEnd, and yEnd takes columnEnd.
    argsY << offsetY << offsetX << rowStart << rowEnd << columnEnd << levels.black << levels.white
          << levels.borderBlack << levels.alpha;
    if (argsY.status != CL_SUCCESS)
        return 1;
    // Covers the full output, not just the picture, since this kernel also writes the borders; for
    // 1280 by 720 the launch is 720 by 1280.
    return context.execute(kernelY->kernel, {outHeight, outWidth}, stream);
}

// These lists must match the definitions type for type, or the compiler finds no template to
// instantiate; a signature change has to be repeated here.
#define PELLIX_RESIZE_SCALERS(T)                                                                             \
    template int Resize_executeScalerOCL<T>(OpenCL::StreamId, OpenCL::Context*, OpenCL::CLStore&,            \
                                            Resize_Component_NEW::ScalerType, const cl_mem&, int,            \
                                            const cl_mem&, int, int, int, int, int, int, int, int, int, int, \
                                            int, int, int, int, int, float, float, float, float, bool);      \
    template int Resize_executeFilterScalerOCL<T>(                                                           \
        Context*, OpenCL::Context&, OpenCL::CLStore&, const cl_mem&, int, const cl_mem&,                     \
        Resize_Component_NEW::FilterType, const void*, int, int, int, int, int, int, int, int, int, int,     \
        int, int, int, int, int, int, int, int, bool, bool, float, float, float, OpenCL::StreamId, bool,     \
        bool);                                                                                               \
    template std::string Resize_filterScalarX_kernel_name<T>(OpenCL::CLStore&, int, int, bool, bool);        \
    template std::string Resize_filterScalarY_kernel_name<T>(OpenCL::CLStore&, int, int, bool, bool);        \
    template std::string Resize_add_filterScalarX_kernel<T>(OpenCL::CLStore&, int, int, bool, bool);         \
    template std::string Resize_add_filterScalarY_kernel<T>(OpenCL::CLStore&, int, int, bool, bool);         \
    template std::string Resize_filterScalarX_kernel_function_name<T>(int, int, bool, bool);                 \
    template std::string Resize_filterScalarY_kernel_function_name<T>(int, int, bool, bool);

PELLIX_RESIZE_SCALERS(unsigned char)
PELLIX_RESIZE_SCALERS(unsigned short)
PELLIX_RESIZE_SCALERS(Imath::half)
PELLIX_RESIZE_SCALERS(float)

#undef PELLIX_RESIZE_SCALERS

} // namespace ZarnImageProcessing

/*
 * Scales a cropped region of one frame into a new buffer, either with a single bilinear or nearest
 * kernel or with two filter passes through an intermediate texture. setup() picks the scaler from
 * the filter number; processMetal() fits the geometry, allocates the output and has encodeScaler()
 * choose the template instance for the pixel type. The fit values, such as the scaled size, pads
 * and offsets, are shared state that the scalers read, so fitting must come first. Failures in
 * these steps are thrown as MetalException rather than returned.
 */
#include "imaging/metal/components/Resize_MetalComponent.h"

#include "imaging/core/Context.h"
#include "imaging/core/DemosaicCache.h"
#include "imaging/metal/MetalDeviceCache.h"
#include "imaging/metal/kernels/ResizeParameterBlocks.h"

#include <Imath/half.h>
#include <boost/make_shared.hpp>

#include <algorithm>

namespace ZarnImageProcessing {

namespace {

// Being noreturn, it lets callers go on as if their condition held, for instance using the input
// pointer right after the null check.
[[noreturn]] void fail(ImageProcCS status)
{
    throw MetalException("", status);
}

// The general template has no body, so an element type without a specialization cannot be built
// into a kernel name. The suffix completes names such as bilinear_scalar_kernel_ushort.
template <typename T> const char* elementSuffix();
template <> const char* elementSuffix<unsigned char>()
{
    return "uchar";
}
template <> const char* elementSuffix<unsigned short>()
{
    return "ushort";
}
template <> const char* elementSuffix<float>()
{
    return "float";
}
template <> const char* elementSuffix<Imath::half>()
{
    return "half";
}

// The element type a pixel type's kernels work on; f(T()) for it, false for a refused type.
template <typename F> bool byElement(PixelType type, F&& f)
{
    // The value passed to f is just a tag: f reads its type and ignores the zero. A new pixel type
    // needs a case here, and a new element type also needs a suffix and an explicit instantiation
    // at the end.
    switch (type) {
    case PixelType_BGR8:
    case PixelType_BRA8:
        f(static_cast<unsigned char>(0));
        return true;
    case PixelType_RB6I:
    case PixelType_RB6P:
        f(static_cast<unsigned short>(0));
        return true;
    case PixelType_BRAF:
    case PixelType_RGBF:
        f(0.0f);
        return true;
    case PixelType_RBHA:
    case PixelType_RBHF:
        f(Imath::half());
        return true;
    default:
        return false;
    }
}

std::uint32_t gridSize(int v)
{
    // A negative count becomes an empty grid; cast directly, -4 would turn into 4294967292.
    return static_cast<std::uint32_t>(std::max(v, 0));
}

} // namespace

Resize_MetalComponent::Resize_MetalComponent(Context* processingContext, Metal::Context* context)
    : MetalComponent(processingContext, context)
{
    requiredInputs = 1;
}

Resize_MetalComponent::~Resize_MetalComponent() = default;

void Resize_MetalComponent::setup(bool copyResultsToHost, PixelType pixelType,
                                  const Resize_Component_NEW::Settings& settings)
{
    m_settings = settings;
    MetalComponent::setup(copyResultsToHost, pixelType);
    // Filters 0 and 12 bypass the coefficient tables and overwrite the caller's scaler; other
    // numbers are looked up as table filters and leave that field as given.
    if (m_settings.filter == 0) {
        gpuScalerKind = Bilinear;
        m_settings.scaler = Bilinear;
    } else if (m_settings.filter == 12) {
        gpuScalerKind = Nearest;
        m_settings.scaler = Nearest;
    } else {
        gpuScalerKind = Filter;
    }
    // The restricted range is switched off whatever the caller asked for, so the point values
    // below are always requested for the full range.
    m_settings.smpteRestricted = false;
    // The outcome is not checked here: processMetal() fits again and refuses a failed fit.
    computeFitParameters(m_settings);
}

bool Resize_MetalComponent::processMetalOnStream(unsigned long stream)
{
    streamIndex = static_cast<std::int64_t>(stream);
    return !processMetal();
}

bool Resize_MetalComponent::processMetal()
{
    if (!isReady() || parameterSets.size() != 1)
        fail(ImageProcCS_NotReady);
    boost::shared_ptr<MetalMemImageParameter> input;
    for (const auto& parameter : parameterSets[0])
        if ((input = boost::dynamic_pointer_cast<MetalMemImageParameter>(parameter)))
            break;
    if (!input || !input->buffer)
        fail(ImageProcCS_InvalidImage);

    // Without borders the output shrinks to the scaled picture: if a 1920x1080 target yields a
    // scaled size of 1440x1080, the width drops to 1440. The second fit is needed because pads and
    // offsets from the first belong to the old size. The minimum never enlarges the target, and
    // clamping at 0 keeps a negative size from becoming a huge unsigned one.
    bool fitted = computeFitParameters(m_settings);
    if (fitted && m_settings.borderlessResize) {
        m_settings.width = std::min<std::uint64_t>(m_settings.width, std::uint64_t(std::max(ScaledWidth, 0)));
        m_settings.height =
            std::min<std::uint64_t>(m_settings.height, std::uint64_t(std::max(ScaledHeight, 0)));
        fitted = computeFitParameters(m_settings);
    }
    // A crop outside the frame would read past its buffer.
    if (!fitted || !fitsSource(input->width, input->height) || input->numChannels < 3 ||
        input->numChannels > 4)
        fail(ImageProcCS_InvalidImage);

    // Allocation has to follow the fit, which may have reduced the width and height.
    const Metal::Context::BufferRef output =
        allocateBuffer(m_settings.width * m_settings.height * input->pixelSize, nullptr);
    ScopedCommandBuffer commands(metalContext->createCommandBuffer(streamIndex, "Resize"));
    encodeScaler(commands.get(), *input, output);
    commands.commit();

    auto result = boost::make_shared<MetalMemImageParameter>(input->name);
    // Pixel type and channels come from the input; size and stride are then replaced by the
    // output's. Rows are packed, so 1440 pixels of 8 bytes give a stride of 11520.
    static_cast<DeviceImageDescription&>(*result) = *input;
    result->hostBuffer = input->hostBuffer;
    result->buffer = output;
    result->width = m_settings.width;
    result->height = m_settings.height;
    result->bufferSize = output->size();
    result->stride = input->pixelSize * m_settings.width;
    results.push_back(result);
    return true;
}

// Raises the scaler's failure once the command buffer is committed (the scoped buffer commits on unwind).
void Resize_MetalComponent::encodeScaler(const MTL::CommandBufferPtr& commands,
                                         const MetalMemImageParameter& input,
                                         const Metal::Context::BufferRef& output)
{
    const int w = static_cast<int>(input.width), h = static_cast<int>(input.height);
    const int channels = static_cast<int>(input.numChannels);
    ImageProcCS status = ImageProcCS_Success;
    // The tag's type selects the template instance, while the scaler kind selects the method. The
    // scaler's status leaves the lambda through the captured variable, as byElement() itself
    // reports just whether the type is known.
    const bool known = byElement(input.pixelType, [&](auto tag) {
        using T = decltype(tag);
        if (gpuScalerKind == Nearest)
            status = executeNearestScalar<T>(commands, input.pixelType, input.buffer, output, w, h, channels);
        else if (gpuScalerKind == Bilinear)
            status =
                executeBilinearScalar<T>(commands, input.pixelType, input.buffer, output, w, h, channels);
        else
            status = executeFilterScalar<T>(commands, input.pixelType, input.buffer, output, w, channels);
    });
    // For an unknown type the lambda never ran, so no scaler work was encoded.
    if (!known)
        fail(ImageProcCS_UnsupportedPixelType);
    if (status != ImageProcCS_Success)
        fail(status);
}

// Encodes both the bilinear and the nearest scaler: one kernel serves the two and tells them apart
// by the scaler field of its parameter block.
template <typename T>
ImageProcCS Resize_MetalComponent::executeBilinearScalar(const MTL::CommandBufferPtr& commands,
                                                         PixelType type,
                                                         const Metal::Context::BufferRef& source,
                                                         const Metal::Context::BufferRef& destination,
                                                         int sourceWidth, int sourceHeight, int channels)
{
    Metal::kernels::BilinearResizeBlock b{};
    // Counted in samples, not bytes, and assumes packed source rows. A crop at (10, 2) in a 1920
    // wide, four channel frame starts at (2 * 1920 + 10) * 4 = 15400.
    b.cropOffset = (m_settings.cropY * sourceWidth + m_settings.cropX) * channels;
    b.sourceWidth = sourceWidth;
    b.sourceHeight = sourceHeight;
    b.width = static_cast<std::int32_t>(m_settings.width);
    b.height = static_cast<std::int32_t>(m_settings.height);
    b.channels = b.outputChannels = channels;
    // Where the bilinear kernel's first constant stood, the scaler kind tells nearest from bilinear.
    b.scaler = gpuScalerKind == Nearest ? Nearest : Bilinear;
    b.constant3a = b.constant3b = 3;
    b.frameWidthCrop = FrameWidthCrop;
    b.frameHeightCrop = FrameHeightCrop;
    b.padX = PadX, b.padY = PadY, b.offsetX = OffsetX, b.offsetY = OffsetY;
    b.wOffsetX = WOffsetX, b.wOffsetY = WOffsetY, b.scaleX = ScaleX, b.scaleY = ScaleY;
    b.minPoint = minPoint(type, m_settings.smpteRestricted);
    b.whitePoint = whitePoint(type, m_settings.smpteRestricted);
    b.blackPoint = blackPoint(type, m_settings.smpteRestricted);
    b.alphaPoint = alphaPoint(type);
    // The grid covers the whole output, so that its pads are written too.
    KernelHelper(*this, commands, std::string("bilinear_scalar_kernel_") + elementSuffix<T>())
        .arg(source)
        .arg(destination)
        .bytes(&b, sizeof(b))
        .setGlobalSize(gridSize(b.width), gridSize(b.height))
        .enqueue();
    return ImageProcCS_Success;
}

template <typename T>
ImageProcCS Resize_MetalComponent::executeNearestScalar(const MTL::CommandBufferPtr& commands, PixelType type,
                                                        const Metal::Context::BufferRef& source,
                                                        const Metal::Context::BufferRef& destination,
                                                        int sourceWidth, int sourceHeight, int channels)
{
    // The nearest behaviour comes from gpuScalerKind, not from this method: called while the kind
    // is Bilinear, it would encode a bilinear resize.
    return executeBilinearScalar<T>(commands, type, source, destination, sourceWidth, sourceHeight, channels);
}

// Filters in two passes: the horizontal one writes a transposed float texture, and the vertical
// one reads it and writes the destination. The cache checks come before any encoding, so an early
// return leaves no half-done work in the command buffer.
template <typename T>
ImageProcCS Resize_MetalComponent::executeFilterScalar(const MTL::CommandBufferPtr& commands, PixelType type,
                                                       const Metal::Context::BufferRef& source,
                                                       const Metal::Context::BufferRef& destination,
                                                       int sourceWidth, int channels)
{
    // A component without a context or its table cache cannot filter; this is reported with the
    // same status as a failed table upload.
    DemosaicCache* cache = context ? context->demosaicCache.get() : nullptr;
    Metal::MetalDeviceCache* deviceCache = metalContext->deviceCache();
    if (!cache || !deviceCache)
        return ImageProcCS_OutOfGPUMemory;
    const auto filter = static_cast<EffectsUtilities::Type>(m_settings.filter);
    // The horizontal table is made for the frame's channel count, as that pass reads the source
    // samples. The vertical one uses 4 because it reads the intermediate texture, which has four
    // channels even for a three channel frame.
    const auto tablesX =
        cache->getGpu(filter, m_settings.filterParam, ScaledWidth, FrameWidthCrop, channels, CropWOffsetX);
    const auto tablesY =
        cache->getGpu(filter, m_settings.filterParam, ScaledHeight, FrameHeightCrop, 4, CropWOffsetY);
    // The tables are looked up on the device for this component's stream, so streamIndex must be
    // set before the run.
    const auto deviceX = deviceCache->get(tablesX, streamIndex);
    if (!deviceX)
        return ImageProcCS_OutOfGPUMemory;
    const auto deviceY = deviceCache->get(tablesY, streamIndex);
    if (!deviceY)
        return ImageProcCS_OutOfGPUMemory;

    const bool restricted = m_settings.smpteRestricted;
    const float low = minPoint(type, restricted), white = whitePoint(type, restricted);
    const float black = blackPoint(type, restricted), alpha = alphaPoint(type);
    const int width = static_cast<int>(m_settings.width), height = static_cast<int>(m_settings.height);
    // The grids leave out the pads, so these counts can reach zero or less; gridSize() and the
    // texture size below clamp them.
    const int columns = width - PadX, rows = height - PadY;
    const float radius = FilterRadius;
    // The far pads lie outside both grids; the black point is 0 with the restricted range off.
    if (PadX > 0 || PadY > 0)
        zeroMemory(destination, commands);

    // Rows and columns are swapped: the texture is as wide as the crop is high. A crop 1080 high
    // scaled to 1280 columns gives 1080 by 1280 texels. The lower bound of 1 is there because
    // Metal does not accept a texture with a zero dimension.
    const Metal::Context::ImageRef intermediate = allocateImage(
        MTL::PixelFormat::RGBA32Float, MTL::TextureUsageShaderRead | MTL::TextureUsageShaderWrite,
        std::uint64_t(std::max(FrameHeightCrop, 1)), std::uint64_t(std::max(columns, 1)), 1, nullptr);

    Metal::kernels::HorizontalFilterBlock x{};
    // The same sample offset as in the bilinear block; later source positions are relative to the
    // crop.
    x.cropOffset = (m_settings.cropY * sourceWidth + m_settings.cropX) * channels;
    x.sourceWidth = sourceWidth;
    x.frameHeightCrop = FrameHeightCrop;
    x.channels = channels;
    x.cropX = m_settings.cropX, x.cropY = m_settings.cropY;
    x.taps = tablesX->taps;
    x.offsetX = OffsetX;
    // A negative offset still starts at column 0, while offsetX passes the signed value on.
    x.firstColumn = std::max(OffsetX, 0);
    x.columns = columns;
    x.rows = FrameHeightCrop;
    x.minPoint = low, x.whitePoint = white;
    x.scaleX = ScaleX;
    x.radius = radius;
    x.frameWidthCrop = FrameWidthCrop;
    // Equal scaled and cropped widths select the kernel variant without scaling. The axes decide
    // separately: 1920x1080 to 1920x720 runs it horizontally and the scaling one vertically.
    x.noScale = ScaledWidth == FrameWidthCrop;
    x.ppp = m_settings.PPPEnabled;
    x.downscale = DownscaleX;
    const std::string suffix = elementSuffix<T>();
    KernelHelper(*this, commands,
                 (x.noScale ? "filter_scalar_x_noscale_kernel_" : "filter_scalar_x_kernel_") + suffix)
        .arg(source)
        .texture(0, intermediate)
        .arg(deviceX->image2)
        .arg(deviceX->image1)
        .bytes(&x, sizeof(x))
        .setGlobalSize(gridSize(columns), gridSize(FrameHeightCrop))
        .enqueue();

    // The vertical pass has to be encoded after the horizontal one, whose texture is its input. It
    // also gets the black and alpha points, which the first pass does not take, because it writes
    // the final pixels.
    Metal::kernels::VerticalFilterBlock y{};
    y.frameHeightCrop = FrameHeightCrop;
    y.width = width, y.height = height;
    y.channels = channels;
    y.one = 1;
    y.outputChannels = channels;
    y.taps = tablesY->taps;
    y.offsetY = OffsetY, y.offsetX = OffsetX;
    y.firstRow = std::max(OffsetY, 0);
    y.rows = rows, y.columns = columns;
    y.minPoint = low, y.whitePoint = white, y.blackPoint = black, y.alphaPoint = alpha;
    y.scaleY = ScaleY;
    y.radius = radius;
    y.noScale = ScaledHeight == FrameHeightCrop;
    y.ppp = m_settings.PPPEnabled;
    y.downscale = DownscaleY;
    // The grid is rows by columns, matching the swapped layout of the texture, so the first thread
    // coordinate runs along the output's height.
    KernelHelper(*this, commands,
                 (y.noScale ? "filter_scalar_y_noscale_kernel_" : "filter_scalar_y_kernel_") + suffix)
        .texture(0, intermediate)
        .arg(destination)
        .arg(deviceY->image2)
        .arg(deviceY->image1)
        .bytes(&y, sizeof(y))
        .setGlobalSize(gridSize(rows), gridSize(columns))
        .enqueue();
    return ImageProcCS_Success;
}

// Explicitly instantiates the three scalers, whose bodies are in this source, so that code
// elsewhere can link against them.
#define PELLIX_RESIZE_SCALERS(T)                                                                             \
    template ImageProcCS Resize_MetalComponent::executeFilterScalar<T>(                                      \
        const MTL::CommandBufferPtr&, PixelType, const Metal::Context::BufferRef&,                           \
        const Metal::Context::BufferRef&, int, int);                                                         \
    template ImageProcCS Resize_MetalComponent::executeBilinearScalar<T>(                                    \
        const MTL::CommandBufferPtr&, PixelType, const Metal::Context::BufferRef&,                           \
        const Metal::Context::BufferRef&, int, int, int);                                                    \
    template ImageProcCS Resize_MetalComponent::executeNearestScalar<T>(                                     \
        const MTL::CommandBufferPtr&, PixelType, const Metal::Context::BufferRef&,                           \
        const Metal::Context::BufferRef&, int, int, int);
// These four element types match the ones byElement() can produce.
PELLIX_RESIZE_SCALERS(unsigned char)
PELLIX_RESIZE_SCALERS(unsigned short)
PELLIX_RESIZE_SCALERS(float)
PELLIX_RESIZE_SCALERS(Imath::half)
#undef PELLIX_RESIZE_SCALERS

} // namespace ZarnImageProcessing

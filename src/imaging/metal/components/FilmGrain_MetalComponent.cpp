/*
 * Generates a grain pattern, brings it to the size of the image and lays it over the input, all in
 * one command buffer. setup stores the settings; processMetal checks them, derives seeds and
 * pattern size into members, and encodes the generating and overlay passes. Between the two,
 * scalePattern runs a resizer on the same command buffer when the sizes differ, reading the
 * members that processMetal has just set. Each refusal returns false before the commit and before
 * a result is added.
 */
#include "imaging/metal/components/FilmGrain_MetalComponent.h"

#include "core/Logger.h"
#include "imaging/cpu/FilmGrain_SoftwareComponent.h"
#include "imaging/metal/components/Resize_MetalComponent.h"

namespace ZarnImageProcessing {

namespace {

// The grain is packed as three floats a pixel, 12 bytes, whatever the input's own sample type.
constexpr std::int32_t kGrainChannels = 3;
constexpr std::uint64_t kGrainPixelBytes = kGrainChannels * sizeof(float);

// The overlay kernel's suffix and the largest sample value of an input type, or a null suffix.
struct OverlayKind
{
    const char* suffix = nullptr;
    float maximum = 0.0f;
};
// Both half layouts share one kernel and the largest finite half, 65504. A type outside the list,
// 32-bit float included, gets the null suffix that ends the run.
OverlayKind overlayKind(PixelType type)
{
    switch (type) {
    case PixelType_BGR8:
        return {"_uchar", 255.0f};
    case PixelType_RB6I:
        return {"_ushort", 65535.0f};
    case PixelType_RBHA:
    case PixelType_RBHF:
        return {"_half", 65504.0f};
    default:
        return {};
    }
}

} // namespace

FilmGrain_MetalComponent::FilmGrain_MetalComponent(Context* processingContext, Metal::Context* context)
    : MetalComponent(processingContext, context)
{
    requiredInputs = 1;
}

void FilmGrain_MetalComponent::setup(bool copyResultsToHost, PixelType pixelType, int frameNumber,
                                     int sourceWidth, int /*sourceHeight*/, float size, float strength,
                                     float chroma, float softness, float shadow, float highlight)
{
    MetalComponent::setup(copyResultsToHost, pixelType);
    m_frame = frameNumber;
    m_sourceWidth = sourceWidth;
    m_size = size;
    m_strength = strength;
    m_chroma = chroma;
    m_softness = softness;
    m_shadow = shadow;
    m_highlight = highlight;
}

bool FilmGrain_MetalComponent::processMetal()
{
    const boost::shared_ptr<MetalMemImageParameter> input = getOneImageParameter();
    if (!input)
        return false;
    // The pattern's size divides by the grain scale: without a source width or a grain size it has none.
    if (!(m_size > 0.0f) || m_sourceWidth <= 0) {
        // The test above is negated so that a size that is not a number is refused as well.
        Logger::Instance().log(3, "=== Film Grain Effect: refused grain size %g with source width %d", m_size,
                               m_sourceWidth);
        return false;
    }
    const OverlayKind kind = overlayKind(input->pixelType);
    if (!kind.suffix) {
        Logger::Instance().log(3, "=== Film Grain Effect: unsupported pixel type\n");
        return false;
    }
    boost::shared_ptr<MetalMemImageParameter> result = makeResultLike(*input, "FilmGrain Result Image");

    FilmGrain_SoftwareComponent::seeds(m_frame, m_size, m_seed1, m_seed2);
    // scalePattern reads the image size from these members, so they must be set before it is
    // called.
    m_width = input->width;
    m_height = input->height;
    const auto geometry =
        FilmGrain_SoftwareComponent::patternGeometry(m_width, m_height, m_sourceWidth, m_size);
    m_scale = geometry.scale;
    m_patternWidth = geometry.width;
    m_patternHeight = geometry.height;

    // The image size is already 64 bits wide; the pattern's int sides are widened before they are
    // multiplied, so that the product does not overflow an int. A 1920 by 1080 image needs
    // 24,883,200 bytes of grain.
    const std::uint64_t grainBytes = m_width * m_height * kGrainPixelBytes;
    const std::uint64_t patternBytes =
        std::uint64_t(m_patternWidth) * std::uint64_t(m_patternHeight) * kGrainPixelBytes;
    const Metal::Context::BufferRef grain = allocateBuffer(grainBytes, nullptr);
    ScopedCommandBuffer commands(metalContext->createCommandBuffer(streamIndex, "FilmGrain"));
    const Metal::Context::BufferRef pattern =
        patternBytes != grainBytes ? allocateBuffer(patternBytes, nullptr) : grain;

    // Chroma is relative to strength: strength 1 and chroma 0.5 give 0.375 and 0.1875.
    const float amplitude = m_strength * 0.375f;
    // The dispatch is one-dimensional, over the pattern's rows. The seeds go over as raw two-byte
    // values.
    KernelHelper(*this, commands.get(), "filmGrain_makeGrain_kernel_float")
        .arg(pattern)
        .arg(std::int32_t(m_patternWidth))
        .arg(std::int32_t(m_patternHeight))
        .arg(amplitude)
        .arg(amplitude * m_chroma)
        .bytes(&m_seed1, sizeof(m_seed1))
        .bytes(&m_seed2, sizeof(m_seed2))
        .setGlobalSize(std::uint32_t(m_patternHeight))
        .enqueue();

    // With equal sides the byte counts are equal too, so pattern and grain are one buffer and the
    // overlay reads it without a resize.
    if ((std::uint64_t(m_patternWidth) != m_width || std::uint64_t(m_patternHeight) != m_height) &&
        !scalePattern(commands.get(), pattern, grain)) {
        // An unscaled grain buffer holds whatever the pool left in it.
        Logger::Instance().log(3, "=== Film Grain Effect: the grain field cannot be scaled to the image.");
        return false;
    }

    // This pass reads the finished grain field, so it is encoded last. Input and result stay in
    // the input's sample type; only the grain is float.
    KernelHelper(*this, commands.get(), std::string("filmGrain_overlayGrain_kernel") + kind.suffix)
        .arg(input->buffer)
        .arg(grain)
        .arg(result->buffer)
        .arg(std::int32_t(m_width))
        .arg(std::int32_t(m_height))
        .arg(kGrainChannels)
        .arg(0.55f - m_shadowRollOffPoint)
        .arg(m_highlightRollOffPoint)
        .arg(m_shadowRollOffSteepness)
        .arg(m_highlightRollOffSteepness)
        .arg(kind.maximum)
        .setGlobalSize(std::uint32_t(m_width), std::uint32_t(m_height))
        .enqueue();
    commands.commit();
    results.push_back(result);
    return true;
}

bool FilmGrain_MetalComponent::scalePattern(const MTL::CommandBufferPtr& commands,
                                            const Metal::Context::BufferRef& pattern,
                                            const Metal::Context::BufferRef& grain)
{
    // Width alone decides, and equal widths count as enlarging: a 960 wide pattern for a 1920 wide
    // image is enlarged, a 2400 wide one reduced. The filter and its parameter both follow this
    // flag and must agree.
    const bool enlarging = m_width >= std::uint64_t(m_patternWidth);
    // The film-grain filters read their parameter as a double.
    double parameter = FilmGrain_SoftwareComponent::filterParameter(enlarging, m_softness);
    Resize_Component_NEW::Settings s;
    s.scaler = Resize_Component_NEW::Nearest;
    s.filter = enlarging ? Resize_Component_NEW::FilterType::FilmGrainUpscale
                         : Resize_Component_NEW::FilterType::FilmGrainDownscale;
    s.width = m_width;
    s.height = m_height;
    // Source, clip and crop are all the whole pattern, so nothing of it is cut away.
    s.sourceWidth = s.clipSourceWidth = s.cropWidth = m_patternWidth;
    s.sourceHeight = s.clipSourceHeight = s.cropHeight = m_patternHeight;
    s.cropX = s.cropY = 0;
    s.fitMode = 3;
    // The settings hold only the address of the local, so the resizer must not read it after this
    // function returns.
    s.filterParam = &parameter;
    s.smpteRestricted = false;
    s.PPPEnabled = false;
    s.borderlessResize = true;

    // The resizer's intermediate joins this run's buffers.
    Resize_MetalComponent resizer(context, metalContext);
    // Resource and stream are handed over before any work, so that the resizer runs as part of
    // this component's run.
    resizer.resource = resource;
    resizer.streamIndex = streamIndex;
    resizer.setup(false, PixelType_RGBF, s);
    if (!resizer.fitsSource(std::uint64_t(m_patternWidth), std::uint64_t(m_patternHeight)))
        return false;
    // The resize is encoded on the caller's command buffer, between the generating and the overlay
    // pass, and is not committed here.
    return resizer.executeFilterScalar<float>(commands, PixelType_RGBF, pattern, grain, m_patternWidth,
                                              kGrainChannels) == ImageProcCS_Success;
}

} // namespace ZarnImageProcessing

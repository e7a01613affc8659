// The decode graph of a still-sequence frame: file source, colour conversion from the still's colour space,
// crop and fit, rotation, flip and the look's effects, one node a stage.
#include "clip/kinds/StillSequenceClip.h"

#include "clip/ClipHooks.h"
#include "core/Logger.h"
#include "decode/ClipFramingSettings.h"
#include "effects/ZarnImageEffectStack.h"
#include "frames/Context.h"
#include "frames/FrameContext.h"
#include "frames/TimelineContext.h"
#include "imaging/core/ColorSpace.h"
#include "imaging/core/EffectResize.h"
#include "imaging/core/GraphNode.h"
#include "imaging/core/TransferCurves.h"
#include "imaging/cpu/ColorspaceConversion_SoftwareComponent.h"
#include "imaging/cpu/Flip_Component.h"
#include "imaging/cpu/ImageInput_graphicsmagick_Component.h"
#include "imaging/cpu/Resize_Component_NEW.h"
#include "imaging/cpu/Resize_SoftwareComponent.h"
#include "imaging/cpu/Rotate_Component.h"
#include "imaging/opencl/ColorspaceConversion_OpenCLComponent.h"
#include "imaging/opencl/Flip_OCLComponent.h"
#include "imaging/opencl/Resize_OCLComponent.h"
#include "imaging/opencl/Rotate_OCLComponent.h"
#include "look/ClipLookSettings.h"
#include "look/ClipLookTypeConversions.h"

#include <algorithm>
#include <boost/make_shared.hpp>
#include <cstdlib>

namespace TOVA {

namespace {

using ZarnImageProcessing::GraphNode;

// The file source always delivers 16-bit interleaved RGB.
constexpr std::uint32_t StillSourcePixelType = 0x52423649; // 'RB6I'

void appendStillGraphStage(Clip::NodePtr& tail,
                           boost::shared_ptr<ZarnImageProcessing::Component> const& component)
{
    auto node = boost::make_shared<GraphNode>();
    node->addComponent(component);
    tail->addChild(node);
    tail = node;
}

// The processing contexts of the shared timeline context: that of its context bundle (the colour
// conversions and the OpenCL resize and rotation) and its own (the CPU resize and rotation). Each falls back
// to the request's when the shared context has not been set up (a graph built outside the application).
struct StillGraphContexts
{
    ZarnImageProcessing::Context* sharedBundle = nullptr;
    ZarnImageProcessing::Context* shared = nullptr;
};

StillGraphContexts stillGraphContexts(Context const& request)
{
    StillGraphContexts contexts{request.imageProcessingContext, request.imageProcessingContext};
    boost::shared_ptr<TimelineContext> const timeline = TimelineContext::shared();
    if (timeline && timeline->clipContext && timeline->clipContext->imageProcessingContext)
        contexts.sharedBundle = timeline->clipContext->imageProcessingContext;
    if (timeline && timeline->imageProcessingContext)
        contexts.shared = timeline->imageProcessingContext.get();
    return contexts;
}

OutputRequest firstStillOutput(FrameContext const& request)
{
    return request.outputs.empty() ? OutputRequest() : request.outputs.front();
}

// The spaces of a render's frames. `file` is what the file holds, by the raw clip's rule: the output
// transform's colour space when the output asks for one, else the look's; the look's curve when it is linear
// (an OpenEXR render makes it so) or no transform is asked for, else the transform's; an ACES render's linear
// light in ACES AP0, as a raw clip is developed for one. A BT1886 output is the Rec. 709 signal its display
// shows, as the viewer shows it. `picture` is where the still's effects act, the picture the viewer shows:
// the file's space, but for a linear file the display's Rec. 709 curve, whose light the file then holds. A
// part the colour maths has no curve or gamut of stays NONE and is named by `text`: the render is refused, as
// its file would claim a space it does not hold.
struct RenderSpaces
{
    pixel::ColorSpace picture;
    pixel::ColorSpace file;
    QString text;
};

RenderSpaces renderSpaces(FrameContext const& request, OutputRequest const& output, ClipLookSettings& look)
{
    ClipLookTypes::ColorSpaceType const space =
        output.overrideOutput ? output.colorSpace : look.ColorSpace().get();
    ClipLookTypes::GammaCurveType const lookCurve = look.GammaCurve().get();
    ClipLookTypes::GammaCurveType const curve =
        output.overrideOutput && lookCurve != ClipLookTypes::GammaLinear ? output.gammaCurve : lookCurve;
    RenderSpaces spaces;
    spaces.file = StillSequenceClip::pixelColorSpace(
        space, curve == ClipLookTypes::GammaBT1886 ? ClipLookTypes::GammaRec709 : curve);
    spaces.picture = spaces.file;
    spaces.text = QStringLiteral("%1/%2").arg(ClipLookTypeConversions::getColorSpaceText(space),
                                              ClipLookTypeConversions::getGammaSpaceText(curve));
    if (request.pixelType == int(ZarnImageProcessing::PixelType_RBHA)) {
        // The viewer's gamut where the output names none the maths knows (the transform's own ACES).
        if (spaces.picture.gamut == pixel::ColorSpaceGamut::NONE)
            spaces.picture.gamut = pixel::ColorSpaceGamut::REC709;
        spaces.file = {pixel::ColorSpaceGamut::ACES_AP0, pixel::ColorSpaceGamma::LINEAR};
        spaces.text = QStringLiteral("ACES AP0/Linear");
    }
    if (spaces.file.gamma == pixel::ColorSpaceGamma::LINEAR)
        spaces.picture.gamma = pixel::ColorSpaceGamma::REC709;
    return spaces;
}

QString conversionText(pixel::ColorSpace const& space)
{
    char const* gamut = pixel::gamut_name(space.gamut);
    char const* gamma = pixel::gamma_name(space.gamma);
    return QStringLiteral("%1/%2").arg(QString::fromLatin1(gamut ? gamut : "unknown"),
                                       QString::fromLatin1(gamma ? gamma : "unknown"));
}

} // namespace

pixel::ColorSpace StillSequenceClip::pixelColorSpace(ClipLookTypes::ColorSpaceType space,
                                                     ClipLookTypes::GammaCurveType curve)
{
    return {pixel::getGamut(ClipLookTypeConversions::getColorSpaceText(space).toStdString()),
            pixel::getGamma(ClipLookTypeConversions::getGammaSpaceText(curve).toStdString())};
}

QString StillSequenceClip::error_text() const
{
    QString const loadError = ClipBase::error_text();
    if (!loadError.isEmpty())
        return loadError;
    return m_refusal.text();
}

QString StillSequenceClip::frameError() const
{
    if (!is_loaded())
        return ClipBase::error_text();
    return m_refusal.text();
}

bool StillSequenceClip::refuseConversion(pixel::ColorSpace const& from, pixel::ColorSpace const& to,
                                         QString const& toText)
{
    return m_refusal.refuse(name(),
                            QStringLiteral("No colour conversion from %1 to %2: frames refused")
                                .arg(conversionText(from), toText.isEmpty() ? conversionText(to) : toText));
}

void StillSequenceClip::clearRefusedConversion()
{
    m_refusal.clear();
}

Clip::NodePtr StillSequenceClip::createDecodeGraph(Context* context, FrameContext const& request,
                                                   std::string& key, unsigned long& width,
                                                   unsigned long& height)
{
    using namespace ZarnImageProcessing;

    std::string const path = getFilenameForFrame(std::int64_t(request.frame)).toUtf8().toStdString();

    // Copies of what the GUI thread edits; the look copies itself under its read lock.
    boost::shared_ptr<ClipLookSettings> const look = getLookSettings()->copy();
    boost::shared_ptr<ClipFramingSettings> framing = request.framingOverride;
    if (!framing)
        if (auto const own = getFramingSettings())
            framing = own->copy();

    OutputRequest const output = firstStillOutput(request);
    // A render takes its frames in the output's colour space, as the viewer takes them in the display's;
    // where the timeline converts the image colour space itself, the still leaves it to it.
    bool const render = request.requestKind == RequestExportShared || request.requestKind == RequestExport;
    bool const converts = !request.noColorConversion && !(render && request.colourSpaceConversion);
    pixel::ColorSpace from;
    RenderSpaces spaces;
    if (converts) {
        boost::shared_ptr<Clip> const self = shared_from_this(); // throws bad_weak_ptr when not shared
        from.gamut =
            pixel::getGamut(ClipHooks::expandMetadata("|image color space|", self, request.frame, 0, 0));
        from.gamma =
            pixel::getGamma(ClipHooks::expandMetadata("|image gamma space|", self, request.frame, 0, 0));
        if (render) {
            spaces = renderSpaces(request, output, *look);
        } else {
            spaces.picture = spaces.file = pixel::targetOrDisplay(output.targetColorSpace);
        }
        auto const lacks = [](pixel::ColorSpace const& space) {
            return space.gamut == pixel::ColorSpaceGamut::NONE || space.gamma == pixel::ColorSpaceGamma::NONE;
        };
        bool const lacking = render && (lacks(spaces.picture) || lacks(spaces.file));
        if (lacking || !pixel::isConversionSupported(from, spaces.picture) ||
            !pixel::isConversionSupported(spaces.picture, spaces.file)) {
            refuseConversion(from, spaces.file, spaces.text);
            return NodePtr();
        }
        clearRefusedConversion();
    }
    // A linear file takes the picture's light: in half floats, which keep a float file's values past white
    // and the colours of a wider gamut below black, where the source's curve has a float form and the render
    // takes half floats (a linear DPX, TIFF, JPEG or movie takes 16-bit samples from 0 to 1).
    bool const linearFile = converts && spaces.picture != spaces.file;
    bool const halfFloatRequest =
        request.pixelType == int(PixelType_RBHF) || request.pixelType == int(PixelType_RBHA);
    bool const halfFloat = linearFile && halfFloatRequest && colorspace::carriesFloatSamples(from.gamma);
    auto const sourceType = halfFloat ? PixelType_RBHF : PixelType(StillSourcePixelType);
    std::string const cacheKey = getHostImageCacheKey(path, std::uint32_t(sourceType));
    key += getKey(request.frame, look, boost::shared_ptr<HdrBlendSettings>(), framing);
    key += cacheKey;

    StillGraphContexts const contexts = stillGraphContexts(*context);
    ZarnImageProcessing::Context* const processing = context->imageProcessingContext;
    auto const pixelType = PixelType(request.pixelType);
    // The stages that carry a picture into a file of another space run on the CPU, where the last conversion
    // takes the effects' samples.
    bool const openCL = request.useOpenCL && !linearFile;
    // A conversion stage on the path the graph takes.
    auto const appendConversion = [&](NodePtr& at, pixel::ColorSpace const& in, pixel::ColorSpace const& to) {
        if (openCL) {
            auto conversion = boost::make_shared<ColorspaceConversion_OpenCLComponent>(
                contexts.sharedBundle, context->openCLContext);
            conversion->setup(in, to);
            appendStillGraphStage(at, conversion);
        } else {
            auto conversion =
                boost::make_shared<ColorspaceConversion_SoftwareComponent>(contexts.sharedBundle);
            conversion->setup(sourceType, in, to);
            appendStillGraphStage(at, conversion);
        }
    };

    auto root = boost::make_shared<GraphNode>();
    auto source = boost::make_shared<ImageInput_graphicsmagick_Component>(processing);
    source->setup(sourceType, path, cacheKey);
    root->addComponent(source);
    NodePtr tail = root;

    QSize const sourceSize = source_size();
    width = (unsigned long)std::max(sourceSize.width(), 0);
    height = (unsigned long)std::max(sourceSize.height(), 0);
    // Every stage after the source works at the sequence's size: a frame of another size is fitted into it
    // first, so a render shows it as the viewer does.
    source->fitInto(width, height, Effect::fitModeForFitType(framing ? framing->getFitType() : 0));
    if (converts)
        appendConversion(tail, from, spaces.picture);
    std::uint64_t targetWidth = 0, targetHeight = 0;
    for (auto const& out : request.outputs) {
        targetWidth = std::max(targetWidth, out.width);
        targetHeight = std::max(targetHeight, out.height);
    }
    Resize_Component_NEW::Settings resize;
    resize.filter = request.resizeFilter;
    resize.width = targetWidth > 0 ? targetWidth : width;
    resize.height = targetHeight > 0 ? targetHeight : height;
    resize.sourceWidth = resize.clipSourceWidth = sourceSize.width();
    resize.sourceHeight = resize.clipSourceHeight = sourceSize.height();
    bool cropActive = false;
    if (request.applyCrop && framing && framing->isCropEnabled() &&
        framing->getCropSetting() != ClipFramingSettings::NoCrop) {
        resize.cropX = framing->getCropOriginX();
        resize.cropY = framing->getCropOriginY();
        resize.cropWidth = framing->getCropWidth();
        resize.cropHeight = framing->getCropHeight();
        cropActive = true;
    } else {
        resize.cropWidth = sourceSize.width();
        resize.cropHeight = sourceSize.height();
    }
    resize.fitMode =
        Effect::fitModeShowingWhole(framing ? framing->getFitType() : 0, resize.cropWidth, resize.cropHeight,
                                    std::int64_t(resize.width), std::int64_t(resize.height));
    resize.PPPEnabled = request.ppp;
    resize.borderlessResize = true;
    resize.smpteRestricted = false;

    Resize_Component_NEW calculator;
    calculator.setup(resize);
    if (calculator.computeFitParameters(calculator.m_settings) && calculator.ScaledWidth > 0 &&
        calculator.ScaledHeight > 0) {
        width = (unsigned long)calculator.ScaledWidth;
        height = (unsigned long)calculator.ScaledHeight;
    }
    bool const sizeChanged =
        width != (unsigned long)sourceSize.width() || height != (unsigned long)sourceSize.height();

    int const rotation = framing ? int(framing->getRotation()) : 0;
    bool const quarterTurn = std::abs(rotation % 180) == 90;
    bool const rotate = std::abs(rotation % 360) == 180 || quarterTurn;

    if (sizeChanged || cropActive) {
        // A borderless resize cuts a picture larger than the target to it: that is the size handed on.
        width = std::min<unsigned long>(width, (unsigned long)resize.width);
        height = std::min<unsigned long>(height, (unsigned long)resize.height);
        if (sizeChanged && openCL) {
            auto resizer =
                boost::make_shared<Resize_OCLComponent>(contexts.sharedBundle, context->openCLContext);
            resizer->setup(false, pixelType, resize);
            appendStillGraphStage(tail, resizer);
        } else {
            auto resizer = boost::make_shared<Resize_SoftwareComponent>(contexts.shared);
            resizer->setup(resize);
            appendStillGraphStage(tail, resizer);
        }
        Logger::Instance().log(11,
                               "Resize: (%d,%d), (%d,%d), (%d,%d), (%d,%d), filter=%d, fit=%d, ppp=%d "
                               "borderlessResize=%d",
                               int(resize.width), int(resize.height), resize.sourceWidth, resize.sourceHeight,
                               resize.cropX, resize.cropY, resize.cropWidth, resize.cropHeight, resize.filter,
                               resize.fitMode, int(resize.PPPEnabled), 1);
    }

    if (rotate) {
        if (openCL) {
            auto rotator =
                boost::make_shared<Rotate_OCLComponent>(contexts.sharedBundle, context->openCLContext);
            rotator->setup(false, rotation, pixelType);
            appendStillGraphStage(tail, rotator);
        } else {
            auto rotator = boost::make_shared<Rotate_Component>(contexts.shared);
            rotator->setup(rotation);
            appendStillGraphStage(tail, rotator);
        }
        // Every quarter turn, -90 and -270 included, delivers the image on its side.
        if (quarterTurn)
            std::swap(width, height);
    }

    if (framing && (framing->getFlipHorizontally() || framing->getFlipVertically())) {
        bool const horizontal = framing->getFlipHorizontally();
        bool const vertical = framing->getFlipVertically();
        if (openCL) {
            auto flip = boost::make_shared<Flip_OCLComponent>(processing, context->openCLContext);
            flip->setup(false, pixelType, horizontal, vertical);
            appendStillGraphStage(tail, flip);
        } else {
            auto flip = boost::make_shared<Flip_Component>(processing);
            flip->setup(horizontal, vertical);
            appendStillGraphStage(tail, flip);
        }
    }

    PlxFrameData data;
    data.width = std::int32_t(width);
    data.height = std::int32_t(height);
    data.frame = std::int32_t(request.frame);
    EffectList const effects = look->renderedEffects();
    bool const fullRender = request.requestKind != 7;
    NodePtr const last = !openCL || request.softwareOnly
                             ? createSoftwareEffectsGraph(context, tail, data, pixelType, effects, fullRender)
                             : createOCLEffectsGraph(context, tail, data, pixelType, effects, fullRender);
    // A linear file holds the light of the picture the effects made.
    if (linearFile) {
        NodePtr end = last ? last : tail;
        appendConversion(end, spaces.picture, spaces.file);
    }
    return root;
}

} // namespace TOVA

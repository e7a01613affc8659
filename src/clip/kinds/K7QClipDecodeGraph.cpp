// The decode graph of a raw clip: decode source, GPU debayer, crop and resize, rotation, the look's
// effects, flips and the clip LUT, one node a stage.
#include "clip/kinds/K7QClip.h"

#include "core/Logger.h"
#include "decode/ClipFramingSettings.h"
#include "decode/Context.h"
#include "decode/sdk/LutFunctions.h"
#include "effects/HdrBlendSettings.h"
#include "effects/ZarnImageEffectStack.h"
#include "frames/Context.h"
#include "frames/FrameContext.h"
#include "imaging/core/Context.h"
#include "imaging/core/CpuMemoryPool.h"
#include "imaging/core/EffectResize.h"
#include "imaging/core/GraphNode.h"
#include "imaging/cpu/Flip_Component.h"
#include "imaging/cpu/Hdr_SimpleBlend_Component.h"
#include "imaging/cpu/ImageSource_Software_K7Q_Component.h"
#include "imaging/cpu/LUT3D_Component.h"
#include "imaging/cpu/Resize_Component.h"
#include "imaging/cpu/Resize_SoftwareComponent.h"
#include "imaging/cpu/Rotate_Component.h"
#include "imaging/metal/MetalDebayerComponent.h"
#include "imaging/metal/MetalTransferComponent.h"
#include "imaging/metal/components/Flip_MetalComponent.h"
#include "imaging/metal/components/Resize_MetalComponent.h"
#include "imaging/metal/components/Rotate_MetalComponent.h"
#include "imaging/opencl/Flip_OCLComponent.h"
#include "imaging/opencl/LUT3D_OCLComponent.h"
#include "imaging/opencl/OCLHdr_SimpleBlend_Component.h"
#include "imaging/opencl/OpenCLDebayerComponent.h"
#include "imaging/opencl/Resize_OCLComponent.h"
#include "imaging/opencl/Rotate_OCLComponent.h"
#include "look/K7QClipLookConversions.h"
#include "look/K7QClipLookSettings.h"
#include "look/OutputTransformSettings.h"
#include "lut/LUTLoader.h"
#include "lut/TableHold.h"

#include <algorithm>
#include <boost/make_shared.hpp>
#include <cmath>

namespace TOVA {

namespace {

using ZarnImageProcessing::GraphNode;
typedef boost::shared_ptr<ZarnImageProcessing::Component> RawGraphComponent;

enum class RawGraphBackend
{
    Cpu,
    OpenCL,
    Metal
};

RawGraphBackend rawGraphBackend(FrameContext const& request)
{
    if (request.softwareOnly)
        return RawGraphBackend::Cpu;
    if (request.useOpenCL)
        return RawGraphBackend::OpenCL;
    if (request.useMetal)
        return RawGraphBackend::Metal;
    return RawGraphBackend::Cpu;
}

// Appends a node holding `component` to the tail and makes it the tail.
void appendRawGraphStage(Clip::NodePtr& tail, RawGraphComponent const& component)
{
    auto node = boost::make_shared<GraphNode>();
    node->addComponent(component);
    tail->addChild(node);
    tail = node;
}

bool isHistogramNode(GraphNode const& node)
{
    if (node.components.empty())
        return false;
    std::string const id = node.components.front()->classId();
    return id == "com.zarn.Histogram_OpenCLComponent" || id == "com.zarn.Histogram_CudaComponent" ||
           id == "com.zarn.Histogram_MetalComponent" || id == "com.zarn.Histogram_SoftwareComponent";
}

void collectRawGraphLeaves(Clip::NodePtr const& node, std::vector<Clip::NodePtr>& leaves)
{
    if (node->children.empty()) {
        if (!isHistogramNode(*node))
            leaves.push_back(node);
        return;
    }
    for (auto const& child : node->children)
        collectRawGraphLeaves(child, leaves);
}

// Holds a look's settings block for reading; released on every way out.
class RawLookReadHold
{
public:
    explicit RawLookReadHold(K7QClipLookSettings const& look) : m_look(look) { m_look.lockIpsForRead(); }
    ~RawLookReadHold() { m_look.unlockIps(); }
    RawLookReadHold(RawLookReadHold const&) = delete;
    RawLookReadHold& operator=(RawLookReadHold const&) = delete;

private:
    K7QClipLookSettings const& m_look;
};

// The first output request; an empty list reads as one request without requirements or override.
OutputRequest firstOutput(FrameContext const& request)
{
    return request.outputs.empty() ? OutputRequest() : request.outputs.front();
}

} // namespace

Clip::NodePtr K7QClip::findLeafNode(NodePtr const& root)
{
    if (!root)
        return {};
    std::vector<NodePtr> leaves;
    collectRawGraphLeaves(root, leaves);
    return leaves.empty() ? NodePtr() : leaves.front();
}

boost::shared_ptr<ClipLookSettings> K7QClip::getLookSettings() const
{
    return getK7QLookSettings();
}

boost::shared_ptr<ClipLookSettings> K7QClip::getLookSettingsForFrames() const
{
    return lookForFrames();
}

void K7QClip::setLut(std::string const& path, int edgeLength)
{
    m_lutPath = path;
    m_lutSize = edgeLength;
}

int K7QClip::getClipsDuospanMode() const
{
    auto const blend = hdrBlendOf(lookForFrames());
    return blend ? int(blend->copy()->getHdrSetting()) : 0;
}

bool K7QClip::primaryRawDevelopmentEnabled(FrameContext const& request) const
{
    return m_colorVersion == 3 && !firstOutput(request).overrideOutput;
}

std::pair<long, int> K7QClip::aFrame(FrameContext const& request) const
{
    long frame = long(request.frame);
    if (getHdrMode() == 1)
        frame = convertFrameNumber(m_subClipTrackIndex != 0 ? 1 : 0, frame);
    return {frame, 0};
}

std::pair<long, int> K7QClip::xFrame(FrameContext const& request) const
{
    int const mode = getHdrMode();
    if (mode == 1)
        return {convertFrameNumber(m_subClipTrackIndex != 0 ? 0 : 1, long(request.frame)), 0};
    return {long(request.frame), mode == 2 ? 1 : 0};
}

Clip::NodePtr K7QClip::createDecodeGraphForATrack(Context* context, FrameContext const& request,
                                                  std::string& key, unsigned long& width,
                                                  unsigned long& height)
{
    auto const a = aFrame(request);
    return createDecodeGraph(context, request, a.first, a.second, key, width, height);
}

Clip::NodePtr K7QClip::createDecodeGraphForXTrack(Context* context, FrameContext const& request,
                                                  std::string& key, unsigned long& width,
                                                  unsigned long& height)
{
    auto const x = xFrame(request);
    return createDecodeGraph(context, request, x.first, x.second, key, width, height);
}

Clip::NodePtr K7QClip::createDecodeGraph(Context* context, FrameContext const& request, std::string& key,
                                         unsigned long& width, unsigned long& height)
{
    auto const settings = hdrBlendOf(lookForFrames());
    auto const blend = settings ? settings->copy() : boost::shared_ptr<HdrBlendSettings>();
    int const mode = blend ? int(blend->getHdrSetting()) : 0;
    if (mode == HdrBlendSettings::Duospan) {
        // The blend takes OpenCL images on OpenCL and host images everywhere else: its two branches run
        // where it does, a Metal request's on the CPU.
        bool const onOpenCL = rawGraphBackend(request) == RawGraphBackend::OpenCL;
        FrameContext branch = request;
        if (!onOpenCL)
            branch.useMetal = false;
        auto root = boost::make_shared<GraphNode>();
        NodePtr const aGraph = createDecodeGraphForATrack(context, branch, key, width, height);
        NodePtr const xGraph = createDecodeGraphForXTrack(context, branch, key, width, height);
        ZarnImageProcessing::Hdr_SimpleBlend_Component_Settings blendSettings;
        blendSettings.bias = blend->getBias();
        RawGraphComponent component;
        if (onOpenCL) {
            auto ocl = boost::make_shared<ZarnImageProcessing::OCLHdr_SimpleBlend_Component>(
                context->imageProcessingContext, context->openCLContext);
            ocl->setup(blendSettings);
            component = ocl;
        } else {
            auto cpu = boost::make_shared<ZarnImageProcessing::Hdr_SimpleBlend_Component>(
                context->imageProcessingContext);
            cpu->setup(blendSettings);
            component = cpu;
        }
        auto blendNode = boost::make_shared<GraphNode>();
        blendNode->addComponent(component);
        root->addChild(aGraph);
        root->addChild(xGraph);
        findLeafNode(aGraph)->addChild(blendNode);
        findLeafNode(xGraph)->addChild(blendNode);
        return root;
    }
    if (mode == HdrBlendSettings::XFrame)
        return createDecodeGraphForXTrack(context, request, key, width, height);
    return createDecodeGraph(context, request, long(request.frame), 0, key, width, height);
}

Clip::NodePtr K7QClip::createDecodeGraph(Context* context, FrameContext const& request, long frame, int track,
                                         std::string& key, unsigned long& width, unsigned long& height)
{
    using namespace ZarnImageProcessing;
    typedef K7QSDK::ImageProcessingLimits L;

    // The handle is shared by the clip objects of one path: this object's masks and match data go first.
    applyPixelMasks(enabledMaskLocations());
    std::string const maskKey = pixelMaskKey();
    if (auto const match = getClipMatchData()) {
        setMatchData(match);
        enableUseOfMatchData();
    }

    // Copies of what the GUI thread edits, taken under one hold of the look's read lock.
    boost::shared_ptr<K7QClipLookSettings> look;
    boost::shared_ptr<HdrBlendSettings> blend;
    boost::shared_ptr<ClipFramingSettings> framing;
    {
        auto const active = lookForFrames();
        RawLookReadHold const hold(*active);
        look = boost::static_pointer_cast<K7QClipLookSettings>(active->copy());
        // A render's frames develop with the creative LUT table its check read, the file as it stood then,
        // also of a file the look could not read when it took it.
        K7QSDK::ImageProcessingSettings& settings = *look->getIps();
        char const* const creative =
            settings.Creative3DLut ? K7QSDK::Get3DLutPath(settings.Creative3DLut) : nullptr;
        std::string const file = creative && *creative ? std::string(creative)
                                 : settings.Creative3DLutEnabled
                                     ? look->unreadCreativeLut().path.toStdString()
                                     : std::string();
        if (context->lutTables && !file.empty())
            settings.Creative3DLut = context->lutTables->creativeLut(file);
        if (auto const settings = hdrBlendOf(active))
            blend = settings->copy();
        if (request.framingOverride)
            framing = request.framingOverride;
        else if (auto const own = getFramingSettings())
            framing = own->copy();
        key += getKey(request.frame, look, blend, framing);
        key += maskKey;
    }
    K7QSDK::ImageProcessingSettings* const ips = look->getIps();
    ZarnImageProcessing::Context* const processing = context->imageProcessingContext;
    RawGraphBackend const backend = rawGraphBackend(request);
    auto const pixelType = ZarnImageProcessing::PixelType(request.pixelType);

    auto root = boost::make_shared<GraphNode>();
    NodePtr tail = root;
    K7QSDK::VideoDecodeMode const decodeMode = toVideoDecodeMode(Mode(request.mode));

    std::unique_ptr<K7QSDK::HdrProcessingSettings> hdr;
    if (blend && blend->getHdrSetting() == HdrBlendSettings::Sennavel) {
        hdr.reset(new K7QSDK::HdrProcessingSettings);
        hdr->BlendAlgorithm = K7QSDK::HdrBlendAlgorithm(0x4844524D);
        hdr->Bias = blend->getBias();
    }

    OutputRequest const output = firstOutput(request);
    int debayerKind = request.debayerMode;
    if (int(ips->ColorVersion) >= 3) {
        if (output.overrideOutput) {
            // An output the development has none of is refused, named, not developed into another.
            std::optional<K7QSDK::ImageColorSpace> const space =
                K7QClipLookConversions::outputColorSpace(output.colorSpace);
            std::optional<K7QSDK::ImageGammaCurve> const curve =
                K7QClipLookConversions::outputGammaCurve(output.gammaCurve);
            bool const curved = ips->GammaCurve != K7QSDK::ImageGammaCurve(0);
            if (!space || (curved && !curve)) {
                m_refusal.refuse(name(),
                                 QStringLiteral("No development into %1/%2: frames refused")
                                     .arg(OutputTransformSettings::getColorSpaceName(output.colorSpace),
                                          OutputTransformSettings::getGammaName(output.gammaCurve)));
                return NodePtr();
            }
            ips->ImagePipelineMode = 1;
            ips->ColorSpace = *space;
            if (curved)
                ips->GammaCurve = *curve;
            ips->HdrPeakNits =
                std::uint32_t(std::clamp(output.hdrPeakNits, int(L::HdrPeakNitsMin), int(L::HdrPeakNitsMax)));
        } else {
            ips->ImagePipelineMode = request.pixelType == 0x52424841 ? 1 : 0;
            ips->SlopeR = ips->SlopeG = ips->SlopeB = L::CdlSlopeDefault;
            ips->OffsetR = ips->OffsetG = ips->OffsetB = L::CdlOffsetDefault;
            ips->PowerR = ips->PowerG = ips->PowerB = L::CdlPowerDefault;
            ips->CdlSaturation = L::SaturationDefault;
            // An output asking for no transform gets the primary development itself, the wide-gamut
            // log plate; with no output named the look's own transform stays.
            if (!request.outputs.empty())
                ips->BypassOutputTransform = true;
        }
        if (ips->BypassOutputTransform) {
            ips->GammaCurve = K7QSDK::ImageGammaCurve(18);
            ips->ColorSpace = K7QSDK::ImageColorSpace(15);
        }
        debayerKind = 4;
    }
    m_refusal.clear();

    // Sizes: decoded, full (source) and requested.
    QSize const full = source_size();
    QSize decoded = frame_size(decodeMode, false);
    if (decodeMode == K7QSDK::VideoDecodeMode(0x44524352))
        decoded = (m_customSize.width() >= 0 && m_customSize.height() >= 0) ? m_customSize : full;
    std::uint64_t outW = 0, outH = 0;
    for (auto const& out : request.outputs) {
        outW = std::max(outW, out.width);
        outH = std::max(outH, out.height);
    }
    if (outW == 0)
        outW = std::uint64_t(std::max(decoded.width(), 0));
    if (outH == 0)
        outH = std::uint64_t(std::max(decoded.height(), 0));

    // The crop in full-resolution pixels, clamped into the frame; its origin then in decoded pixels.
    int cropX = 0, cropY = 0, cropW = full.width(), cropH = full.height();
    bool cropChanged = false;
    if (request.applyCrop && framing && framing->isCropEnabled() &&
        framing->getCropSetting() != ClipFramingSettings::NoCrop) {
        cropX = framing->getCropOriginX();
        cropY = framing->getCropOriginY();
        cropW = framing->getCropWidth();
        cropH = framing->getCropHeight();
        if (cropX < 0 || cropY < 0 || cropW < 1 || cropH < 1 || cropX >= full.width() ||
            cropY >= full.height()) {
            cropX = cropY = 0;
            cropW = full.width();
            cropH = full.height();
        } else {
            cropW = std::min(cropW, full.width() - cropX);
            cropH = std::min(cropH, full.height() - cropY);
            cropChanged = cropX != 0 || cropY != 0 || cropW != full.width() || cropH != full.height();
        }
    }
    if (full.width() > 0 && full.height() > 0) {
        cropX = int(std::floor(double(cropX) * decoded.width() / full.width()));
        cropY = int(std::floor(double(cropY) * decoded.height() / full.height()));
    }

    // The default fit shows a picture of another aspect whole, as the viewer and the timeline's resize do.
    int const fitMode = Effect::fitModeShowingWhole(framing ? framing->getFitType() : 0, cropW, cropH,
                                                    std::int64_t(outW), std::int64_t(outH));
    Resize_Component_Settings calcSettings;
    calcSettings.width = outW;
    calcSettings.height = outH;
    calcSettings.fullWidth = full.width();
    calcSettings.fullHeight = full.height();
    calcSettings.cropX = cropX;
    calcSettings.cropY = cropY;
    calcSettings.cropWidth = cropW;
    calcSettings.cropHeight = cropH;
    calcSettings.fitMode = fitMode;
    calcSettings.filterType = request.resizeFilter;
    calcSettings.smpteRestricted = request.resizeOption;
    calcSettings.pppEnabled = request.ppp;
    calcSettings.borderless = true;
    calcSettings.effectContext.bufferSettings.srcWidth = decoded.width();
    calcSettings.effectContext.bufferSettings.srcHeight = decoded.height();
    calcSettings.effectContext.bufferSettings.clipSourceWidth = full.width();
    calcSettings.effectContext.bufferSettings.clipSourceHeight = full.height();
    Resize_Component calculator(processing);
    calculator.setup(calcSettings);
    int w = 0, h = 0, cw = 0, ch = 0;
    bool unused = false;
    calculator.getBorderlessResizeWidthAndHeightWithCropInfo(w, h, unused, cw, ch);
    width = (unsigned long)std::max(w, 0);
    height = (unsigned long)std::max(h, 0);
    bool resizeNeeded =
        !(w == decoded.width() && cw == decoded.width() && h == decoded.height() && ch == decoded.height());

    int const rotation = framing ? int(framing->getRotation()) : 0;
    bool const rotate = std::abs(rotation % 360) == 180 || std::abs(rotation % 180) == 90;
    if (rotate && outH == std::uint64_t(decoded.width()) && outW == std::uint64_t(decoded.height()))
        resizeNeeded = false;
    // A Metal component takes only device images, and on Metal only the debayer puts the frame there: a
    // finished frame from the source stays on the CPU stages.
    bool const rawHandOff = !hdr && (debayerKind == 1 || debayerKind == 3 || debayerKind == 4);
    RawGraphBackend const stages =
        backend == RawGraphBackend::Metal && !rawHandOff ? RawGraphBackend::Cpu : backend;
    // A crop alone resizes on the CPU, except where the frame is already on the Metal device.
    RawGraphBackend const resizeBackend =
        resizeNeeded || stages == RawGraphBackend::Metal ? stages : RawGraphBackend::Cpu;

    // Decode source, with a GPU debayer after a raw hand-off.
    auto source = boost::make_shared<ImageSource_Software_K7Q_Component>(processing, context->decodeContext);
    if (processing && processing->memoryPool) {
        CpuMemoryPool* const pool = processing->memoryPool.get();
        source->allocator = [pool](unsigned long size, unsigned long alignment) {
            return pool->getAuto(size, alignment);
        };
    }
    source->clipKeeper = sharedClip();
    root->addComponent(source);
    if (backend == RawGraphBackend::Cpu) {
        source->setup(decodeMode, K7QSDK::VideoPixelType(request.pixelType), m_sdkClip, (unsigned long)frame,
                      (unsigned long)track, ips, hdr.get(), nullptr, true, request.softwareOnly, false,
                      maskKey, request.decodeCallbackContext, request.decodeCallback);
    } else {
        bool const gpuDecode = context->decodeContext &&
                               context->decodeContext->isUsingGpuDecode(m_sdkClip) &&
                               getClipsDuospanMode() != 2;
        if (hdr) {
            source->setup(decodeMode, K7QSDK::VideoPixelType(request.pixelType), m_sdkClip,
                          (unsigned long)frame, (unsigned long)track, ips, hdr.get(), nullptr,
                          request.cacheDecodedFrames, false, false, maskKey, nullptr, nullptr);
        } else {
            K7QSDK::VideoPixelType const decodeType =
                rawHandOff ? K7QSDK::VideoPixelType(0x52573650) : K7QSDK::VideoPixelType(request.pixelType);
            source->setup(decodeMode, decodeType, m_sdkClip, (unsigned long)frame, (unsigned long)track, ips,
                          nullptr, nullptr, request.cacheDecodedFrames, false, gpuDecode, maskKey, nullptr,
                          nullptr);
            // Only a raw hand-off needs developing on the device; any other type arrives finished.
            if (rawHandOff) {
                if (backend == RawGraphBackend::OpenCL) {
                    auto debayer =
                        boost::make_shared<OpenCLDebayerComponent>(processing, context->openCLContext);
                    debayer->setup(false, decodeMode, *ips, pixelType);
                    appendRawGraphStage(tail, debayer);
                } else {
                    auto debayer =
                        boost::make_shared<MetalDebayerComponent>(processing, context->metalContext);
                    // The source hands the raw frame in host memory whether or not it decoded on the GPU,
                    // and the Metal debayer reads it only from there: without the host route no frame
                    // would reach it.
                    debayer->useGpuDecode(true);
                    debayer->setup(false, decodeMode, *ips, pixelType);
                    appendRawGraphStage(tail, debayer);
                }
            }
        }
    }

    // Resize.
    if (resizeNeeded || cropChanged) {
        // A borderless resize cuts a picture larger than the target to it: that is the size handed on.
        width = std::min<unsigned long>(width, (unsigned long)outW);
        height = std::min<unsigned long>(height, (unsigned long)outH);
        Resize_Component_NEW::Settings resize;
        resize.filter = request.resizeFilter;
        resize.width = outW;
        resize.height = outH;
        resize.sourceWidth = decoded.width();
        resize.sourceHeight = decoded.height();
        resize.clipSourceWidth = full.width();
        resize.clipSourceHeight = full.height();
        resize.cropX = cropX;
        resize.cropY = cropY;
        resize.cropWidth = cropW;
        resize.cropHeight = cropH;
        resize.fitMode = fitMode;
        resize.smpteRestricted = request.resizeOption;
        resize.PPPEnabled = request.ppp;
        resize.borderlessResize = true;
        if (resizeBackend == RawGraphBackend::OpenCL) {
            auto resizer = boost::make_shared<Resize_OCLComponent>(processing, context->openCLContext);
            resizer->setup(false, pixelType, resize);
            appendRawGraphStage(tail, resizer);
        } else if (resizeBackend == RawGraphBackend::Metal) {
            auto resizer = boost::make_shared<Resize_MetalComponent>(processing, context->metalContext);
            resizer->setup(false, pixelType, resize);
            appendRawGraphStage(tail, resizer);
        } else {
            auto resizer = boost::make_shared<Resize_SoftwareComponent>(processing);
            resizer->setup(resize);
            appendRawGraphStage(tail, resizer);
        }
        Logger::Instance().log(
            11,
            "Resize: (%d,%d), (%d,%d), (%d,%d), (%d,%d), mode=%d, filter=%d, fit=%d, ppp=%d "
            "borderlessResize=%d",
            int(outW), int(outH), decoded.width(), decoded.height(), cropX, cropY, cropW, cropH,
            int(decodeMode), request.resizeFilter, fitMode, int(request.ppp), 1);
    }

    if (rotate) {
        if (backend == RawGraphBackend::OpenCL) {
            auto rotator = boost::make_shared<Rotate_OCLComponent>(processing, context->openCLContext);
            rotator->setup(false, rotation, pixelType);
            appendRawGraphStage(tail, rotator);
        } else if (stages == RawGraphBackend::Metal) {
            auto rotator = boost::make_shared<Rotate_MetalComponent>(processing, context->metalContext);
            rotator->setup(false, rotation, pixelType);
            appendRawGraphStage(tail, rotator);
        } else {
            auto rotator = boost::make_shared<Rotate_Component>(processing);
            rotator->setup(rotation);
            appendRawGraphStage(tail, rotator);
        }
    }

    if (!primaryRawDevelopmentEnabled(request)) {
        PlxFrameData data;
        data.width = full.width();
        data.height = full.height();
        data.frame = std::int32_t(frame);
        EffectList const effects = look->renderedEffects();
        bool const fullRender = request.requestKind != 7;
        NodePtr last;
        if (stages == RawGraphBackend::Metal)
            last = createMetalEffectsGraph(context, tail, data, pixelType, effects, fullRender);
        else if (backend == RawGraphBackend::OpenCL)
            last = createOCLEffectsGraph(context, tail, data, pixelType, effects, fullRender);
        else
            last = createSoftwareEffectsGraph(context, tail, data, pixelType, effects, fullRender);
        if (last)
            tail = last;
    }

    if (framing && (framing->getFlipHorizontally() || framing->getFlipVertically())) {
        if (backend == RawGraphBackend::OpenCL) {
            auto flip = boost::make_shared<Flip_OCLComponent>(processing, context->openCLContext);
            flip->setup(false, pixelType, framing->getFlipHorizontally(), framing->getFlipVertically());
            appendRawGraphStage(tail, flip);
        } else if (stages == RawGraphBackend::Metal) {
            auto flip = boost::make_shared<Flip_MetalComponent>(processing, context->metalContext);
            flip->setup(false, pixelType, framing->getFlipHorizontally(), framing->getFlipVertically());
            appendRawGraphStage(tail, flip);
        } else {
            auto flip = boost::make_shared<Flip_Component>(processing);
            flip->setup(framing->getFlipHorizontally(), framing->getFlipVertically());
            appendRawGraphStage(tail, flip);
        }
    }

    if (!m_lutPath.empty()) {
        bool const rgba = request.useOpenCL && !request.softwareOnly;
        // A render's hold gives every frame the table its first read, as for a LUT effect.
        auto const lut = context->lutTables
                             ? context->lutTables->load3DLUT(m_lutPath, (unsigned long)m_lutSize, rgba)
                             : LUTLoader::load3DLUT(processing, m_lutPath, (unsigned long)m_lutSize, rgba);
        if (lut) {
            if (backend == RawGraphBackend::OpenCL) {
                auto stage = boost::make_shared<LUT3D_OCLComponent>(processing, context->openCLContext);
                stage->setup(false, pixelType, lut, (unsigned long)m_lutSize);
                appendRawGraphStage(tail, stage);
            } else {
                // The CPU LUT serves Metal requests too: a frame on the device comes to host memory first.
                if (stages == RawGraphBackend::Metal) {
                    auto transfer =
                        boost::make_shared<MetalTransferComponent>(processing, context->metalContext);
                    transfer->setup(true, pixelType);
                    transfer->convertResults = true;
                    appendRawGraphStage(tail, transfer);
                }
                auto stage = boost::make_shared<LUT3D_Component>(processing);
                stage->setup(lut, (unsigned long)m_lutSize);
                appendRawGraphStage(tail, stage);
            }
        }
    }
    return root;
}

} // namespace TOVA

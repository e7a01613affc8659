/*
 * Extends a clip's own decode graph into one chain of stages per requested output, and passes the
 * result of a processed graph to its waiting image. Stages that serve all outputs, namely fitting,
 * overlays and range restriction, form a trunk, from which each output branches for clamping,
 * colour conversion, transfer and pixel format. Alongside the nodes it builds a cache key per
 * output from the request, the overlays and the clip's key. When processing ends, the bound image
 * is taken once and told whether it succeeded.
 */
#include "timeline/DecodeGraph.h"

#include "clip/Clip.h"
#include "core/Logger.h"
#include "decode/ClipFramingSettings.h"
#include "export/formats/tokens/MetadataStringBuilder.h"
#include "frames/Context.h"
#include "frames/FrameContext.h"
#include "frames/FrameRequest.h"
#include "frames/TovaZarnImage.h"
#include "imaging/core/ColorSpace.h"
#include "imaging/core/EffectResize.h"
#include "imaging/core/GraphNode.h"
#include "imaging/cpu/BurnIn_Component.h"
#include "imaging/cpu/ColorspaceConversion_SoftwareComponent.h"
#include "imaging/cpu/ImageSource_Software_K7Q_Component.h"
#include "imaging/cpu/Pad_Component.h"
#include "imaging/cpu/PixelTypeConvert_ToBgr8_Component.h"
#include "imaging/cpu/PixelTypeConvert_ToBgra8_Component.h"
#include "imaging/cpu/PixelTypeConvert_ToR210_Component.h"
#include "imaging/cpu/PixelTypeConvert_ToRgb10_Component.h"
#include "imaging/cpu/PixelTypeConvert_ToRgb16_Component.h"
#include "imaging/cpu/PixelTypeConvert_ToRgb8_Component.h"
#include "imaging/cpu/PixelTypeConvert_ToRgba16Swapped_Component.h"
#include "imaging/cpu/PixelTypeConvert_ToRgba16_Component.h"
#include "imaging/cpu/PixelTypeConvert_ToUYUV_Component.h"
#include "imaging/cpu/PixelTypeConvert_Tov210_Component.h"
#include "imaging/cpu/PixelTypeConvert_Toy420_Component.h"
#include "imaging/cpu/Resize_SoftwareComponent.h"
#include "imaging/cpu/RestrictedRange_Component.h"
#include "imaging/cpu/SoftClampEXR_SoftwareComponent.h"
#include "imaging/cpu/Watermark_Component.h"
#include "imaging/cpu/blit/BurnIn_Settings.h"
#include "imaging/cpu/blit/Watermark_Settings.h"
#include "imaging/metal/MetalComponent.h"
#include "imaging/metal/MetalTransferComponent.h"
#include "imaging/metal/components/ColorspaceConversion_MetalComponent.h"
#include "imaging/metal/components/MetalBurnIn_Component.h"
#include "imaging/metal/components/MetalWatermark_Component.h"
#include "imaging/metal/components/Pad_MetalComponent.h"
#include "imaging/metal/components/Resize_MetalComponent.h"
#include "imaging/metal/components/RestrictedRange_MetalComponent.h"
#include "imaging/opencl/ColorspaceConversion_OpenCLComponent.h"
#include "imaging/opencl/OCLBurnIn_Component.h"
#include "imaging/opencl/OCLWatermark_Component.h"
#include "imaging/opencl/OpenCLTransferComponent.h"
#include "imaging/opencl/Pad_OCLComponent.h"
#include "imaging/opencl/Resize_OCLComponent.h"
#include "imaging/opencl/RestrictedRange_OCLComponent.h"

#include <boost/make_shared.hpp>

#include <algorithm>
#include <cstring>

namespace TIMELINE {

// Named apart, as the sources of a module compile in batches.
namespace decode_graph_stages {

using namespace ZarnImageProcessing;
typedef DecodeGraph::NodePtr NodePtr;
typedef boost::shared_ptr<Component> ComponentPtr;

// Where the stages added below the clip's own graph run. It is settled for each clip leaf, so one
// request can mix devices.
enum class Device
{
    Cpu,
    OpenCL,
    Metal
};

// OpenCL wins when both GPU flags are set, and cpuOnly overrides either of them.
Device stageDevice(TOVA::FrameContext const& request)
{
    if (request.useOpenCL && !request.cpuOnly())
        return Device::OpenCL;
    if (request.useMetal && !request.cpuOnly())
        return Device::Metal;
    return Device::Cpu;
}

bool handsDeviceImage(GraphNode const& node)
{
    // Only the first component of the node is looked at, and a node without components counts as
    // handing a host image.
    return !node.components.empty() &&
           boost::dynamic_pointer_cast<MetalComponent>(node.components.front()) != nullptr;
}

// Adds a node holding `component` below `parent` and answers it.
NodePtr addStage(NodePtr const& parent, ComponentPtr const& component)
{
    // Answering the new node lets a caller grow a chain with trunk = addStage(trunk, ...). Calling
    // it twice with the same parent makes two sibling branches instead, which is how the outputs
    // part from the trunk.
    auto node = boost::make_shared<GraphNode>();
    node->addComponent(component);
    parent->addChild(node);
    return node;
}

// The three forms of one stage; each builds and sets up its component.
template <typename Cpu, typename Ocl, typename Mtl>
ComponentPtr deviceComponent(Device device, TOVA::Context* context, Cpu const& cpu, Ocl const& ocl,
                             Mtl const& metal)
{
    // Only the builder for the chosen device runs, so the context of a device that is not used is
    // never passed on. The CPU case leaves the switch and shares the final return, so every path
    // answers a component.
    switch (device) {
    case Device::OpenCL:
        return ocl(context->imageProcessingContext, context->openCLContext);
    case Device::Metal:
        return metal(context->imageProcessingContext, context->metalContext);
    case Device::Cpu:
        break;
    }
    return cpu(context->imageProcessingContext);
}

// The cache key holds every value that changes an output, whole: two different outputs never share a
// cached frame.
class KeyBytes
{
public:
    // Appends the value's bytes as they lie in memory, without a type or a separator. Fields must
    // therefore be added in a fixed order and with a fixed width. A struct with padding would
    // bring in bytes of no defined value, so structs are added member by member.
    template <typename T> void add(T value)
    {
        static_assert(std::is_trivially_copyable<T>::value, "plain values only");
        char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        m_bytes.append(bytes, int(sizeof(T)));
    }
    void addText(std::string const& text)
    {
        // The length in front keeps neighbouring texts apart: without it "ab" followed by "c" and
        // "a" followed by "bc" would give the same bytes.
        add(std::uint64_t(text.size()));
        m_bytes.append(text.data(), int(text.size()));
    }
    // Adds no length, so the caller must make sure that the text's extent follows from the rest of
    // the key.
    void addRaw(std::string const& text) { m_bytes.append(text.data(), int(text.size())); }
    void addColor(Blit::BlitColor const& color)
    {
        add(color.a);
        add(color.r);
        add(color.g);
        add(color.b);
    }
    QByteArray const& bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

void addOverlaysToKey(KeyBytes& key, TimelineOverlays const& overlays)
{
    // The presence flag comes first, so a missing overlay differs from one whose settings are all
    // zero or empty. A setting that changes the drawn overlay must be added below, otherwise a
    // cached frame would be shown with the old overlay after that setting changes.
    key.add(bool(overlays.burnInSettings));
    if (auto const* b = overlays.burnInSettings.get()) {
        key.addText(b->bottomLeftText);
        key.addText(b->bottomRightText);
        key.addText(b->topLeftText);
        key.addText(b->topRightText);
        key.add(b->font);
        key.add(b->displayMode);
        key.add(b->displayFrameCount);
        // The current frame is part of the key, so the same picture drawn with another counter
        // value is cached apart.
        key.add(b->currentFrame);
        key.add(b->firstFrame);
        key.add(b->lastFrame);
        key.addColor(b->boxColor);
        key.addColor(b->textColor);
        key.add(b->location);
        key.add(b->height);
    }
    key.add(bool(overlays.watermarkSettings));
    if (auto const* w = overlays.watermarkSettings.get()) {
        key.addText(w->text);
        key.add(w->font);
        key.addColor(w->bandColor);
        key.addColor(w->textColor);
        key.add(w->locationY);
        key.add(w->height);
        key.add(w->locationX);
    }
}

void collectLeaves(NodePtr const& root, std::vector<NodePtr>& leaves)
{
    // An explicit stack replaces recursion. The root must not be null; when it has no children it
    // is itself the only leaf.
    std::vector<NodePtr> stack{root};
    while (!stack.empty()) {
        NodePtr const node = stack.back();
        stack.pop_back();
        if (node->children.empty()) {
            // A node that hangs below two parents is reached twice, but it may be listed only
            // once, or its stages would be added twice.
            if (std::find(leaves.begin(), leaves.end(), node) == leaves.end())
                leaves.push_back(node);
            continue;
        }
        // Pushed in reverse, the first child is popped first, so leaves come out from left to
        // right.
        for (auto it = node->children.rbegin(); it != node->children.rend(); ++it)
            stack.push_back(*it);
    }
}

pixel::ColorSpace clipColorSpace(boost::shared_ptr<TOVA::Clip> const& clip, std::uint64_t frame)
{
    // The clip's metadata names its gamut and gamma as text for the given frame, and the lookups
    // turn these names into values.
    pixel::ColorSpace space;
    space.gamut =
        pixel::getGamut(MetadataStringBuilder::expandString2("|image color space|", clip, frame, 0, 0));
    space.gamma =
        pixel::getGamma(MetadataStringBuilder::expandString2("|image gamma space|", clip, frame, 0, 0));
    return space;
}

template <typename Converter> ComponentPtr converter(Context* processing)
{
    return boost::make_shared<Converter>(processing);
}

bool isHistogramNode(GraphNode const& node)
{
    if (node.components.empty())
        return false;
    // Only the first component's class id is compared, and that component must not be null. A
    // histogram that sat later in a node would not be recognised.
    std::string const id = node.components.front()->classId();
    return id == "com.zarn.Histogram_OpenCLComponent" || id == "com.zarn.Histogram_CudaComponent" ||
           id == "com.zarn.Histogram_MetalComponent" || id == "com.zarn.Histogram_SoftwareComponent";
}

NodePtr findNode(NodePtr const& root, std::string const& classId)
{
    // Answers the first match in depth-first order, parents before children and left before right.
    // Every component of a node is tested and null ones are skipped; a null root or no match gives
    // an empty pointer.
    if (!root)
        return {};
    std::vector<NodePtr> stack{root};
    while (!stack.empty()) {
        NodePtr const node = stack.back();
        stack.pop_back();
        for (auto const& component : node->components)
            if (component && component->classId() == classId)
                return node;
        for (auto it = node->children.rbegin(); it != node->children.rend(); ++it)
            stack.push_back(*it);
    }
    return {};
}

// The raw clip's decode source when it is all of the clip's graph, else null.
boost::shared_ptr<ImageSource_Software_K7Q_Component> loneRawSource(NodePtr const& root)
{
    // The graph must be a single node with a single component. A child or a second component would
    // mean that something else also uses or changes the decoded picture.
    if (!root || root->components.size() != 1 || !root->children.empty())
        return {};
    return boost::dynamic_pointer_cast<ImageSource_Software_K7Q_Component>(root->components.front());
}

NodePtr addFinalPixelConversions(Context* processing, PixelType pixelType, NodePtr const& node)
{
    ComponentPtr component;
    // The constant names and the converter names do not pair up by sight: PixelType_BGRA takes the
    // Rgb8 converter, while PixelType_BRA8 takes the Bgra8 one. Follow the cases, not the
    // spelling, when adding a format.
    switch (std::uint32_t(pixelType)) {
    case PixelType_RB6I:
        component = converter<PixelTypeConvert_ToRgb16_Component>(processing);
        break;
    case PixelType_BGRA:
        component = converter<PixelTypeConvert_ToRgb8_Component>(processing);
        break;
    case PixelType_BRA8:
        component = converter<PixelTypeConvert_ToBgra8_Component>(processing);
        break;
    case PixelType_BGR8:
        component = converter<PixelTypeConvert_ToBgr8_Component>(processing);
        break;
    case PixelType_ARGB:
        component = converter<PixelTypeConvert_ToRgba16Swapped_Component>(processing);
        break;
    case PixelType_RGBA:
        component = converter<PixelTypeConvert_ToRgba16_Component>(processing);
        break;
    case PixelType_DP0B:
        component = converter<PixelTypeConvert_ToRgb10_Component>(processing);
        break;
    case PixelType_r210:
        component = converter<PixelTypeConvert_ToR210_Component>(processing);
        break;
    case PixelType_v210:
        component = converter<PixelTypeConvert_Tov210_Component>(processing);
        break;
    case PixelType_422I:
        component = converter<PixelTypeConvert_ToUYUV_Component>(processing);
        break;
    case PixelType_420P:
        component = converter<PixelTypeConvert_Toy420_Component>(processing);
        break;
    default:
        // A type without a case, such as PixelType_RBHF, needs no conversion stage. The caller
        // gets its own node back, so the result is not always a new node.
        return node;
    }
    return addStage(node, component);
}

NodePtr createDecodeGraph(TOVA::Context* context, TOVA::FrameContext const& request,
                          boost::shared_ptr<TOVA::Clip> const& clip, TimelineOverlays const& overlays,
                          std::uint64_t& outputWidth, std::uint64_t& outputHeight,
                          std::vector<LeafAndFrameKey>& leaves)
{
    // Entry i belongs to request.outputs[i] from here on, and histogram entries are appended after
    // these. On an early return the entries are there but hold no leaf.
    leaves.assign(request.outputs.size(), LeafAndFrameKey());
    if (!context || !clip)
        return {};

    std::string clipKey;
    unsigned long sourceWidth = 0, sourceHeight = 0;
    // The clip builds its part first, because it also fills in the clip key and the source size
    // that the steps below depend on.
    NodePtr const root = clip->createDecodeGraph(context, request, clipKey, sourceWidth, sourceHeight);
    if (!root)
        return {};

    PixelType const decodePixelType = request.decodePixelType();
    // These values hold for every output, so they are gathered once and copied into each output's
    // key. A new request option that alters the picture belongs here, or frames made with and
    // without it would share a key.
    KeyBytes common;
    common.add(request.frame);
    common.add(std::int32_t(request.mode));
    common.add(std::int32_t(request.export3dMode));
    common.add(std::uint32_t(decodePixelType));
    common.add(request.smpteRestricted());
    common.add(request.fit());
    common.add(std::int32_t(request.resizeFilter));
    common.add(request.ppp);
    common.add(request.borderlessResize);
    common.add(request.softClamp);
    common.add(request.colourSpaceConversion);
    addOverlaysToKey(common, overlays);
    // The clip key carries no length of its own. It stays unambiguous because the parts before it
    // mark their own ends and each output appends the same fixed-size fields after it.
    common.addRaw(clipKey);

    // All outputs share one fitted trunk, so it takes the largest width and the largest height
    // asked for. Outputs of 1920x1080 and 1280x720 give 1920x1080, and outputs of 1920x800 and
    // 1280x1080 give 1920x1080 as well.
    std::uint64_t requestedWidth = 0, requestedHeight = 0;
    for (std::size_t i = 0; i < request.outputs.size(); ++i) {
        TOVA::OutputRequest const& out = request.outputs[i];
        // Starts from a copy, so one output's values do not leak into the next output's key.
        KeyBytes key = common;
        key.add(std::uint32_t(out.decodePixelType));
        key.add(out.deviceResident);
        key.add(out.width);
        key.add(out.height);
        key.add(std::int32_t(out.targetColorSpace.gamut));
        key.add(std::int32_t(out.targetColorSpace.gamma));
        key.add(out.overrideOutput);
        key.add(std::int32_t(out.colorSpace));
        key.add(std::int32_t(out.gammaCurve));
        key.add(std::int32_t(out.midGreyPercent));
        key.add(std::int32_t(out.hdrPeakNits));
        leaves[i].pixelType = out.decodePixelType;
        // The clip's transient id and the frame number stand beside the bytes, so equal settings
        // on two clips with different ids still give different keys.
        leaves[i].key = TOVA::FrameKey(std::uint64_t(clip->getTransientId()), request.frame, 0, key.bytes());
        requestedWidth = std::max(requestedWidth, out.width);
        requestedHeight = std::max(requestedHeight, out.height);
    }

    // Zero means that no output named this side, and the source's side is used. The sides are
    // settled apart: a request for width 1920 alone from a 4096x2160 source gives 1920x2160.
    outputWidth = requestedWidth ? requestedWidth : std::uint64_t(sourceWidth);
    outputHeight = requestedHeight ? requestedHeight : std::uint64_t(sourceHeight);
    // A pad only adds borders, so it serves only a target at least the source's size both ways.
    bool const pad = (outputWidth == sourceWidth || outputHeight == sourceHeight) &&
                     outputWidth >= sourceWidth && outputHeight >= sourceHeight;

    Device const requestDevice = stageDevice(request);
    bool const metalRequest = requestDevice == Device::Metal;
    Context* const processing = context->imageProcessingContext;
    std::vector<NodePtr> clipLeaves;
    // The leaves are listed before any stage is added. Collected later, the list would contain the
    // new stages instead of the ends of the clip's own graph.
    collectLeaves(root, clipLeaves);
    for (NodePtr const& clipLeaf : clipLeaves) {
        // A histogram yields no picture, so it gets no further stages. Its entry goes behind the
        // output entries and keeps a default key and pixel type.
        if (isHistogramNode(*clipLeaf)) {
            LeafAndFrameKey histogram;
            histogram.leaf = clipLeaf;
            leaves.push_back(histogram);
            continue;
        }
        NodePtr trunk = clipLeaf;
        // Metal components take only device images: a clip leaf that hands a host image is followed
        // on the CPU.
        Device const device = metalRequest && !handsDeviceImage(*clipLeaf) ? Device::Cpu : requestDevice;
        // Without fitting the picture keeps the size that the clip's graph delivers, and the trunk
        // goes straight to the overlays.
        if (request.fit()) {
            // A 2048x858 source for a 2048x1080 target is padded, since the widths agree and the
            // height only grows. A 1920x1080 source for 3840x2160 is resized, because neither side
            // agrees, and so is 1920x800 for 1280x800, because the width shrinks.
            if (pad) {
                Pad_Component_Settings settings;
                settings.width = requestedWidth;
                settings.height = requestedHeight;
                trunk = addStage(trunk, deviceComponent(
                                            device, context,
                                            [&](Context* p) {
                                                auto c = boost::make_shared<Pad_Component>(p);
                                                c->setup(settings);
                                                return ComponentPtr(c);
                                            },
                                            [&](Context* p, OpenCL::Context* cl) {
                                                auto c = boost::make_shared<Pad_OCLComponent>(p, cl);
                                                c->setup(false, decodePixelType, settings);
                                                return ComponentPtr(c);
                                            },
                                            [&](Context* p, Metal::Context* mtl) {
                                                auto c = boost::make_shared<Pad_MetalComponent>(p, mtl);
                                                c->setup(false, decodePixelType, settings);
                                                return ComponentPtr(c);
                                            }));
            } else {
                // A clip may have no framing settings, and fit type 0 then stands in for its
                // choice. The final mode also depends on the source and target sizes.
                auto const framing = clip->getFramingSettings();
                int fitValue = Effect::fitModeShowingWhole(
                    framing ? framing->getFitType() : 0, std::int64_t(sourceWidth),
                    std::int64_t(sourceHeight), std::int64_t(outputWidth), std::int64_t(outputHeight));
                // Comes after the framing choice and so overrides it for this kind of clip in a 3D
                // export.
                if (request.export3dMode != 0 && clip->getClipType() == 3)
                    fitValue = 1;
                Resize_Component_NEW::Settings settings;
                settings.width = outputWidth;
                settings.height = outputHeight;
                settings.sourceWidth = std::int32_t(sourceWidth);
                settings.sourceHeight = std::int32_t(sourceHeight);
                settings.clipSourceWidth = std::int32_t(sourceWidth);
                settings.clipSourceHeight = std::int32_t(sourceHeight);
                // The crop spans the whole source, so this stage scales the full picture and the
                // fit mode alone decides how it sits in the target.
                settings.cropX = 0;
                settings.cropY = 0;
                settings.cropWidth = std::int32_t(sourceWidth);
                settings.cropHeight = std::int32_t(sourceHeight);
                settings.filter = request.resizeFilter;
                settings.fitMode = fitValue;
                settings.PPPEnabled = request.ppp;
                settings.borderlessResize = request.borderlessResize;
                // The four pairs are the target size, the source size, the crop origin and the
                // crop size, in that order.
                Logger::Instance().log(
                    11,
                    "Resize: (%d,%d), (%d,%d), (%d,%d), (%d,%d), mode=%d, filter=%d, fit=%d, "
                    "ppp=%d borderlessResize=%d",
                    int(outputWidth), int(outputHeight), int(sourceWidth), int(sourceHeight), 0, 0,
                    int(sourceWidth), int(sourceHeight), request.mode, request.resizeFilter, fitValue,
                    int(request.ppp), int(request.borderlessResize));
                // The GPU forms are also told the decode pixel type, while the CPU form works from
                // the settings alone.
                trunk = addStage(trunk, deviceComponent(
                                            device, context,
                                            [&](Context* p) {
                                                auto c = boost::make_shared<Resize_SoftwareComponent>(p);
                                                c->setup(settings);
                                                return ComponentPtr(c);
                                            },
                                            [&](Context* p, OpenCL::Context* cl) {
                                                auto c = boost::make_shared<Resize_OCLComponent>(p, cl);
                                                c->setup(false, decodePixelType, settings);
                                                return ComponentPtr(c);
                                            },
                                            [&](Context* p, Metal::Context* mtl) {
                                                auto c = boost::make_shared<Resize_MetalComponent>(p, mtl);
                                                c->setup(false, decodePixelType, settings);
                                                return ComponentPtr(c);
                                            }));
            }
        }

        // Burn-in follows the fitting, so its text is drawn at the target size and is not scaled
        // with the picture. It comes before range restriction and colour conversion, so those
        // treat the text like the rest of the picture.
        if (auto const burnIn = overlays.burnInSettings) {
            trunk = addStage(trunk, deviceComponent(
                                        device, context,
                                        [&](Context* p) {
                                            auto c = boost::make_shared<BurnIn_Component>(p);
                                            c->setup(*burnIn);
                                            return ComponentPtr(c);
                                        },
                                        [&](Context* p, OpenCL::Context* cl) {
                                            auto c = boost::make_shared<OCLBurnIn_Component>(p, cl);
                                            c->setup(*burnIn);
                                            return ComponentPtr(c);
                                        },
                                        [&](Context* p, Metal::Context* mtl) {
                                            auto c = boost::make_shared<MetalBurnIn_Component>(p, mtl);
                                            c->setup(*burnIn);
                                            return ComponentPtr(c);
                                        }));
        }
        // Added below the burn-in, so the watermark is drawn over it where the two overlap. Both
        // overlays belong to the trunk and therefore appear in every output.
        if (auto const watermark = overlays.watermarkSettings) {
            trunk = addStage(trunk, deviceComponent(
                                        device, context,
                                        [&](Context* p) {
                                            auto c = boost::make_shared<Watermark_Component>(p);
                                            c->setup(*watermark);
                                            return ComponentPtr(c);
                                        },
                                        [&](Context* p, OpenCL::Context* cl) {
                                            auto c = boost::make_shared<OCLWatermark_Component>(p, cl);
                                            c->setup(*watermark);
                                            return ComponentPtr(c);
                                        },
                                        [&](Context* p, Metal::Context* mtl) {
                                            auto c = boost::make_shared<MetalWatermark_Component>(p, mtl);
                                            c->setup(*watermark);
                                            return ComponentPtr(c);
                                        }));
        }
        // The GPU legal-range component also serves as the soft clamp of half-float outputs.
        auto const restrictedRange = [&](Device d) {
            // Each call builds a new component, so the trunk and several outputs can each have
            // their own. The CPU form has no setup call, while the GPU forms are given the decode
            // pixel type.
            return deviceComponent(
                d, context,
                [&](Context* p) { return ComponentPtr(boost::make_shared<RestrictedRange_Component>(p)); },
                [&](Context* p, OpenCL::Context* cl) {
                    auto c = boost::make_shared<RestrictedRange_OCLComponent>(p, cl);
                    c->setup(false, decodePixelType);
                    return ComponentPtr(c);
                },
                [&](Context* p, Metal::Context* mtl) {
                    auto c = boost::make_shared<RestrictedRange_MetalComponent>(p, mtl);
                    c->setup(false, decodePixelType);
                    return ComponentPtr(c);
                });
        };
        // Placed on the trunk after the overlays, so the restriction also covers their pixels and
        // applies to every output.
        if (request.smpteRestricted())
            trunk = addStage(trunk, restrictedRange(device));

        // The metadata is expanded only when a conversion will use it. The default value in the
        // other case is never read, since the conversion stage below depends on the same flag.
        pixel::ColorSpace const sourceSpace =
            request.colourSpaceConversion ? clipColorSpace(clip, request.frame) : pixel::ColorSpace();
        for (std::size_t i = 0; i < request.outputs.size(); ++i) {
            TOVA::OutputRequest const& out = request.outputs[i];
            // Each output starts again from the trunk, so stages added for one output do not reach
            // the others.
            NodePtr chain = trunk;
            bool const halfFloat =
                out.decodePixelType == PixelType_RBHF || out.decodePixelType == PixelType_RBHA;
            // Only half-float outputs are clamped, and each on its own branch, so an integer
            // output of the same request is left alone.
            if (halfFloat && request.softClamp) {
                // The CPU has a clamp component of its own; on a GPU the legal-range component
                // does this work.
                if (device == Device::Cpu) {
                    auto c = boost::make_shared<SoftClampEXR_SoftwareComponent>(processing);
                    c->setup();
                    chain = addStage(chain, c);
                } else {
                    chain = addStage(chain, restrictedRange(device));
                }
            }
            if (request.colourSpaceConversion) {
                // The target belongs to the output, which is why the conversion sits on the branch
                // and not on the trunk. One request can thus deliver the same frame in two colour
                // spaces.
                pixel::ColorSpace const target = out.targetColorSpace;
                chain = addStage(
                    chain, deviceComponent(
                               device, context,
                               [&](Context* p) {
                                   auto c = boost::make_shared<ColorspaceConversion_SoftwareComponent>(p);
                                   c->setup(decodePixelType, sourceSpace, target);
                                   return ComponentPtr(c);
                               },
                               [&](Context* p, OpenCL::Context* cl) {
                                   auto c = boost::make_shared<ColorspaceConversion_OpenCLComponent>(p, cl);
                                   c->setup(sourceSpace, target);
                                   return ComponentPtr(c);
                               },
                               [&](Context* p, Metal::Context* mtl) {
                                   auto c = boost::make_shared<ColorspaceConversion_MetalComponent>(p, mtl);
                                   c->setup(sourceSpace, target);
                                   return ComponentPtr(c);
                               }));
            }
            // The pixel conversions at the end of the chain are CPU components built without a GPU
            // context, so the transfer has to come before them. A CPU chain already holds a host
            // image and needs no such stage.
            if (device == Device::OpenCL) {
                auto c = boost::make_shared<OpenCLTransferComponent>(processing, context->openCLContext);
                c->setup(true, out.decodePixelType);
                chain = addStage(chain, c);
            } else if (device == Device::Metal) {
                auto c = boost::make_shared<MetalTransferComponent>(processing, context->metalContext);
                // The flag is the inverse of deviceResident, so an output that asks to stay on the
                // device is set up differently from one that does not. The OpenCL branch passes
                // true whatever the output asks for.
                c->setup(!out.deviceResident, out.decodePixelType);
                c->convertResults = true;
                chain = addStage(chain, c);
            }
            // A raw frame that reaches an 8-bit BGRA output untouched is written so by the library, and
            // the final conversion hands it on.
            if (chain == root && request.outputs.size() == 1 && out.decodePixelType == PixelType_BRA8)
                if (auto const source = loneRawSource(root))
                    source->developAsBgra();
            // The end of the chain becomes the leaf of output i, even when nothing was added to
            // it. Two half-float outputs on the CPU without clamp or conversion thus both point to
            // the trunk node and share its result.
            leaves[i].leaf = addFinalPixelConversions(processing, out.decodePixelType, chain);
        }
    }
    // The stages hang below the clip's root, so the root alone leads to the whole graph.
    return root;
}

} // namespace decode_graph_stages

int DecodeGraph::resizeFitValue(int fitType)
{
    // Maps the fit type without regard to picture sizes, unlike the resize stage above, which also
    // weighs source against target.
    return Effect::fitModeForFitType(fitType);
}

bool DecodeGraph::isHistogramNode(ZarnImageProcessing::GraphNode const& node)
{
    // The namespace has to be spelled out: the bare name would find this member first and call
    // itself without end. The same holds for the forwarding members below that share a name with
    // their function.
    return decode_graph_stages::isHistogramNode(node);
}

DecodeGraph::NodePtr DecodeGraph::findNode(NodePtr const& root, std::string const& classId)
{
    return decode_graph_stages::findNode(root, classId);
}

DecodeGraph::NodePtr DecodeGraph::addFinalPixelConversions(ZarnImageProcessing::Context* processing,
                                                           ZarnImageProcessing::PixelType pixelType,
                                                           NodePtr const& node)
{
    return decode_graph_stages::addFinalPixelConversions(processing, pixelType, node);
}

DecodeGraph::NodePtr DecodeGraph::createDecodeGraph(TOVA::Context* context, TOVA::FrameContext const& request,
                                                    boost::shared_ptr<TOVA::Clip> const& clip,
                                                    TimelineOverlays const& overlays,
                                                    std::uint64_t& outputWidth, std::uint64_t& outputHeight,
                                                    std::vector<LeafAndFrameKey>& leaves)
{
    return decode_graph_stages::createDecodeGraph(context, request, clip, overlays, outputWidth, outputHeight,
                                                  leaves);
}

boost::shared_ptr<TOVA::TovaZarnImage> BoundImage::take()
{
    // The swap under the lock empties the member, so of several callers only the first gets the
    // image and later ones get an empty pointer.
    std::lock_guard<std::mutex> lock(m_mutex);
    boost::shared_ptr<TOVA::TovaZarnImage> image;
    image.swap(m_image);
    return image;
}

void onGraphProcessed(boost::shared_ptr<BoundImage> const& bound, CLIP::frame_t const&,
                      boost::weak_ptr<ZarnImageProcessing::GraphNode> const& root,
                      AsyncOperation::State state)
{
    // An empty binding, or an image that was already taken, means there is nobody left to tell, so
    // the call ends quietly.
    if (!bound)
        return;
    // Taking the image before reporting means that a second notification finds nothing, and
    // endAsync runs at most once for each bound image.
    auto const image = bound->take();
    if (!image)
        return;
    // The root is held weakly, so the graph may be gone by now. A failure text is looked up only
    // for an aborted run whose graph still exists; in other cases the text stays empty.
    std::string const why =
        state == AsyncOperation::Aborted && root.lock() ? root.lock()->failure() : std::string();
    // Only the Finished state counts as success. Without a failure text the state's name is passed
    // on, so the image gets a message either way.
    image->endAsync(state == AsyncOperation::Finished,
                    why.empty() ? QString::fromLatin1(AsyncOperation::stateName(state))
                                : QString::fromLocal8Bit(why.c_str()));
}

} // namespace TIMELINE

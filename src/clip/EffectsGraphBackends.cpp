// The three back ends of the effect-graph builder and the clip's builder members that use them.
#include "clip/EffectsGraphBuilder.h"

#include "frames/Context.h"
#include "imaging/core/DemosaicCache.h"
#include "imaging/cpu/Alchemy_SoftwareComponent.h"
#include "imaging/cpu/CDL_Component.h"
#include "imaging/cpu/Clarity_SoftwareComponent.h"
#include "imaging/cpu/FilmGrain_SoftwareComponent.h"
#include "imaging/cpu/HighPass_SoftwareComponent.h"
#include "imaging/cpu/Histogram_SoftwareComponent.h"
#include "imaging/cpu/LUT1D_Component.h"
#include "imaging/cpu/LUT3D_Component.h"
#include "imaging/cpu/Levels_SoftwareComponent.h"
#include "imaging/cpu/Saturation_SoftwareComponent.h"
#include "imaging/cpu/Skin_SoftwareComponent.h"
#include "imaging/cpu/Transfer_Component.h"
#include "imaging/cpu/UnsharpMask_SoftwareComponent.h"
#include "imaging/metal/MetalTransferComponent.h"
#include "imaging/metal/components/Alchemy_MetalComponent.h"
#include "imaging/metal/components/CDL_MetalComponent.h"
#include "imaging/metal/components/Clarity_MetalComponent.h"
#include "imaging/metal/components/FilmGrain_MetalComponent.h"
#include "imaging/metal/components/HighPass_MetalComponent.h"
#include "imaging/metal/components/Histogram_MetalComponent.h"
#include "imaging/metal/components/LUT1D_MetalComponent.h"
#include "imaging/metal/components/LUT3D_MetalComponent.h"
#include "imaging/metal/components/Levels_MetalComponent.h"
#include "imaging/metal/components/Saturation_MetalComponent.h"
#include "imaging/metal/components/Skin_MetalComponent.h"
#include "imaging/metal/components/UnsharpMask_MetalComponent.h"
#include "imaging/opencl/Alchemy_OCLComponent.h"
#include "imaging/opencl/CDL_OCLComponent.h"
#include "imaging/opencl/Clarity_OCLComponent.h"
#include "imaging/opencl/FilmGrain_OCLComponent.h"
#include "imaging/opencl/HighPass_OCLComponent.h"
#include "imaging/opencl/Histogram_OCLComponent.h"
#include "imaging/opencl/LUT1D_OCLComponent.h"
#include "imaging/opencl/LUT3D_OCLComponent.h"
#include "imaging/opencl/Levels_OCLComponent.h"
#include "imaging/opencl/OpenCLTransferComponent.h"
#include "imaging/opencl/Saturation_OCLComponent.h"
#include "imaging/opencl/Skin_OCLComponent.h"
#include "imaging/opencl/UnsharpMask_OCLComponent.h"

namespace TOVA {

namespace {

using namespace ZarnImageProcessing;
// Named apart from TOVA::Context, the wider context that carries this one as its
// imageProcessingContext member.
typedef ZarnImageProcessing::Context ProcessingContext;
typedef EffectsGraphBackend::ComponentPtr ComponentPtr;
typedef EffectsGraphBackend::Triple Triple;

// The GPU back ends: every component is made from the two contexts and set up with the device-to-host
// flag off and the processing pixel type in front of its values.
template <typename GpuContext, typename Names> class GpuBackend : public EffectsGraphBackend
{
public:
    // Both contexts are kept as plain pointers without ownership, so they must outlive the
    // backend. Either can be null, since the clip members below pass null on when they are given
    // no context.
    GpuBackend(ProcessingContext* processing, GpuContext* gpu, PixelType pixelType)
        : m_processing(processing), m_gpu(gpu), m_pixelType(pixelType)
    {
    }

    ProcessingContext* processingContext() const override { return m_processing; }
    // The builder hands this answer to the LUT loaders, so the tables are requested for the same
    // kind of back end that will apply them.
    bool isGpu() const override { return true; }
    // When true, the builder appends a saturation node even for the neutral factor 1.0; otherwise
    // that factor adds no node.
    bool alwaysBuildsSaturation() const override { return Names::alwaysSaturation; }

    // Like most makers here, this goes through make, so a strength of 0.5 reaches the component as
    // setup(false, m_pixelType, 0.5). The builder has already dropped neutral strengths of 0.
    ComponentPtr alchemy(float strength) override { return make<typename Names::Alchemy>(strength); }
    ComponentPtr clarity(float amount) override { return make<typename Names::Clarity>(amount); }
    ComponentPtr skin(float amount) override { return make<typename Names::Skin>(amount); }
    ComponentPtr saturation(float factor) override { return make<typename Names::Saturation>(factor); }
    ComponentPtr unsharpMask(float amount, float radius, float threshold) override
    {
        return make<typename Names::UnsharpMask>(amount, radius, threshold);
    }
    ComponentPtr filmGrain(PlxFrameData const& frame, float size, float strength, float chroma,
                           float softness, float shadow, float highlight) override
    {
        // The frame number and size lead the values. The casts matter because make deduces its
        // parameter types from the arguments, so they fix what setup receives. The builder asks
        // for grain just on full renders with a strength above 0.
        return make<typename Names::FilmGrain>(int(frame.frame), int(frame.width), int(frame.height), size,
                                               strength, chroma, softness, shadow, highlight);
    }
    ComponentPtr highPass(float radius) override { return make<typename Names::HighPass>(radius); }
    ComponentPtr histogram() override
    {
        // Made by hand because setup takes a single flag here, switched on, and no pixel type,
        // which make would always pass. The builder hangs the result as a leaf beside the line, so
        // nothing downstream depends on it.
        boost::shared_ptr<typename Names::Histogram> component(
            new typename Names::Histogram(m_processing, m_gpu));
        component->setup(true);
        return component;
    }
    // Output range comes before input range and gamma last, unlike the effect's own list of input
    // black, gamma, input white, output black, output white. A levels_red list of 10, 1.2, 240, 0,
    // 255 arrives as levels(1, 0, 255, 10, 240, 1.2). The mask is a bit set: 1 red, 2 green, 4
    // blue, 7 all three.
    ComponentPtr levels(int mask, float outBlack, float outWhite, float inBlack, float inWhite,
                        float gamma) override
    {
        return make<typename Names::Levels>(mask, outBlack, outWhite, inBlack, inWhite, gamma);
    }
    ComponentPtr passThrough() override
    {
        // Gets no setup call. The builder uses it for a Levels effect whose entries are all
        // neutral, and as a head when a leaf has no node to hang on.
        return ComponentPtr(new typename Names::Transfer(m_processing, m_gpu));
    }
    // The table is untyped because its form depends on the back end; it has to come from a load
    // made with this backend's isGpu answer.
    ComponentPtr lut3d(boost::shared_ptr<void> const& table, unsigned long edgeLength) override
    {
        return make<typename Names::Lut3D>(table, edgeLength);
    }
    void resetLut3d(ComponentPtr const& component, boost::shared_ptr<void> const& table,
                    unsigned long edgeLength) override
    {
        // Setting the component up again swaps the table inside its existing node, so a run of 3D
        // LUTs stays one node. Two adjacent LUTs, the first with edge 33, give lut3d(first, 33)
        // and then resetLut3d(component, combined, 32). A null component or one of another type is
        // left untouched.
        if (auto lut = boost::dynamic_pointer_cast<typename Names::Lut3D>(component))
            lut->setup(false, m_pixelType, table, edgeLength);
    }
    ComponentPtr cdl(Triple const& slope, Triple const& offset, Triple const& power,
                     float saturation) override
    {
        return make<typename Names::Cdl>(slope, offset, power, saturation);
    }
    ComponentPtr lut1d(boost::shared_ptr<LUT1DCacheStore> const& table) override
    {
        // The builder gets here just after a load that reported no error and filled the store, so
        // the table is not null.
        return make<typename Names::Lut1D>(table);
    }

private:
    template <typename T, typename... Values> ComponentPtr make(Values const&... values)
    {
        // Held by its concrete type until setup has run, because the setup parameters differ from
        // component to component; the return converts it to the common pointer.
        boost::shared_ptr<T> component(new T(m_processing, m_gpu));
        component->setup(false, m_pixelType, values...);
        return component;
    }

    ProcessingContext* m_processing;
    GpuContext* m_gpu;
    // Fixed for the backend's life, so the components that make sets up for one graph agree on the
    // pixel format.
    PixelType m_pixelType;
};

// A compile-time table that GpuBackend reads its component types from; no object of it is needed.
// A new GPU back end needs the same set of names, with components that accept the same constructor
// and setup arguments.
struct MetalNames
{
    // Metal gets a saturation node for each enabled, valid Saturation effect, also at factor 1.0.
    static constexpr bool alwaysSaturation = true;
    typedef Alchemy_MetalComponent Alchemy;
    typedef Clarity_MetalComponent Clarity;
    typedef Skin_MetalComponent Skin;
    typedef Saturation_MetalComponent Saturation;
    typedef UnsharpMask_MetalComponent UnsharpMask;
    typedef FilmGrain_MetalComponent FilmGrain;
    typedef HighPass_MetalComponent HighPass;
    typedef Histogram_MetalComponent Histogram;
    typedef Levels_MetalComponent Levels;
    typedef MetalTransferComponent Transfer;
    typedef LUT3D_MetalComponent Lut3D;
    typedef CDL_MetalComponent Cdl;
    typedef LUT1D_MetalComponent Lut1D;
};

// Mirrors the Metal table name for name, so both share the GpuBackend code and differ in component
// types and the saturation rule.
struct OpenCLNames
{
    // A factor of 1.0 adds no node here.
    static constexpr bool alwaysSaturation = false;
    typedef Alchemy_OCLComponent Alchemy;
    typedef Clarity_OCLComponent Clarity;
    typedef Skin_OCLComponent Skin;
    typedef Saturation_OCLComponent Saturation;
    typedef UnsharpMask_OCLComponent UnsharpMask;
    typedef FilmGrain_OCLComponent FilmGrain;
    typedef HighPass_OCLComponent HighPass;
    typedef Histogram_OCLComponent Histogram;
    typedef Levels_OCLComponent Levels;
    typedef OpenCLTransferComponent Transfer;
    typedef LUT3D_OCLComponent Lut3D;
    typedef CDL_OCLComponent Cdl;
    typedef LUT1D_OCLComponent Lut1D;
};

// The CPU back end: components take the image-processing context and their values alone.
class SoftwareBackend : public EffectsGraphBackend
{
public:
    // Takes no pixel type, since none is passed to the CPU components. The builder still receives
    // it separately for its own choices, such as skipping grain and high pass on half-float
    // frames.
    explicit SoftwareBackend(ProcessingContext* processing) : m_processing(processing) {}

    ProcessingContext* processingContext() const override { return m_processing; }
    // Makes the builder request LUT tables in the CPU form, which the components below are given.
    bool isGpu() const override { return false; }
    bool alwaysBuildsSaturation() const override { return false; }

    ComponentPtr alchemy(float strength) override { return make<Alchemy_SoftwareComponent>(strength); }
    ComponentPtr clarity(float amount) override { return make<Clarity_SoftwareComponent>(amount); }
    ComponentPtr skin(float amount) override { return make<Skin_SoftwareComponent>(amount); }
    ComponentPtr saturation(float factor) override { return make<Saturation_SoftwareComponent>(factor); }
    ComponentPtr unsharpMask(float amount, float radius, float threshold) override
    {
        return make<UnsharpMask_SoftwareComponent>(amount, radius, threshold);
    }
    ComponentPtr filmGrain(PlxFrameData const& frame, float size, float strength, float chroma,
                           float softness, float shadow, float highlight) override
    {
        // Same value order as on the GPU, without the leading flag and pixel type.
        return make<FilmGrain_SoftwareComponent>(int(frame.frame), int(frame.width), int(frame.height), size,
                                                 strength, chroma, softness, shadow, highlight);
    }
    ComponentPtr highPass(float radius) override { return make<HighPass_SoftwareComponent>(radius); }
    // With no values to pass, make ends up calling setup() without arguments, so this needs no
    // special case as the GPU version does.
    ComponentPtr histogram() override { return make<Histogram_SoftwareComponent>(); }
    ComponentPtr levels(int mask, float outBlack, float outWhite, float inBlack, float inWhite,
                        float gamma) override
    {
        return make<Levels_SoftwareComponent>(mask, outBlack, outWhite, inBlack, inWhite, gamma);
    }
    ComponentPtr passThrough() override { return ComponentPtr(new Transfer_Component(m_processing)); }
    ComponentPtr lut3d(boost::shared_ptr<void> const& table, unsigned long edgeLength) override
    {
        return make<LUT3D_Component>(table, edgeLength);
    }
    void resetLut3d(ComponentPtr const& component, boost::shared_ptr<void> const& table,
                    unsigned long edgeLength) override
    {
        // Replaces the table in place, as on the GPU, so the node already hung in the graph
        // applies the combined LUTs. The cast skips a null component or one of another type.
        if (auto lut = boost::dynamic_pointer_cast<LUT3D_Component>(component))
            lut->setup(table, edgeLength);
    }
    ComponentPtr cdl(Triple const& slope, Triple const& offset, Triple const& power,
                     float saturation) override
    {
        return make<CDL_Component>(slope, offset, power, saturation);
    }
    ComponentPtr lut1d(boost::shared_ptr<LUT1DCacheStore> const& table) override
    {
        return make<LUT1D_Component>(table);
    }

private:
    // The CPU counterpart of the GPU helper: one context for the constructor, and the values go to
    // setup unchanged and in the caller's order.
    template <typename T, typename... Values> ComponentPtr make(Values const&... values)
    {
        boost::shared_ptr<T> component(new T(m_processing));
        component->setup(values...);
        return component;
    }

    ProcessingContext* m_processing;
};

// A null context gives a null processing context instead of a dereference, so a backend can be
// constructed either way.
ZarnImageProcessing::Context* processingOf(TOVA::Context* context)
{
    return context ? context->imageProcessingContext : nullptr;
}

// Null means there is no hold for this render; the builder then loads its LUT tables through the
// shared table cache.
LUTLoader::TableHold* lutTablesOf(TOVA::Context* context)
{
    return context ? context->lutTables : nullptr;
}

} // namespace

// If attach is null, it is set to the first node built; otherwise the new nodes hang below it. The
// result is the tail of the line, which is attach itself when no effect added a node.
Clip::NodePtr Clip::createMetalEffectsGraph(TOVA::Context* context, NodePtr& attach,
                                            PlxFrameData const& frame,
                                            ZarnImageProcessing::PixelType const& pixelType,
                                            EffectList const& effects, bool fullRender)
{
    // A local is enough: the builder calls the backend while it runs, and the nodes it leaves
    // behind hold the components, not the backend.
    GpuBackend<Metal::Context, MetalNames> backend(processingOf(context),
                                                   context ? context->metalContext : nullptr, pixelType);
    return buildEffectsGraph(backend, attach, frame, pixelType, effects, fullRender, lutTablesOf(context));
}

Clip::NodePtr Clip::createOCLEffectsGraph(TOVA::Context* context, NodePtr& attach, PlxFrameData const& frame,
                                          ZarnImageProcessing::PixelType const& pixelType,
                                          EffectList const& effects, bool fullRender)
{
    // Differs from the Metal member in the context it picks and the name table, so a change to one
    // usually belongs in the other too.
    GpuBackend<OpenCL::Context, OpenCLNames> backend(processingOf(context),
                                                     context ? context->openCLContext : nullptr, pixelType);
    return buildEffectsGraph(backend, attach, frame, pixelType, effects, fullRender, lutTablesOf(context));
}

Clip::NodePtr Clip::createSoftwareEffectsGraph(TOVA::Context* context, NodePtr& attach,
                                               PlxFrameData const& frame,
                                               ZarnImageProcessing::PixelType const& pixelType,
                                               EffectList const& effects, bool fullRender)
{
    // The processing context is all the CPU components need, so neither GPU context is read here.
    SoftwareBackend backend(processingOf(context));
    // The pixel type goes to the builder alone: it allows the histogram leaf for BGR8 on full
    // renders and rules out grain and high pass for half-float.
    return buildEffectsGraph(backend, attach, frame, pixelType, effects, fullRender, lutTablesOf(context));
}

} // namespace TOVA

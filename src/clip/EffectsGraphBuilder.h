#pragma once

#include "clip/Clip.h"

#include <boost/array.hpp>
#include <boost/shared_ptr.hpp>

namespace ZarnImageProcessing {
class Component;
class Context;
struct LUT1DCacheStore;
} // namespace ZarnImageProcessing

namespace LUTLoader {
class TableHold;
} // namespace LUTLoader

namespace TOVA {

// The components one processing back end makes for the effect-graph builder, each already set up.
class EffectsGraphBackend
{
public:
    typedef boost::shared_ptr<ZarnImageProcessing::Component> ComponentPtr;
    typedef boost::array<float, 3> Triple;

    virtual ~EffectsGraphBackend() = default;

    virtual ZarnImageProcessing::Context* processingContext() const = 0;
    // The GPU back ends take LUT tables widened to RGBA.
    virtual bool isGpu() const = 0;
    // Whether a saturation of 1.0 still gets its node.
    virtual bool alwaysBuildsSaturation() const = 0;

    virtual ComponentPtr alchemy(float strength) = 0;
    virtual ComponentPtr clarity(float amount) = 0;
    virtual ComponentPtr skin(float amount) = 0;
    virtual ComponentPtr saturation(float factor) = 0;
    virtual ComponentPtr unsharpMask(float amount, float radius, float threshold) = 0;
    virtual ComponentPtr filmGrain(PlxFrameData const& frame, float size, float strength, float chroma,
                                   float softness, float shadow, float highlight) = 0;
    virtual ComponentPtr highPass(float radius) = 0;
    virtual ComponentPtr histogram() = 0;
    virtual ComponentPtr levels(int mask, float outBlack, float outWhite, float inBlack, float inWhite,
                                float gamma) = 0;
    virtual ComponentPtr passThrough() = 0;
    virtual ComponentPtr lut3d(boost::shared_ptr<void> const& table, unsigned long edgeLength) = 0;
    // Sets a 3D LUT component of this back end up again with another table.
    virtual void resetLut3d(ComponentPtr const& component, boost::shared_ptr<void> const& table,
                            unsigned long edgeLength) = 0;
    virtual ComponentPtr cdl(Triple const& slope, Triple const& offset, Triple const& power,
                             float saturation) = 0;
    virtual ComponentPtr lut1d(boost::shared_ptr<ZarnImageProcessing::LUT1DCacheStore> const& table) = 0;
};

// Turns a look's effect list into one line of nodes behind the attachment node and answers the tail. The
// LUT tables come from the render's hold when it has one, else from the table cache.
Clip::NodePtr buildEffectsGraph(EffectsGraphBackend& backend, Clip::NodePtr& attach,
                                PlxFrameData const& frame, ZarnImageProcessing::PixelType pixelType,
                                Clip::EffectList const& effects, bool fullRender,
                                LUTLoader::TableHold* lutTables);

} // namespace TOVA

#pragma once

#include "imaging/core/DemosaicCache.h"
#include "imaging/metal/MetalComponent.h"

namespace ZarnImageProcessing {

// Three one-dimensional curves, one per channel, on the Metal device; the table is uploaded per run.
class LUT1D_MetalComponent : public MetalComponent
{
public:
    LUT1D_MetalComponent(Context* processingContext, Metal::Context* context);
    ~LUT1D_MetalComponent() override;

    std::string friendlyName() override { return "Metal 1D LUT"; }
    std::string details() override { return "Metal 1D LUT"; }
    using MetalComponent::setup;
    virtual void setup(bool copyResultsToHost, PixelType pixelType, boost::shared_ptr<LUT1DCacheStore> table);
    bool processMetal() override;

    const boost::shared_ptr<LUT1DCacheStore>& table() const { return m_table; }

private:
    boost::shared_ptr<LUT1DCacheStore> m_table;
};

} // namespace ZarnImageProcessing

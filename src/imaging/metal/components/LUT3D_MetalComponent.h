#pragma once

#include "imaging/metal/MetalComponent.h"

#include <boost/shared_ptr.hpp>

namespace ZarnImageProcessing {

// A 3D LUT on the Metal device: the lattice (edge^3 texels of R, G, B, 1 floats, R fastest) goes into a
// 3D texture per run.
class LUT3D_MetalComponent : public MetalComponent
{
public:
    LUT3D_MetalComponent(Context* processingContext, Metal::Context* context);
    ~LUT3D_MetalComponent() override;

    std::string friendlyName() override { return "Metal 3D LUT"; }
    std::string details() override { return "Metal 3D LUT"; }
    using MetalComponent::setup;
    virtual void setup(bool copyResultsToHost, PixelType pixelType, boost::shared_ptr<void> table,
                       unsigned long edgeLength);
    bool processMetal() override;

    const boost::shared_ptr<void>& table() const { return m_table; }
    int edgeLength() const { return m_edgeLength; }

private:
    boost::shared_ptr<void> m_table;
    int m_edgeLength = 0;
};

} // namespace ZarnImageProcessing

#pragma once

#include "imaging/core/ColorSpace.h"
#include "imaging/metal/MetalComponent.h"

namespace ZarnImageProcessing {

// Converts a frame from the clip's colour space to the output's on the Metal device; equal colour spaces
// pass the input's buffer on without GPU work.
class ColorspaceConversion_MetalComponent : public MetalComponent
{
public:
    ColorspaceConversion_MetalComponent(Context* processingContext, Metal::Context* context);

    std::string classId() override { return "com.zarn.ColorspaceConversion_MetalComponent"; }
    std::string friendlyName() override { return "Colorspace Conversion (Metal GPU)"; }
    using MetalComponent::setup;
    void setup(const pixel::ColorSpace& source, const pixel::ColorSpace& target);
    bool processMetal() override;

    std::string getKernelName() const;
    const pixel::ColorSpace& source() const { return m_source; }
    const pixel::ColorSpace& target() const { return m_target; }

private:
    pixel::ColorSpace m_source;
    pixel::ColorSpace m_target;
};

} // namespace ZarnImageProcessing

/*
 * Declares a component that keeps its grading parameters between runs: setup replaces them all
 * together, and processMetal uses whatever was set last.
 */
#pragma once

#include "imaging/metal/MetalComponent.h"

#include <boost/array.hpp>

namespace ZarnImageProcessing {

// ASC colour decision list on the Metal device: slope, offset and power, then saturation, in two kernels
// of one command buffer.
class CDL_MetalComponent : public MetalComponent
{
public:
    CDL_MetalComponent(Context* processingContext, Metal::Context* context);

    std::string friendlyName() override { return "Metal CDL"; }
    std::string details() override { return "Metal CDL"; }
    using MetalComponent::setup;
    virtual void setup(bool copyResultsToHost, PixelType pixelType, const boost::array<float, 3>& slope,
                       const boost::array<float, 3>& offset, const boost::array<float, 3>& power,
                       float saturation);
    bool processMetal() override;

    // These return references into the component, so a later setup changes what a held reference
    // shows.
    const boost::array<float, 3>& slope() const { return m_slope; }
    const boost::array<float, 3>& offset() const { return m_offset; }
    const boost::array<float, 3>& power() const { return m_power; }
    float saturation() const { return m_saturation; }

private:
    // Index 0 to 2 is the channel in all three arrays. The defaults are exactly the values
    // processMetal compares with, so a component that was not set up flags each channel as
    // unchanged.
    boost::array<float, 3> m_slope{{1.0f, 1.0f, 1.0f}};
    boost::array<float, 3> m_offset{{0.0f, 0.0f, 0.0f}};
    boost::array<float, 3> m_power{{1.0f, 1.0f, 1.0f}};
    float m_saturation = 1.0f;
};

} // namespace ZarnImageProcessing

#pragma once

#include "imaging/metal/MetalComponent.h"

#include <string>

namespace ZarnImageProcessing {

// A one-input Metal component set up with a single amount, which its details show.
class AmountMetalComponent : public MetalComponent
{
public:
    std::string details() override;
    using MetalComponent::setup;
    void setup(bool copyResultsToHost, PixelType pixelType, float amount);

    float amount() const { return m_amount; }

protected:
    AmountMetalComponent(Context* processingContext, Metal::Context* context, float initialAmount);

    float m_amount;
};

} // namespace ZarnImageProcessing

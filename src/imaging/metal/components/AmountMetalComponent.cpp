/*
 * Keeps the amount for components that take one image: the constructor gives the starting value,
 * setup replaces it and details turns it into text.
 */
#include "imaging/metal/components/AmountMetalComponent.h"

#include <sstream>

namespace ZarnImageProcessing {

AmountMetalComponent::AmountMetalComponent(Context* processingContext, Metal::Context* context,
                                           float initialAmount)
    : MetalComponent(processingContext, context), m_amount(initialAmount)
{
    requiredInputs = 1;
}

void AmountMetalComponent::setup(bool copyResultsToHost, PixelType pixelType, float amount)
{
    MetalComponent::setup(copyResultsToHost, pixelType);
    m_amount = amount;
}

std::string AmountMetalComponent::details()
{
    std::ostringstream text;
    // Default stream formatting drops trailing zeros: 0.25 shows as "0.25" and 1.0 as "1".
    text << m_amount;
    return text.str();
}

} // namespace ZarnImageProcessing

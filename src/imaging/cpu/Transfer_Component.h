#pragma once

#include "imaging/core/ImageProcessingComponent.h"

#include <string>

namespace ZarnImageProcessing {

// Hands every parameter it receives on as a result, shared and in the order received.
class Transfer_Component : public ImageProcessingComponent
{
public:
    explicit Transfer_Component(Context* context);
    ~Transfer_Component() override;

    std::string friendlyName() override { return "Transfer Component"; }
    std::string details() override { return "Details"; }
    bool isReady() override;
    bool process() override;
};

} // namespace ZarnImageProcessing

#pragma once

#include "imaging/core/ImageProcessingComponent.h"

namespace ZarnImageProcessing {

// Compresses a full-range 8-bit or 16-bit image into the legal video range (16..235, 4096..60159);
// half-float images pass unchanged.
class RestrictedRange_Component : public ImageProcessingComponent
{
public:
    explicit RestrictedRange_Component(Context* context);

    std::string friendlyName() override { return "Restricted Range"; }
    std::string details() override { return "Restricted Range"; }
    bool process() override;
    void setup() {}
};

} // namespace ZarnImageProcessing

#pragma once

#include "imaging/core/ImageProcessingComponent.h"

namespace ZarnImageProcessing {

// Mirrors an image horizontally, vertically or both (a half turn of the packed rows).
class Flip_Component : public ImageProcessingComponent
{
public:
    explicit Flip_Component(Context* context);

    std::string friendlyName() override { return "Flip"; }
    std::string details() override { return std::string(); }
    bool process() override;
    void setup(bool flipHorizontal, bool flipVertical);

    bool horizontal = false;
    bool vertical = false;
};

} // namespace ZarnImageProcessing

#pragma once

#include "imaging/core/ImageProcessingComponent.h"
#include "imaging/cpu/blit/Watermark_Settings.h"

namespace ZarnImageProcessing {

// Draws the watermark line of its settings into the frame (8-bit BGRA, 16-bit RGB or half RGB); 8-bit
// BGR frames pass through.
class Watermark_Component : public ImageProcessingComponent
{
public:
    explicit Watermark_Component(Context* processingContext);
    ~Watermark_Component() override;

    void setup(const Blit::Watermark_Settings& watermarkSettings);

    std::string friendlyName() override { return "Watermark"; }
    bool process() override;

    Blit::Watermark_Settings settings{};
};

} // namespace ZarnImageProcessing

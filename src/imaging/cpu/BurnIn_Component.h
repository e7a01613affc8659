#pragma once

#include "imaging/core/ImageProcessingComponent.h"
#include "imaging/cpu/blit/BurnIn_Settings.h"

namespace ZarnImageProcessing {

// Draws the burn-in band of the frame's settings into the frame (8-bit BGRA, 16-bit RGB or half RGB);
// 8-bit BGR frames and frames outside the display range pass through.
class BurnIn_Component : public ImageProcessingComponent
{
public:
    explicit BurnIn_Component(Context* processingContext);
    ~BurnIn_Component() override;

    void setup(const Blit::BurnIn_Settings& burnInSettings);

    std::string friendlyName() override { return "Burn In"; }
    bool process() override;

    // Whether the settings' display mode shows the burn-in on their current frame.
    static bool showsOnFrame(const Blit::BurnIn_Settings& settings);

    Blit::BurnIn_Settings settings{};
};

} // namespace ZarnImageProcessing

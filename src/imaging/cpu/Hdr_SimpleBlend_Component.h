#pragma once

#include "imaging/core/ImageProcessingComponent.h"

namespace ZarnImageProcessing {

struct Hdr_SimpleBlend_Component_Settings
{
    // 1 takes the A exposure alone, -1 the X exposure alone, 0 the mean.
    float bias = 0;
};

// Mixes the A exposure (parameter set 0) and the X exposure (set 1) of a dual-exposure frame pixel by
// pixel with one bias, on the calling thread.
class Hdr_SimpleBlend_Component : public ImageProcessingComponent
{
public:
    explicit Hdr_SimpleBlend_Component(Context* context);

    std::string friendlyName() override { return "HDR Simple Blend"; }
    // Why the last frame was refused, empty after one that blended; the graph's error line carries it.
    std::string details() override { return failure; }
    bool process() override;
    void setup(const Hdr_SimpleBlend_Component_Settings& blendSettings);

    Hdr_SimpleBlend_Component_Settings settings;

private:
    bool refuse(std::string reason);

    std::string failure;
};

} // namespace ZarnImageProcessing

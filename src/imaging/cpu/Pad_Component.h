#pragma once

#include "imaging/core/ImageProcessingComponent.h"

#include <cstdint>
#include <string>

namespace ZarnImageProcessing {

struct Pad_Component_Settings
{
    std::uint64_t width = 0;
    std::uint64_t height = 0;

    std::string toString() const;
};

// Centres an image in a frame of the settings' size with a zero border (or keeps its centred window).
class Pad_Component : public ImageProcessingComponent
{
public:
    explicit Pad_Component(Context* context);

    std::string friendlyName() override { return "Pad"; }
    std::string details() override { return settings.toString(); }
    bool process() override;
    void setup(const Pad_Component_Settings& padSettings);

    Pad_Component_Settings settings;
};

} // namespace ZarnImageProcessing

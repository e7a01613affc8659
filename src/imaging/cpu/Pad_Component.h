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

    // Where the kept part of a w x h input lies in a tw x th frame: the first frame and input column and
    // row, and how many columns and rows are copied.
    struct Placement
    {
        std::int64_t frameColumn, inputColumn, frameRow, inputRow, columns, rows;
    };
    static Placement placement(std::int64_t w, std::int64_t h, std::int64_t tw, std::int64_t th);

    Pad_Component_Settings settings;
};

} // namespace ZarnImageProcessing

#pragma once

#include "imaging/core/ImageProcessingComponent.h"

#include <cstdint>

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

    // The input pixel (as an index into the packed w x h frame) that output pixel (x, y) receives.
    static std::uint64_t sourcePixel(std::uint64_t x, std::uint64_t y, std::uint64_t w, std::uint64_t h,
                                     bool horizontal, bool vertical)
    {
        return (vertical ? h - 1 - y : y) * w + (horizontal ? w - 1 - x : x);
    }

    bool horizontal = false;
    bool vertical = false;
};

} // namespace ZarnImageProcessing

#pragma once

#include "imaging/core/ImageProcessingComponent.h"

namespace ZarnImageProcessing {

// Turns an image by a quarter or half turn, in place in its output after one block copy.
class Rotate_Component : public ImageProcessingComponent
{
public:
    explicit Rotate_Component(Context* context);

    std::string friendlyName() override { return "Rotate"; }
    std::string details() override { return std::string(); }
    bool process() override;
    void setup(int degrees);

    // Output pixel index -> the input pixel index whose value it receives (output width wo, height ho).
    static std::int64_t indexMapClockwise90(std::int64_t i, std::int64_t wo, std::int64_t ho);
    static std::int64_t indexMapCounterClockwise90(std::int64_t i, std::int64_t wo, std::int64_t ho);
    static std::int64_t indexMapClockwise180(std::int64_t i, std::int64_t n);

    int rotation = 0;
};

} // namespace ZarnImageProcessing

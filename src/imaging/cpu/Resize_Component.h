#pragma once

#include "imaging/core/EffectContext.h"
#include "imaging/core/ImageProcessingComponent.h"

#include <cstdint>
#include <string>

namespace Effect {
class Resize;
}

namespace ZarnImageProcessing {

struct Resize_Component_Settings
{
    std::uint64_t width = 0, height = 0;
    std::int32_t fullWidth = 0, fullHeight = 0;
    std::int32_t cropX = 0, cropY = 0;
    std::int32_t cropWidth = 0, cropHeight = 0;
    std::int32_t fitMode = 0;
    std::int32_t filterType = 0;
    std::int32_t noOfThreads = 0;
    bool smpteRestricted = false;
    bool pppEnabled = false;
    bool borderless = false;
    // Template context: its clip source size is used, and every context made from it shares its caches.
    Effect::Context effectContext;

    std::string toString() const;
};

// Crops, fits and scales one host image with the CPU resize effect; passes the image through when nothing
// but its own size is asked for.
class Resize_Component : public ImageProcessingComponent
{
public:
    explicit Resize_Component(Context* context);
    ~Resize_Component() override;

    std::string friendlyName() override { return "Resize"; }
    std::string details() override { return settings.toString(); }
    bool process() override;
    void setup(const Resize_Component_Settings& resizeSettings);

    void setupResizeEffect(Effect::Resize* effect, Effect::Context* effectContext) const;
    void getBorderlessResizeWidthAndHeight(int& width, int& height);
    void getBorderlessResizeWidthAndHeightWithCropInfo(int& width, int& height, bool& unused, int& cropWidth,
                                                       int& cropHeight);

    Resize_Component_Settings settings;
};

} // namespace ZarnImageProcessing

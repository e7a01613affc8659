#pragma once

#include "imaging/core/ImageProcessingComponent.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace ZarnImageProcessing {

// The source node of a still frame: reads one TIFF or DPX file through StillImageFile (absolute regular
// files only, with their extension's coder) into a BGR8 or 16-bit RGB host image, or takes it from the
// host frame cache when the same key was read before; as half-float RGB, a float file keeps its values past
// white and below black. Every file read in the process goes through one lock.
class ImageInput_graphicsmagick_Component : public ImageProcessingComponent
{
public:
    explicit ImageInput_graphicsmagick_Component(Context* context);
    ~ImageInput_graphicsmagick_Component() override;

    std::string friendlyName() override { return "graphicsmagick Image Input"; }
    // The file and why it did not read, once it failed.
    std::string details() override { return failure; }
    std::string failureReason() const override { return failure; }
    // Only this component's own flag: wasAborted() stays false.
    void abort() override { abortFlag = true; }
    bool process() override;
    void setup(const PixelType& type, const std::string& filePath, const std::string& key);
    // A file of another size than `width` by `height` (a sequence's odd frame) is fitted into that size by
    // the fit mode, as a viewer's resize shows the whole picture; 0 by 0 hands every file on at its size.
    void fitInto(std::uint64_t width, std::uint64_t height, std::int32_t fitMode);

    std::string path;
    std::string cacheKey;
    std::string failure;
    PixelType pixelType = PixelType_RB6I;
    std::atomic<bool> abortFlag{false};
    std::uint64_t fitWidth = 0, fitHeight = 0;
    std::int32_t fitMode = 1;

private:
    // Replaces the last result with its fit into the size asked; false when the resize fails.
    bool fitLastResult();
};

} // namespace ZarnImageProcessing

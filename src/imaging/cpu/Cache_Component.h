#pragma once

#include "imaging/core/ImageProcessingComponent.h"

#include <string>

namespace ZarnImageProcessing {

// Keeps a finished frame (image, histogram, metadata) in the host frame cache under the timeline's key and
// hands the three on unchanged.
class Cache_Component : public ImageProcessingComponent
{
public:
    explicit Cache_Component(Context* context);
    ~Cache_Component() override;

    std::string friendlyName() override { return "Cache Component"; }
    std::string details() override { return "Details"; }
    bool isReady() override;
    bool process() override;
    void setup(const std::string& key);

    std::string cacheKey;
};

} // namespace ZarnImageProcessing

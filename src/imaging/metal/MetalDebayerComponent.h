#pragma once

#include "decode/sdk/k7qsdk_abi.h"
#include "imaging/metal/MetalComponent.h"

namespace ZarnImageProcessing {

// Hands one raw frame to the raw-clip SDK's Metal debayer on the run's stream; the job belongs to the
// run's resource, which completes and releases it.
class MetalDebayerComponent : public MetalComponent
{
public:
    using MetalComponent::MetalComponent;
    ~MetalDebayerComponent() override;

    std::string friendlyName() override { return "Metal Debayer Component"; }
    void abort() override;
    bool processMetal() override;
    using MetalComponent::setup;
    virtual void setup(bool copyResultsToHost, K7QSDK::VideoDecodeMode mode,
                       const K7QSDK::ImageProcessingSettings& settings, PixelType pixelType);

    // RBHF and RBHA are asked for (and labelled) as they are, every other type as RB6I.
    static PixelType jobPixelType(PixelType pixelType);

    K7QSDK::VideoDecodeMode decodeMode = K7QSDK::VideoDecodeMode(0);
    K7QSDK::ImageProcessingSettings decodeSettings;
    MTL::CommandBufferPtr lastCommandBuffer;
};

} // namespace ZarnImageProcessing

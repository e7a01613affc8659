#pragma once

#include "decode/sdk/k7qsdk_abi.h"
#include "imaging/opencl/OpenCLComponent.h"

namespace ZarnImageProcessing {

// Hands the uploaded raw frame to the library's OpenCL debayer on the frame's queue; the job finishes
// before later work of the frame and is completed and released with the frame's resource.
class OpenCLDebayerComponent : public OpenCLComponent
{
public:
    using OpenCLComponent::OpenCLComponent;

    std::string friendlyName() override { return "OpenCL Debayer Component"; }
    void abort() override {}
    using OpenCLComponent::setup;
    virtual void setup(bool copyResultsToHost, K7QSDK::VideoDecodeMode mode,
                       K7QSDK::ImageProcessingSettings& settings, PixelType pixelType);
    bool processOpenCL() override;

    // RBHF and RBHA are asked for as they are, every other type as RB6I.
    static K7QSDK::VideoPixelType jobPixelType(PixelType pixelType);

    K7QSDK::VideoDecodeMode decodeMode = K7QSDK::VideoDecodeMode(0);
    K7QSDK::ImageProcessingSettings decodeSettings;
};

} // namespace ZarnImageProcessing

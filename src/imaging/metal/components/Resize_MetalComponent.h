#pragma once

#include "imaging/cpu/Resize_Component_NEW.h"
#include "imaging/metal/MetalComponent.h"

namespace ZarnImageProcessing {

// Crops, scales and places a frame on the Metal device with the shared resize settings: a one-pass
// bilinear (or nearest) scaler, or a separable filter scaler over cached weight tables whose horizontal
// pass lands transposed in a float texture. Failures leave processMetal as MetalException.
class Resize_MetalComponent : public MetalComponent, public Resize_Component_NEW
{
public:
    Resize_MetalComponent(Context* processingContext, Metal::Context* context);
    ~Resize_MetalComponent() override;

    std::string friendlyName() override { return "Resize Metal"; }
    std::string details() override { return _details(); }
    using MetalComponent::setup;
    virtual void setup(bool copyResultsToHost, PixelType pixelType,
                       const Resize_Component_NEW::Settings& settings);
    bool processMetal() override;
    // Runs on the given stream; true when the run failed.
    virtual bool processMetalOnStream(unsigned long stream);

    // The scalers encode on `commands` and report a status instead of raising it.
    template <typename T>
    ImageProcCS executeFilterScalar(const MTL::CommandBufferPtr& commands, PixelType type,
                                    const Metal::Context::BufferRef& source,
                                    const Metal::Context::BufferRef& destination, int sourceWidth,
                                    int channels);
    template <typename T>
    ImageProcCS executeBilinearScalar(const MTL::CommandBufferPtr& commands, PixelType type,
                                      const Metal::Context::BufferRef& source,
                                      const Metal::Context::BufferRef& destination, int sourceWidth,
                                      int sourceHeight, int channels);
    template <typename T>
    ImageProcCS executeNearestScalar(const MTL::CommandBufferPtr& commands, PixelType type,
                                     const Metal::Context::BufferRef& source,
                                     const Metal::Context::BufferRef& destination, int sourceWidth,
                                     int sourceHeight, int channels);

private:
    using Resize_Component_NEW::setup;
    void encodeScaler(const MTL::CommandBufferPtr& commands, const MetalMemImageParameter& input,
                      const Metal::Context::BufferRef& output);
};

} // namespace ZarnImageProcessing

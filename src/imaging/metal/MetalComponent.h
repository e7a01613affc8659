#pragma once

#include "imaging/core/ImageProcessingComponent.h"
#include "imaging/metal/Context.h"
#include "imaging/metal/MetalException.h"
#include "imaging/metal/MetalMemImageParameter.h"
#include "platform/metal/CommandBuffer.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace ZarnImageProcessing {

class HostImageParameter;
class MetalResource;

// A command buffer that is committed when it goes, on every path: one left uncommitted would hold up
// every later wait on its stream.
class ScopedCommandBuffer
{
public:
    explicit ScopedCommandBuffer(MTL::CommandBufferPtr commandBuffer)
        : m_commandBuffer(std::move(commandBuffer))
    {
    }
    ~ScopedCommandBuffer() { commit(); }
    ScopedCommandBuffer(const ScopedCommandBuffer&) = delete;
    ScopedCommandBuffer& operator=(const ScopedCommandBuffer&) = delete;

    const MTL::CommandBufferPtr& get() const { return m_commandBuffer; }
    explicit operator bool() const { return m_commandBuffer != nullptr; }
    void commit()
    {
        if (m_commandBuffer && !m_committed)
            m_commandBuffer->commit();
        m_committed = true;
    }

private:
    MTL::CommandBufferPtr m_commandBuffer;
    bool m_committed = false;
};

// Base of the components that run on Metal: binds the run's stream resource, hands undecoded frames on,
// runs processMetal, converts the results of an output component (read-back) and waits for the GPU only
// when results must reach host memory.
class MetalComponent : public ImageProcessingComponent
{
public:
    MetalComponent(Context* processingContext, Metal::Context* context);
    ~MetalComponent() override;

    std::string friendlyName() override { return "Metal Component"; }
    std::string details() override { return "metal base component"; }
    bool process(const ResourceList& available, ResourceList& produced) override;
    bool process() override;

    virtual void setup(bool copyResultsToHost, PixelType pixelType);
    virtual bool processMetal() { return true; }
    virtual bool doDtoH() { return transferToHost; }
    virtual void imageBufferUploadBegan(const boost::shared_ptr<HostImageParameter>&,
                                        const boost::shared_ptr<MetalMemImageParameter>&)
    {
    }

    void useGpuDecode(bool on) { gpuDecode = on; }
    bool useGpuDecode() const { return gpuDecode; }

    // Toolbox. Failures raise MetalException.
    boost::shared_ptr<MetalMemImageParameter> getOneImageParameter();
    Metal::Context::BufferRef allocateBuffer(std::uint64_t size, const void* bytes);
    Metal::Context::ImageRef allocateImage(MTL::PixelFormat format, MTL::TextureUsage usage,
                                           std::uint64_t width, std::uint64_t height, std::uint64_t depth,
                                           const void* data);
    Metal::Context::KERNEL* getKernel(const std::string& name);
    MTL::ComputeCommandEncoderPtr getEncoder(const MTL::CommandBufferPtr& commandBuffer,
                                             const std::string& name);
    void setKernelArg(const MTL::ComputeCommandEncoderPtr& encoder, std::uint32_t index,
                      const Metal::Context::BufferRef& buffer, std::uint64_t offset);
    void setKernelArg(const MTL::ComputeCommandEncoderPtr& encoder, std::uint32_t index, std::uint64_t length,
                      const void* value);
    void setKernelArg(const MTL::ComputeCommandEncoderPtr& encoder, std::uint32_t index,
                      const Metal::Context::ImageRef& image);
    void setKernelThreadGroupArg(const MTL::ComputeCommandEncoderPtr& encoder, std::uint32_t index,
                                 std::uint64_t bytes);
    // Local sizes null: 16 per used dimension below 3 dimensions, 8 for 3.
    void enqueueKernel(const MTL::ComputeCommandEncoderPtr& encoder, std::uint32_t dimensions,
                       const std::uint32_t* globals, const std::uint32_t* locals);
    void zeroMemory(const Metal::Context::BufferRef& buffer, const MTL::CommandBufferPtr& commandBuffer);
    void copyBuffers(const Metal::Context::BufferRef& destination, std::uint64_t destinationOffset,
                     const Metal::Context::BufferRef& source, std::uint64_t sourceOffset, std::uint64_t bytes,
                     const MTL::CommandBufferPtr& commandBuffer);

    // One kernel dispatch: arguments bound in order, then the global (and local) sizes.
    class KernelHelper
    {
    public:
        KernelHelper(MetalComponent& component, const MTL::CommandBufferPtr& commandBuffer,
                     const std::string& name);
        KernelHelper& arg(const Metal::Context::BufferRef& buffer, std::uint64_t offset = 0);
        KernelHelper& arg(std::int32_t value);
        KernelHelper& arg(float value);
        // A small record by value.
        KernelHelper& bytes(const void* value, std::uint64_t length);
        // Textures have their own index space.
        KernelHelper& texture(std::uint32_t index, const Metal::Context::ImageRef& image);
        // Threadgroup memory has its own index space too.
        KernelHelper& threadgroupMemory(std::uint32_t index, std::uint64_t bytes);
        KernelHelper& setGlobalSize(std::uint32_t size);
        KernelHelper& setGlobalSize(std::uint32_t width, std::uint32_t height);
        KernelHelper& setLocalSize(std::uint32_t size);
        void enqueue();

    private:
        MetalComponent& m_component;
        MTL::ComputeCommandEncoderPtr m_encoder;
        std::uint32_t m_index = 0;
        std::vector<std::uint32_t> m_globals;
        std::vector<std::uint32_t> m_locals;
    };

    // A result image with the input's description (and the given name) in a new pooled buffer of the
    // input's buffer size.
    boost::shared_ptr<MetalMemImageParameter> makeResultLike(const MetalMemImageParameter& input,
                                                             const std::string& name);

    bool convertResults = false;
    Metal::Context* metalContext;
    bool transferToHost = false;
    PixelType outputPixelType = PixelType(0);
    boost::shared_ptr<MetalMemImageParameter> resultBuffer;
    boost::shared_ptr<HostImageParameter> resultHostImage;
    std::int64_t streamIndex = -1;
    bool gpuDecode = false;
    boost::shared_ptr<MetalResource> resource;
    boost::shared_ptr<void> hostBlock;
    Metal::Context::BufferRef outputBuffer;
    Metal::Context::BufferRef yuvBuffer;

private:
    void takeResultDestinations();
    // The read-back step: every Metal image among the results into the output pixel type.
    void convertResultsToOutput();
    bool checkConversion() const;
    boost::shared_ptr<Parameter> convertOne(const boost::shared_ptr<MetalMemImageParameter>& source,
                                            const MTL::CommandBufferPtr& commandBuffer);
    Metal::Context::BufferRef conversionOutput(std::uint64_t bytes);
    void waitForStream(const char* label);

    // The last conversion's command buffer, checked once the GPU has caught up.
    MTL::CommandBufferPtr m_conversionCommands;
};

} // namespace ZarnImageProcessing

/*
 * Bundles the shader functions and the blending setup that a draw uses. The state keeps its own
 * copy of the descriptor and offers no setters, so it can be shared by many recorded draws. The
 * accessors forward to the functions held in that copy, which offer a per-pixel form, a run form
 * and a texel-run form for fragments.
 */
#pragma once

#include "platform/metal/Function.h"
#include "platform/metal/PixelFormat.h"
#include "platform/metal/Types.h"

#include <array>
#include <string>

namespace MTL {

// In Metal, Subtract is source minus destination and ReverseSubtract the opposite, both after the
// factors are applied; Min and Max ignore the factors.
enum class BlendOperation : uint64_t
{
    Add = 0,
    Subtract = 1,
    ReverseSubtract = 2,
    Min = 3,
    Max = 4,
};

enum class BlendFactor : uint64_t
{
    Zero = 0,
    One = 1,
    SourceColor = 2,
    OneMinusSourceColor = 3,
    SourceAlpha = 4,
    OneMinusSourceAlpha = 5,
    DestinationColor = 6,
    OneMinusDestinationColor = 7,
    DestinationAlpha = 8,
    OneMinusDestinationAlpha = 9,
};

// The default factors and operations reproduce the source: 0.25 over 0.8 gives 0.25 * 1 + 0.8 * 0
// = 0.25. The pixel format has no usable default and must be set.
struct RenderPipelineColorAttachmentDescriptor
{
    PixelFormat pixelFormat = PixelFormat::Invalid;
    bool blendingEnabled = false;
    BlendOperation rgbBlendOperation = BlendOperation::Add;
    BlendOperation alphaBlendOperation = BlendOperation::Add;
    BlendFactor sourceRGBBlendFactor = BlendFactor::One;
    BlendFactor sourceAlphaBlendFactor = BlendFactor::One;
    BlendFactor destinationRGBBlendFactor = BlendFactor::Zero;
    BlendFactor destinationAlphaBlendFactor = BlendFactor::Zero;
};

// The device draws into colour attachment 0 only.
struct RenderPipelineDescriptor
{
    std::string label;
    FunctionPtr vertexFunction;
    FunctionPtr fragmentFunction;
    std::array<RenderPipelineColorAttachmentDescriptor, 1> colorAttachments;
};

// Made by Device::newRenderPipelineState.
class RenderPipelineState
{
public:
    RenderPipelineState(DevicePtr device, const RenderPipelineDescriptor& descriptor)
        : m_device(std::move(device)), m_descriptor(descriptor)
    {
    }

    const DevicePtr& device() const { return m_device; }
    const std::string& label() const { return m_descriptor.label; }
    // Dereferences the function pointer without a check, as the fragment accessors do, so the
    // descriptor must hold both functions.
    const VertexFunction& vertexFunction() const { return m_descriptor.vertexFunction->vertex(); }
    const FragmentFunction& fragmentFunction() const { return m_descriptor.fragmentFunction->fragment(); }
    const FragmentRunFunction& fragmentRunFunction() const
    {
        return m_descriptor.fragmentFunction->fragmentRun();
    }
    size_t fragmentRunVaryings() const { return m_descriptor.fragmentFunction->fragmentRunVaryings(); }
    const FragmentTexelRunFunction& fragmentTexelRunFunction() const
    {
        return m_descriptor.fragmentFunction->fragmentTexelRun();
    }
    // The reference points into this state's descriptor and is valid as long as the state lives.
    const RenderPipelineColorAttachmentDescriptor& colorAttachment() const
    {
        return m_descriptor.colorAttachments[0];
    }

private:
    DevicePtr m_device;
    RenderPipelineDescriptor m_descriptor;
};

using RenderPipelineStatePtr = std::shared_ptr<RenderPipelineState>;

} // namespace MTL

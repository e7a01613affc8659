#pragma once

#include "platform/metal/ArgumentTable.h"
#include "platform/metal/CommandEncoder.h"
#include "platform/metal/RenderPassDescriptor.h"
#include "platform/metal/RenderPipelineState.h"

#include <memory>
#include <vector>

namespace MTL {

enum class PrimitiveType : uint64_t
{
    Point = 0,
    Line = 1,
    LineStrip = 2,
    Triangle = 3,
    TriangleStrip = 4,
};

enum class IndexType : uint64_t
{
    UInt16 = 0,
    UInt32 = 1,
};

// One draw as the encoder held it.
struct DrawCommand
{
    RenderPipelineStatePtr pipeline;
    ArgumentTable vertexArguments;
    ArgumentTable fragmentArguments;
    PrimitiveType primitiveType = PrimitiveType::TriangleStrip;
    uint64_t vertexStart = 0;
    uint64_t vertexCount = 0;
    Buffer* indexBuffer = nullptr; // indexed draws only
    uint64_t indexBufferOffset = 0;
    IndexType indexType = IndexType::UInt16;
};

// Encodes the draws of one render pass (CommandBuffer::renderCommandEncoder). Triangles and triangle
// strips are drawn; small data goes by bytes of at most 4096 bytes, larger blocks are refused (the
// command buffer then fails) and belong in a buffer.
class RenderCommandEncoder final : public CommandEncoder
{
public:
    static constexpr uint64_t MaxBytesLength = 4096;

    RenderCommandEncoder(CommandBufferPtr commandBuffer, std::shared_ptr<std::vector<DrawCommand>> draws)
        : CommandEncoder(std::move(commandBuffer)), m_draws(std::move(draws))
    {
    }

    void setRenderPipelineState(const RenderPipelineStatePtr& state);
    void setVertexBuffer(const BufferPtr& buffer, uint64_t offset, uint64_t index);
    void setVertexBytes(const void* bytes, uint64_t length, uint64_t index);
    void setFragmentBuffer(const BufferPtr& buffer, uint64_t offset, uint64_t index);
    void setFragmentBytes(const void* bytes, uint64_t length, uint64_t index);
    void setFragmentTexture(const TexturePtr& texture, uint64_t index);

    void drawPrimitives(PrimitiveType type, uint64_t vertexStart, uint64_t vertexCount);
    void drawIndexedPrimitives(PrimitiveType type, uint64_t indexCount, IndexType indexType,
                               const BufferPtr& indexBuffer, uint64_t indexBufferOffset);

private:
    bool canDraw(PrimitiveType type);

    std::shared_ptr<std::vector<DrawCommand>> m_draws;
    RenderPipelineStatePtr m_pipeline;
    ArgumentTable m_vertexArguments;
    ArgumentTable m_fragmentArguments;
};

using RenderCommandEncoderPtr = std::shared_ptr<RenderCommandEncoder>;

} // namespace MTL

/*
 * Records the draws of a render pass rather than drawing them. The setters change the encoder's
 * current pipeline and argument tables, and a draw copies that state into a DrawCommand appended
 * to the shared list. Bindings therefore carry over from one draw to the next, and a pipeline has
 * to be set before the first draw.
 */
#include "platform/metal/RenderCommandEncoder.h"

#include "platform/metal/Buffer.h"
#include "platform/metal/CommandBuffer.h"

namespace MTL {

// A null state is stored as it is, and the next draw then fails encoding.
void RenderCommandEncoder::setRenderPipelineState(const RenderPipelineStatePtr& state)
{
    if (canEncode("setRenderPipelineState"))
        m_pipeline = state;
}

void RenderCommandEncoder::setVertexBuffer(const BufferPtr& buffer, uint64_t offset, uint64_t index)
{
    if (canEncode("setVertexBuffer"))
        bindBuffer(m_vertexArguments, buffer, offset, index);
}

void RenderCommandEncoder::setVertexBytes(const void* bytes, uint64_t length, uint64_t index)
{
    if (canEncode("setVertexBytes"))
        bindBytes(m_vertexArguments, bytes, length, index, MaxBytesLength);
}

void RenderCommandEncoder::setFragmentBuffer(const BufferPtr& buffer, uint64_t offset, uint64_t index)
{
    if (canEncode("setFragmentBuffer"))
        bindBuffer(m_fragmentArguments, buffer, offset, index);
}

void RenderCommandEncoder::setFragmentBytes(const void* bytes, uint64_t length, uint64_t index)
{
    if (canEncode("setFragmentBytes"))
        bindBytes(m_fragmentArguments, bytes, length, index, MaxBytesLength);
}

void RenderCommandEncoder::setFragmentTexture(const TexturePtr& texture, uint64_t index)
{
    if (canEncode("setFragmentTexture"))
        bindTexture(m_fragmentArguments, texture, index);
}

bool RenderCommandEncoder::canDraw(PrimitiveType type)
{
    if (!canEncode("draw"))
        return false;
    if (!m_pipeline) {
        commandBuffer()->failEncoding("draw without a render pipeline state");
        return false;
    }
    // Points and lines stop here, before either draw method appends a command.
    if (type != PrimitiveType::Triangle && type != PrimitiveType::TriangleStrip) {
        commandBuffer()->failEncoding("only triangles and triangle strips are drawn");
        return false;
    }
    return true;
}

void RenderCommandEncoder::drawPrimitives(PrimitiveType type, uint64_t vertexStart, uint64_t vertexCount)
{
    if (!canDraw(type))
        return;
    // The null index buffer marks the draw as non-indexed; the empty braces leave the index type
    // at UInt16.
    m_draws->push_back(DrawCommand{
        m_pipeline, m_vertexArguments, m_fragmentArguments, type, vertexStart, vertexCount, nullptr, 0, {}});
}

void RenderCommandEncoder::drawIndexedPrimitives(PrimitiveType type, uint64_t indexCount, IndexType indexType,
                                                 const BufferPtr& indexBuffer, uint64_t indexBufferOffset)
{
    if (!canDraw(type))
        return;
    if (!indexBuffer) {
        commandBuffer()->failEncoding("indexed draw without an index buffer");
        return;
    }
    // DrawCommand holds a raw pointer to the index buffer and does not own it, so the shared
    // pointer is handed to the command buffer before the command is recorded.
    commandBuffer()->retain(indexBuffer);
    // The index count travels in vertexCount with vertexStart at 0, so 6 indices are recorded as
    // start 0, count 6.
    m_draws->push_back(DrawCommand{m_pipeline, m_vertexArguments, m_fragmentArguments, type, 0, indexCount,
                                   indexBuffer.get(), indexBufferOffset, indexType});
}

} // namespace MTL

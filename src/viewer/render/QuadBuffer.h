#pragma once

#include "viewer/render/ISceneVisitor.h"
#include "viewer/render/SceneTypes.h"

#include <boost/thread/mutex.hpp>

#include <vector>

// Textured quads of one texture, in slots that are reused and never shrink.
class QuadBuffer
{
public:
    enum QuadStatus : int32_t
    {
        Free = 0,
        InUse = 1,
    };

    QuadBuffer() = default;
    virtual ~QuadBuffer();
    QuadBuffer(QuadBuffer const&) = delete;
    QuadBuffer& operator=(QuadBuffer const&) = delete;

    virtual void accept(SCENE::ISceneVisitor* visitor) { visitor->visit(this); }
    virtual void draw(SCENE::IRenderer* renderer) { renderer->visit(this); }
    // Position rectangle x, y, w, h and texture rectangle u, v, uw, vh; returns the slot.
    virtual unsigned long addQuad(float x, float y, float w, float h, float u, float v, float uw, float vh);
    // Indices that addQuad did not hand out, or that are free, are ignored.
    virtual void removeQuad(unsigned long slot);

    // The backend's side: everything below is read under lock().
    boost::mutex& lock() { return m_lock; }
    uint64_t used() const { return m_used; }
    size_t slotCount() const { return m_quadStatus.size(); }
    bool dirty() const { return m_dirty; }
    void clearDirty() { m_dirty = false; }
    bool resized() const { return m_resized; }
    std::vector<QuadStatus> const& quadStatus() const { return m_quadStatus; }
    std::vector<SCENE::Vertex> const& vertices() const { return m_vertices; }

private:
    boost::mutex m_lock;
    uint64_t m_used = 0;
    bool m_dirty = false;
    bool m_resized = false;
    uint32_t m_vertexBuffer = 0;
    uint32_t m_indexBuffer = 0;
    std::vector<uint16_t> m_indices;
    std::vector<QuadStatus> m_quadStatus;
    std::vector<SCENE::Vertex> m_vertices;
};

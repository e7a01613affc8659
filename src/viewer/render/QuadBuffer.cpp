/*
 * Hands out slots of four vertices each and marks them free again on removal, under one mutex.
 * Every change sets the dirty flag, and growth also sets the resized flag, for the backend to
 * read.
 */
#include "viewer/render/QuadBuffer.h"

#include <algorithm>

QuadBuffer::~QuadBuffer()
{
    boost::mutex::scoped_lock lock(m_lock);
    m_indices.clear();
    m_quadStatus.clear();
    m_vertices.clear();
}

unsigned long QuadBuffer::addQuad(float x, float y, float w, float h, float u, float v, float uw, float vh)
{
    boost::mutex::scoped_lock lock(m_lock);
    // Grows only when no slot is free, so the search below always finds one: with 100 in use, the
    // vertices go from 400 to 800 and slot 100 is taken.
    if (m_used >= m_quadStatus.size()) {
        m_vertices.resize(m_vertices.size() + 400);
        m_quadStatus.resize(m_quadStatus.size() + 100, Free);
        m_resized = true;
    }
    auto const slot =
        size_t(std::find(m_quadStatus.begin(), m_quadStatus.end(), Free) - m_quadStatus.begin());
    m_quadStatus[slot] = InUse;
    SCENE::Vertex* q = &m_vertices[slot * 4];
    q[0] = {x, y + h, 1, u + uw, v + vh};
    q[1] = {x, y, 1, u + uw, v};
    q[2] = {x + w, y, 1, u, v};
    q[3] = {x + w, y + h, 1, u, v + vh};
    ++m_used;
    m_dirty = true;
    return slot;
}

void QuadBuffer::removeQuad(unsigned long slot)
{
    boost::mutex::scoped_lock lock(m_lock);
    // A stray index would corrupt the count that decides when to grow.
    if (slot >= m_quadStatus.size() || m_quadStatus[slot] != InUse)
        return;
    // The vertices keep their old values, so only the status tells a reader to skip them.
    m_quadStatus[slot] = Free;
    --m_used;
    m_dirty = true;
}

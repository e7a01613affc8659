/*
 * Copies a sprite sheet into a Metal buffer and, on each visible draw, hands the renderer a quad
 * with its projection and then steps to the next tile. The label is not part of the quad: setText
 * registers it with the scene's ScreenText. The actor lock guards rectangle and text, and
 * sceneDraw holds it around draw.
 */
#include "viewer/render/DelayIndicator.h"

#include "viewer/render/OverlayMatrix.h"
#include "viewer/render/ScreenText.h"

#include "platform/metal/Device.h"

namespace SCENE {

DelayIndicator::DelayIndicator(IScene* scene, unsigned long width, unsigned long height, char* pixels)
    : GenericActor(scene, "DelayIndicator"), m_imageWidth(width), m_imageHeight(height)
{
    if (MTL::DevicePtr device = MTL::createSystemDefaultDevice()) {
        m_pixelBuffer =
            device->newBufferWithBytes(pixels, width * height * 4, MTL::ResourceStorageModeManaged);
        // Managed storage has separate CPU and GPU copies; this marks the whole buffer as changed
        // for the GPU's.
        if (m_pixelBuffer)
            m_pixelBuffer->didModifyRange({0, m_pixelBuffer->length()});
    }
    setVisible(false);
}

void DelayIndicator::setRectangle(unsigned long x, unsigned long y, unsigned long w, unsigned long h)
{
    boost::mutex::scoped_lock lock(m_actorLock);
    m_x = x;
    m_y = y;
    m_w = w;
    m_h = h;
}

void DelayIndicator::setText(std::string const& text)
{
    boost::mutex::scoped_lock lock(m_actorLock);
    m_text = text;
    boost::shared_ptr<ScreenText> const screen = m_scene ? m_scene->screenText() : nullptr;
    if (!screen)
        return;
    // An id of 0 means no string is registered. The old string goes first, so that two labels
    // never overlap.
    if (m_textId != 0) {
        screen->remove(m_textId);
        m_textId = 0;
    }
    // Visibility is read only now: a text set while hidden is stored but not registered, so
    // setVisible(true) has to come before setText.
    if (isVisible() && !m_text.empty())
        m_textId = screen->addString(m_x + m_w, m_y + 24, m_text, ScreenText::EndAtX, 0.5f);
}

void DelayIndicator::moveToNextTile()
{
    // With 8 by 4 tiles, tile 31 is followed by 0.
    m_currentTile = (m_currentTile + 1) % (m_tilesPerRow * m_tileRows);
}

void DelayIndicator::draw(IRenderer* renderer)
{
    if (!isVisible())
        return;
    overlayMatrix(m_scene, m_projection, -0.5f, 0.5f);
    float const x = float(m_x), y = float(m_y), w = float(m_w), h = float(m_h);
    m_vertices = {Vertex{x, y + h, 0.1f, 1, 0}, Vertex{x + w, y + h, 0.1f, 0, 0}, Vertex{x, y, 0.1f, 1, 1},
                  Vertex{x + w, y, 0.1f, 0, 1}};
    renderer->visit(this);
    moveToNextTile();
}

} // namespace SCENE

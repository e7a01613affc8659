/*
 * Keeps the image, the pointer position and the view corners set from outside, and derives from
 * them the textured square that the renderer draws. Each setter stores its values under m_lock;
 * updateLocked then turns the pointer's image fractions into a whole pixel and rebuilds the four
 * vertices. The mutex is not recursive, so methods that already hold it call updateLocked, never
 * update.
 */
#include "viewer/render/PixelMaskingContext.h"

#include "viewer/render/IScene.h"

#include <cmath>

namespace SCENE {

PixelMaskingContext::PixelMaskingContext(IScene* scene) : ViewContextObject(scene)
{
    setEnabled(false);
}

// The vertices are not rebuilt here: a new image size reaches them at the next updateLocked. A
// frame without a buffer leaves the previous pixel type in place.
void PixelMaskingContext::setImageAndMode(FrameImage const* frame, int mode)
{
    boost::mutex::scoped_lock lock(m_lock);
    if (frame) {
        m_imageWidth = frame->width;
        m_imageHeight = frame->height;
        m_imageBuffer = frame->metalBuffer;
        if (m_imageBuffer)
            m_pixelType = frame->pixelType;
    } else {
        m_imageWidth = m_imageHeight = 0;
        m_imageBuffer.reset();
    }
    m_displayChannelMode = mode;
}

void PixelMaskingContext::setViewSettings(Vertex const* vertices, unsigned long count)
{
    if (count < 4)
        return;
    boost::mutex::scoped_lock lock(m_lock);
    // Corner shifts of up to 0.01 count as no move and skip the rebuild.
    auto const moved = [](float a, float b) { return std::fabs(a - b) > 0.01f; };
    if (moved(vertices[0].x, m_viewLeft) || moved(vertices[0].y, m_viewTop) ||
        moved(vertices[2].x, m_viewRight) || moved(vertices[2].y, m_viewBottom)) {
        m_viewLeft = vertices[0].x;
        m_viewTop = vertices[0].y;
        m_viewRight = vertices[2].x;
        m_viewBottom = vertices[2].y;
        updateLocked();
    }
}

void PixelMaskingContext::setMaskingSettings(float imageU, float imageV, float windowX, float windowY, bool,
                                             bool)
{
    boost::mutex::scoped_lock lock(m_lock);
    m_imageU = imageU;
    m_imageV = imageV;
    m_windowX = windowX;
    m_windowY = windowY;
    updateLocked();
}

void PixelMaskingContext::getValuesInTextureSpace(float& x, float& y) const
{
    boost::mutex::scoped_lock lock(m_lock);
    x = m_textureX;
    y = m_textureY;
}

bool PixelMaskingContext::update()
{
    boost::mutex::scoped_lock lock(m_lock);
    return updateLocked();
}

bool PixelMaskingContext::updateLocked()
{
    // Rounding down picks the pixel that contains the point: 0.3003 of a width of 1000 gives 300.
    m_textureX = std::floor(m_imageU * m_imageWidth);
    m_textureY = std::floor(m_imageV * m_imageHeight);
    float const X = m_windowX - 0.5f, Y = m_windowY - 0.5f;
    float const tx = m_textureX, ty = m_textureY;
    // For texture pixel 300, u runs from 298 to 303, so five whole pixels fill 100 window units,
    // 20 each, with 300 in the middle. v falls as Y rises.
    m_vertices = {
        MaskVertex{X - 50, Y - 50, 0.1f, tx - 2, ty + 3}, MaskVertex{X + 50, Y - 50, 0.1f, tx + 3, ty + 3},
        MaskVertex{X + 50, Y + 50, 0.1f, tx + 3, ty - 2}, MaskVertex{X - 50, Y + 50, 0.1f, tx - 2, ty - 2}};
    return true;
}

void PixelMaskingContext::draw(IRenderer* renderer)
{
    if (!isEnabled())
        return;
    // Held through visit, because the accessors the renderer reads take no lock; calling
    // getValuesInTextureSpace from there would deadlock.
    boost::mutex::scoped_lock lock(m_lock);
    if (m_scene)
        m_scene->getUnzoomedOrthoMatrix(m_projection);
    renderer->visit(this);
}

} // namespace SCENE

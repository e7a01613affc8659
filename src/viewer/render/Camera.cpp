/*
 * Keeps an eye position and a scale and turns them into an orthographic matrix. The scale is the
 * number of view widths one scene unit covers, so the view is 1 / scale units wide. A new viewport
 * size or target pixel size goes through setViewportZoom, which derives the scale again and then
 * calls computeMatrix; panning changes only the eye.
 */
#include "viewer/render/Camera.h"

#include <algorithm>
#include <cmath>

namespace SCENE {

namespace {

// Rows 2 and 3 are the same for every camera matrix.
void writeOrtho(float* m, float sx, float tx, float sy, float ty)
{
    // Row by row, with the translation in the fourth column. Depth 2 maps to 0 and depth -2 to 1.
    float const values[16] = {sx, 0, 0, tx, 0, sy, 0, ty, 0, 0, -0.25f, 0.5f, 0, 0, 0, 1};
    std::copy(values, values + 16, m);
}

} // namespace

Camera::Camera(IScene* scene) : GenericActor(scene, "Camera") {}

void Camera::setViewportSize(int width, int height)
{
    if (width == m_viewportWidth && height == m_viewportHeight)
        return;
    m_viewportWidth = width;
    m_viewportHeight = height;
    m_aspect = float(height) / float(width);
    setViewportZoom(m_zoomMode, m_zoomFactor);
}

float Camera::getViewportZoom(ZoomMode mode, float factor) const
{
    switch (mode) {
    case ZoomFitWidth:
        return 1.0f / m_targetWidth;
    case ZoomFitHeight:
        return m_aspect / m_targetHeight;
    case ZoomFitBoth:
        // Takes the smaller of the two fits, so that nothing is cut off. For a 1.0 by 0.5 target
        // in a 1600 by 1200 viewport, 0.5 is not above 0.75, so the width decides and the scale is
        // 1, not 1.5.
        return m_targetHeight / m_targetWidth > m_aspect ? m_aspect / m_targetHeight : 1.0f / m_targetWidth;
    default:
        // A 4096 pixel picture in a 1600 pixel viewport at factor 1 gives 2.56 view widths, which
        // is 4096 device pixels.
        return m_targetPixelWidth / float(m_viewportWidth) * factor;
    }
}

float Camera::customFactorOf(ZoomMode mode) const
{
    // The custom scale is linear in its factor, so one division inverts it: fitting 4096 pixels
    // into a width of 1024 gives 0.25. While the viewport width is still 0, the quotient is
    // infinite and the factor falls back to 1.
    float const perFactor = getViewportZoom(ZoomCustom, 1.0f);
    if (!(perFactor > 0.0f) || !std::isfinite(perFactor))
        return 1.0f;
    return getViewportZoom(mode, 1.0f) / perFactor;
}

void Camera::setViewportZoom(ZoomMode mode, float factor)
{
    m_scale = getViewportZoom(mode, factor);
    m_zoomMode = mode;
    m_zoomFactor = factor;
    computeMatrix();
}

void Camera::setTarget(float width, float height, float pixelWidth, float pixelHeight, float extra)
{
    bool const reapply =
        pixelWidth != m_targetPixelWidth || pixelHeight != m_targetPixelHeight || extra != m_targetExtra;
    m_targetWidth = width;
    m_targetHeight = height;
    m_targetPixelWidth = pixelWidth;
    m_targetPixelHeight = pixelHeight;
    m_targetExtra = extra;
    if (reapply)
        setViewportZoom(m_zoomMode, m_zoomFactor);
}

void Camera::moveViewport(float dx, float dy)
{
    // At scale 2 the view is half a unit wide, so a dx of 0.1 moves the eye 0.05 units.
    if (dx != 0.0f)
        m_eyeX += dx / m_scale;
    if (dy != 0.0f)
        m_eyeY += dy / m_scale;
    computeMatrix();
}

void Camera::resetPosition()
{
    m_eyeX = 0.0f;
    m_eyeY = 0.0f;
    m_scale = 1.0f;
    computeMatrix();
}

bool Camera::pixelExact() const
{
    // Relies on the enum order: modes below ZoomFitWidth count as fixed. Factor 2 passes, 1.5 and
    // 0.5 do not.
    bool const fixed = m_zoomMode < ZoomFitWidth || m_zoomMode == ZoomCustom;
    return fixed && m_zoomFactor >= 1.0f && std::floor(m_zoomFactor) == m_zoomFactor && m_viewportWidth > 0;
}

void Camera::computeMatrix()
{
    float const hw = 0.5f / m_scale;
    float const hh = m_aspect * 0.5f / m_scale;
    float eyeX = m_eyeX, eyeY = m_eyeY;
    if (pixelExact()) {
        // At 100 % and whole multiples the picture's top left corner lies on a device pixel corner, so
        // that every image pixel covers whole device pixels; a centred picture of odd margin would
        // otherwise fall half a pixel off. The eye itself keeps the exact position panning gave it.
        double const unit = double(m_scale) * double(m_viewportWidth); // device pixels per scene unit
        // A 100 pixel picture in a 1001 pixel viewport has a left margin of 450.5 device pixels;
        // the eye used for the matrix shifts by half a pixel to make it whole.
        double const fromLeft = (-0.5 * double(m_targetWidth) - (double(eyeX) - hw)) * unit;
        double const fromTop = ((double(hh) - double(eyeY)) - 0.5 * double(m_targetHeight)) * unit;
        eyeX = float(double(eyeX) + (fromLeft - std::round(fromLeft)) / unit);
        eyeY = float(double(eyeY) + (fromTop - std::round(fromTop)) / unit);
    }
    float const left = eyeX - hw, right = eyeX + hw;
    float const top = hh - eyeY, bottom = -hh - eyeY;
    writeOrtho(m_ortho, 2.0f / (right - left), -(right + left) / (right - left), 2.0f / (top - bottom),
               -(top + bottom) / (top - bottom));
}

void Camera::getOrthoMatrix(float* matrix) const
{
    std::copy(m_ortho, m_ortho + 16, matrix);
}

void Camera::getUnzoomedOrthoMatrix(float* matrix) const
{
    // One unit is one device pixel here, with the origin in the centre: x of half the viewport
    // width maps to 1.
    writeOrtho(matrix, 2.0f / float(m_viewportWidth), -0.0f, 2.0f / float(m_viewportHeight), -0.0f);
}

// Gives the exact eye; with pixelExact the matrix may use one up to half a device pixel away on
// each axis.
void Camera::getEyePosition(float* position) const
{
    position[0] = m_eyeX;
    position[1] = m_eyeY;
    position[2] = m_scale;
}

} // namespace SCENE

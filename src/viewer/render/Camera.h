#pragma once

#include "viewer/render/Actor.h"

namespace SCENE {

// Turns scene units (the picture 1.0 wide, centred, y up) into the view. The scene serialises its use.
class Camera : public GenericActor
{
public:
    explicit Camera(IScene* scene);

    void setViewportSize(int width, int height);
    void setViewportZoom(ZoomMode mode, float factor);
    // The scale the mode and factor would give now.
    float getViewportZoom(ZoomMode mode, float factor) const;
    // The custom zoom factor (decoded pixels per device pixel) that gives the scale of a mode now: a fit
    // stores it, so that the wheel goes on from the fitted size.
    float customFactorOf(ZoomMode mode) const;
    void setTarget(float width, float height, float pixelWidth, float pixelHeight, float extra);
    // dx, dy in view widths.
    void moveViewport(float dx, float dy);
    void resetPosition();
    void computeMatrix();
    void getOrthoMatrix(float* matrix) const;
    void getUnzoomedOrthoMatrix(float* matrix) const;
    // Eye x, eye y and scale.
    void getEyePosition(float* position) const;
    void zoomContents() {}

    void draw(IRenderer*) override {}
    void accept(ISceneVisitor*) override {}
    bool update() override { return false; }

    ZoomMode zoomMode() const { return m_zoomMode; }
    float zoomFactor() const { return m_zoomFactor; }
    float aspect() const { return m_aspect; }
    float scale() const { return m_scale; }
    float targetPixelWidth() const { return m_targetPixelWidth; }
    float targetPixelHeight() const { return m_targetPixelHeight; }

    // A fixed zoom of a whole factor: each image pixel covers whole device pixels, and the picture's corner
    // lies on a device pixel corner.
    bool pixelExact() const;

private:
    ZoomMode m_zoomMode = ZoomMode(0);
    float m_zoomFactor = 0.0f;
    float m_aspect = 1.0f;
    float m_eyeX = 0.0f;
    float m_eyeY = 0.0f;
    float m_scale = 1.0f;
    float m_targetExtra = 0.0f;
    float m_targetWidth = 1.0f;
    float m_targetHeight = 0.5f;
    float m_targetPixelWidth = 4096.0f;
    float m_targetPixelHeight = 2048.0f;
    int m_viewportWidth = 0;
    int m_viewportHeight = 0;
    float m_ortho[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
};

} // namespace SCENE

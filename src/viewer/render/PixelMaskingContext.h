#pragma once

#include "viewer/render/ViewContextObject.h"

#include "platform/metal/Buffer.h"

#include <array>

namespace SCENE {

// The magnifier of the pixel-masking tool: 100 × 100 window pixels showing the 5 × 5 image pixels
// around the pointed-at pixel.
class PixelMaskingContext : public ViewContextObject
{
public:
    // The frame on display as the magnifier needs it (the clip core's frame hands these over).
    struct FrameImage
    {
        float width = 0;
        float height = 0;
        int32_t pixelType = 2;
        // The image's pixels on the device; null when the image has no Metal image.
        MTL::BufferPtr metalBuffer;
    };
    struct MaskVertex
    {
        float x, y, z, u, v;
    };

    explicit PixelMaskingContext(IScene* scene);

    bool init() { return true; }
    void setImageAndMode(FrameImage const* frame, int mode);
    void setViewSettings(Vertex const* vertices, unsigned long count);
    void setMaskingSettings(float imageU, float imageV, float windowX, float windowY, bool, bool);
    void getValuesInTextureSpace(float& x, float& y) const;

    void draw(IRenderer* renderer) override;
    bool update() override;

    // The renderer's side, during the draw.
    std::array<MaskVertex, 4> const& vertices() const { return m_vertices; }
    float const* projectionMatrix() const { return m_projection; }
    MTL::BufferPtr const& imageBuffer() const { return m_imageBuffer; }
    float imageWidth() const { return m_imageWidth; }
    float imageHeight() const { return m_imageHeight; }
    int32_t pixelType() const { return m_pixelType; }
    int32_t displayChannelMode() const { return m_displayChannelMode; }

private:
    bool updateLocked();

    float m_viewLeft = 0, m_viewTop = 0, m_viewRight = 0, m_viewBottom = 0;
    float m_imageU = 0, m_imageV = 0;
    float m_windowX = 0, m_windowY = 0;
    float m_imageWidth = 0, m_imageHeight = 0;
    int32_t m_displayChannelMode = 0;
    float m_textureX = 0, m_textureY = 0;
    float m_projection[16] = {};
    std::array<MaskVertex, 4> m_vertices{};
    mutable boost::mutex m_lock;
    MTL::BufferPtr m_imageBuffer;
    int32_t m_pixelType = 0;
};

} // namespace SCENE

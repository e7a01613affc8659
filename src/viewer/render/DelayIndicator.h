#pragma once

#include "viewer/render/Actor.h"

#include "platform/metal/Buffer.h"

#include <array>
#include <atomic>
#include <string>

namespace SCENE {

// The spinner shown while the viewer waits for a frame: one tile of a sprite sheet per displayed pass.
class DelayIndicator : public GenericActor
{
public:
    // The sheet: 4 bytes per pixel (32-bit ARGB, so B, G, R, A in memory), copied.
    DelayIndicator(IScene* scene, unsigned long width, unsigned long height, char* pixels);

    void setRectangle(unsigned long x, unsigned long y, unsigned long w, unsigned long h);
    void setText(std::string const& text);
    void moveToNextTile();

    void draw(IRenderer* renderer) override;
    void accept(ISceneVisitor* visitor) override { visitor->visit(this); }

    // The backend's side, during the draw.
    std::array<Vertex, 4> const& vertices() const { return m_vertices; }
    std::array<uint16_t, 4> const& indices() const { return m_indices; }
    float const* projectionMatrix() const { return m_projection; }
    MTL::BufferPtr const& pixelBuffer() const { return m_pixelBuffer; }
    int32_t currentTile() const { return m_currentTile; }
    int32_t tilesPerRow() const { return m_tilesPerRow; }
    int32_t tileRows() const { return m_tileRows; }
    int32_t tileWidth() const { return m_tileWidth; }
    int32_t tileHeight() const { return m_tileHeight; }
    unsigned long imageWidth() const { return m_imageWidth; }
    unsigned long imageHeight() const { return m_imageHeight; }

private:
    unsigned long m_x = 0, m_y = 0, m_w = 0, m_h = 0;
    unsigned long m_imageWidth;
    unsigned long m_imageHeight;
    std::array<Vertex, 4> m_vertices{};
    std::array<uint16_t, 4> m_indices{0, 1, 2, 3};
    MTL::BufferPtr m_pixelBuffer;
    std::string m_text;
    unsigned long m_textId = 0;
    float m_projection[16] = {};
    int32_t m_currentTile = 0;
    int32_t m_tilesPerRow = 8;
    int32_t m_tileRows = 4;
    int32_t m_tileWidth = 22;
    int32_t m_tileHeight = 22;
};

} // namespace SCENE

#pragma once

#include "viewer/render/Actor.h"
#include "viewer/render/QuadBuffer.h"
#include "viewer/render/TextureAtlas.h"

#include <list>
#include <map>
#include <string>
#include <vector>

namespace SCENE {

// Text in overlay pixels from a bitmap font: the font's glyphs go into one atlas, every string becomes
// quads of the quad buffer once, when it is added.
class ScreenText : public GenericActor
{
public:
    enum DrawDirection : int32_t
    {
        EndAtX = 0,
        StartAtX = 1,
    };
    struct StringData
    {
        uint64_t id = 0;
        std::vector<unsigned long> quads;
    };

    static constexpr unsigned long AtlasWidth = 1024;
    static constexpr unsigned long AtlasHeight = 1024;
    static constexpr unsigned long SpaceAdvance = 64;

    explicit ScreenText(IScene* scene);

    // A path starting with ":/" names a compiled-in resource.
    bool setFont(unsigned long size, std::string path);
    unsigned long addString(unsigned long x, unsigned long y, std::string text, DrawDirection direction,
                            float scale);
    float computeStringSize(std::string text, float scale);
    void remove(unsigned long id);

    void draw(IRenderer* renderer) override;
    void accept(ISceneVisitor* visitor) override { visitor->visit(this); }
    bool update() override { return false; }

    // The backend's side, under textLock().
    boost::mutex& textLock() { return m_textLock; }
    QuadBuffer& quads() { return m_quads; }
    std::vector<unsigned char> const& atlasPixels() const { return m_atlasPixels; }
    bool atlasChanged() const { return m_atlasChanged; }
    void clearAtlasChanged() { m_atlasChanged = false; }
    float const* projectionMatrix() const { return m_projection; }
    // The glyph's rectangle; zero for a code without one.
    TextureAtlas::RectF glyph(unsigned char code);
    size_t stringCount();

private:
    float stringSizeLocked(std::string const& text, float scale);

    std::list<StringData> m_strings;
    uint64_t m_nextId = 0;
    uint32_t m_texture = 0;
    boost::mutex m_textLock;
    QuadBuffer m_quads;
    std::vector<unsigned char> m_atlasPixels;
    std::map<int, TextureAtlas::RectF> m_glyphs;
    bool m_atlasChanged = false;
    float m_projection[16] = {};
};

} // namespace SCENE

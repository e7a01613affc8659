/*
 * Rasterises a FreeType font into one RGBA atlas and lays strings out as textured quads cut from
 * it. Loading a font fills the glyph rectangles that measuring and adding strings then read, so a
 * font has to be loaded before text is added. A string's quads stay until its id is removed;
 * drawing only refreshes the projection and hands the actor to the renderer. One mutex guards
 * glyphs, strings, quads and atlas pixels.
 */
#include "viewer/render/ScreenText.h"

#include "viewer/render/OverlayMatrix.h"

#include <QFile>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>

namespace SCENE {

namespace {

// The library and face of one font load; the face reads from memory that outlives it.
struct FontFace
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    QByteArray bytes;

    // The face goes before the library, since FT_Done_FreeType also destroys faces still open and
    // would leave this handle dangling. A half-finished open is cleaned up here too.
    ~FontFace()
    {
        if (face)
            FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }

    bool open(std::string const& path, unsigned long size)
    {
        if (FT_Init_FreeType(&library) != 0)
            return false;
        FT_Error error = 0;
        if (path.rfind(":/", 0) == 0) {
            QFile file(QString::fromStdString(path));
            if (!file.open(QIODevice::ReadOnly))
                return false;
            bytes = file.readAll();
            error = FT_New_Memory_Face(library, reinterpret_cast<FT_Byte const*>(bytes.constData()),
                                       FT_Long(bytes.size()), 0, &face);
        } else {
            error = FT_New_Face(library, path.c_str(), 0, &face);
        }
        return error == 0 && FT_Set_Pixel_Sizes(face, 0, FT_UInt(size)) == 0;
    }
};

} // namespace

ScreenText::ScreenText(IScene* scene) : GenericActor(scene, "ScreenText") {}

bool ScreenText::setFont(unsigned long size, std::string path)
{
    boost::mutex::scoped_lock lock(m_textLock);
    if (m_atlasPixels.empty())
        m_atlasPixels.resize(AtlasWidth * AtlasHeight * 4);
    FontFace font;
    if (!font.open(path, size))
        return false;

    // Reached only once the font has opened, so a bad path leaves the previous glyphs in place.
    m_glyphs.clear();
    TextureAtlas atlas;
    // Only the glyphs of codes 0 to 254 are drawn; all glyphs of a large font overflow the atlas.
    std::map<FT_UInt, unsigned long> glyphIds;
    std::vector<unsigned char> rgba;
    for (int code = 0; code < 255; ++code) {
        FT_UInt const index = FT_Get_Char_Index(font.face, FT_ULong(code));
        // Codes the font lacks all map to index 0, so checking the index first rasterises that
        // shared glyph only once.
        if (glyphIds.count(index) || FT_Load_Glyph(font.face, index, FT_LOAD_RENDER) != 0)
            continue;
        FT_Bitmap const& bitmap = font.face->glyph->bitmap;
        unsigned long id = 0;
        // A blank glyph such as the space has no pixels to pack and keeps id 0.
        if (bitmap.width * bitmap.rows != 0) {
            rgba.resize(size_t(bitmap.width) * bitmap.rows * 4);
            for (unsigned row = 0; row < bitmap.rows; ++row) {
                // Rows may be padded to the pitch.
                unsigned char const* source = bitmap.buffer + ptrdiff_t(row) * bitmap.pitch;
                for (unsigned col = 0; col < bitmap.width; ++col)
                    std::fill_n(&rgba[(size_t(row) * bitmap.width + col) * 4], 4, source[col]);
            }
            atlas.add(rgba.data(), bitmap.width, bitmap.rows, id);
        }
        glyphIds[index] = id;
    }

    std::fill(m_atlasPixels.begin(), m_atlasPixels.end(), 0);
    std::map<unsigned long, TextureAtlas::RectF> rects;
    if (!atlas.buildAtlas(m_atlasPixels.data(), AtlasWidth, AtlasHeight, rects))
        return false;
    for (int code = 0; code < 255; ++code) {
        auto const glyph = glyphIds.find(FT_Get_Char_Index(font.face, FT_ULong(code)));
        unsigned long const id = glyph == glyphIds.end() ? 0 : glyph->second;
        auto const rect = rects.find(id);
        m_glyphs[code] = rect == rects.end() ? TextureAtlas::RectF{} : rect->second;
    }
    m_atlasChanged = true;
    return true;
}

TextureAtlas::RectF ScreenText::glyph(unsigned char code)
{
    boost::mutex::scoped_lock lock(m_textLock);
    return m_glyphs[code];
}

size_t ScreenText::stringCount()
{
    boost::mutex::scoped_lock lock(m_textLock);
    return m_strings.size();
}

// The caller holds m_textLock, which is not recursive. The advance must match the one in
// addString, or StartAtX text misses its edge. At scale 0.25 a space takes 64 * 0.25 + 2 = 18
// pixels and a glyph 32 texels wide takes 10.
float ScreenText::stringSizeLocked(std::string const& text, float scale)
{
    float size = 0.0f;
    for (unsigned char const c : text) {
        float const advance = c == ' ' ? float(SpaceAdvance) : float(AtlasWidth) * m_glyphs[c].width;
        size += advance * scale + 2.0f;
    }
    return size;
}

float ScreenText::computeStringSize(std::string text, float scale)
{
    boost::mutex::scoped_lock lock(m_textLock);
    return stringSizeLocked(text, scale);
}

unsigned long ScreenText::addString(unsigned long x, unsigned long y, std::string text,
                                    DrawDirection direction, float scale)
{
    boost::mutex::scoped_lock lock(m_textLock);
    StringData data;
    data.id = ++m_nextId;
    float pen = float(x);
    if (direction == StartAtX)
        pen -= stringSizeLocked(text, scale);
    // Characters are placed last to first while the pen grows, so the first character gets the
    // largest x.
    for (auto c = text.rbegin(); c != text.rend(); ++c) {
        auto const code = static_cast<unsigned char>(*c);
        if (code == ' ') {
            pen += float(SpaceAdvance) * scale;
        } else {
            TextureAtlas::RectF const r = m_glyphs[code];
            float const gw = float(AtlasWidth) * r.width * scale;
            float const gh = float(AtlasHeight) * r.height * scale;
            // Taking off the height lines the glyphs up on the edge y + 64 * scale: at scale 0.25
            // a glyph 40 texels high starts at y + 6 and ends at y + 16.
            data.quads.push_back(m_quads.addQuad(pen, float(SpaceAdvance) * scale - gh + float(y), gw, gh,
                                                 r.x, r.y, r.width, r.height));
            pen += gw;
        }
        pen += 2.0f;
    }
    m_strings.push_back(std::move(data));
    return m_nextId;
}

void ScreenText::remove(unsigned long id)
{
    boost::mutex::scoped_lock lock(m_textLock);
    auto const found =
        std::find_if(m_strings.begin(), m_strings.end(), [id](StringData const& s) { return s.id == id; });
    // An id already removed, or 0, which addString does not hand out at first, is ignored.
    if (found == m_strings.end())
        return;
    for (unsigned long const quad : found->quads)
        m_quads.removeQuad(quad);
    m_strings.erase(found);
}

void ScreenText::draw(IRenderer* renderer)
{
    // Held through the visit, so code the renderer runs there must not call glyph or stringCount,
    // which would lock the same mutex again.
    boost::mutex::scoped_lock lock(m_textLock);
    overlayMatrix(m_scene, m_projection, -1.0f, -0.0f);
    renderer->visit(this);
}

} // namespace SCENE

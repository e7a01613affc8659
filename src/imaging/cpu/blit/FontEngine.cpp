/*
 * Draws single lines of text into a 16-bit ARGB overlay with FreeType. A face must have been
 * opened by initialize before a line can be drawn. renderL and renderR both go through renderLine,
 * which sets the size, lays glyphs out from pen position 0, asks a placement function for the
 * start column and permitted width, drops glyphs that do not fit and blits the rest. These steps
 * share the current face with its size and glyph slot, so one engine must not serve two threads at
 * once.
 */
#include "imaging/cpu/blit/FontEngine.h"

#include "core/ZarnApplication.h"
#include "imaging/cpu/blit/BlitRaster.h"
#include "imaging/cpu/blit/BuiltinFonts.h"
#include "imaging/cpu/blit/ZarnImageBlitRegionDrawText.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace Blit {

// Where a laid-out line goes: computed from its width by renderL or renderR.
struct LinePlacement
{
    // Null when nothing is drawn.
    bool (*place)(int textWidth, const BlitBuffer& buffer, unsigned long a, unsigned long b, int& start,
                  int& allowed);
    // For placeLeft, a is the starting pen column and b the column limit; for placeRight, a is the
    // column where the text ends and b its leftmost start.
    unsigned long a;
    unsigned long b;
};

namespace {

// maxWidth is a column of the buffer, not a length from x. With a buffer 1920 wide, maxWidth 960
// and x 54, a text 1000 wide is allowed 906 pixels. A pen beyond the limit draws nothing.
bool placeLeft(int textWidth, const BlitBuffer& buffer, unsigned long x, unsigned long maxWidth, int& start,
               int& allowed)
{
    const int limit = static_cast<int>(std::min<std::uint64_t>(buffer.width, maxWidth));
    const int pen = static_cast<int>(x);
    if (limit - pen < 0)
        return false;
    allowed = pen + textWidth > limit ? limit - pen : textWidth;
    start = pen;
    return true;
}

bool placeRight(int textWidth, const BlitBuffer& buffer, unsigned long right, unsigned long leftLimit,
                int& start, int& allowed)
{
    const int limit = static_cast<int>(std::min<std::uint64_t>(buffer.width, leftLimit));
    // Tested before the cast to int, so a right end beyond the buffer is refused rather than
    // clipped.
    if (right > buffer.width)
        return false;
    const int end = static_cast<int>(right);
    const int width = std::min(textWidth, limit);
    // With right at 1866 and the limit at 960, a text 500 wide starts at 1366. One 1000 wide would
    // start left of 960, so it starts at 960 and is allowed 906 pixels.
    if (end - width >= limit) {
        start = end - width;
        allowed = width;
    } else {
        // Too long for its half: it keeps its beginning and loses its end.
        start = limit;
        allowed = end - limit;
    }
    return true;
}

} // namespace

FontEngine::FontEngine() = default;

FontEngine::~FontEngine()
{
    // FT_Done_FreeType also destroys the faces still open in the library, so the current face
    // needs no separate release.
    if (initialized) {
        if (FT_Done_FreeType(library) != 0)
            std::printf("Unable to cleanup freetype library");
    }
    initialized = false;
}

std::string FontEngine::fontFolder()
{
    return ZarnApplication::platformPath(QStringLiteral("/Library/Fonts/")).toStdString();
}

bool FontEngine::initialize(BlitRegionFont requested)
{
    // The library is started once and kept, even if opening a face fails below, so a later call
    // only has to open a face.
    if (!initialized) {
        if (FT_Init_FreeType(&library) != 0) {
            std::printf("Unable to initialize FreeType Library - Text printing disabled.");
            return false;
        }
        initialized = true;
    }
    font = requested;
    FT_Face opened = nullptr;
    FT_Error error = 0;
    // Built-in numbers skip the file route whatever name fontNameForNumber gives them. A number
    // that is neither built-in nor named falls through to the OCR-A data in the last branch.
    bool const builtIn = requested == AndaleMono || requested == OCRA || requested == DejaVuSansMono;
    QString const file = ZarnImageBlitRegionDrawText::fontNameForNumber(requested);
    if (!builtIn && !file.isEmpty()) {
        error = FT_New_Face(library, ZarnImageBlitRegionDrawText::getFontPath(file).toLocal8Bit().constData(),
                            0, &opened);
    } else if (requested == AndaleMono) {
        // FreeType reads a memory face from the caller's bytes without copying them, so they must
        // outlive the face; these arrays last for the whole program.
        error = FT_New_Memory_Face(library, BuiltinFonts::andaleMono,
                                   static_cast<FT_Long>(BuiltinFonts::andaleMonoSize), 0, &opened);
    } else if (requested == DejaVuSansMono) {
        error = FT_New_Memory_Face(library, BuiltinFonts::dejaVuSansMono,
                                   static_cast<FT_Long>(BuiltinFonts::dejaVuSansMonoSize), 0, &opened);
    } else {
        error = FT_New_Memory_Face(library, BuiltinFonts::ocrA, static_cast<FT_Long>(BuiltinFonts::ocrASize),
                                   0, &opened);
    }
    if (error != 0) {
        if (error == FT_Err_Unknown_File_Format)
            std::printf("Unable to load font face: %d unknown format - Text printing disabled.",
                        static_cast<int>(requested));
        else
            std::printf("Unable to load font face: %d - Text printing disabled.",
                        static_cast<int>(requested));
        return false;
    }
    // The old face is closed after the new one has opened, so a failed call leaves the previous
    // face usable.
    if (face)
        FT_Done_Face(face);
    face = opened;
    return true;
}

// Leaves the rendered character in the face's glyph slot, where the next load overwrites it.
// Without an open face it returns false.
bool FontEngine::loadChar(char c)
{
    return face && FT_Load_Char(face, static_cast<FT_ULong>(static_cast<long>(static_cast<signed char>(c))),
                                FT_LOAD_RENDER) == 0;
}

// FreeType takes a zero width or height as equal to the other. renderLine sets its own size, so a
// size set here does not carry into renderL or renderR.
bool FontEngine::setPixelSize(int width, int height)
{
    if (!face || FT_Set_Pixel_Sizes(face, static_cast<FT_UInt>(width), static_cast<FT_UInt>(height)) != 0) {
        std::printf("Unable to setup font size - Text printing disabled.");
        return false;
    }
    return true;
}

// The three arrays need room for count entries. The caller sets *width to 0 beforehand, since
// advances are added to it, and must release the glyph copies returned. FreeType measures in 1/64
// pixel, hence the shifts by 6: an advance of 1664 is 26 pixels.
void FontEngine::computeBaseline(const char* text, int count, int* width, FT_GlyphRec_** glyphs,
                                 FT_Vector_* positions, unsigned int* advances, unsigned int* glyphCount)
{
    *glyphCount = 0;
    const bool kerning = FT_HAS_KERNING(face);
    int pen = 0;
    FT_UInt previous = 0;
    for (int n = 0; n < count; ++n) {
        // The byte as a signed value: bytes 128 to 255 find no glyph and draw the missing-glyph shape.
        const auto code = static_cast<FT_ULong>(static_cast<long>(static_cast<signed char>(text[n])));
        const FT_UInt index = FT_Get_Char_Index(face, code);
        // Kerning needs two known glyphs; index 0 stands for the first character's missing
        // neighbour or for a character the face lacks.
        if (kerning && previous && index) {
            FT_Vector delta;
            FT_Get_Kerning(face, previous, index, FT_KERNING_DEFAULT, &delta);
            pen += static_cast<int>(delta.x >> 6);
        }
        positions[*glyphCount].x = pen;
        positions[*glyphCount].y = 0;
        // A glyph that fails to load or copy does not raise the count, so the next character
        // reuses its entry and the arrays stay without gaps.
        if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0)
            continue;
        // Takes a copy, because the next FT_Load_Glyph overwrites the face's slot.
        if (FT_Get_Glyph(face->glyph, &glyphs[*glyphCount]) != 0)
            continue;
        const int advance = static_cast<int>(face->glyph->advance.x >> 6);
        pen += advance;
        *width += static_cast<int>(face->glyph->metrics.horiAdvance >> 6);
        advances[*glyphCount] = static_cast<unsigned int>(advance);
        ++*glyphCount;
        previous = index;
    }
}

unsigned int FontEngine::computeAdjustedCharsGivenWidth(FT_GlyphRec_* const*, const FT_Vector_* positions,
                                                        const unsigned int* advances,
                                                        unsigned int* glyphCount, int, int allowedWidth,
                                                        unsigned long)
{
    // A kept glyph may overhang the allowed width by up to 9 pixels; the first one past that ends the line.
    unsigned int kept = 0;
    while (kept < *glyphCount &&
           static_cast<int>(positions[kept].x) + static_cast<int>(advances[kept]) < allowedWidth + 10)
        ++kept;
    *glyphCount = kept;
    // With 906 pixels allowed, a glyph ending at 915 is kept and one ending at 916 ends the line.
    // Dropped glyphs are not released here.
    return kept;
}

// Here x is the column of pen position 0 and y the baseline row counted from the top of the
// buffer.
void FontEngine::renderGlyphs(int x, int y, FT_GlyphRec_* const* glyphs, const FT_Vector_* positions,
                              unsigned int glyphCount, const BlitColor& color, const BlitBuffer& buffer)
{
    const auto height = static_cast<long>(buffer.height);
    std::vector<unsigned char> packed;
    for (unsigned int i = 0; i < glyphCount; ++i) {
        // FreeType's y axis points up from the buffer's bottom edge.
        FT_Vector origin;
        origin.x = static_cast<FT_Pos>(x + positions[i].x) * 64;
        origin.y = static_cast<FT_Pos>(height - y + positions[i].y) * 64;
        FT_Glyph image = glyphs[i];
        // The final 0 keeps the source glyph alive for renderLine to release; the bitmap made here
        // is released at the end of the pass.
        if (FT_Glyph_To_Bitmap(&image, FT_RENDER_MODE_NORMAL, &origin, 0) != 0)
            continue;
        auto* bitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(image);
        const FT_Bitmap& bitmap = bitmapGlyph->bitmap;
        // A negative left bearing at the buffer's edge is held to column 0, since it would wrap to
        // a huge unsigned value.
        const unsigned long column =
            bitmapGlyph->left < 0 ? 0 : static_cast<unsigned long>(bitmapGlyph->left);
        // Turns FreeType's upward top into a row counted downward: in a 126-row buffer, a top of
        // 58 gives row 67. Tops at or above the buffer's height start at row 0.
        const unsigned long row =
            bitmapGlyph->top >= height ? 0 : static_cast<unsigned long>(height - 1 - bitmapGlyph->top);
        unsigned char* rows = bitmap.buffer;
        // The blit takes rows bitmap-width bytes apart; repack should FreeType ever pad them.
        if (bitmap.pitch != static_cast<int>(bitmap.width) && bitmap.rows > 0) {
            packed.resize(static_cast<std::size_t>(bitmap.width) * bitmap.rows);
            for (unsigned int r = 0; r < bitmap.rows; ++r)
                std::memcpy(packed.data() + r * bitmap.width,
                            bitmap.buffer + static_cast<long>(r) * bitmap.pitch, bitmap.width);
            rows = packed.data();
        }
        // A glyph without pixels, such as a space, may have no buffer.
        if (rows)
            bitBlipARGB16(column, row, rows, bitmap.width, bitmap.rows, buffer.data, buffer.width,
                          buffer.height, color);
        FT_Done_Glyph(image);
    }
}

void FontEngine::renderLine(const char* text, unsigned long pixelSize, const BlitColor& color,
                            const BlitBuffer& buffer, unsigned long y, const LinePlacement& placement)
{
    // The size comes before the layout because advances and kerning depend on it. Width 0 means
    // the same as the height.
    if (!face || FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) != 0) {
        std::printf("Unable to setup font size - Text printing disabled.");
        return;
    }
    FT_Glyph glyphs[kMaxGlyphs];
    FT_Vector positions[kMaxGlyphs];
    unsigned int advances[kMaxGlyphs];
    unsigned int laidOut = 0;
    int width = 0;
    // Counts bytes, not characters; text must be a terminated string, not null.
    const int count = static_cast<int>(std::min<std::size_t>(std::strlen(text), kMaxGlyphs));
    computeBaseline(text, count, &width, glyphs, positions, advances, &laidOut);

    int start = 0;
    int allowed = 0;
    if (placement.place(width, buffer, placement.a, placement.b, start, allowed)) {
        // The cut lowers a copy of the count, so that laidOut still covers every glyph to release.
        unsigned int kept = laidOut;
        computeAdjustedCharsGivenWidth(glyphs, positions, advances, &kept, 0, allowed, 0);
        renderGlyphs(start, static_cast<int>(y), glyphs, positions, kept, color, buffer);
    }
    // Runs even when placement refused the line, as the copies were made before it was asked.
    for (unsigned int i = 0; i < laidOut; ++i)
        FT_Done_Glyph(glyphs[i]);
}

void FontEngine::renderL(unsigned long x, unsigned long y, unsigned long maxWidth, unsigned long pixelSize,
                         const BlitColor& color, const char* text, const BlitBuffer& buffer)
{
    // maxWidth and, in renderR, leftLimit are passed on unchanged; the placement function holds
    // them to the buffer's width.
    renderLine(text, pixelSize, color, buffer, y, LinePlacement{placeLeft, x, maxWidth});
}

void FontEngine::renderR(unsigned long right, unsigned long y, unsigned long leftLimit,
                         unsigned long pixelSize, const BlitColor& color, const char* text,
                         const BlitBuffer& buffer)
{
    renderLine(text, pixelSize, color, buffer, y, LinePlacement{placeRight, right, leftLimit});
}

std::string FontEngine::getFontName(BlitRegionFont requested)
{
    switch (requested) {
    case LetterGothic:
        return "Letter Gothic";
    case Monaco:
        return "Monaco";
    case Courier:
        return "Courier";
    case LucidaType:
        return "Lucida Type";
    case AndaleMono:
        return "Andale Mono";
    case OCRA:
        return "OCRA";
    case OratorStd:
        return "Orator Std";
    case DejaVuSansMono:
        return "DejaVu Sans Mono";
    }
    return "";
}

} // namespace Blit

#pragma once

#include "imaging/cpu/blit/BlitTypes.h"

#include <string>

// FreeType's handle types, declared here so that its headers stay out of this one.
struct FT_LibraryRec_;
struct FT_FaceRec_;
struct FT_GlyphRec_;
struct FT_Vector_;

namespace Blit {

struct LinePlacement;

// A one-line text renderer over FreeType into ARGB16 overlays. Each engine has its own FreeType library,
// so engines on different threads share nothing but the read-only built-in font data.
class FontEngine
{
public:
    // Longest text drawn; the rest of a longer one is left out.
    static constexpr int kMaxGlyphs = 64;

    FontEngine();
    ~FontEngine();
    FontEngine(const FontEngine&) = delete;
    FontEngine& operator=(const FontEngine&) = delete;

    // Opens the font's face as the current face; false (after printing why) when it cannot.
    bool initialize(BlitRegionFont font);
    bool loadChar(char c);
    bool setPixelSize(int width, int height);

    // Left-aligned from pen column x on baseline row y, cut at min(buffer width, maxWidth).
    void renderL(unsigned long x, unsigned long y, unsigned long maxWidth, unsigned long pixelSize,
                 const BlitColor& color, const char* text, const BlitBuffer& buffer);
    // Right-aligned to end at column `right`, never starting left of min(buffer width, leftLimit).
    void renderR(unsigned long right, unsigned long y, unsigned long leftLimit, unsigned long pixelSize,
                 const BlitColor& color, const char* text, const BlitBuffer& buffer);

    void computeBaseline(const char* text, int count, int* width, FT_GlyphRec_** glyphs,
                         FT_Vector_* positions, unsigned int* advances, unsigned int* glyphCount);
    unsigned int computeAdjustedCharsGivenWidth(FT_GlyphRec_* const* glyphs, const FT_Vector_* positions,
                                                const unsigned int* advances, unsigned int* glyphCount,
                                                int unused, int allowedWidth, unsigned long unusedToo);
    void renderGlyphs(int x, int y, FT_GlyphRec_* const* glyphs, const FT_Vector_* positions,
                      unsigned int glyphCount, const BlitColor& color, const BlitBuffer& buffer);

    static std::string getFontName(BlitRegionFont font);
    // The folder the file fonts are read from (the system font folder's place on this platform).
    static std::string fontFolder();

private:
    // Lays out and cuts the text, draws it from `start`, and releases every glyph copy.
    void renderLine(const char* text, unsigned long pixelSize, const BlitColor& color,
                    const BlitBuffer& buffer, unsigned long y, const LinePlacement& placement);

    FT_LibraryRec_* library = nullptr;
    FT_FaceRec_* face = nullptr;
    int font = 0;
    bool initialized = false;
};

} // namespace Blit

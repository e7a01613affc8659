#include "imaging/cpu/blit/FontEngine.h"

#include "imaging/cpu/blit/BuiltinFonts.h"

#include "support/TempDir.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include <gtest/gtest.h>

#include <QDir>
#include <fstream>
#include <vector>

using namespace Blit;

namespace {

const BlitColor kWhite{1, 1, 1, 1};

struct Overlay
{
    Overlay(unsigned long w, unsigned long h) : samples(4 * w * h, 0), buffer{1, nullptr, w, h}
    {
        buffer.data = samples.data();
    }
    bool empty() const
    {
        for (unsigned short s : samples)
            if (s)
                return false;
        return true;
    }
    // Leftmost and rightmost columns with any alpha; -1 when there is none.
    std::pair<long, long> inkColumns() const
    {
        long first = -1, last = -1;
        for (unsigned long y = 0; y < buffer.height; ++y)
            for (unsigned long x = 0; x < buffer.width; ++x)
                if (samples[4 * (y * buffer.width + x)]) {
                    if (first < 0 || long(x) < first)
                        first = long(x);
                    last = std::max(last, long(x));
                }
        return {first, last};
    }
    std::vector<unsigned short> samples;
    BlitBuffer buffer;
};

class FontEngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        home.redirectHome();
        QDir().mkpath(QString::fromStdString(FontEngine::fontFolder()));
    }

    void writeFontFile(const std::string& name, const std::string& bytes)
    {
        std::ofstream(FontEngine::fontFolder() + name, std::ios::binary) << bytes;
    }

    static std::string builtinDejaVu()
    {
        return std::string(reinterpret_cast<const char*>(BuiltinFonts::dejaVuSans),
                           BuiltinFonts::dejaVuSansSize);
    }

    pellix::test::TempDir home;
};

} // namespace

TEST_F(FontEngineTest, FontNamesAndAvailability)
{
    const char* names[] = {
        "",     "Letter Gothic", "Monaco",           "Courier", "Lucida Type", "Andale Mono",
        "OCRA", "Orator Std",    "DejaVu Sans Mono", ""};
    for (int font = 0; font <= 9; ++font)
        EXPECT_EQ(FontEngine::getFontName(static_cast<BlitRegionFont>(font)), names[font]) << font;

    // The font folder is empty: only the built-in faces are there.
    for (int font = 0; font <= 9; ++font)
        EXPECT_EQ(FontEngine::isFontAvailable(font), font == 5 || font == 6 || font == 8) << font;
    EXPECT_FALSE(FontEngine::isFontAvailable(std::string()));
    EXPECT_FALSE(FontEngine::isFontAvailable(std::string("Monaco.ttf")));

    writeFontFile("Monaco.ttf", builtinDejaVu());
    EXPECT_TRUE(FontEngine::isFontAvailable(2));
    EXPECT_TRUE(FontEngine::isFontAvailable(std::string("Monaco.ttf")));
    FontEngine engine;
    EXPECT_TRUE(engine.initialize(Monaco));
}

TEST_F(FontEngineTest, FaceFailuresNameTheFontNumber)
{
    FontEngine engine;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(engine.initialize(LetterGothic));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Unable to load font face: 1 - Text printing disabled.");

    writeFontFile("COUR.ttf", "not a font at all, just text");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(engine.initialize(Courier));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Unable to load font face: 3 unknown format - Text printing disabled.");

    // The engine stays usable after a failure.
    EXPECT_TRUE(engine.initialize(OCRA));
}

TEST_F(FontEngineTest, UnknownFontNumbersOpenTheOcrFace)
{
    auto draw = [](int font) {
        FontEngine engine;
        EXPECT_TRUE(engine.initialize(static_cast<BlitRegionFont>(font)));
        Overlay overlay(200, 40);
        engine.renderL(2, 30, 200, 24, kWhite, "OCR 123", overlay.buffer);
        return overlay.samples;
    };
    const auto ocr = draw(6);
    EXPECT_EQ(draw(0), ocr);
    EXPECT_EQ(draw(9), ocr);
    EXPECT_NE(draw(8), ocr);
}

TEST_F(FontEngineTest, TextIsCutToSixtyFourCharactersAndEmptyTextDrawsNothing)
{
    FontEngine engine;
    ASSERT_TRUE(engine.initialize(AndaleMono));
    Overlay sixtyFour(2000, 30), seventy(2000, 30), empty(2000, 30);
    engine.renderL(0, 20, 2000, 16, kWhite, std::string(64, 'W').c_str(), sixtyFour.buffer);
    engine.renderL(0, 20, 2000, 16, kWhite, std::string(70, 'W').c_str(), seventy.buffer);
    engine.renderL(0, 20, 2000, 16, kWhite, "", empty.buffer);
    EXPECT_FALSE(sixtyFour.empty());
    EXPECT_EQ(seventy.samples, sixtyFour.samples);
    EXPECT_TRUE(empty.empty());
}

TEST_F(FontEngineTest, StartsOutsideTheBufferDrawNothing)
{
    FontEngine engine;
    ASSERT_TRUE(engine.initialize(OCRA));
    Overlay left(100, 30), right(100, 30);
    engine.renderL(60, 20, 50, 16, kWhite, "ABC", left.buffer);
    engine.renderR(101, 20, 0, 16, kWhite, "ABC", right.buffer);
    EXPECT_TRUE(left.empty());
    EXPECT_TRUE(right.empty());
}

TEST_F(FontEngineTest, CutKeepsGlyphsOverhangingByUpToNinePixels)
{
    FontEngine engine;
    ASSERT_TRUE(engine.initialize(AndaleMono));
    ASSERT_TRUE(engine.setPixelSize(0, 20));
    FT_Glyph glyphs[10];
    FT_Vector positions[10];
    unsigned int advances[10];
    unsigned int count = 0;
    int width = 0;
    engine.computeBaseline("MMMMMMMMMM", 10, &width, glyphs, positions, advances, &count);
    ASSERT_EQ(count, 10u);
    const int a = static_cast<int>(advances[0]);
    ASSERT_GT(a, 0);
    EXPECT_EQ(width, 10 * a);
    EXPECT_EQ(positions[3].x, 3 * a);

    unsigned int kept = count;
    EXPECT_EQ(engine.computeAdjustedCharsGivenWidth(glyphs, positions, advances, &kept, 0, 3 * a - 9, 0), 3u);
    kept = count;
    EXPECT_EQ(engine.computeAdjustedCharsGivenWidth(glyphs, positions, advances, &kept, 0, 3 * a - 10, 0),
              2u);
    EXPECT_EQ(kept, 2u);
    kept = 0;
    EXPECT_EQ(engine.computeAdjustedCharsGivenWidth(glyphs, positions, advances, &kept, 0, 100, 0), 0u);
    for (unsigned int i = 0; i < count; ++i)
        FT_Done_Glyph(glyphs[i]);
}

TEST_F(FontEngineTest, HighBytesDrawTheMissingGlyphShape)
{
    FontEngine engine;
    ASSERT_TRUE(engine.initialize(DejaVuSansMono));
    auto draw = [&](const char* text) {
        Overlay overlay(60, 40);
        engine.renderL(5, 30, 60, 24, kWhite, text, overlay.buffer);
        return overlay;
    };
    const Overlay high = draw("\x80");
    EXPECT_FALSE(high.empty());
    EXPECT_EQ(draw("\xFF").samples, high.samples);
    EXPECT_EQ(draw("\xC3").samples, high.samples);
    EXPECT_NE(draw("e").samples, high.samples);
}

TEST_F(FontEngineTest, RightAlignedTextEndsAtItsColumnAndNeverStartsLeftOfTheLimit)
{
    FontEngine engine;
    ASSERT_TRUE(engine.initialize(AndaleMono));
    Overlay shortText(400, 30), longText(400, 30);
    engine.renderR(390, 22, 200, 20, kWhite, "END", shortText.buffer);
    engine.renderR(390, 22, 200, 20, kWhite, std::string(60, 'X').c_str(), longText.buffer);
    const auto [first, last] = shortText.inkColumns();
    EXPECT_GT(first, 300);
    EXPECT_LE(last, 390);
    const auto [longFirst, longLast] = longText.inkColumns();
    EXPECT_GE(longFirst, 200);
    EXPECT_LT(longFirst, 215);
    EXPECT_LT(longLast, 400);
}

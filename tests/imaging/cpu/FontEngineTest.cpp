/*
 * Drives FontEngine and the font catalogue of ZarnImageBlitRegionDrawText with built-in faces and
 * with font files that the tests write themselves. The fixture redirects home and creates the font
 * folder before each test, so a font file exists there when the test has written it. Drawing tests
 * open a face with initialize, render into a zeroed Overlay and then compare whole sample vectors
 * or look at which columns received ink. The remaining tests check messages on stdout, lines in
 * the logger and the glyph layout, and one goes straight to FreeType.
 */
#include "imaging/cpu/blit/FontEngine.h"

#include "imaging/cpu/blit/BuiltinFonts.h"
#include "imaging/cpu/blit/ZarnImageBlitRegionDrawText.h"

#include "core/Logger.h"
#include "core/ScopedLoggerState.h"
#include "support/TempDir.h"
#include "support/CapturingLogSink.h"

#include <boost/make_shared.hpp>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include <gtest/gtest.h>

#include <QDir>
#include <fstream>
#include <mutex>
#include <vector>

using namespace Blit;

namespace {

const BlitColor kWhite{1, 1, 1, 1};

// Zero-filled drawing target with four 16-bit samples per pixel. buffer.data points into this
// object's own vector, so samples must not be resized while buffer is in use, and a copied Overlay
// is good for reading samples, not for drawing.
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
        // Tests sample 0 of each pixel. In a 400-wide overlay, pixel (390, 2) is at index 4 * (2 *
        // 400 + 390) = 4760.
        long first = -1, last = -1;
        for (unsigned long y = 0; y < buffer.height; ++y)
            for (unsigned long x = 0; x < buffer.width; ++x)
                if (samples[4 * (y * buffer.width + x)]) {
                    // Rows are scanned from the top, so a lower row can still move the left edge
                    // further left; the first hit replaces the -1.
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
        // The redirect has to come before fontFolder() is asked, so that the folder and the files
        // in it belong to the temporary home.
        home.redirectHome();
        QDir().mkpath(QString::fromStdString(FontEngine::fontFolder()));
    }

    void writeFontFile(const std::string& name, const std::string& bytes)
    {
        // The name is appended directly, so fontFolder() has to end with a separator. The stream
        // creates no directories and a failed open goes unreported, so a subfolder in the name
        // must exist beforehand.
        std::ofstream(FontEngine::fontFolder() + name, std::ios::binary) << bytes;
    }

    static std::string builtinDejaVuMono()
    {
        // The size is passed explicitly because font data contains zero bytes, at which a plain C
        // string would end.
        return std::string(reinterpret_cast<const char*>(BuiltinFonts::dejaVuSansMono),
                           BuiltinFonts::dejaVuSansMonoSize);
    }

    pellix::test::TempDir home;
};

} // namespace

TEST_F(FontEngineTest, FontNamesAndAvailability)
{
    // Indexed by font number. Numbers 0 and 9 lie just outside the named fonts 1 to 8 and give an
    // empty name.
    const char* names[] = {
        "",     "Letter Gothic", "Monaco",           "Courier", "Lucida Type", "Andale Mono",
        "OCRA", "Orator Std",    "DejaVu Sans Mono", ""};
    for (int font = 0; font <= 9; ++font)
        EXPECT_EQ(FontEngine::getFontName(static_cast<BlitRegionFont>(font)), names[font]) << font;

    // The font folder is empty: only the built-in faces are there.
    for (int font = 0; font <= 9; ++font)
        EXPECT_EQ(ZarnImageBlitRegionDrawText::isFontAvailable(font), font == 5 || font == 6 || font == 8)
            << font;
    EXPECT_FALSE(ZarnImageBlitRegionDrawText::isFontAvailable(QString()));
    EXPECT_FALSE(ZarnImageBlitRegionDrawText::isFontAvailable(QStringLiteral("Monaco.ttf")));

    // Valid font bytes under the expected file name are enough: number 2 becomes available by
    // number and by name, and the engine opens it.
    writeFontFile("Monaco.ttf", builtinDejaVuMono());
    EXPECT_TRUE(ZarnImageBlitRegionDrawText::isFontAvailable(2));
    EXPECT_TRUE(ZarnImageBlitRegionDrawText::isFontAvailable(QStringLiteral("Monaco.ttf")));
    FontEngine engine;
    EXPECT_TRUE(engine.initialize(Monaco));
}

TEST_F(FontEngineTest, FaceFailuresNameTheFontNumber)
{
    FontEngine engine;
    // GetCapturedStdout ends a capture, so each failing call gets its own. The expected text has
    // no trailing newline.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(engine.initialize(LetterGothic));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Unable to load font face: 1 - Text printing disabled.");

    // Here the file exists but cannot be parsed, so the error text "unknown format" follows the
    // font number; for the absent file of font 1 nothing stands between the number and the dash.
    writeFontFile("cour.ttf", "not a font at all, just text");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(engine.initialize(Courier));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Unable to load font face: 3 unknown format - Text printing disabled.");

    // The engine stays usable after a failure.
    EXPECT_TRUE(engine.initialize(OCRA));
}

TEST_F(FontEngineTest, UnknownFontNumbersOpenTheOcrFace)
{
    // A new engine for each drawing keeps a face opened earlier from influencing the result.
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
    // Font 8 has to differ, which shows that the comparison can tell two faces apart.
    EXPECT_NE(draw(8), ocr);
}

TEST_F(FontEngineTest, TextIsCutToSixtyFourCharactersAndEmptyTextDrawsNothing)
{
    FontEngine engine;
    ASSERT_TRUE(engine.initialize(AndaleMono));
    // The width leaves room for all the text: even at 16 columns per character, 70 characters take
    // 1120 of the 2000 columns. The cut therefore comes from the character count and not from the
    // right limit.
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
    // Column 60 is inside the 100-wide buffer but beyond the right limit of 50 given as third
    // argument.
    engine.renderL(60, 20, 50, 16, kWhite, "ABC", left.buffer);
    // For renderR the third argument is the left limit. Here the limit of 0 is harmless and the
    // end column 101 is what lies outside the buffer.
    engine.renderR(101, 20, 0, 16, kWhite, "ABC", right.buffer);
    EXPECT_TRUE(left.empty());
    EXPECT_TRUE(right.empty());
}

TEST_F(FontEngineTest, CutKeepsGlyphsOverhangingByUpToNinePixels)
{
    FontEngine engine;
    ASSERT_TRUE(engine.initialize(AndaleMono));
    // computeBaseline is called directly here, so the size must be set first; the render calls
    // take it as an argument.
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
    // In a monospaced face the advances are equal, so ten glyphs measure 10 * a and glyph 3 starts
    // at 3 * a, in whole pixels.
    EXPECT_EQ(width, 10 * a);
    EXPECT_EQ(positions[3].x, 3 * a);

    unsigned int kept = count;
    // Three glyphs need 3 * a pixels. With a = 12 that is 36: a limit of 27 leaves an overhang of
    // 9 and keeps three, while 26 leaves 10 and drops the third.
    EXPECT_EQ(engine.computeAdjustedCharsGivenWidth(glyphs, positions, advances, &kept, 0, 3 * a - 9, 0), 3u);
    // The call writes the reduced count back through the pointer, so it is reset before the next
    // limit is tried.
    kept = count;
    EXPECT_EQ(engine.computeAdjustedCharsGivenWidth(glyphs, positions, advances, &kept, 0, 3 * a - 10, 0),
              2u);
    EXPECT_EQ(kept, 2u);
    kept = 0;
    EXPECT_EQ(engine.computeAdjustedCharsGivenWidth(glyphs, positions, advances, &kept, 0, 100, 0), 0u);
    // The caller owns the glyphs from computeBaseline. The loop runs to count and not to kept,
    // because cutting the line does not release the dropped glyphs.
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
    // Single bytes from 0x80 up are drawn as one visible shape each, whether or not they could
    // begin a UTF-8 sequence. The letter "e" serves as the counterexample.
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
    // Sixty characters cannot fit into the 190 columns between 200 and 390, so the start is held
    // at the left limit; the margin up to 215 allows for the blank space beside the first glyph.
    engine.renderR(390, 22, 200, 20, kWhite, std::string(60, 'X').c_str(), longText.buffer);
    const auto [first, last] = shortText.inkColumns();
    EXPECT_GT(first, 300);
    EXPECT_LE(last, 390);
    const auto [longFirst, longLast] = longText.inkColumns();
    EXPECT_GE(longFirst, 200);
    EXPECT_LT(longFirst, 215);
    EXPECT_LT(longLast, 400);
}

TEST_F(FontEngineTest, TheCatalogueLooksForFileFontsInTheFontFolderAndLogsTheAnswer)
{
    ScopedLoggerState state;
    auto const lines = boost::make_shared<pellix::test::CapturingSink>();
    // The catalogue logs its answers at level 11, so the logger has to let that level through to
    // the sink.
    Logger::Instance().setLogLevel(11);
    Logger::Instance().addSink(lines);
    // Gives the level of the last line containing the text, or 0 when no line does. The mutex
    // guards the list that the sink fills.
    auto logged = [&lines](std::string const& text) {
        std::lock_guard<std::mutex> lock(lines->mutex);
        int level = 0;
        for (auto const& line : lines->lines)
            if (line.second.find(text) != std::string::npos)
                level = line.first;
        return level;
    };
    EXPECT_FALSE(ZarnImageBlitRegionDrawText::isFontAvailable(2));
    EXPECT_EQ(logged("Font Monaco.ttf is not available"), 11);
    EXPECT_TRUE(ZarnImageBlitRegionDrawText::isFontAvailable(6));
    EXPECT_FALSE(ZarnImageBlitRegionDrawText::isFontAvailable(0));
    EXPECT_FALSE(ZarnImageBlitRegionDrawText::isFontAvailable(9));
    {
        // The inner block releases the lock before the next catalogue calls, which may log into
        // the same sink. The single line is the one for font 2: fonts 6, 0 and 9 are answered
        // without logging.
        std::lock_guard<std::mutex> lock(lines->mutex);
        EXPECT_EQ(lines->lines.size(), 1u);
    }
    EXPECT_EQ(ZarnImageBlitRegionDrawText::fontNameForNumber(6), QString());
    EXPECT_EQ(ZarnImageBlitRegionDrawText::getFontPath(QStringLiteral("cour.ttf")),
              QString::fromStdString(FontEngine::fontFolder()) + QStringLiteral("cour.ttf"));

    // Font 4 is found only in the folder "microsoft" below the font folder.
    writeFontFile("Lucida Console.ttf", builtinDejaVuMono());
    EXPECT_FALSE(ZarnImageBlitRegionDrawText::isFontAvailable(4));
    // The folder must exist before the next write, since writing a font file does not create it.
    QDir().mkpath(QString::fromStdString(FontEngine::fontFolder()) + QStringLiteral("microsoft"));
    writeFontFile("microsoft/Lucida Console.ttf", builtinDejaVuMono());
    EXPECT_TRUE(ZarnImageBlitRegionDrawText::isFontAvailable(4));
    EXPECT_EQ(logged("Font microsoft/Lucida Console.ttf is available"), 11);
    FontEngine engine;
    EXPECT_TRUE(engine.initialize(LucidaType));
    Logger::Instance().removeAllSinks();
}

TEST_F(FontEngineTest, TheBuiltInDejaVuFaceIsMonospaced)
{
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face = nullptr;
    // FreeType does not copy the font bytes, so the array must outlive the face.
    ASSERT_EQ(FT_New_Memory_Face(library, BuiltinFonts::dejaVuSansMono,
                                 FT_Long(BuiltinFonts::dejaVuSansMonoSize), 0, &face),
              0);
    EXPECT_TRUE(FT_IS_FIXED_WIDTH(face));
    ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, 32), 0);
    // Each load overwrites the face's one glyph slot, so the advance is returned by value before
    // the next character is loaded. Both sides use the same 1/64 pixel units and need no
    // conversion.
    auto advance = [face](char c) {
        EXPECT_EQ(FT_Load_Char(face, FT_ULong(c), FT_LOAD_DEFAULT), 0);
        return face->glyph->advance.x;
    };
    EXPECT_EQ(advance('i'), advance('W'));
    EXPECT_EQ(advance('1'), advance('m'));
    // The face goes first, because releasing the library also destroys the faces that still belong
    // to it.
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

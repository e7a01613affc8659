/*
 * Checks how ZarnImage blends overlay regions into its pixels after a fit. A region generator is
 * handed to the image, may be told the frame through generatePostFitRegions, and supplies its
 * regions to the image; doPostFitBlits then draws them, drops them and deletes the generator. The
 * tests cover the bounds of a region, the blend arithmetic per pixel layout, layouts that are not
 * drawn, and the ownership of generators.
 */
#include "decode/ZarnImage.h"
#include "decode/ZarnImageBlitRegionGenerator.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Adds one region of a single overlay colour to every image it is asked for.
class SolidRegion : public ZarnImageBlitRegionGenerator
{
public:
    // Fills a tightly packed overlay with four samples per pixel, alpha first and then the same
    // value for the three colours.
    SolidRegion(QPoint at, QSize size, unsigned short alpha, unsigned short value, int* deletions)
        : m_at(at), m_size(size), m_pixels(std::size_t(size.width()) * size.height() * 4),
          m_deletions(deletions)
    {
        for (std::size_t i = 0; i < m_pixels.size(); i += 4) {
            m_pixels[i] = alpha;
            m_pixels[i + 1] = m_pixels[i + 2] = m_pixels[i + 3] = value;
        }
    }
    // The image deletes the generator, so deletions are counted in a variable of the test, which
    // must outlive the image.
    ~SolidRegion() override { ++*m_deletions; }
    void generateBlitRegions(unsigned long frame) override { m_frame = frame; }
    void addBlitRegionsToImage(ZarnImage* image) override
    {
        // Passes a pointer into m_pixels, which stays valid as long as this generator lives.
        image->addPostFitBlit(m_at, m_size, ZarnImage::ARGB16, m_pixels.data());
    }
    unsigned long m_frame = 0;

private:
    QPoint m_at;
    QSize m_size;
    std::vector<unsigned short> m_pixels;
    int* m_deletions;
};

TEST(ZarnImageBlit, RegionsMustLieInsideTheImage)
{
    ZarnImage image(1920, 1080, ZarnImage::RGB16I);
    std::vector<unsigned short> pixels(10 * 10 * 4, 0);
    // Four refused regions: rows 1075 to 1084 pass the bottom edge at 1080, the next starts left
    // of the image, the third has no width, and the last is not ARGB16.
    image.addPostFitBlit(QPoint(0, 1075), QSize(10, 10), ZarnImage::ARGB16, pixels.data());
    image.addPostFitBlit(QPoint(-1, 0), QSize(10, 10), ZarnImage::ARGB16, pixels.data());
    image.addPostFitBlit(QPoint(0, 0), QSize(0, 10), ZarnImage::ARGB16, pixels.data());
    image.addPostFitBlit(QPoint(0, 0), QSize(10, 10), ZarnImage::RGB16I, pixels.data());
    EXPECT_EQ(image.postFitBlitCount(), 0);
    // 1070 + 10 = 1080 ends exactly on the edge and is accepted.
    image.addPostFitBlit(QPoint(0, 1070), QSize(10, 10), ZarnImage::ARGB16, pixels.data());
    EXPECT_EQ(image.postFitBlitCount(), 1);
    // Regions without a generator are not drawn and stay.
    image.doPostFitBlits();
    EXPECT_EQ(image.postFitBlitCount(), 1);
}

TEST(ZarnImageBlit, AlphaBlendsTheColourSamples)
{
    // Alpha 0 keeps the pixel below and 65535 replaces it. In between, 65535 * 32768 / 65535 over
    // black gives 32768. The swapped layout stores the result with its bytes exchanged, so 0x0102
    // is read back as 0x0201.
    struct Row
    {
        ZarnImage::PixelType type;
        unsigned short alpha, overlay, under;
        unsigned short want;
    } const rows[] = {
        {ZarnImage::RGB16I, 0, 65535, 1234, 1234},
        {ZarnImage::RGB16I, 65535, 777, 1234, 777},
        {ZarnImage::RGB16I, 32768, 65535, 0, 32768},
        {ZarnImage::ARGB16, 32768, 65535, 0, 32768},
        {ZarnImage::ARGB16Swapped, 65535, 0x0102, 0, 0x0201},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(int(row.type));
        ZarnImage image(4, 2, row.type);
        const int channels = image.getNumChannels();
        unsigned short* pixels = image.getImageBuffer();
        std::fill(pixels, pixels + 4 * 2 * channels, row.under);
        if (channels == 4)
            pixels[0] = 4321; // destination alpha
        int deletions = 0;
        auto* generator = new SolidRegion(QPoint(0, 0), QSize(1, 1), row.alpha, row.overlay, &deletions);
        image.addPostFitBlitRegionGenerator(generator);
        image.generatePostFitRegions(17);
        // Has to be read before doPostFitBlits, which deletes the generator.
        EXPECT_EQ(generator->m_frame, 17u);
        image.doPostFitBlits();
        EXPECT_EQ(deletions, 1);
        EXPECT_EQ(image.postFitBlitCount(), 0);
        const int first = channels == 4 ? 1 : 0;
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(pixels[first + c], row.want);
        if (channels == 4) {
            EXPECT_EQ(pixels[0], 4321);
        }
        EXPECT_EQ(pixels[channels + first], row.under); // the next pixel is outside the region
    }
}

TEST(ZarnImageBlit, UnknownLayoutsAreLeftUntouched)
{
    for (ZarnImage::PixelType type :
         {ZarnImage::BGRA8, ZarnImage::RGB16P, ZarnImage::RGB10, ZarnImage::DNxFrame}) {
        SCOPED_TRACE(int(type));
        ZarnImage image(4, 4, type);
        auto* bytes = reinterpret_cast<unsigned char*>(image.getImageBuffer());
        // A layout may report a size of 0; then just the first 64 bytes are filled and compared.
        const std::size_t size = image.getImageBufferSize() ? image.getImageBufferSize() : 64;
        std::fill(bytes, bytes + size, 0x11);
        int deletions = 0;
        // Opaque white would turn the 0x11 bytes into 0xFF, so a stray write shows. The generator
        // is still consumed although nothing is drawn.
        image.addPostFitBlitRegionGenerator(
            new SolidRegion(QPoint(0, 0), QSize(2, 2), 65535, 65535, &deletions));
        image.doPostFitBlits();
        EXPECT_TRUE(std::all_of(bytes, bytes + size, [](unsigned char b) { return b == 0x11; }));
        EXPECT_EQ(deletions, 1);
    }
}

TEST(ZarnImageBlit, GeneratorsGoWithTheImage)
{
    int deletions = 0;
    {
        // The image is destroyed without any blit, and its destructor has to delete the generator
        // exactly once.
        ZarnImage image(4, 4, ZarnImage::RGB16I);
        image.addPostFitBlitRegionGenerator(new SolidRegion(QPoint(0, 0), QSize(1, 1), 1, 1, &deletions));
    }
    EXPECT_EQ(deletions, 1);
}

} // namespace

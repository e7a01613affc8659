/*
 * Writes small pictures with GraphicsMagick and reads them back through the image input component,
 * as 8-bit blue-first and as 16-bit red-first samples. writePattern() and channel() define the
 * expected picture, and read() runs a new component for one path and cache key. Since the cache
 * belongs to the context and not to the component, later reads in a test can be served by earlier
 * ones. The remaining tests cover failed reads, an abort before the run and paths that must be
 * refused.
 */
#include "CpuComponentFixture.h"

#include "imaging/cpu/ImageInput_graphicsmagick_Component.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

extern "C" {
#include <magick/api.h>
}

using namespace ZarnImageProcessing;
using namespace CpuComponentFixture;

namespace {

constexpr int kWidth = 5, kHeight = 3;

// Pixel (x, y) as 8-bit R, G, B.
std::uint8_t channel(int x, int y, int c)
{
    // The cast wraps on purpose-sized values: the last pixel's third channel is 160 + 120 + 34 =
    // 314, stored as 58. Expected values go through the same function, so they wrap alike.
    return static_cast<std::uint8_t>(40 * x + 60 * y + 17 * c);
}

// Writes the test pattern with the library, its format chosen by the extension.
void writePattern(const std::string& path)
{
    // The library has to be initialised before its other calls, and this helper may run before a
    // component has done so.
    InitializeMagick(nullptr);
    std::vector<std::uint8_t> rgb;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            for (int c = 0; c < 3; ++c)
                rgb.push_back(channel(x, y, c));
    ExceptionInfo exception;
    GetExceptionInfo(&exception);
    Image* image = ConstituteImage(kWidth, kHeight, "RGB", CharPixel, rgb.data(), &exception);
    ASSERT_NE(image, nullptr);
    ImageInfo* info = CloneImageInfo(nullptr);
    std::snprintf(image->filename, sizeof image->filename, "%s", path.c_str());
    // Eight bits per sample in the file keep the pattern exact, which the equality checks after
    // reading rely on.
    image->depth = 8;
    EXPECT_TRUE(WriteImage(info, image)) << path;
    DestroyImage(image);
    DestroyImageInfo(info);
    DestroyExceptionInfo(&exception);
}

boost::shared_ptr<HostImageParameter> read(Context& context, PixelType type, const std::string& path,
                                           const std::string& key)
{
    // A new component for each call means that anything shared between two reads comes from the
    // context. A failed run returns an empty pointer.
    auto input = boost::make_shared<ImageInput_graphicsmagick_Component>(&context);
    input->setup(type, path, key);
    if (!input->process())
        return {};
    return boost::dynamic_pointer_cast<HostImageParameter>(input->results.at(0));
}

} // namespace

TEST(ImageInputGraphicsMagickTest, ReadsTiffAndDpxIntoBothLayouts)
{
    pellix::test::TempDir dir;
    Context context(0);
    // The two block sizes are those of the 8-bit and the 16-bit image, 45 and 90 bytes, so the
    // pool is primed for both reads.
    primePool(context, kWidth * kHeight * 3);
    primePool(context, kWidth * kHeight * 6);
    for (const char* name : {"frame.tif", "frame.dpx"}) {
        const std::string path = dir.file(name);
        writePattern(path);
        // The layouts need different keys: the cache is looked up by key, and a shared one could
        // hand the 8-bit image to the 16-bit request.
        auto bgr = read(context, PixelType_BGR8, path, path + ":bgr");
        ASSERT_TRUE(bgr) << name;
        EXPECT_EQ(bgr->name, "graphicsmagick Image");
        EXPECT_EQ(bgr->width, unsigned(kWidth));
        EXPECT_EQ(bgr->height, unsigned(kHeight));
        EXPECT_EQ(bgr->pixelSize, 3u);
        EXPECT_EQ(bgr->bitDepth, 8u);
        // The pixel buffer must start on a 4096-byte boundary.
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(bgr->buffer.get()) % 4096, 0u);
        auto rgb16 = read(context, PixelType_RB6I, path, path + ":rgb16");
        ASSERT_TRUE(rgb16) << name;
        EXPECT_EQ(rgb16->pixelSize, 6u);
        EXPECT_EQ(rgb16->bitDepth, 16u);
        EXPECT_EQ(rgb16->pixelType, PixelType_RB6I);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                for (int c = 0; c < 3; ++c) {
                    const std::size_t pixel = y * kWidth + x;
                    // Blue comes first in this layout, so channel c sits at 2 - c.
                    EXPECT_EQ(samples(*bgr)[pixel * 3 + (2 - c)], channel(x, y, c))
                        << name << " " << x << "," << y;
                    // Multiplying by 257 repeats the byte in both halves of the word, which maps
                    // 255 to 65535 and 40 to 10280.
                    EXPECT_EQ(samples<std::uint16_t>(*rgb16)[pixel * 3 + c], channel(x, y, c) * 257)
                        << name << " " << x << "," << y;
                }
    }
}

TEST(ImageInputGraphicsMagickTest, CachesByKeyAndRetriesFailedReads)
{
    pellix::test::TempDir dir;
    Context context(0);
    const std::string path = dir.file("still.tif");
    writePattern(path);
    auto first = read(context, PixelType_RB6I, path, "still:1");
    ASSERT_TRUE(first);
    // With the file gone, only the cache can still deliver the image, and it must be the same
    // object.
    std::remove(path.c_str());
    EXPECT_EQ(read(context, PixelType_RB6I, path, "still:1"), first)
        << "served from the cache, no file access";

    // An unreadable file fails, caches nothing, and is read again on the next run.
    const std::string broken = dir.file("broken.tif");
    std::ofstream(broken) << "not an image";
    EXPECT_FALSE(read(context, PixelType_RB6I, broken, "broken"));
    EXPECT_EQ(context.hostCache.get("broken"), nullptr);
    writePattern(broken);
    EXPECT_TRUE(read(context, PixelType_RB6I, broken, "broken"));
}

TEST(ImageInputGraphicsMagickTest, AbortAndOverlongPathsReadNothing)
{
    pellix::test::TempDir dir;
    Context context(0);
    const std::string path = dir.file("a.tif");
    writePattern(path);
    auto input = boost::make_shared<ImageInput_graphicsmagick_Component>(&context);
    input->setup(PixelType_BGR8, path, "a");
    // An abort before process() makes the run fail and leaves the cache empty, yet wasAborted()
    // stays false for this component.
    input->abort();
    EXPECT_FALSE(input->process());
    EXPECT_FALSE(input->wasAborted());
    EXPECT_EQ(context.hostCache.get("a"), nullptr);

    EXPECT_FALSE(read(context, PixelType_BGR8, dir.path() + "/" + std::string(3000, 'x') + ".tif", "long"));
}

TEST(ImageInputGraphicsMagickTest, PathsThatAreNotPlainStillFilesAreRefused)
{
    pellix::test::TempDir dir;
    Context context(0);
    const std::string still = dir.file("a.tif");
    writePattern(still);
    const std::string marker = dir.file("ran");
    // The list holds two commands behind a pipe sign, one of them ending in .tif, then a bare
    // relative name, a format prefix, a missing file, a directory and an existing file with
    // another extension.
    const std::string refused[] = {"|touch " + marker, "|touch " + marker + " #.tif", "a.tif",
                                   "TIFF:" + still,    dir.file("missing.tif"),       dir.path() + "/",
                                   dir.file("a.png")};
    std::ofstream(dir.file("a.png")) << "x";
    for (const std::string& path : refused) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(read(context, PixelType_RB6I, path, path));
    }
    // Either command would have created the marker file, so its absence shows that neither was
    // executed.
    EXPECT_FALSE(std::ifstream(marker).good()) << "no command ran";
    // The plain absolute path still reads, so the refusals above are not caused by a broken
    // set-up.
    EXPECT_TRUE(read(context, PixelType_RB6I, still, still));
}

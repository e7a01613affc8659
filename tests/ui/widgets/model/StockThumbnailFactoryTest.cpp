/*
 * Checks the stock pictures shown in place of real thumbnails: their size, format and text tags,
 * the pixels of the drawn ones, and how they are shared. Seven kinds come from a cache, so
 * repeated calls return images over the same pixel data, while a file extension picture is built
 * anew per call. One test follows the audio picture into the audio clip class and compares the
 * bytes, and the last one calls the factory from several threads together. The fixture needs the
 * application object, whose setup also initialises the compiled-in resources.
 */
#include "ModelWidgetsTestSupport.h"

#include "clip/kinds/AudioClip.h"
#include "frames/TovaZarnImage.h"
#include "ui/widgets/model/StockThumbnailFactory.h"

#include <QImage>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace {

class StockThumbnailFactoryTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_NE(modelWidgetsApp(), nullptr); }
};

// Masks off the alpha byte on both sides, so a pixel matches by red, green and blue alone. The
// comparison yields 0 or 1, which is added to the count.
int countPixels(QImage const& image, QRgb colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += (image.pixel(x, y) & 0xFFFFFFu) == (colour & 0xFFFFFFu);
    return count;
}

// The box around every pixel that is not black.
QRect inkBox(QImage const& image)
{
    // Starts as a null rectangle, and uniting that with a one-pixel box gives the box itself. A
    // wholly black picture therefore returns an empty box, which the caller has to check for.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFFu) != 0)
                box |= QRect(x, y, 1, 1);
    return box;
}

TEST_F(StockThumbnailFactoryTest, EachKindHasItsSizeFormatAndTexts)
{
    struct Case
    {
        char const* name;
        // The makers without parameters are stored as plain function pointers; the extension maker
        // takes a name and so needs a lambda.
        std::function<QImage()> make;
        QSize size;
        bool alpha;
        char const* error;
    };
    Case const cases[] = {
        {"offline", &StockThumbnailFactory::createBadClipImage, {130, 65}, false, "bad_clip"},
        {"bad decode", &StockThumbnailFactory::createBadDecodeImage, {130, 65}, false, "bad_decode"},
        {"audio", &StockThumbnailFactory::createWavImage, {940, 550}, false, ""},
        {"folder", &StockThumbnailFactory::createFolderImage, {170, 170}, true, ""},
        {"sequence", &StockThumbnailFactory::createSequenceImage, {86, 90}, true, ""},
        {"project", &StockThumbnailFactory::createProjectImage, {170, 170}, true, ""},
        {"generic file", &StockThumbnailFactory::createGenericFileImage, {128, 128}, true, ""},
        {"extension",
         [] { return StockThumbnailFactory::createFileExtensionImage("mov"); },
         {130, 65},
         false,
         ""},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        QImage const image = c.make();
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), c.size);
        EXPECT_EQ(image.hasAlphaChannel(), c.alpha);
        EXPECT_EQ(image.text("disable_caching"), "1");
        EXPECT_EQ(image.text("error"), QString::fromLatin1(c.error));
    }
    // The alpha check above would accept any opaque format, so the exact format is pinned for
    // these three.
    for (auto const& drawn :
         {StockThumbnailFactory::createBadClipImage(), StockThumbnailFactory::createBadDecodeImage(),
          StockThumbnailFactory::createFileExtensionImage("mov")})
        EXPECT_EQ(drawn.format(), QImage::Format_RGB32);
}

TEST_F(StockThumbnailFactoryTest, DrawnPicturesAreRedOrOrangeOnBlack)
{
    // The cross: two one-pixel diagonals of 21 pixels that meet in one.
    QImage const cross = StockThumbnailFactory::createBadDecodeImage();
    EXPECT_EQ(countPixels(cross, qRgb(255, 0, 0)), 41);
    // Red and black must account for all 130 * 65 = 8450 pixels, leaving 8409 black. A smoothed
    // line would add blended colours and break the sum.
    EXPECT_EQ(countPixels(cross, qRgb(0, 0, 0)), 130 * 65 - 41);
    // One diagonal runs from (55, 22) to (75, 42), the other from (75, 22) to (55, 42). They meet
    // at i = 10, at pixel (65, 32).
    for (int i = 0; i <= 20; ++i) {
        EXPECT_EQ(cross.pixel(55 + i, 22 + i), qRgb(255, 0, 0));
        EXPECT_EQ(cross.pixel(75 - i, 22 + i), qRgb(255, 0, 0));
    }

    struct Case
    {
        char const* name;
        QImage image;
        QRgb ink;
    };
    Case const cases[] = {{"OFFLINE", StockThumbnailFactory::createBadClipImage(), qRgb(255, 0, 0)},
                          {"MOV", StockThumbnailFactory::createFileExtensionImage("mov"), qRgb(255, 150, 0)}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // Requires pixels in the full ink colour, so a picture made of faint blends alone does not
        // pass.
        EXPECT_GT(countPixels(c.image, c.ink), 20);
        // The expected centre follows QRect's integer arithmetic for a 130 by 65 picture: (0 +
        // 129) / 2 = 64 and (0 + 64) / 2 = 32.
        QRect const box = inkBox(c.image);
        ASSERT_FALSE(box.isEmpty());
        // Centred in the whole picture, to within the rounding of the glyph boxes.
        EXPECT_LE(std::abs(box.center().x() - 64), 3) << box.x() << "," << box.width();
        EXPECT_LE(std::abs(box.center().y() - 32), 4) << box.y() << "," << box.height();
        // Only the ink's own colour and its blends with black (smooth glyph edges).
        QColor const ink(c.ink);
        for (int y = 0; y < c.image.height(); ++y)
            for (int x = 0; x < c.image.width(); ++x) {
                QColor const pixel(c.image.pixel(x, y));
                // Blending with black can only lower a channel. For the orange (255, 150, 0), a
                // half-covered edge pixel is near (127, 75, 0) and passes; for red ink the green
                // limit is 0.
                EXPECT_LE(pixel.red(), ink.red());
                EXPECT_LE(pixel.green(), ink.green());
                EXPECT_EQ(pixel.blue(), 0);
            }
    }
    // Upper case, so "mov" and "MOV" draw the same.
    EXPECT_EQ(StockThumbnailFactory::createFileExtensionImage("mov"),
              StockThumbnailFactory::createFileExtensionImage("MOV"));
}

TEST_F(StockThumbnailFactoryTest, CachedImagesSharePixelsAndExtensionImagesAreNew)
{
    std::function<QImage()> const cached[] = {
        &StockThumbnailFactory::createBadClipImage,    &StockThumbnailFactory::createBadDecodeImage,
        &StockThumbnailFactory::createWavImage,        &StockThumbnailFactory::createFolderImage,
        &StockThumbnailFactory::createSequenceImage,   &StockThumbnailFactory::createProjectImage,
        &StockThumbnailFactory::createGenericFileImage};
    StockThumbnailFactory::init();
    for (auto const& make : cached) {
        QImage const first = make();
        QImage const second = make();
        // QImage copies share their data until one is written to, so equal keys and addresses mean
        // that both came from one cached image. constBits() is needed because bits() would detach
        // a shared image and change the address.
        EXPECT_EQ(first.cacheKey(), second.cacheKey());
        EXPECT_EQ(first.constBits(), second.constBits());
    }
    QImage const first = StockThumbnailFactory::createBadClipImage();
    QImage const second = StockThumbnailFactory::createBadClipImage();
    // The text tags belong to the shared image data, so a repeated call must still carry them.
    EXPECT_EQ(second.text("error"), "bad_clip");
    EXPECT_EQ(second.text("disable_caching"), "1");
    EXPECT_EQ(first.constBits(), second.constBits());

    QImage const mov = StockThumbnailFactory::createFileExtensionImage("mov");
    QImage const again = StockThumbnailFactory::createFileExtensionImage("mov");
    // Both images are still alive here, so different addresses prove separate buffers. With
    // temporaries, the second could reuse the memory freed by the first. The equality below
    // compares content, not addresses.
    EXPECT_NE(mov.constBits(), again.constBits());
    EXPECT_EQ(mov, again);
}

TEST_F(StockThumbnailFactoryTest, MusicImageBecomesTheAudioClipsPictureByteForByte)
{
    // Must run before displayImage() is read, as this call is what hands the picture to the audio
    // clip class.
    StockThumbnailFactory::initMusicImage();
    boost::shared_ptr<TOVA::TovaZarnImage> const picture = TOVA::AudioClip::displayImage();
    ASSERT_TRUE(picture);
    QImage const rgb = StockThumbnailFactory::createWavImage().convertToFormat(QImage::Format_RGB888);
    ASSERT_EQ(picture->getImageWidth(), 940);
    ASSERT_EQ(picture->getImageHeight(), 550);
    EXPECT_EQ(picture->getPixelType(), ZarnImage::BGR8);
    auto const* bytes = reinterpret_cast<unsigned char const*>(picture->getImageBuffer());
    ASSERT_NE(bytes, nullptr);
    // Counts differences instead of expecting each byte, since 2820 * 550 = 1551000 separate
    // checks could flood the output.
    int mismatches = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        // The picture's rows are packed at 3 * 940 = 2820 bytes, so byte x of row y lies at 2820 *
        // y + x. The QImage side goes through constScanLine() because QImage chooses its own row
        // stride.
        unsigned char const* line = rgb.constScanLine(y);
        for (int x = 0; x < rgb.width() * 3; ++x)
            mismatches += bytes[3 * 940 * y + x] != line[x];
    }
    EXPECT_EQ(mismatches, 0);
    // The picture is not plain: the artwork's light notes stand on a dark ground.
    EXPECT_NE(rgb.pixel(0, 0), rgb.pixel(390, 380));
}

// Eight threads ask for every picture at once, the first calls included. Run under ThreadSanitizer too
// (this file and the factory built with -fsanitize=thread): the cache lock is one the sanitizer sees.
TEST_F(StockThumbnailFactoryTest, EightThreadsAtOnceGetTheSamePictures)
{
    std::function<QImage()> const makers[] = {
        &StockThumbnailFactory::createBadClipImage,    &StockThumbnailFactory::createBadDecodeImage,
        &StockThumbnailFactory::createWavImage,        &StockThumbnailFactory::createFolderImage,
        &StockThumbnailFactory::createSequenceImage,   &StockThumbnailFactory::createProjectImage,
        &StockThumbnailFactory::createGenericFileImage};
    int const kinds = int(std::size(makers));
    int const threads = 8;
    // Both vectors get their full size before the threads start, so nothing reallocates and each
    // thread writes only its own element at index t, without a lock.
    std::vector<std::vector<qint64>> keys(threads, std::vector<qint64>(kinds));
    std::vector<QImage> extensions(threads);
    std::atomic<int> waiting{threads};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            // A start gate: each thread counts itself in and then spins until the count reaches 0,
            // so no thread calls the factory before all eight are running.
            --waiting;
            while (waiting.load() > 0)
                std::this_thread::yield();
            for (int round = 0; round < 20; ++round)
                for (int k = 0; k < kinds; ++k) {
                    // The offset by t makes the threads begin on different pictures. Thread 3
                    // starts with kind 3, and thread 7 with 7 % 7 = 0, the same as thread 0. Later
                    // rounds overwrite the key, so the last round's value is the one compared.
                    QImage const image = makers[(k + t) % kinds]();
                    keys[t][(k + t) % kinds] = image.isNull() ? 0 : image.cacheKey();
                }
            extensions[t] = StockThumbnailFactory::createFileExtensionImage(QStringLiteral("r3d"));
        });
    // Joining makes the threads' writes visible here, so the results must not be read earlier.
    for (std::thread& worker : workers)
        worker.join();
    for (int k = 0; k < kinds; ++k) {
        SCOPED_TRACE(k);
        // 0 marks a null image. Without this check, a picture that failed in every thread would
        // pass the equality test below.
        EXPECT_NE(keys[0][k], 0);
        for (int t = 1; t < threads; ++t)
            EXPECT_EQ(keys[t][k], keys[0][k]);
        // A further call from the test's own thread must still find the same cached picture.
        EXPECT_EQ(makers[k]().cacheKey(), keys[0][k]);
    }
    // These are built per call, so they are compared by content and not by cache key.
    for (QImage const& image : extensions)
        EXPECT_EQ(image, extensions[0]);
}

} // namespace

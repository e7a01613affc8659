/*
 * Checks how ZarnImage brings a decoded frame to its destination size through scaling, cropping,
 * rotation, flipping and letterboxing. enableFit picks the decode size and decides between a fit
 * done by the decoder and one done on the CPU; getDecodeBuffer then supplies the memory for the
 * decoded samples, and finishFit turns them into the final image. The tests follow that order and
 * write known samples in place of a real decoder. Other tests call the fit, crop, rotate and flip
 * calculations directly.
 */
#include "DecodeTestSupport.h"

#include "decode/ClipFramingSettings.h"
#include "decode/SharedMemory.h"
#include "decode/ZarnImage.h"

#include <gtest/gtest.h>

#include <numeric>
#include <unistd.h>
#include <vector>

namespace {

// The fit type is a plain int so that tests can also pass 16, a value the fit calculation refuses.
boost::shared_ptr<ClipFramingSettings> framing(int fitType = ZarnImage::StretchWH, float rotation = 0.0f)
{
    boost::shared_ptr<ClipFramingSettings> f(new ClipFramingSettings);
    f->setFitType(fitType);
    f->setRotation(rotation);
    return f;
}

// Rows are packed without padding. Width and channel count are read at the time of the call, so
// after finishFit this addresses the fitted layout, including a change from three to four
// channels.
unsigned short const* pixelAt(ZarnImage& image, int x, int y)
{
    return image.getImageBuffer() + (std::size_t(y) * image.getImageWidth() + x) * image.getNumChannels();
}

TEST(ZarnImageFit, CalculateFitFollowsEachFitType)
{
    // Sizes are truncated: FitWidth gives 1920 * 2160 / 4096 = 1012.5, hence 1012. The offset is
    // half of what exceeds the destination, so FitHeight has (2048 - 1920) / 2 = 64, while a
    // picture smaller than the destination has offset 0.
    struct Row
    {
        ZarnImage::FitType type;
        QSize fit, offset;
    } const rows[] = {
        {ZarnImage::FitWidth, {1920, 1012}, {0, 0}},      {ZarnImage::FitHeight, {2048, 1080}, {64, 0}},
        {ZarnImage::StretchWH, {1920, 1080}, {0, 0}},     {ZarnImage::FitWidth2x, {1920, 506}, {0, 0}},
        {ZarnImage::FitWidth05x, {1920, 2025}, {0, 472}}, {ZarnImage::FitHeight05x, {4096, 1080}, {1088, 0}},
        {ZarnImage::FitWidth15x, {1920, 1518}, {0, 219}}, {ZarnImage::FitHeight09x, {2275, 1080}, {177, 0}},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(int(row.type));
        QSize fit, offset;
        EXPECT_TRUE(ZarnImage::CalculateFit(fit, offset, QSize(4096, 2160), QSize(1920, 1080), row.type));
        EXPECT_EQ(fit, row.fit);
        EXPECT_EQ(offset, row.offset);
    }
    // Non-zero start values show what a refused fit type does to the outputs: the offset is
    // cleared, the fit size is left as it was.
    QSize fit(7, 7), offset(3, 3);
    EXPECT_FALSE(
        ZarnImage::CalculateFit(fit, offset, QSize(4096, 2160), QSize(1920, 1080), ZarnImage::FitType(16)));
    EXPECT_EQ(offset, QSize(0, 0));
    EXPECT_EQ(fit, QSize(7, 7));
}

TEST(ZarnImageFit, AnIdentityFitDoesNothing)
{
    ZarnImage image(64, 32, ZarnImage::RGB16I);
    // Source, destination and asked size are all equal, so the call succeeds without enabling a
    // fit, and finishFit has nothing to do. Missing framing settings are refused even for these
    // sizes.
    ASSERT_TRUE(image.enableFit(false, 64, 32, 64, 32, 64, 32, framing(ZarnImage::FitHeight)));
    EXPECT_FALSE(image.isFitEnabled());
    EXPECT_TRUE(image.finishFit());
    EXPECT_FALSE(image.enableFit(false, 64, 32, 64, 32, 64, 32, boost::shared_ptr<ClipFramingSettings>()));
}

TEST(ZarnImageFit, EnableFitChoosesBetweenTheDecoderAndTheCpuResizer)
{
    // An asked size of 0x0 leaves the decode size to the fit. In the fourth row 64x32 is asked for
    // while the fit needs 32x16, so the frame is decoded at 64x32 and resized on the CPU. The CPU
    // path takes RGB16 here; the 8-bit rows that would need it fail with a message.
    struct Row
    {
        char const* name;
        ZarnImage::PixelType type;
        int fitType;
        QSize source, destination, asked;
        bool result, software;
        QSize decode;
        char const* message;
    } const rows[] = {
        {"upscale on the CPU",
         ZarnImage::RGB16I,
         ZarnImage::StretchWH,
         {32, 16},
         {64, 32},
         {0, 0},
         true,
         true,
         {64, 32},
         nullptr},
        {"no upscale for 8-bit",
         ZarnImage::BGRA8,
         ZarnImage::StretchWH,
         {32, 16},
         {64, 32},
         {0, 0},
         false,
         false,
         {64, 32},
         "Upscaling is currently only supported for the pixel type RGB16."},
        {"downscale in the decoder",
         ZarnImage::RGB16I,
         ZarnImage::StretchWH,
         {64, 32},
         {32, 16},
         {0, 0},
         true,
         false,
         {32, 16},
         nullptr},
        {"asked size differs from the fit",
         ZarnImage::RGB16I,
         ZarnImage::StretchWH,
         {64, 32},
         {32, 16},
         {64, 32},
         true,
         true,
         {64, 32},
         nullptr},
        {"unknown fit type on the CPU",
         ZarnImage::RGB16I,
         16,
         {64, 32},
         {32, 16},
         {0, 0},
         true,
         true,
         {32, 16},
         nullptr},
        {"unknown fit type for 8-bit",
         ZarnImage::BGRA8,
         16,
         {64, 32},
         {32, 16},
         {0, 0},
         false,
         false,
         {32, 16},
         "Requested is currently supported for only RGB16 pixel data."},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        // A new capture for each row, so a message logged by an earlier row cannot satisfy this
        // one.
        decodetest::LogCapture log;
        ZarnImage image(row.destination.width(), row.destination.height(), row.type);
        EXPECT_EQ(image.enableFit(false, row.source.width(), row.source.height(), row.destination.width(),
                                  row.destination.height(), row.asked.width(), row.asked.height(),
                                  framing(row.fitType)),
                  row.result);
        EXPECT_EQ(image.isSoftwareFit(), row.software);
        // The decode size is compared just for accepted fits; for refused ones the table's value
        // is not used.
        if (row.result) {
            EXPECT_EQ(QSize(image.getDecodeWidth(), image.getDecodeHeight()), row.decode);
        }
        if (row.message) {
            EXPECT_TRUE(log.contains(row.message));
        }
    }
}

TEST(ZarnImageFit, QuarterTurnsNeedTheSoftwareFitUnlessTheDecodeIsSquare)
{
    ZarnImage wide(64, 32, ZarnImage::RGB16I);
    // A quarter turn makes 64x32 into 32x64, so the decoded rows no longer have the shape of the
    // image. A 32x32 frame keeps its shape, and the turn can be done without the CPU resizer. In
    // both cases the rotation alone enables a fit, although all sizes match.
    wide.enableFit(false, 64, 32, 64, 32, 64, 32, framing(ZarnImage::StretchWH, 90.0f));
    EXPECT_TRUE(wide.isSoftwareFit());

    ZarnImage square(32, 32, ZarnImage::RGB16I);
    ASSERT_TRUE(square.enableFit(false, 32, 32, 32, 32, 32, 32, framing(ZarnImage::StretchWH, 90.0f)));
    EXPECT_FALSE(square.isSoftwareFit());
    EXPECT_TRUE(square.isFitEnabled());
}

TEST(ZarnImageFit, CropCorrectionsAreLogged)
{
    decodetest::LogCapture log;
    auto f = framing(ZarnImage::StretchWH);
    f->setCropSetting(ClipFramingSettings::LeftCrop);
    // A negative origin is corrected rather than refused. The log line quotes the settings as they
    // were given, with -5x0, while the image ends up with an origin of at least 0.
    f->setCropOriginX(-5);
    f->setCropWidth(32);
    f->setCropHeight(16);
    f->setCropSourceWidth(64);
    f->setCropSourceHeight(32);
    ZarnImage image(64, 32, ZarnImage::RGB16I);
    image.enableFit(false, 64, 32, 64, 32, 0, 0, f);
    EXPECT_EQ(
        log.levelOf("Overriding user crop settings! Crop Origin X is negative! Setting to 0. Source: 64x32 "
                    "Dest: 64x32 Fit: Stretch W/H CropSource: 64x32 CropOrigin: -5x0 Crop: 32x16"),
        2);
    EXPECT_GE(image.getCropOriginX(), 0);
}

TEST(ZarnImageFit, ACropOfAnotherAspectIsRefused)
{
    decodetest::LogCapture log;
    ZarnImage image(4096, 2048, ZarnImage::RGB16I);
    // The crop itself is 2:1 like the clip, but it was defined on a 4096x2160 source, about
    // 1.896:1, and the clip is 4096x2048. That difference makes the call fail. The crop values are
    // passed as variables because calculateCrop can change them, as the second call shows when
    // originX goes from 9 to 0.
    int cropSourceWidth = 4096, cropSourceHeight = 2160, originX = 0, originY = 0, cropWidth = 2000,
        cropHeight = 1000;
    unsigned long decodeWidth = 0, decodeHeight = 0;
    EXPECT_FALSE(image.calculateCrop(4096, 2048, 1920, 1080, false, cropSourceWidth, cropSourceHeight,
                                     originX, originY, cropWidth, cropHeight, decodeWidth, decodeHeight));
    EXPECT_EQ(log.levelOf("cannot be applied to the a clip with an aspect ratio of 2.000000"), 1);

    // No crop at all is always fine and clears the values.
    cropWidth = cropHeight = 0;
    originX = 9;
    EXPECT_TRUE(image.calculateCrop(4096, 2048, 1920, 1080, false, cropSourceWidth, cropSourceHeight, originX,
                                    originY, cropWidth, cropHeight, decodeWidth, decodeHeight));
    EXPECT_EQ(originX, 0);
}

TEST(ZarnImageFit, RotationFollowsCycles)
{
    // The 3x2 image has the rows 0 1 2 and 3 4 5. Positive angles turn clockwise, so 90 degrees
    // gives the rows 3 0, 4 1 and 5 2, the same as -270. The return value tells whether width and
    // height were exchanged, not whether pixels moved: a half turn returns false too.
    struct Row
    {
        float degrees;
        bool swapped;
        std::vector<unsigned short> result;
    } const rows[] = {
        {90.0f, true, {3, 0, 4, 1, 5, 2}},   {-270.0f, true, {3, 0, 4, 1, 5, 2}},
        {-90.0f, true, {2, 5, 1, 4, 0, 3}},  {270.0f, true, {2, 5, 1, 4, 0, 3}},
        {180.0f, false, {5, 4, 3, 2, 1, 0}}, {-180.0f, false, {5, 4, 3, 2, 1, 0}},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.degrees);
        std::vector<unsigned short> pixels = {0, 1, 2, 3, 4, 5};
        int width = 3, height = 2;
        EXPECT_EQ(rotate(pixels.data(), width, height, 1, row.degrees), row.swapped);
        EXPECT_EQ(pixels, row.result);
        EXPECT_EQ(width, row.swapped ? 2 : 3);
        EXPECT_EQ(height, row.swapped ? 3 : 2);
    }

    std::vector<unsigned short> pixels = {0, 1, 2, 3, 4, 5};
    int width = 3, height = 2;
    // An angle that is not a quarter or half turn is ignored, and the pixels keep their places.
    EXPECT_FALSE(rotate(pixels.data(), width, height, 1, 45.0f));
    EXPECT_EQ(pixels, (std::vector<unsigned short>{0, 1, 2, 3, 4, 5}));

    // Four quarter turns of a multi-channel image give it back; whole pixels move together.
    std::vector<unsigned short> image(7 * 5 * 3);
    // Pixel k holds 3k, 3k + 1 and 3k + 2. A first sample not divisible by 3, or neighbours that
    // do not follow it, would mean that channels were torn apart.
    std::iota(image.begin(), image.end(), 0);
    const std::vector<unsigned short> original = image;
    width = 7;
    height = 5;
    for (int i = 0; i < 4; ++i) {
        // Width and height are updated by each call, from 7x5 to 5x7 and back, so every turn works
        // on the current shape.
        rotate(image.data(), width, height, 3, 90.0f);
        for (std::size_t p = 0; p < image.size(); p += 3)
            ASSERT_TRUE(image[p] % 3 == 0 && image[p + 1] == image[p] + 1 && image[p + 2] == image[p] + 2);
    }
    EXPECT_EQ(width, 7);
    EXPECT_EQ(image, original);
}

TEST(ZarnImageFit, FlipsMoveWholePixels)
{
    // Pixels are numbered 0 to 5 row by row. A horizontal flip reverses each row, a vertical flip
    // exchanges the rows, and both together reverse the whole image like a half turn.
    struct Row
    {
        bool horizontal, vertical;
        std::vector<unsigned short> red;
    } const rows[] = {
        {true, false, {2, 1, 0, 5, 4, 3}},
        {false, true, {3, 4, 5, 0, 1, 2}},
        {true, true, {5, 4, 3, 2, 1, 0}},
    };
    for (auto const& row : rows) {
        ZarnImage image(3, 2, ZarnImage::RGB16I);
        unsigned short* pixels = image.getImageBuffer();
        for (int i = 0; i < 6; ++i)
            pixels[i * 3] = pixels[i * 3 + 1] = pixels[i * 3 + 2] = static_cast<unsigned short>(i);
        image.flipImage(row.horizontal, row.vertical, nullptr);
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(pixels[i * 3], row.red[i]);
            EXPECT_EQ(pixels[i * 3 + 2], row.red[i]);
        }
    }
    // With a single pixel there is nothing to exchange, so both flips must leave it alone. The
    // third argument is the image itself here and null above.
    ZarnImage single(1, 1, ZarnImage::RGB16I);
    single.getImageBuffer()[0] = 7;
    single.flipImage(true, true, &single);
    EXPECT_EQ(single.getImageBuffer()[0], 7);
}

TEST(ZarnImageFit, HardwareFitLetterboxesTheDecodedRows)
{
    ZarnImage image(16, 12, ZarnImage::RGB16I);
    // A 16x8 picture in a 16x12 image leaves four rows, two above and two below. The picture
    // covers rows 2 to 9, and getPictureBottom is the first row after it.
    ASSERT_TRUE(image.enableFit(false, 16, 8, 16, 12, 0, 0, framing(ZarnImage::FitWidth)));
    ASSERT_TRUE(image.isFitEnabled());
    ASSERT_FALSE(image.isSoftwareFit());
    EXPECT_EQ(image.getDecodeWidth(), 16);
    EXPECT_EQ(image.getDecodeHeight(), 8);
    unsigned long size = 0;
    unsigned short* decode = image.getDecodeBuffer(size);
    ASSERT_NE(decode, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(decode) % 4096, 0u);
    // The samples run from 1000 to 1383, so none can be mistaken for the zeros of the letterbox,
    // and each position has its own value. Pixel (3, 4), for example, comes from decoded row 2 and
    // holds 1000 + (2 * 16 + 3) * 3 = 1105.
    for (int i = 0; i < 16 * 8 * 3; ++i)
        decode[i] = static_cast<unsigned short>(1000 + i);
    ASSERT_TRUE(image.finishFit());
    EXPECT_EQ(image.getPictureTop(), 2);
    EXPECT_EQ(image.getPictureBottom(), 10);
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 16; ++x) {
            const unsigned short want =
                (y < 2 || y >= 10) ? 0 : static_cast<unsigned short>(1000 + ((y - 2) * 16 + x) * 3);
            ASSERT_EQ(pixelAt(image, x, y)[0], want) << x << "," << y;
        }
    }
    EXPECT_TRUE(image.finishFit()); // runs once
}

TEST(ZarnImageFit, HardwareFitToArgbStaysInsideItsAllocation)
{
    ZarnImage image(64, 64, ZarnImage::RGB16I);
    // Set before the fit is enabled and the decode buffer requested, since the final image needs 8
    // bytes per pixel instead of 6: 32768 rather than 24576 bytes for 64x64.
    image.setPostFitPixelType(ZarnImage::ARGB16Swapped);
    ASSERT_TRUE(image.enableFit(false, 128, 64, 64, 64, 0, 0, framing(ZarnImage::FitWidth)));
    ASSERT_FALSE(image.isSoftwareFit());
    unsigned long size = 0;
    auto* decode = reinterpret_cast<unsigned char*>(image.getDecodeBuffer(size));
    ASSERT_NE(decode, nullptr);
    auto* base = static_cast<unsigned char*>(image.getImageBufferWithHeaderSpace());
    // The decoder's writes and the fitted ARGB image both lie inside the block.
    EXPECT_LE(decode + size, base + image.blockSize());
    EXPECT_LE(reinterpret_cast<unsigned char*>(image.getImageBuffer()) + 64 * 64 * 8,
              base + image.blockSize());
    auto* samples = reinterpret_cast<unsigned short*>(decode);
    // FitWidth reduces 128x64 to 64x32, which leaves 16 letterbox rows above and below. The third
    // sample carries the pixel index, so a misplaced pixel shows.
    for (int i = 0; i < 64 * 32; ++i) {
        samples[i * 3] = 0x0102;
        samples[i * 3 + 1] = 0x0304;
        samples[i * 3 + 2] = static_cast<unsigned short>(i);
    }
    ASSERT_TRUE(image.finishFit());
    EXPECT_EQ(image.getPixelType(), ZarnImage::ARGB16Swapped);
    EXPECT_EQ(pixelAt(image, 5, 3)[1], 0); // letterbox
    // Row 18 of the image is row 2 of the picture. The index there is 2 * 64 + 5 = 133, or 0x0085,
    // stored with swapped bytes as 0x8500. Alpha is filled in as 65535, which reads the same in
    // either byte order.
    unsigned short const* p = pixelAt(image, 5, 16 + 2);
    EXPECT_EQ(p[0], 65535);
    EXPECT_EQ(p[1], 0x0201);
    EXPECT_EQ(p[2], 0x0403);
    const unsigned short index = static_cast<unsigned short>(2 * 64 + 5);
    EXPECT_EQ(p[3], static_cast<unsigned short>((index >> 8) | (index << 8)));
}

TEST(ZarnImageFit, AFitThatWouldOverrunALentSegmentFails)
{
    // The process id keeps test runs at the same time from sharing one segment.
    const std::string name = "pellix_test_fit_segment_" + std::to_string(::getpid());
    shamem::SharedMemory segment;
    // Beyond 4096 bytes there is room for 16 * 12 * 6 = 1152 bytes, enough for RGB16. The ARGB16
    // result would need 16 * 12 * 8 = 1536.
    ASSERT_TRUE(segment.create(name, 4096 + 16 * 12 * 6));
    {
        // The inner scope ends the image's use of the segment before the segment is removed.
        ZarnImage image(16, 12, ZarnImage::RGB16I, name, 1024);
        ASSERT_NE(image.getImageBuffer(), nullptr);
        image.setPostFitPixelType(ZarnImage::ARGB16);
        ASSERT_TRUE(image.enableFit(false, 16, 8, 16, 12, 0, 0, framing(ZarnImage::FitWidth)));
        unsigned long size = 0;
        unsigned short* decode = image.getDecodeBuffer(size);
        ASSERT_NE(decode, nullptr);
        EXPECT_NE(decode, image.getImageBuffer()); // no room in the segment: a buffer of its own
        decodetest::LogCapture log;
        // enableFit and the decode buffer both succeed; the lack of room is reported when the
        // result has to be written back to the segment.
        EXPECT_FALSE(image.finishFit());
        EXPECT_TRUE(log.contains("needs more than its image buffer holds"));
    }
    segment.remove();
}

TEST(ZarnImageFit, HardwareFitTurnsASquareImage)
{
    ZarnImage image(2, 2, ZarnImage::RGB16I);
    ASSERT_TRUE(image.enableFit(false, 2, 2, 2, 2, 0, 0, framing(ZarnImage::StretchWH, 180.0f)));
    unsigned long size = 0;
    unsigned short* decode = image.getDecodeBuffer(size);
    // Decoded size and image size agree, so the decoder writes straight into the image and
    // finishFit turns the pixels in place: 0 1 2 3 becomes 3 2 1 0.
    ASSERT_EQ(decode, image.getImageBuffer());
    for (int i = 0; i < 4; ++i)
        decode[i * 3] = static_cast<unsigned short>(i);
    ASSERT_TRUE(image.finishFit());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(image.getImageBuffer()[i * 3], 3 - i);
}

TEST(ZarnImageFit, SoftwareFitScalesIntoTheDestination)
{
    ZarnImage image(16, 8, ZarnImage::RGB16I);
    // Asking for a 32x16 decode of a 16x8 image forces the CPU path, which needs a decode buffer
    // separate from the image.
    ASSERT_TRUE(image.enableFit(false, 32, 16, 16, 8, 32, 16, framing(ZarnImage::StretchWH)));
    ASSERT_TRUE(image.isSoftwareFit());
    unsigned long size = 0;
    unsigned short* decode = image.getDecodeBuffer(size);
    ASSERT_NE(decode, nullptr);
    ASSERT_NE(decode, image.getImageBuffer());
    // Each channel is flat, so scaling should return the same value whatever the filter, within a
    // rounding margin of 2. Three different levels reveal exchanged channels.
    for (int i = 0; i < 32 * 16; ++i) {
        decode[i * 3] = 1000;
        decode[i * 3 + 1] = 20000;
        decode[i * 3 + 2] = 40000;
    }
    ASSERT_TRUE(image.finishFit());
    EXPECT_EQ(image.getImageWidth(), 16);
    EXPECT_EQ(image.getImageHeight(), 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) {
            unsigned short const* p = pixelAt(image, x, y);
            ASSERT_NEAR(p[0], 1000, 2);
            ASSERT_NEAR(p[1], 20000, 2);
            ASSERT_NEAR(p[2], 40000, 2);
        }
}

TEST(ZarnImageFit, SoftwareFitRotatesBeforeScaling)
{
    ZarnImage image(16, 32, ZarnImage::RGB16I);
    ASSERT_TRUE(image.enableFit(true, 32, 16, 16, 32, 0, 0, framing(ZarnImage::StretchWH, 90.0f)));
    ASSERT_TRUE(image.isSoftwareFit());
    // The decoder delivers the frame unturned, 32 wide. The turn to 16x32 follows in finishFit, so
    // the decode buffer must be filled in the source's orientation.
    EXPECT_EQ(image.getDecodeWidth(), 32);
    unsigned long size = 0;
    unsigned short* decode = image.getDecodeBuffer(size);
    ASSERT_NE(decode, nullptr);
    // The left 8 of 32 columns are bright and become the top 8 of 32 rows. Rows 2 and 28 are
    // probed because they lie well away from the edge, where a filter may mix both levels.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x)
            for (int c = 0; c < 3; ++c)
                decode[(y * 32 + x) * 3 + c] = x < 8 ? 50000 : 5000;
    ASSERT_TRUE(image.finishFit());
    ASSERT_EQ(image.getImageWidth(), 16);
    ASSERT_EQ(image.getImageHeight(), 32);
    // A clockwise quarter turn takes the left columns to the top rows.
    EXPECT_NEAR(pixelAt(image, 8, 2)[0], 50000, 50);
    EXPECT_NEAR(pixelAt(image, 8, 28)[0], 5000, 50);
}

} // namespace

namespace {

TEST(ZarnImageFit, ACentredCropKeepsTheMiddleOfTheDecodedFrame)
{
    auto f = framing(ZarnImage::StretchWH);
    // The crop keeps 16x8 out of the middle of a 32x16 source, the same size as the image, so no
    // CPU resize is needed.
    f->setCropSetting(ClipFramingSettings::CenterCrop);
    f->setCropWidth(16);
    f->setCropHeight(8);
    f->setCropSourceWidth(32);
    f->setCropSourceHeight(16);
    ZarnImage image(16, 8, ZarnImage::RGB16I);
    ASSERT_TRUE(image.enableFit(false, 32, 16, 16, 8, 0, 0, f));
    ASSERT_TRUE(image.isFitEnabled());
    ASSERT_FALSE(image.isSoftwareFit());
    // The decode size is taken from the image instead of being assumed; it just has to cover the
    // 16x8 crop.
    const int decodeWidth = image.getDecodeWidth(), decodeHeight = image.getDecodeHeight();
    ASSERT_GE(decodeWidth, 16);
    ASSERT_GE(decodeHeight, 8);
    unsigned long size = 0;
    unsigned short* decode = image.getDecodeBuffer(size);
    ASSERT_NE(decode, nullptr);
    // Each decoded sample holds its own column and row.
    for (int y = 0; y < decodeHeight; ++y)
        for (int x = 0; x < decodeWidth; ++x)
            for (int c = 0; c < 3; ++c)
                decode[(std::size_t(y) * decodeWidth + x) * 3 + c] = static_cast<unsigned short>(x * 256 + y);
    ASSERT_TRUE(image.finishFit());
    // Half of the surplus is cut on each side. For a 32x16 decode the crop would start at column
    // 8, row 4, so the first pixel would hold 8 * 256 + 4 = 2052 and the last 23 * 256 + 11 =
    // 5899. Checking both corners covers the start and the row stride.
    const int startX = (decodeWidth - 16) / 2, startY = (decodeHeight - 8) / 2;
    EXPECT_EQ(pixelAt(image, 0, 0)[0], startX * 256 + startY);
    EXPECT_EQ(pixelAt(image, 15, 7)[0], (startX + 15) * 256 + startY + 7);
}

} // namespace

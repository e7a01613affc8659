#include "ScopesTestSupport.h"

#include "core/WidgetApplication.h"
#include "ui/tools/scopes/ImageAnalyzer.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <random>
#include <thread>

using namespace scopestest;

namespace {

class ImageAnalyzerTest : public ::testing::Test
{
protected:
    ImageAnalyzerTest() { testapplication::shared<QApplication>("test_ui_tools_scopes"); }

    // One run to its end, on the analysis thread; the data signals counted as they are sent.
    void analyse(boost::shared_ptr<TOVA::TovaZarnImage> const& image, bool subsample = false,
                 QSize reference = QSize(-1, -1))
    {
        analyzer.setImage(image, subsample, reference);
        analyzer.start();
        ASSERT_TRUE(analyzer.wait(60000));
    }

    void SetUp() override
    {
        QObject::connect(
            &analyzer, &ImageAnalyzer::histogramDataReady, &analyzer,
            [this](HistogramData*) { ++histogramSignals; }, Qt::DirectConnection);
        QObject::connect(
            &analyzer, &ImageAnalyzer::waveformDataReady, &analyzer,
            [this](WaveformData*) { ++waveformSignals; }, Qt::DirectConnection);
    }

    std::array<float, 256> channel(int c) const
    {
        std::array<float, 256> counts{};
        for (int bin = 0; bin < 256; ++bin)
            counts[bin] = data()->points[c][bin].y;
        return counts;
    }
    HistogramData* data() const { return const_cast<ImageAnalyzer&>(analyzer).getHistogramData(); }
    WaveformData* wave() const { return const_cast<ImageAnalyzer&>(analyzer).getWaveformData(); }

    ImageAnalyzer analyzer;
    std::atomic<int> histogramSignals{0};
    std::atomic<int> waveformSignals{0};
};

// The levels of each pixel type, checked against the pixel's own channel values on random images: the
// histograms and every column's counts.
TEST_F(ImageAnalyzerTest, CountsTheLevelsOfEachPixelType)
{
    for (ZarnImage::PixelType type :
         {ZarnImage::RGB16I, ZarnImage::BGRA8, ZarnImage::RGB10, ZarnImage::BGR8}) {
        SCOPED_TRACE(int(type));
        int const w = 37, h = 11;
        std::mt19937 random(unsigned(type) + 5);
        std::vector<Rgb8> pixels(size_t(w * h));
        for (Rgb8& p : pixels)
            p = {unsigned(random() % 256), unsigned(random() % 256), unsigned(random() % 256)};
        pixels[0] = {255, 0, 0};
        pixels[1] = {0, 255, 0};
        pixels[2] = {0, 0, 255};
        analyse(makeImage(w, h, type, [&](int x, int y) { return pixels[size_t(y * w + x)]; }));

        std::array<std::array<float, 256>, 3> expected{};
        std::vector<std::array<float, 3>> perCell(size_t(w) * 256);
        for (int i = 0; i < w * h; ++i) {
            unsigned const levels[3] = {pixels[size_t(i)].r, pixels[size_t(i)].g, pixels[size_t(i)].b};
            for (int c = 0; c < 3; ++c) {
                expected[c][levels[c]] += 1;
                perCell[size_t(levels[c]) * w + size_t(i % w)][c] += 1;
            }
        }
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(channel(c), expected[c]) << "channel " << c;
        ASSERT_EQ(wave()->pointCount, std::uint64_t(w) * 256);
        ASSERT_EQ(wave()->values.size(), size_t(w) * 256 * 3);
        for (size_t p = 0; p < perCell.size(); ++p)
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(wave()->values[3 * p + c], perCell[p][c]) << "point " << p;
    }
}

TEST_F(ImageAnalyzerTest, EdgeLevelsOfSixteenAndTenBitPixels)
{
    struct Case
    {
        ZarnImage::PixelType type;
        std::vector<unsigned char> bytes;
        Rgb8 levels;
    } const cases[] = {
        // 65280 is the least 16-bit value at level 255; 65279 is 254.
        {ZarnImage::RGB16I, {0x00, 0xFF, 0xFF, 0xFE, 0xFF, 0x00}, {255, 254, 0}},
        // Ten red bits set, all else clear.
        {ZarnImage::RGB10, {0xFF, 0xC0, 0x00, 0x00}, {255, 0, 0}},
        {ZarnImage::RGB10, {0x00, 0x3F, 0xF0, 0x00}, {0, 255, 0}},
        {ZarnImage::RGB10, {0x00, 0x00, 0x0F, 0xFC}, {0, 0, 255}},
        {ZarnImage::BGRA8, {1, 2, 3, 4}, {3, 2, 1}},
        {ZarnImage::BGR8, {7, 8, 9}, {9, 8, 7}},
    };
    for (Case const& test : cases) {
        auto image = boost::make_shared<TOVA::TovaZarnImage>(1, 1, test.type);
        std::memcpy(image->getImageBuffer(), test.bytes.data(), test.bytes.size());
        image->beginAsync();
        image->endAsync(true, QString());
        analyse(image);
        unsigned const levels[3] = {test.levels.r, test.levels.g, test.levels.b};
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(data()->points[c][levels[c]].y, 1.0f) << int(test.type) << " channel " << c;
    }
}

TEST_F(ImageAnalyzerTest, OtherPixelTypesCountNothingAndScaleZero)
{
    analyse(makeFlat(8, 2, ZarnImage::ARGB16, {9, 9, 9}));
    EXPECT_EQ(histogramSignals, 1);
    EXPECT_EQ(data()->scale, 0.0f);
    EXPECT_EQ(data()->lowClip, 0.0f);
    EXPECT_EQ(data()->highClip, 0.0f);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(channel(c), (std::array<float, 256>{}));
}

TEST_F(ImageAnalyzerTest, StepsAndColumns)
{
    struct Case
    {
        int width;
        bool subsample;
        int step;
    } const cases[] = {{1920, true, 2}, {1920, false, 1}, {1000, true, 1}, {1001, true, 2}, {2001, true, 4},
                       {4000, true, 4}, {4001, true, 8},  {8192, true, 8}, {8192, false, 1}};
    for (Case const& test : cases) {
        SCOPED_TRACE(test.width);
        EXPECT_EQ(ImageAnalyzer::columnStep(test.width, test.subsample), test.step);
        analyse(makeFlat(test.width, 1, ZarnImage::BGRA8, {0, 0, 0}), test.subsample);
        int const columns = test.width / test.step;
        EXPECT_EQ(wave()->pointCount, std::uint64_t(columns) * 256);
        // Samples: one row of ceil(width / step) pixels.
        EXPECT_EQ(data()->points[0][0].y, float((test.width + test.step - 1) / test.step));
        ASSERT_EQ(wave()->positions.size(), size_t(columns) * 512);
        size_t const last = size_t(columns) * 256 - 1;
        EXPECT_FLOAT_EQ(wave()->positions[2 * last], float(columns - 1) * (1.0f / float(columns)));
        EXPECT_FLOAT_EQ(wave()->positions[2 * last + 1], 255.0f / 256.0f);
        EXPECT_EQ(wave()->positions[2 * size_t(columns)], 0.0f); // level 1, column 0
        EXPECT_EQ(wave()->positions[2 * size_t(columns) + 1], 1.0f / 256.0f);
    }
}

// 4001 pixels wide with step 8 gives 500 columns: the column index runs on across rows, so the second
// row's first sample (pixel 7 of the row, the 501st sample) lands in column 1, not column 0.
TEST_F(ImageAnalyzerTest, ColumnIndexWrapsPerSampleAcrossRows)
{
    analyse(makeImage(4001, 2, ZarnImage::BGR8,
                      [](int x, int y) {
                          return y == 1 && x == 7 ? Rgb8{200, 0, 0} : Rgb8{0, 0, 0};
                      }),
            true);
    int const columns = 500;
    auto red = [&](int column, int level) { return wave()->values[3 * (size_t(level) * columns + column)]; };
    EXPECT_EQ(red(1, 200), 1.0f);
    EXPECT_EQ(red(0, 200), 0.0f);
    // 1001 samples in all: column 0 gets three, the others two (column 1's second is the red one).
    EXPECT_EQ(red(0, 0), 3.0f);
    EXPECT_EQ(red(1, 0), 1.0f);
    EXPECT_EQ(red(2, 0), 2.0f);
}

TEST_F(ImageAnalyzerTest, BlackImageScaleAndClipping)
{
    // 16 x 4 black pixels: N = S = 64 samples.
    struct Case
    {
        HistogramScale scale;
        QSize reference;
        float normaliser;
        float lowClip;
    } const cases[] = {
        {ScalePeak, {-1, -1}, 64.0f, 64.0f},           // S / A with A = 1
        {ScalePeak, {32, 8}, 64.0f, 0.25f},            // S / A
        {ScaleAverage, {-1, -1}, 1.0f, 64.0f * 64.0f}, // w = N / 64, lowClip = 64 S / A
        {ScaleAverage, {32, 8}, 1.0f, 64.0f * 0.25f},
    };
    for (Case const& test : cases) {
        SCOPED_TRACE(int(test.scale));
        analyzer.setHistogramScale(test.scale);
        analyse(makeFlat(16, 4, ZarnImage::BGRA8, {0, 0, 0}), false, test.reference);
        EXPECT_FLOAT_EQ(data()->scale, 1.0f / test.normaliser);
        EXPECT_FLOAT_EQ(data()->lowClip, test.lowClip);
        EXPECT_EQ(data()->highClip, 0.0f);
    }
}

TEST_F(ImageAnalyzerTest, HighlightClippingCountsTheTopTwoBins)
{
    // Half the 8 x 2 pixels white, a quarter at 254 in red only: bins 254 and 255 hold 8 x 3 + 4 samples.
    analyzer.setHistogramScale(ScalePeak);
    analyse(makeImage(8, 2, ZarnImage::BGR8, [](int x, int) {
        return x < 4 ? Rgb8{255, 255, 255} : x < 6 ? Rgb8{254, 10, 10} : Rgb8{20, 20, 20};
    }));
    float const peak = 8; // green and blue hold 8 at 255
    EXPECT_FLOAT_EQ(data()->scale, 1 / peak);
    EXPECT_FLOAT_EQ(data()->highClip, (8.0f * 3 + 4) / 6 / peak * 16.0f);
    EXPECT_FLOAT_EQ(data()->lowClip, 0.0f);
    // The flat average: a histogram of equal bins reaches a quarter of full height.
    analyzer.setHistogramScale(ScaleAverage);
    analyse(makeImage(256, 1, ZarnImage::BGR8, [](int x, int) {
        return Rgb8{unsigned(x), unsigned(x), unsigned(x)};
    }));
    EXPECT_FLOAT_EQ(data()->points[0][17].y * data()->scale, 0.25f);
}

TEST_F(ImageAnalyzerTest, WaveformGainFollowsTheDensityTable)
{
    // 255 / (8 q), q = ((bytes / 4) / u) / (columns x 255).
    auto expected = [](std::uint64_t bytes, int columns, double u) {
        return 255.0 / (8.0 * ((double(bytes / 4) / u) / (columns * 255.0)));
    };
    struct Case
    {
        int columns;
        double density;
    } const cases[] = {{500, 2.0},  {501, 1.0},  {1000, 1.0}, {1001, 1.6},
                       {2000, 1.6}, {3000, 1.2}, {4000, 0.8}, {4001, 0.4}};
    for (Case const& test : cases) {
        std::uint64_t const bytes = std::uint64_t(test.columns) * 1080 * 4;
        EXPECT_NEAR(ImageAnalyzer::waveformGain(bytes, test.columns),
                    expected(bytes, test.columns, test.density),
                    1e-5 * expected(bytes, test.columns, test.density))
            << test.columns;
    }
    analyse(makeFlat(960, 3, ZarnImage::BGRA8, {1, 2, 3}));
    EXPECT_FLOAT_EQ(wave()->gain, float(expected(960 * 3 * 4, 960, 1.0)));
}

TEST_F(ImageAnalyzerTest, SameColumnCountLeavesPositionsUntouched)
{
    analyse(makeFlat(64, 2, ZarnImage::BGR8, {1, 1, 1}));
    wave()->positions[0] = 42.0f; // a mark a rewrite would clear
    analyse(makeFlat(64, 5, ZarnImage::BGR8, {2, 2, 2}));
    EXPECT_EQ(wave()->positions[0], 42.0f);
    EXPECT_EQ(wave()->pointCount, 64u * 256);
    EXPECT_EQ(wave()->values[3 * (2 * 64 + 5)], 5.0f); // new counts all the same
    analyse(makeFlat(32, 1, ZarnImage::BGR8, {2, 2, 2}));
    EXPECT_EQ(wave()->positions[0], 0.0f);
    EXPECT_EQ(wave()->pointCount, 32u * 256);
}

// A buffer shorter than the image's size is not read: the last result stays, and both data signals still
// come so that the views redraw it.
TEST_F(ImageAnalyzerTest, ShortBufferAnalysesNothing)
{
    analyse(makeFlat(256, 64, ZarnImage::BGRA8, {100, 100, 100}));
    ASSERT_EQ(data()->points[0][100].y, 256.0f * 64);
    auto shortImage = makeFlat(256, 64, ZarnImage::BGRA8, {7, 7, 7});
    shortImage->setDecodeWidth(8);
    unsigned long size = 0;
    shortImage->getDecodeBuffer(size);
    ASSERT_LT(size, 256ul * 64 * 4);
    CapturedLog log;
    analyse(shortImage);
    EXPECT_EQ(data()->points[0][100].y, 256.0f * 64);
    EXPECT_EQ(data()->points[0][7].y, 0.0f);
    EXPECT_EQ(histogramSignals, 2);
    EXPECT_EQ(waveformSignals, 2);
    EXPECT_EQ(log.levelOf("not analysed"), Logger::LevelError);
}

TEST_F(ImageAnalyzerTest, UndecodedImagesGiveNoData)
{
    auto running = makeFlat(4, 4, ZarnImage::BGR8, {1, 1, 1});
    auto failed = makeFlat(4, 4, ZarnImage::BGR8, {1, 1, 1});
    failed->beginAsync();
    failed->endAsync(false, QStringLiteral("broken"));
    std::atomic<bool> release{false};
    // A decode in progress holds the image's write lock on its own thread.
    std::thread decoder([&] {
        running->beginAsync();
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        running->endAsync(true, QString());
    });
    while (!running->isDecoding())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    int finished = 0;
    QObject::connect(
        &analyzer, &QThread::finished, &analyzer, [&] { ++finished; }, Qt::DirectConnection);
    for (auto const& image : {boost::shared_ptr<TOVA::TovaZarnImage>(), running, failed})
        analyse(image);
    release = true;
    decoder.join();
    EXPECT_EQ(histogramSignals, 0);
    EXPECT_EQ(waveformSignals, 0);
    EXPECT_EQ(finished, 3);
    // The decoded image is analysed once its decode has ended.
    analyse(running);
    EXPECT_EQ(histogramSignals, 1);
    EXPECT_EQ(data()->points[1][1].y, 16.0f);
}

// The GUI thread switches the scale while runs read it; every run's result is one of the two.
TEST_F(ImageAnalyzerTest, ScaleChangesDuringRuns)
{
    auto image = makeImage(300, 40, ZarnImage::BGR8, [](int x, int) { return Rgb8{unsigned(x % 7), 3, 3}; });
    std::atomic<bool> stop{false};
    std::thread gui([&] {
        bool peak = false;
        while (!stop) {
            analyzer.setHistogramScale(peak ? ScalePeak : ScaleAverage);
            peak = !peak;
        }
    });
    float const peakScale = 1.0f / (300 * 40);
    for (int run = 0; run < 40; ++run) {
        analyse(image);
        QMutexLocker lock(&data()->mutex);
        float const scale = data()->scale;
        EXPECT_TRUE(scale == peakScale || (scale > peakScale * 60 && scale < peakScale * 70)) << scale;
    }
    stop = true;
    gui.join();
}

} // namespace

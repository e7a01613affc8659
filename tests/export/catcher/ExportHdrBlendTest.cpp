// A dual-exposure clip made by the sample generator, as a user makes one, exported through the catcher as
// a 16-bit TIFF with each blend of its look and read back with libtiff: what the A exposure clips to white
// and the X exposure holds is where the blends must differ.
#include "TimelineExportSupport.h"

#include "clip/kinds/K7QClip.h"
#include "decode/ZarnImage.h"
#include "effects/HdrBlendSettings.h"
#include "timeline/SharedTimelineContext.h"

#include <tiffio.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

using namespace catchertest;

namespace {

struct Picture
{
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint16_t> rgb; // three samples a pixel
    std::array<std::uint16_t, 3> at(std::size_t pixel) const
    {
        return {rgb[3 * pixel], rgb[3 * pixel + 1], rgb[3 * pixel + 2]};
    }
};

// The TIFF's pixels as libtiff reads them; empty unless it is 16-bit RGB.
Picture readTiff(QString const& path)
{
    Picture picture;
    TIFF* const tiff = TIFFOpen(QFile::encodeName(path).constData(), "r");
    if (!tiff) {
        ADD_FAILURE() << "libtiff cannot open " << path.toStdString();
        return picture;
    }
    std::uint16_t bits = 0, samples = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &picture.width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &picture.height);
    TIFFGetField(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetField(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    if (bits != 16 || samples != 3) {
        ADD_FAILURE() << path.toStdString() << ": " << bits << " bits, " << samples << " samples";
        TIFFClose(tiff);
        return {};
    }
    picture.rgb.resize(std::size_t(picture.width) * picture.height * 3);
    for (std::uint32_t y = 0; y < picture.height; ++y)
        if (TIFFReadScanline(tiff, picture.rgb.data() + std::size_t(y) * picture.width * 3, y) < 0) {
            ADD_FAILURE() << path.toStdString() << ": line " << y << " unread";
            break;
        }
    TIFFClose(tiff);
    return picture;
}

constexpr std::uint16_t kWhite = 65535 - 64;

bool white(std::array<std::uint16_t, 3> const& p)
{
    return p[0] >= kWhite && p[1] >= kWhite && p[2] >= kWhite;
}

class ExportHdrBlendTest : public CatcherTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sdkReady());
        pellix::test::startSharedTimelineContext();
        QProcess generator;
        generator.start(QStringLiteral(TEST_PROGRAM_FOLDER) + QStringLiteral("/k7q-samplegen"),
                        {QStringLiteral("--out"), folder(QStringLiteral("generated")),
                         QStringLiteral("--hdr"), QStringLiteral("--frames"), QStringLiteral("1"),
                         QStringLiteral("--size"), QStringLiteral("320x180"), QStringLiteral("--noise"),
                         QStringLiteral("0")});
        ASSERT_TRUE(generator.waitForFinished(600000));
        ASSERT_EQ(generator.exitCode(), 0) << generator.readAllStandardError().toStdString();
        clip = boost::make_shared<TOVA::K7QClip>(
            QString::fromLocal8Bit(generator.readAllStandardOutput()).trimmed());
        ASSERT_TRUE(clip->is_loaded());
        clip->setInAndOut(0, 0);
        ASSERT_TRUE(clip->getHdrBlendSettings()) << "the generated clip is no dual-exposure clip";
    }

    // The clip's frame exported with the blend, read back.
    Picture exported(HdrBlendSettings::HdrSetting setting, float amount)
    {
        clip->getHdrBlendSettings()->setHdrSetting(setting);
        clip->getHdrBlendSettings()->setBias(amount);
        QString const out = folder(QStringLiteral("blend%1").arg(++exports)) + QLatin1Char('/');
        ExportPresetPtr const preset = presetOf(ExportFormat::TIFF, 0, out);
        ExportFormat& format = *preset->formats.first();
        format.width = 320;
        format.height = 180;
        format.pixelType = unsigned(ZarnImage::RGB16I);
        auto const description = timelineDescription(preset, {clip});
        description->name = filename(QStringLiteral("shot"), out);
        catcher.exportJobs(description);
        auto const job = timelineJob(jobs.size() - 1);
        if (!job) {
            ADD_FAILURE() << "no export job";
            return {};
        }
        runJob(*job);
        EXPECT_EQ(job->getStatus(), BatchJob::Finished) << job->getDescription().toStdString();
        QStringList const files = filesBelow(out, QStringLiteral("*.tif"));
        if (files.size() != 1) {
            ADD_FAILURE() << files.join(QLatin1Char(' ')).toStdString();
            return {};
        }
        return readTiff(files.first());
    }

    boost::shared_ptr<TOVA::K7QClip> clip;
    int exports = 0;
};

} // namespace

// Where A clips and X holds, each Sennavel amount brings the X exposure's highlights below white, graded,
// and each amount its own way; the shadows and mid-tones stay the A frame's.
TEST_F(ExportHdrBlendTest, SennavelBringsWhatTheAExposureClipsBelowWhiteAtEveryAmount)
{
    Picture const a = exported(HdrBlendSettings::AFrame, 0.0f);
    Picture const x = exported(HdrBlendSettings::XFrame, 0.0f);
    ASSERT_FALSE(a.rgb.empty());
    ASSERT_EQ(a.rgb.size(), x.rgb.size());
    std::size_t const pixels = std::size_t(a.width) * a.height;
    std::vector<std::size_t> band, dark; // A white and X not; A well below white
    for (std::size_t i = 0; i < pixels; ++i) {
        if (white(a.at(i)) && !white(x.at(i)))
            band.push_back(i);
        else if (std::max({a.at(i)[0], a.at(i)[1], a.at(i)[2]}) < 20000)
            dark.push_back(i);
    }
    ASSERT_GT(band.size(), pixels / 20) << "the generated clip has no band A clips and X holds";
    ASSERT_GT(dark.size(), pixels / 4);

    std::vector<Picture> blended;
    for (float amount : {-1.0f, 0.0f, 1.0f}) {
        SCOPED_TRACE("amount " + std::to_string(amount));
        blended.push_back(exported(HdrBlendSettings::Sennavel, amount));
        Picture const& s = blended.back();
        ASSERT_EQ(s.rgb.size(), a.rgb.size());
        std::size_t belowWhite = 0;
        std::vector<std::uint16_t> greens;
        for (std::size_t i : band) {
            belowWhite += !white(s.at(i));
            greens.push_back(s.at(i)[1]);
        }
        EXPECT_GT(belowWhite, band.size() * 9 / 10) << "of " << band.size() << " pixels A clips";
        std::sort(greens.begin(), greens.end());
        // Amount 1 squeezes the top of the range hardest, yet it still shows more than a 10-bit code's step.
        EXPECT_GT(greens[greens.size() * 9 / 10] - greens[greens.size() / 10], 64)
            << "the highlights A clipped show no gradation";
        std::size_t sameAsA = 0;
        for (std::size_t i : dark) {
            auto const p = s.at(i), q = a.at(i);
            sameAsA += std::abs(int(p[0]) - q[0]) <= 256 && std::abs(int(p[1]) - q[1]) <= 256 &&
                       std::abs(int(p[2]) - q[2]) <= 256;
        }
        // The demosaic's reach across the edge of the clipped band may differ by a few pixels.
        EXPECT_GT(sameAsA, dark.size() * 99 / 100) << "the picture below the highlights is not the A frame's";
    }
    for (std::size_t k = 1; k < blended.size(); ++k) {
        std::size_t moved = 0;
        for (std::size_t i : band)
            moved += blended[k].at(i)[1] != blended[k - 1].at(i)[1];
        EXPECT_GT(moved, band.size() / 2) << "amount " << k << " changed little of the band";
    }
}

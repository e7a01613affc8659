// The export pipeline's pictures as the window's export writes them, read back by ffmpeg: "Primary
// Development Only" writes the wide-gamut log plate, and the LUT creator's cube on that plate gives the
// display export of the same look.
#include "TimelineExportSupport.h"

#include "clip/kinds/K7QClip.h"
#include "decode/ZarnImage.h"
#include "look/ClipLookSettings.h"
#include "look/ClipLookTypes.h"
#include "platform/k7qsdk/ReferenceDevelopment.h"
#include "support/FfmpegSamples.h"
#include "timeline/SharedTimelineContext.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

using namespace catchertest;

namespace {

// The first frame as ffmpeg decodes it, and how far two such pictures are apart.
using pellix::test::ffmpegFrameSamples;
using pellix::test::sampleDifference;
using Difference = pellix::test::SampleDifference;

class ExportPipelineColourTest : public CatcherTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sdkReady());
        pellix::test::startSharedTimelineContext();
        clip = generatedClip();
        ASSERT_TRUE(clip);
        clip->setInAndOut(0, 0);
        ASSERT_GE(clip->getColorVersion(), 3);
        // A graded look: the primary development carries white balance, saturation and exposure.
        auto const look = clip->getLookSettings();
        look->Kelvin().set(4300.0f);
        look->Saturation().set(1.35f);
    }

    void setToneMapAndRollOff(int toneMap, int rollOff)
    {
        auto const look = clip->getLookSettings();
        look->OutputToneMap().set(ClipLookTypes::ToneMapType(toneMap));
        look->RollOff().set(ClipLookTypes::RollOffType(rollOff));
    }

    // Exports the clip's frame through the catcher into a folder of the name, as a 16-bit TIFF or as the
    // kind; the file written.
    QString exportAs(QString const& name, std::function<void(ExportPreset&, ExportFormat&)> const& configure,
                     int kind = ExportFormat::TIFF, QString const& pattern = QStringLiteral("*.tif"))
    {
        QString const out = folder(name) + QLatin1Char('/');
        ExportPresetPtr const preset = presetOf(kind, 0, out);
        ExportFormat& format = *preset->formats.first();
        // The clip's own size: no resize stands between the pictures compared.
        format.width = 64;
        format.height = 32;
        if (kind == ExportFormat::TIFF)
            format.pixelType = unsigned(ZarnImage::RGB16I);
        configure(*preset, format);
        auto const description = timelineDescription(preset, {clip});
        description->name = filename(QStringLiteral("shot"), out);
        catcher.exportJobs(description);
        auto const job = timelineJob(jobs.size() - 1);
        if (!job) {
            ADD_FAILURE() << "no export job for " << name.toStdString();
            return {};
        }
        runJob(*job);
        EXPECT_EQ(job->getStatus(), BatchJob::Finished) << job->getDescription().toStdString();
        QStringList const files = filesBelow(out, pattern);
        if (files.size() != 1) {
            ADD_FAILURE() << name.toStdString() << ": " << files.join(QLatin1Char(' ')).toStdString();
            return {};
        }
        return files.first();
    }

    static std::function<void(ExportPreset&, ExportFormat&)> full(int colorSpace, int gamma)
    {
        return [=](ExportPreset&, ExportFormat& format) {
            format.imagePipeline = QStringLiteral("Full");
            format.outputTransform.setColorSpace(OutputTransformSettings::OtsColorSpace(colorSpace));
            format.outputTransform.setGamma(OutputTransformSettings::OtsGamma(gamma));
        };
    }

    boost::shared_ptr<TOVA::K7QClip> clip;
};

} // namespace

TEST_F(ExportPipelineColourTest, PrimaryDevelopmentWritesTheLogPlateOfTheWideGamutDevelopment)
{
    // No tone map or roll-off: the linear export in the wide gamut is then the development itself; dark
    // enough that most of it stays below white.
    setToneMapAndRollOff(3, 0);
    clip->getLookSettings()->ExposureCompensation().set(-5.0f);
    std::vector<float> const linear = ffmpegFrameSamples(exportAs(QStringLiteral("linear"), full(1003, 0)));
    ASSERT_FALSE(linear.empty());

    // Each way a preset asks for the primary development: the format's pipeline, the preset's (a renderer's
    // preset with the transform left on), and a transform switched off.
    struct Route
    {
        char const* name;
        std::function<void(ExportPreset&, ExportFormat&)> configure;
    };
    std::vector<Route> const routes{
        {"format", [](ExportPreset&, ExportFormat& f) { f.imagePipeline = QStringLiteral("Primary"); }},
        {"preset",
         [](ExportPreset& p, ExportFormat& f) {
             f.imagePipeline.clear();
             p.imagePipeline = QStringLiteral("Primary");
         }},
        {"off",
         [](ExportPreset&, ExportFormat& f) {
             f.imagePipeline.clear();
             f.outputTransform.setOutputTransformEnabled(false);
         }},
    };
    std::vector<float> first;
    for (Route const& route : routes) {
        SCOPED_TRACE(route.name);
        std::vector<float> const plate =
            ffmpegFrameSamples(exportAs(QString::fromLatin1(route.name), route.configure));
        ASSERT_EQ(plate.size(), linear.size());
        if (first.empty())
            first = plate;
        EXPECT_TRUE(plate == first) << "another picture than the format's own Primary";

        // Where neither picture clips, the plate is the log curve of the linear development, channel by
        // channel: the same gamut, the log encoding.
        std::size_t compared = 0;
        double worst = 0;
        for (std::size_t i = 0; i < plate.size(); ++i) {
            if (linear[i] < 0.001f || linear[i] > 0.95f)
                continue;
            ++compared;
            worst = std::max(worst, std::fabs(double(plate[i]) - reference::logM4P(double(linear[i]))));
        }
        EXPECT_GT(compared, plate.size() / 2);
        EXPECT_LT(worst, 2e-3);
    }

    // A movie of the plate claims no display colour, where the graded movie says Rec.709.
    for (char const* pipeline : {"Full", "Primary"}) {
        SCOPED_TRACE(pipeline);
        QString const movie = exportAs(
            QStringLiteral("movie") + QLatin1String(pipeline),
            [pipeline](ExportPreset&, ExportFormat& f) {
                f.proResCodecType = 0x61706368u; // apch
                f.imagePipeline = QString::fromLatin1(pipeline);
            },
            ExportFormat::AppleProRes, QStringLiteral("*.mov"));
        ASSERT_FALSE(movie.isEmpty());
        QJsonObject video;
        for (QJsonValue const stream : probeMedia(movie).value("streams").toArray())
            if (stream.toObject().value("codec_type").toString() == QLatin1String("video"))
                video = stream.toObject();
        bool const graded = std::strcmp(pipeline, "Full") == 0;
        for (char const* tag : {"color_transfer", "color_primaries"})
            EXPECT_EQ(video.value(tag).toString() == QLatin1String("bt709"), graded) << tag;
    }
}

TEST_F(ExportPipelineColourTest, TheLutCreatorsCubeOnTheLogPlateGivesTheDisplayExportForEachToneMapAndRollOff)
{
    // Bright enough that the highlights reach every roll-off.
    clip->getLookSettings()->ExposureCompensation().set(0.6f);
    QString const plate = exportAs(QStringLiteral("plate"), [](ExportPreset&, ExportFormat& f) {
        f.imagePipeline = QStringLiteral("Primary");
    });
    ASSERT_FALSE(plate.isEmpty());
    QString const cubes = folder(QStringLiteral("cubes"));
    // The tone maps and roll-offs the LUT creator offers.
    for (int toneMap : {0, 1, 2, 3}) {
        for (int rollOff : {4, 3, 2, 1, 0}) {
            SCOPED_TRACE(testing::Message() << "tone map " << toneMap << ", roll-off " << rollOff);
            setToneMapAndRollOff(toneMap, rollOff);
            QString const name = QStringLiteral("t%1r%2").arg(toneMap).arg(rollOff);
            std::vector<float> const display = ffmpegFrameSamples(exportAs(name, full(1, 1005)));
            ASSERT_FALSE(display.empty());

            // The creator's cube at its default lattice, and at a finer one: what remains between the
            // cube's picture and the export is the lattice's interpolation error only when it shrinks
            // with the lattice (a transform of its own would not).
            std::vector<float> graded[2];
            int const edges[2] = {33, 65};
            for (int k = 0; k < 2; ++k) {
                QString const cube = cubes + QStringLiteral("/%1-%2.cube").arg(name).arg(edges[k]);
                ASSERT_EQ(TOVA::K7QClip::saveCreativeLut(
                              ClipLookTypes::ColorSpaceType(1), ClipLookTypes::GammaCurveType(1005),
                              ClipLookTypes::ToneMapType(toneMap), ClipLookTypes::RollOffType(rollOff), 10000,
                              edges[k], cube),
                          0);
                graded[k] = ffmpegFrameSamples(plate, QStringLiteral("lut3d=file=") + cube);
                ASSERT_EQ(graded[k].size(), display.size());
            }
            Difference const coarse = sampleDifference(graded[0], display);
            Difference const fine = sampleDifference(graded[1], display);
            EXPECT_LT(coarse.mean, 1e-3);
            EXPECT_LT(fine.mean, coarse.mean / 2);
            // The lattice rounds the corners where a channel clips, by a few percent at most.
            EXPECT_LT(coarse.worst, 0.06);
        }
    }
}

TEST_F(ExportPipelineColourTest,
       ALogExportOfTheDefaultLookCarriesNoToneMapSoTheLutCreatorsCubeGivesTheDisplay)
{
    // The default look's tone map and roll-off, bright enough that highlights reach the roll-off.
    setToneMapAndRollOff(1, 3);
    clip->getLookSettings()->ExposureCompensation().set(0.6f);
    QString const plate = exportAs(QStringLiteral("plate"), [](ExportPreset&, ExportFormat& f) {
        f.imagePipeline = QStringLiteral("Primary");
    });
    std::vector<float> const display = ffmpegFrameSamples(exportAs(QStringLiteral("display"), full(1, 1005)));
    ASSERT_FALSE(display.empty());
    QString const cubes = folder(QStringLiteral("cubes"));
    // Each log gamma in the wide gamut: the log export is the scene's log values, the plate's.
    for (int gamma : {1007, 1006}) {
        SCOPED_TRACE(gamma);
        QString const log = exportAs(QStringLiteral("log%1").arg(gamma), full(1003, gamma));
        ASSERT_FALSE(log.isEmpty());
        if (gamma == 1007) {
            Difference const fromPlate = sampleDifference(ffmpegFrameSamples(log), ffmpegFrameSamples(plate));
            EXPECT_LT(fromPlate.worst, 1.0 / 1000) << "the log export is not the plate";
        }
    }
    // The LUT creator's cube for the display, applied by ffmpeg to the LogM4P export, lands on the display
    // export: the tone map and roll-off are applied once, by the cube.
    QString const log = exportAs(QStringLiteral("logm4p"), full(1003, 1007));
    QString const cube = cubes + QStringLiteral("/display.cube");
    ASSERT_EQ(TOVA::K7QClip::saveCreativeLut(
                  ClipLookTypes::ColorSpaceType(1), ClipLookTypes::GammaCurveType(1005),
                  ClipLookTypes::ToneMapType(1), ClipLookTypes::RollOffType(3), 10000, 33, cube),
              0);
    std::vector<float> const graded = ffmpegFrameSamples(log, QStringLiteral("lut3d=file=") + cube);
    Difference const d = sampleDifference(graded, display);
    EXPECT_LT(d.mean, 1e-3);
    // The lattice rounds the corners where a channel clips (measured 0.018).
    EXPECT_LT(d.worst, 0.03) << "mean " << d.mean;
}

// SMPTE ST 2084: the signal of a luminance in cd/m2.
double pqSignal(double nits)
{
    double const m1 = 2610.0 / 16384, m2 = 2523.0 / 4096 * 128, c1 = 3424.0 / 4096, c2 = 2413.0 / 4096 * 32,
                 c3 = 2392.0 / 4096 * 32;
    double const y = std::pow(nits / 10000.0, m1);
    return std::pow((c1 + c2 * y) / (1 + c3 * y), m2);
}

// An over-exposed frame exported in Rec.2020 / HDR-2084 reaches the peak the export asks for and no more.
TEST_F(ExportPipelineColourTest, AnHdr2084ExportReachesItsPeakAndNoMore)
{
    clip->getLookSettings()->ExposureCompensation().set(6.0f);
    float top[2] = {0, 0};
    int const peaks[2] = {1000, 10000};
    std::vector<float> pictures[2];
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(peaks[k]);
        pictures[k] = ffmpegFrameSamples(
            exportAs(QStringLiteral("pq%1").arg(peaks[k]), [&](ExportPreset& p, ExportFormat& f) {
                full(106, 1004)(p, f);
                f.outputTransform.setHdrPeakNits(peaks[k]);
            }));
        ASSERT_FALSE(pictures[k].empty());
        top[k] = *std::max_element(pictures[k].begin(), pictures[k].end());
    }
    double const pq1000 = pqSignal(1000);
    EXPECT_LE(top[0], pq1000 + 1.0 / 65535) << "beyond 1000 nits";
    EXPECT_GE(top[0], pq1000 - 0.003) << "short of 1000 nits";
    EXPECT_LE(top[1], 1.0f);
    EXPECT_GT(top[1], pqSignal(4000)) << "the 10000 nit export is held under " << top[1];
    EXPECT_FALSE(pictures[0] == pictures[1]);
}

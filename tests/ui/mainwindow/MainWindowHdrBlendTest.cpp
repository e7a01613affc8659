// A dual-exposure clip in the assembled window: its blend chosen in the clip settings panel as a user
// chooses it, the picture the viewer is handed read pixel by pixel, and the log read for what it says.
#include "MainWindowClips.h"

#include "clip/Clip.h"
#include "core/Logger.h"
#include "core/ScopedLoggerState.h"
#include "effects/HdrBlendSettings.h"
#include "frames/TimelineContext.h"
#include "frames/TovaZarnImage.h"
#include "grading/ColorCorrection.h"
#include "imaging/metal/Context.h"
#include "look/ClipLookSettings.h"
#include "support/CapturingLogSink.h"
#include "ui/grading/colour/HdrWidget.h"
#include "ui/widgets/TovaDoubleSpinBox.h"
#include "ui/widgets/TovaDropDown.h"
#include "viewer/render/SceneMetalWidget.h"

#include <QApplication>
#include <QImage>
#include <QProcess>
#include <QTest>

#include <boost/make_shared.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace {

using namespace mainwindowtest;

class MainWindowHdrBlendTest : public MainWindowClipsTest
{
protected:
    // The mean of all channels of a picture, 0 to 255.
    static double mean(QImage const& image)
    {
        double sum = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width() * 3; ++x)
                sum += image.constScanLine(y)[x];
        return sum / (image.width() * image.height() * 3.0);
    }
    // A clip made with the sample generator's --hdr, as a user makes one.
    QString generatedClip()
    {
        QProcess generator;
        generator.start(QStringLiteral(TEST_PROGRAM_FOLDER) + QStringLiteral("/k7q-samplegen"),
                        {QStringLiteral("--out"), folder(QStringLiteral("generated")),
                         QStringLiteral("--hdr"), QStringLiteral("--frames"), QStringLiteral("2"),
                         QStringLiteral("--noise"), QStringLiteral("0")});
        EXPECT_TRUE(generator.waitForFinished(600000));
        EXPECT_EQ(generator.exitCode(), 0) << generator.readAllStandardError().toStdString();
        return QString::fromLocal8Bit(generator.readAllStandardOutput()).trimmed();
    }
    // A dual-exposure clip of a ramp up to four times the A exposure's white: A clips over three quarters
    // of the picture, the X exposure, three stops darker, holds it all.
    QString clippedClip()
    {
        k7q::ClipSpec spec = pellix::test::tinySpec();
        spec.imageTracks = 2;
        spec.items.setUInt(k7q::tag::HdrMode, 2);
        spec.items.setFloat(k7q::tag::HdrStopsOver, 3.0f);
        pellix::test::K7QFixtureOptions options;
        options.frames = 2;
        options.mosaic = [](k7q::ClipSpec const& s, unsigned track, std::uint64_t) {
            std::vector<std::uint16_t> mosaic(std::size_t(s.width) * s.height);
            double const range = double(s.whiteLevel - s.blackLevel);
            for (std::uint32_t y = 0; y < s.height; ++y)
                for (std::uint32_t x = 0; x < s.width; ++x) {
                    double const scene = 4.0 * x / s.width;
                    double const level = track == 0 ? std::min(scene, 1.0) : scene / 8.0;
                    mosaic[std::size_t(y) * s.width + x] = std::uint16_t(s.blackLevel + level * range);
                }
            return mosaic;
        };
        return QString::fromStdString(
            pellix::test::makeK7QClip(folder(QStringLiteral("clipped")).toStdString(), spec, options));
    }

    ScopedLoggerState loggerState;
};

// Each blend of the Duospan panel shows as its mode says: A and X their own exposures, Simple Blend a mix
// its amount moves from one to the other, Sennavel a picture its amount changes; a failure would be told
// in the log, and nothing is.
TEST_F(MainWindowHdrBlendTest, EachBlendShowsItsPictureAndItsAmountMovesIt)
{
    auto const sink = boost::make_shared<pellix::test::CapturingSink>();
    Logger::Instance().addSink(sink);
    WiredWindow w;
    ASSERT_TRUE(w.startShownActive());
    TovaMainWindow& window = *w.window;
    auto* const panel = window.findChild<HdrWidget*>();
    ASSERT_NE(panel, nullptr);
    // The viewer develops on the Metal layer, as it does wherever no OpenCL device is enabled.
    Metal::Context& metal = *TimelineContext::shared()->metalContext;
    bool const metalWasOn = metal.isEnabled();
    ASSERT_TRUE(metalWasOn || metal.enable());
    struct MetalState
    {
        Metal::Context& metal;
        bool on;
        ~MetalState()
        {
            if (!on)
                metal.disable();
        }
    } const restore{metal, metalWasOn};

    ShownPictures shown(*w.viewer);
    // `was`: the picture before, when the change is one the picture shows.
    auto const next = [&](auto&& act, QImage const& was = QImage()) { return shown.settledAfter(act, was); };
    // As the panel's menu and amount fields apply them.
    auto const choose = [&](int index, QImage const& was = QImage()) {
        return next(
            [&] {
                panel->modeBox()->setCurrentIndex(index);
                emit panel->modeBox()->activated(index);
            },
            was);
    };
    auto const type = [&](TovaDoubleSpinBox* field, double amount, QImage const& was = QImage()) {
        return next(
            [&] {
                field->setValue(amount);
                emit field->editingFinished();
            },
            was);
    };
    auto const open = [&](QString const& path) {
        openFromFileBrowser(w, path);
        Clipptr_t const clip = w.viewer->getCurrentClip();
        EXPECT_TRUE(QTest::qWaitFor([&] { return clip && panel->getClip() == clip; }, 60000));
        EXPECT_EQ(panel->modeBox()->count(), 4);
        return clip ? clip->getHdrBlendSettings() : boost::shared_ptr<HdrBlendSettings>();
    };

    {
        SCOPED_TRACE("Simple Blend");
        QString const path = generatedClip();
        ASSERT_FALSE(path.isEmpty());
        auto const settings = open(path);
        ASSERT_TRUE(settings);
        QImage const a = choose(0);
        QImage const x = choose(1, a);
        ASSERT_EQ(settings->getHdrSetting(), HdrBlendSettings::XFrame);
        ASSERT_FALSE(a.isNull());
        // The fixture holds two exposures the picture tells apart.
        ASSERT_GT(mean(a), mean(x) + 10) << "A " << mean(a) << ", X " << mean(x);

        choose(2);
        ASSERT_EQ(settings->getHdrSetting(), HdrBlendSettings::Duospan);
        QImage const towardA = type(panel->blendBiasSpinBox(), 1.0);
        EXPECT_FLOAT_EQ(settings->getBias(), 1.0f);
        QImage const even = type(panel->blendBiasSpinBox(), 0.0, towardA);
        QImage const mostlyX = type(panel->blendBiasSpinBox(), -0.896, even);
        QImage const towardX = type(panel->blendBiasSpinBox(), -1.0, mostlyX);
        EXPECT_NEAR(mean(towardA), mean(a), 1.0) << "bias 1 is the A exposure";
        EXPECT_NEAR(mean(towardX), mean(x), 1.0) << "bias -1 is the X exposure";
        EXPECT_GT(mean(even), mean(x) + 2);
        EXPECT_LT(mean(even), mean(a) - 2);
        EXPECT_LT(mean(mostlyX), mean(even) - 1);
        EXPECT_GT(mean(mostlyX), mean(towardX));

        // At the clip's own grade A develops as white well short of its sensor's clip point: Sennavel
        // shows what A clips and X holds below white, at every amount (the bias is still -1 from above).
        auto const white = [](QImage const& image, QPoint const& at) {
            QColor const c = image.pixelColor(at);
            return c.red() >= 254 && c.green() >= 254 && c.blue() >= 254;
        };
        std::vector<QPoint> band;
        for (int row = 0; row < a.height(); ++row)
            for (int column = 0; column < a.width(); ++column)
                if (white(a, {column, row}) && !white(x, {column, row}))
                    band.emplace_back(column, row);
        ASSERT_GT(band.size(), std::size_t(a.width() * a.height() / 20)) << "A clips little that X holds";
        QImage const least = choose(3);
        ASSERT_EQ(settings->getHdrSetting(), HdrBlendSettings::Sennavel);
        QImage const most = type(panel->highlightCompressionSpinBox(), 1.0);
        QImage const none = type(panel->highlightCompressionSpinBox(), 0.0);
        for (QImage const* shown : {&least, &none, &most}) {
            std::size_t below = 0;
            for (QPoint const& at : band)
                below += !white(*shown, at);
            EXPECT_GT(below, band.size() * 9 / 10) << "of " << band.size() << " pixels A clips";
        }
    }
    {
        SCOPED_TRACE("Sennavel");
        auto const settings = open(clippedClip());
        ASSERT_TRUE(settings);
        // Exposure down, as a colourist grades such a clip, so that its highlights come into view.
        ColorCorrection* const grading = Access::colorCorrection(window);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return grading->getCurrentClip() == w.viewer->getCurrentClip(); }, 60000));
        ClipLookSettings& look = *w.viewer->getCurrentClip()->getLookSettings();
        next([&] { grading->onExposureAdjustDelta(look.ExposureAdjust().get(), -4.0); });
        QImage const a = choose(0);
        choose(3);
        ASSERT_EQ(settings->getHdrSetting(), HdrBlendSettings::Sennavel);
        QImage const most = type(panel->highlightCompressionSpinBox(), 1.0);
        QImage const least = type(panel->highlightCompressionSpinBox(), -1.0, most);
        EXPECT_FLOAT_EQ(settings->getBias(), -1.0f);
        EXPECT_NE(most, least) << "the highlight compression changed nothing";
        EXPECT_NE(most, a) << "the clipped highlights were not taken from the X exposure";
    }

    // Idle for a while: whatever failed would have been told by now, and only once.
    QTest::qWait(1000);
    std::vector<std::string> errors;
    for (auto const& [level, line] : sink->take())
        if (line.find("HDR") != std::string::npos || line.find("Blend") != std::string::npos)
            errors.push_back(line);
    EXPECT_TRUE(errors.empty()) << errors.size() << " lines, first: " << errors.front();
}

} // namespace

// A generated raw clip played through the scene window: the decoded frames reach the screen in order.
#include "VideoQuadTestSupport.h"
#include "support/K7QFixture.h"
#include "support/TempDir.h"
#include "timeline/SharedTimelineContext.h"

#include "viewer/render/SceneMetal.h"
#include "viewer/render/SceneMetalWidget.h"
#include "viewer/render/VideoQuadMetal.h"

#include "clip/kinds/K7QClip.h"
#include "core/ZarnResources.h"
#include "decode/Context.h"
#include "decode/sdk/Sdk.h"
#include "frames/TimelineContext.h"
#include "imaging/core/Context.h"
#include "imaging/core/ContextOptions.h"
#include "imaging/metal/Context.h"
#include "imaging/opencl/Context.h"
#include "look/K7QClipLookSettings.h"
#include "platform/metal/MetalLayer.h"
#include "platform/metal/MetalView.h"
#include "platform/metal/Texture.h"
#include "timeline/Slug.h"
#include "timeline/Track.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTest>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using namespace SCENE;

namespace {


TEST(SceneMetalWidgetClip, AGeneratedClipPlaysItsFramesInOrder)
{
    if (!QGuiApplication::instance()) {
        static int argc = 1;
        static char name[] = "test_viewer_render";
        static char* argv[] = {name, nullptr};
        new QGuiApplication(argc, argv);
    }
    ZarnResourcesInit();
    pellix::test::SharedTimelineContextOptions options;
    options.maxMemory = 512ull << 20;
    options.maxGpuMemory = 512ull << 20;
    pellix::test::startSharedTimelineContext(options);
    pellix::test::TempDir dir;
    QDir().mkpath(QString::fromStdString(dir.path()));
    constexpr long kFrames = 8;
    auto clip = boost::make_shared<TOVA::K7QClip>(
        QString::fromStdString(pellix::test::makeK7QClip(dir.path(), pellix::test::tinySpec(), kFrames)));
    ASSERT_TRUE(clip->is_loaded());
    clip->getK7QLookSettings()->getIps()->ColorVersion = K7QSDK::ColorVersion(2);
    auto timeline = boost::make_shared<TIMELINE::TimeLine_Core>(true);
    timeline->AppendNewTrack(TIMELINE::TrackVideo, true)
        ->Insert(boost::make_shared<TIMELINE::Slug>(clip, 0, 0, kFrames - 1));
    {
        SceneMetalWidget window(nullptr, PlayerTypeSilent, nullptr);
        window.resize(256, 128);
        // The scene keeps drawing while the test reads the last image.
        CA::MetalView::forWindow(&window)->layer()->setKeepsPresentedCopy(true);
        std::vector<size_t> shown;
        QObject::connect(&window, &SceneMetalWidget::frameUpdated,
                         [&](auto timeline, size_t frame, int, TOVA::FrameList, int) {
                             if (timeline)
                                 shown.push_back(frame);
                         });
        window.setPlayMode(PlayMode1, 24);
        window.setZoom(ZoomFitWidth, 1); // as the viewer's zoom menu starts
        window.setTimeline(timeline, 0, false);
        window.show();
        window.enableCache();
        ASSERT_TRUE(pellix::test::eventually(
            [&] {
                QCoreApplication::processEvents();
                return !shown.empty();
            },
            20000));
        // A user looks at the first picture a while before playing: that wait is no part of the playback.
        pellix::test::eventually(
            [&] {
                QCoreApplication::processEvents();
                return false;
            },
            1500);
        // The viewer pauses a picture at rest too (a seek, a change of view): nothing played, nothing is
        // measured.
        window.pause();
        EXPECT_EQ(window.getDisplayFramerate(), 0.0f);
        QElapsedTimer playing;
        playing.start();
        window.play();
        pellix::test::eventually(
            [&] {
                QCoreApplication::processEvents();
                return !shown.empty() && shown.back() == size_t(kFrames - 1);
            },
            20000);
        window.pause();
        double const playedSeconds = double(playing.nsecsElapsed()) * 1e-9;
        // The rate is measured over the frames played, which lie within the press and the pause, whatever
        // the machine's pace; measured from the first picture, the rest before the press would take it
        // under half of that.
        EXPECT_GT(window.getDisplayFramerate(), 0.5 * (kFrames - 1) / playedSeconds)
            << "played in " << playedSeconds << " s";
        std::string seen;
        for (size_t f : shown)
            seen += std::to_string(f) + " ";
        // The window hears of the frame on screen through a one-entry slot polled every 25 ms, so a frame
        // may go unreported; those reported come in order, from the first to the last.
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.front(), 0u) << seen;
        EXPECT_EQ(shown.back(), size_t(kFrames - 1)) << seen;
        EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end())) << seen;
        EXPECT_GE(shown.size(), size_t(kFrames) / 2) << seen;
        EXPECT_EQ(window.getSceneState(), Paused);
        // The layer shows the decoded frame: fitted to the width, the picture fills the window, and each
        // window pixel shows the image pixel under its centre. The pass that presents it may still be on
        // its way.
        auto const current = window.videoQuad()->currentFrame();
        ASSERT_TRUE(current && !current->frames.isEmpty());
        auto const image = current->frames.first().image;
        ASSERT_EQ(image->getPixelType(), ZarnImage::BGRA8);
        uint64_t const w = uint64_t(image->getImageWidth()), h = uint64_t(image->getImageHeight());
        auto const* bytes = reinterpret_cast<uint8_t const*>(image->getImageBuffer());
        float largest = 0;
        uint64_t lit = 0, pixels = 0;
        std::string layer = "none";
        auto const compare = [&] {
            QCoreApplication::processEvents();
            MTL::TexturePtr const picture =
                CA::MetalView::forWindow(&window)->layer()->lastPresentedTexture();
            if (!picture || w * picture->height() != h * picture->width())
                return false;
            layer = std::to_string(picture->width()) + "x" + std::to_string(picture->height());
            largest = 0;
            lit = 0;
            pixels = picture->width() * picture->height();
            for (uint64_t y = 0; y < picture->height(); ++y)
                for (uint64_t x = 0; x < picture->width(); ++x) {
                    uint64_t const ix = (2 * x + 1) * w / (2 * picture->width());
                    uint64_t const iy = (2 * y + 1) * h / (2 * picture->height());
                    uint8_t const* p = bytes + (iy * w + ix) * 4; // B, G, R, A
                    MTL::Float4 const shownPixel = picture->read(x, y);
                    for (int c = 0; c < 3; ++c) {
                        float const d = shownPixel[c] * 255.0f - float(p[2 - c]);
                        largest = std::max(largest, d < 0 ? -d : d);
                    }
                    lit += p[0] + p[1] + p[2] > 0;
                }
            return largest <= 2.0f;
        };
        EXPECT_TRUE(pellix::test::eventually(compare, 60000))
            << "largest difference " << largest << ", image " << w << "x" << h << ", layer " << layer;
        EXPECT_GT(lit, pixels / 2) << "a picture, not black";
    }
    timeline.reset();
    clip.reset();
}

} // namespace

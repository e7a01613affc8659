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
#include "imaging/core/Context.h"
#include "imaging/core/ContextOptions.h"
#include "imaging/metal/Context.h"
#include "imaging/opencl/Context.h"
#include "look/K7QClipLookSettings.h"
#include "platform/metal/MetalLayer.h"
#include "platform/metal/MetalView.h"
#include "platform/metal/Texture.h"
#include "timeline/Slug.h"
#include "timeline/TimelineContext.h"
#include "timeline/Track.h"

#include <QDir>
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
        window.play();
        pellix::test::eventually(
            [&] {
                QCoreApplication::processEvents();
                return !shown.empty() && shown.back() == size_t(kFrames - 1);
            },
            20000);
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
        // The layer shows a picture, not the clear colour, at its centre.
        MTL::TexturePtr const picture = CA::MetalView::forWindow(&window)->layer()->lastPresentedTexture();
        ASSERT_TRUE(picture);
        MTL::Float4 const centre = picture->read(picture->width() / 2, picture->height() / 2);
        auto const current = window.videoQuad()->currentFrame();
        ASSERT_TRUE(current && !current->frames.isEmpty());
        auto const image = current->frames.first().image;
        auto const* bytes = reinterpret_cast<uint8_t const*>(image->getImageBuffer());
        int brightest = 0;
        for (uint64_t i = 0; i < image->getImageBufferSize(); ++i)
            if (i % 4 != 3)
                brightest = std::max(brightest, int(bytes[i]));
        float shownMax = 0;
        for (uint64_t y = 0; y < picture->height(); ++y)
            for (uint64_t x = 0; x < picture->width(); ++x) {
                MTL::Float4 const p = picture->read(x, y);
                shownMax = std::max({shownMax, p[0], p[1], p[2]});
            }
        EXPECT_GT(centre[0] + centre[1] + centre[2], 0.01f)
            << "brightest " << brightest << " shown max " << shownMax << " layer " << picture->width() << "x"
            << picture->height() << " "
            << "textures " << window.videoQuad()->texturesMade() << " image " << image->getImageWidth() << "x"
            << image->getImageHeight() << " type " << int(image->getPixelType()) << " bytes "
            << image->getImageBufferSize() << " picture " << window.videoQuad()->picture().width;
    }
    timeline.reset();
    clip.reset();
}

} // namespace

// A user's first run, in the real window: a clip handed over by the desktop opens in the file browser and
// the viewer, plays at its own rate, and lowering the exposure in the colour panel darkens the frame the
// graph makes and the picture the viewer's layer presents.
#include "MainWindowFixture.h"
#include "support/ConnectWarningGuard.h"
#include "support/K7QFixture.h"

#include "clip/Clip.h"
#include "frames/TovaZarnImage.h"
#include "ui/browser/BrowserViewAggregate.h"
#include "ui/browser/FileBrowserSidebar.h"
#include "ui/grading/colour/ColorCorrectionWidget.h"
#include "ui/timeline/timeline_win.h"
#include "ui/widgets/TovaCorrectionControl.h"
#include "ui/widgets/TovaDoubleSpinBox.h"
#include "viewer/render/SceneMetalWidget.h"
#include "viewer/render/VideoQuadMetal.h"

#include "platform/metal/MetalLayer.h"
#include "platform/metal/MetalView.h"
#include "platform/metal/Texture.h"

#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QMetaObject>
#include <QTest>

#include <gtest/gtest.h>


namespace mainwindowtest {
namespace {

class MainWindowFirstRunTest : public MainWindowTest
{
};

// The mean of the colour channels of the viewer's last presented picture, or -1 while there is none.
double presentedMean(VideoWindow* viewer)
{
    CA::MetalView* const view = CA::MetalView::forWindow(viewer->view());
    MTL::TexturePtr const picture = view && view->layer() ? view->layer()->lastPresentedTexture() : nullptr;
    if (!picture || picture->width() == 0 || picture->height() == 0)
        return -1;
    double sum = 0;
    for (uint64_t y = 0; y < picture->height(); ++y)
        for (uint64_t x = 0; x < picture->width(); ++x) {
            MTL::Float4 const pixel = picture->read(x, y);
            sum += pixel[0] + pixel[1] + pixel[2];
        }
    return sum / double(3 * picture->width() * picture->height());
}

// The mean of the colour channels of the frame the graph made for the viewer, or -1 while there is none.
double decodedMean(VideoWindow* viewer)
{
    auto const current = viewer->view()->videoQuad()->currentFrame();
    if (!current || current->frames.isEmpty() || !current->frames.first().image)
        return -1;
    auto const image = current->frames.first().image;
    uint64_t const w = uint64_t(image->getImageWidth()), h = uint64_t(image->getImageHeight());
    auto const* bytes = reinterpret_cast<uint8_t const*>(image->getImageBuffer());
    if (w == 0 || h == 0 || bytes == nullptr)
        return -1;
    double sum = 0;
    for (uint64_t i = 0; i < w * h; ++i)
        sum += bytes[i * 4] + bytes[i * 4 + 1] + bytes[i * 4 + 2];
    return sum / double(3 * w * h) / 255.0;
}

TEST_F(MainWindowFirstRunTest, AHandedOverClipShowsPlaysAtItsRateAndTheExposureDarkensThePicture)
{
    ConnectWarningGuard connectWarnings;
    WiredWindow w;
    w.start();
    std::string const folder = dir.file("clip");
    QDir().mkpath(QString::fromStdString(folder));
    k7q::ClipSpec spec = pellix::test::tinySpec();
    spec.fpsNumerator = 25;
    QString const path = QString::fromStdString(pellix::test::makeK7QClip(folder, spec, 24));

    // As the desktop or the launcher hands a file over.
    ASSERT_TRUE(QMetaObject::invokeMethod(qApp, "openFileRequested", Q_ARG(QString, path)));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            Clipptr_t const clip = w.viewer->getCurrentClip();
            return clip && QFileInfo(clip->path()) == QFileInfo(path) && decodedMean(w.viewer) >= 0 &&
                   presentedMean(w.viewer) >= 0;
        },
        20000));
    EXPECT_EQ(w->getBrowserView()->getFileBrowserSidebar()->rootPath(), QFileInfo(path).absolutePath());

    // Play runs at the clip's own rate.
    w.viewer->playForwardIncremental();
    auto const playing = w.viewer->view()->videoQuad()->requestedParams();
    EXPECT_NEAR(playing.playRate, 25.0, 1e-3);
    w.viewer->pause();
    QTest::qWait(200);

    double const decodedBefore = decodedMean(w.viewer);
    double const presentedBefore = presentedMean(w.viewer);
    auto* const colour = w->findChild<ColorCorrectionWidget*>();
    ASSERT_NE(colour, nullptr);
    TovaDoubleSpinBox* const exposure = colour->control(ColorCorrectionWidget::Exposure)->getSpinBox();
    exposure->setValue(exposure->value() - 2.0);
    exposure->editingFinished();

    // Two stops less light (the fixture is near white, so more would clip): the graph's frame and the
    // presented picture, which also holds the background around the frame, both get darker.
    double decodedAfter = -1, presentedAfter = -1;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            decodedAfter = decodedMean(w.viewer);
            presentedAfter = presentedMean(w.viewer);
            return decodedAfter >= 0 && decodedAfter < decodedBefore - 0.02 && presentedAfter >= 0 &&
                   presentedAfter < presentedBefore - 0.02;
        },
        20000))
        << decodedBefore << " -> " << decodedAfter << ", presented " << presentedBefore << " -> " << presentedAfter;
}

// On a first start the motion workspace opens with its bottom dock folded, as its defaults have it; the
// dock's own bar unfolds it onto the timeline, the factory layout's first tab there.
TEST_F(MainWindowFirstRunTest, OnAFirstStartTheTimelineIsOneClickOnTheBottomDocksBarAway)
{
    WiredWindow w;
    w.start();
    w->show();
    timeline_win* const timeline = Access::timelineWindow(*w.window);
    ASSERT_NE(timeline, nullptr);
    ASSERT_TRUE(w->bottomDock()->isCollapsed());
    EXPECT_FALSE(timeline->isVisible());

    QWidget* const bar = w->bottomDock()->collapseBar();
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->rect().center());
    EXPECT_FALSE(w->bottomDock()->isCollapsed());
    ASSERT_TRUE(QTest::qWaitFor([&] { return timeline->isVisible() && timeline->height() > 50; }, 60000))
        << "visible " << timeline->isVisible() << ", height " << timeline->height();
}

} // namespace
} // namespace mainwindowtest

/*
 * Checks how the status panel and the viewer look on a real X display, by examining the windows
 * and pixels grabbed from the screen. The last case starts a virtual display and reruns this
 * program on it once per scale factor, and the first case does the checking inside that child
 * process. An environment variable tells the two roles apart, so each case skips itself in the
 * other's process.
 */
#include "VideoWindowTestSupport.h"

#include "support/ChildRun.h"
#include "support/K7QFixture.h"
#include "support/TempDir.h"
#include "support/XvfbDisplay.h"
#include "ui/widgets/PanelLookCheck.h"

#include "clip/kinds/K7QClip.h"
#include "core/Logger.h"
#include "core/StatusPanelModel.h"
#include "core/TovaSettings.h"
#include "ui/app/StatusPanel.h"
#include "ui/app/StatusPanelToolbar.h"
#include "viewer/render/VideoQuadMetal.h"
#include "ui/viewer/VideoWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QScreen>
#include <QSet>
#include <QTest>
#include <QVBoxLayout>

#include <boost/make_shared.hpp>

namespace {

char const* const ChildVariable = "PELLIX_PANEL_LOOK_CHILD";

// Run by the next case on a private display, once per device-pixel ratio.
TEST(PanelLookTest, OnThePrivateDisplay)
{
    if (!qEnvironmentVariableIsSet(ChildVariable))
        GTEST_SKIP() << "only run on the private display";
    // Static because QApplication keeps references to argc and argv for as long as it lives.
    static int argc = 1;
    static char name[] = "test_ui_viewer";
    static char* argv[] = {name, nullptr};
    QApplication* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app)
        app = new QApplication(argc, argv);
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    pellix::test::TempDir dir;
    // Preferences go to the temporary folder, so the run does not depend on the settings of the
    // user's account.
    TovaSettings::App_Preferences_Path = QString::fromStdString(dir.file("prefs.ini"));
    pellix::test::startSharedTimelineContext();

    // The status panel as the main window docks it, with an error and a warning listed.
    QWidget status;
    auto* layout = new QVBoxLayout(&status);
    auto* panel = new StatusPanel;
    layout->addWidget(panel->createToolbar());
    layout->addWidget(panel);
    // The deleter does nothing because the model is a shared instance that the logger must not
    // destroy. The sink has to be added before the two messages are logged, or the panel would not
    // list them.
    Logger::Instance().addSink(boost::shared_ptr<LogSink>(StatusPanelModel::instance(), [](void const*) {}));
    Logger::Instance().log(3, "An error for the list");
    Logger::Instance().log(2, "A warning for the list");
    status.resize(480, 180);
    status.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&status));
    panellook::checkLook(status, "status", QPoint(2, 2));
    EXPECT_EQ(panel->count(), 2);
    status.hide();

    // The main program's viewer with a generated clip on screen.
    VideoWindow viewer(nullptr, nullptr, nullptr, nullptr, QMap<ModeSettings, AppWorkspaces>(), nullptr,
                       PlayerTypeMain, false);
    viewer.resize(1000, 560);
    viewer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    std::string const folder = dir.path() + "/clip";
    QDir().mkpath(QString::fromStdString(folder));
    auto clip = boost::make_shared<TOVA::K7QClip>(
        QString::fromStdString(pellix::test::makeK7QClip(folder, pellix::test::tinySpec(), 24)));
    ASSERT_TRUE(clip->is_loaded());
    ASSERT_TRUE(viewer.setTimelineFromClip(clip));
    VideoWindow::TimelinePtr const wanted = viewer.view()->videoQuad()->requestedParams().timeline;
    bool shown = false;
    for (int i = 0; i < 1000 && !shown; ++i) {
        // The frame must come from the timeline of this clip. The test of wanted keeps an empty
        // timeline from matching an empty source.
        shown = wanted && viewer.getFrame().source == wanted;
        // Runs the event loop between tries, and the loop gives up after about ten seconds.
        QTest::qWait(10);
    }
    ASSERT_TRUE(shown);
    // The readouts and labels follow the frame on screen through queued calls: let them land.
    QTest::qWait(300);
    QWidget* controls = viewer.findChild<QWidget*>("controls_panel");
    ASSERT_NE(controls, nullptr);
    panellook::checkLook(viewer, "viewer", controls->mapTo(&viewer, QPoint(3, controls->height() - 3)));

    // Between the top bar and the controls the screen shows the clip's picture, not an empty area: drawn
    // after the frame is taken, later on a busy machine.
    qreal const ratio = viewer.screen()->grabWindow(viewer.winId()).devicePixelRatio();
    // Grabs are in device pixels, so window coordinates are multiplied by the ratio: at 1.25 the
    // top bar's 30 becomes 37.5, rounded to 38. Each call takes a new grab and samples every third
    // pixel both ways. An area filled with a single colour gives 1, below the 3 required.
    auto const pictureColours = [&] {
        QImage const image = viewer.screen()->grabWindow(viewer.winId()).toImage();
        int const top = qRound(30 * ratio);
        int const bottom = qRound((controls->mapTo(&viewer, QPoint(0, 0)).y() - 4) * ratio);
        QSet<QRgb> colours;
        for (int y = top; y < bottom; y += 3)
            for (int x = 0; x < image.width(); x += 3)
                colours.insert(image.pixel(x, y));
        return colours.size();
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return pictureColours() >= 3; }, 60000)) << pictureColours() << " colours";

    // A checked transport button stands out on the screen (checked without starting playback).
    auto* play = viewer.findChild<QAbstractButton*>("pushButton_playFwd");
    ASSERT_NE(play, nullptr);
    {
        // Blocks the toggled signal, so the button changes its look without starting playback.
        QSignalBlocker const quiet(play);
        play->setChecked(true);
    }
    // Kept outside the lambda because the threshold below needs the size of the same rectangle
    // that was counted.
    QRect rect;
    auto const accentPixels = [&] {
        QImage const checked = viewer.screen()->grabWindow(viewer.winId()).toImage();
        rect = panellook::deviceRect(play, &viewer, ratio, checked.size()).adjusted(-1, -1, 1, 1);
        int accent = 0;
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x) {
                // The accent colour, or close to it where a scaled border is blended with its neighbours.
                QColor const c = checked.pixelColor(x, y);
                // An orange such as (230, 150, 40) counts: red is above 150, red exceeds blue by
                // 190 and green is above 90. A grey such as (200, 200, 200) does not, as red and
                // blue are equal.
                accent += c.red() > 150 && c.red() - c.blue() > 100 && c.green() > 90;
            }
        return accent;
    };
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            int const accent = accentPixels();
            // Width plus height is about half of an outline. A 40 x 30 rectangle needs more than
            // 70 pixels, and a full one-pixel frame around it has 136.
            return accent > rect.width() + rect.height();
        },
        60000))
        << accentPixels() << " accent pixels";
    {
        QSignalBlocker const quiet(play);
        play->setChecked(false);
    }
}

TEST(PanelLookTest, ButtonsShowPicturesOrWholeTextsAtEveryScale)
{
    // Keeps a child from starting a display and children of its own.
    if (qEnvironmentVariableIsSet(ChildVariable))
        GTEST_SKIP() << "the private display's own run";
    pellix::test::XvfbDisplay xvfb;
    if (!xvfb.running())
        GTEST_SKIP() << "Xvfb cannot be started here";
    // Qt reads QT_SCALE_FACTOR when the application starts, so each ratio needs a new process.
    for (char const* scale : {"1", "1.25", "1.5"}) {
        SCOPED_TRACE(scale);
        auto const run = pellix::test::runCaseOnDisplay(xvfb.display(), ChildVariable,
                                                        QStringLiteral("PanelLookTest.OnThePrivateDisplay"),
                                                        {{QStringLiteral("QT_SCALE_FACTOR"), QString::fromLatin1(scale)}});
        std::string const output = run.output.toStdString();
        ASSERT_TRUE(run.finished) << output;
        EXPECT_EQ(run.exitCode, 0) << output;
        // The exit code is not enough: GoogleTest also returns 0 when the case was skipped or no
        // case matched, but then it reports 0 tests passed.
        EXPECT_TRUE(run.output.contains("[  PASSED  ] 1 test")) << output;
    }
}

} // namespace

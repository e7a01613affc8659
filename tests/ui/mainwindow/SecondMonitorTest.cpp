// The viewer's picture on a second display: a private X server with two screens, the central panel in a
// window with the menu bar's Ctrl+Right action, and the second screen read back with ffmpeg's x11grab.
#include "ui/app/PlxTestApplication.h"
#include "MainWindowStandIn.h"
#include "support/ChildRun.h"
#include "support/ConnectWarningGuard.h"
#include "support/K7QFixture.h"
#include "support/TempDir.h"
#include "support/SanitizerSkips.h"
#include "support/XvfbDisplay.h"
#include "timeline/SharedTimelineContext.h"

#include "camera/stream/StreamServer.h"
#include "ui/tether/CameraController.h"
#include "ui/tether/PreviewWidget.h"
#include "clip/kinds/K7QClip.h"
#include "core/TovaSettings.h"
#include "imaging/core/CpuMemoryPool.h"
#include "prefs/ZarnTovaGeneralSettings.h"
#include "prefs/ZarnTovaPreferences.h"
#include "ui/mainwindow/CentralPanel.h"
#include "ui/mainwindow/MainMenu.h"
#include "viewer/render/SceneMetalWidget.h"
#include "viewer/render/VideoQuadMetal.h"
#include "ui/viewer/VideoWindow.h"

#include <QAction>
#include <QBoxLayout>
#include <QDir>
#include <QFrame>
#include <QProcess>
#include <QScreen>
#include <QSet>
#include <QStandardPaths>
#include <QTest>
#include <QWindow>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

namespace {

char const* const ChildVariable = "PELLIX_SECOND_MONITOR_CHILD";
char const* const SecondScreen = "640x480x24";

// What X screen 1 of the display shows: the number of distinct colours and whether every pixel is black;
// {-1, false} when it cannot be read.
struct Screen1
{
    int colours = -1;
    bool black = false;
};
Screen1 readScreen1()
{
    QProcess grab;
    QString const display = qEnvironmentVariable("DISPLAY") + QStringLiteral(".1");
    grab.start(QStringLiteral("ffmpeg"), {"-loglevel", "error", "-f", "x11grab", "-video_size", "640x480", "-i",
                                          display, "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
    if (!grab.waitForFinished(600000) || grab.exitCode() != 0)
        return {};
    QByteArray const pixels = grab.readAllStandardOutput();
    if (pixels.size() != 640 * 480 * 3)
        return {};
    QSet<quint32> colours;
    bool black = true;
    for (int i = 0; i < pixels.size(); i += 3) {
        auto const r = static_cast<unsigned char>(pixels[i]);
        auto const g = static_cast<unsigned char>(pixels[i + 1]);
        auto const b = static_cast<unsigned char>(pixels[i + 2]);
        colours.insert(quint32(r) << 16 | quint32(g) << 8 | b);
        black = black && r == 0 && g == 0 && b == 0;
    }
    return {int(colours.size()), black};
}


TEST(SecondMonitorTest, OnThePrivateDisplay)
{
    if (!qEnvironmentVariableIsSet(ChildVariable))
        GTEST_SKIP() << "only run on the private display";
    plxApplication();
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    ASSERT_EQ(QGuiApplication::screens().size(), 2);
    pellix::test::TempDir dir;
    TovaSettings::App_Preferences_Path = QString::fromStdString(dir.file("prefs.ini"));
    pellix::test::startSharedTimelineContext();

    ZarnTovaPreferences preferences;
    ZarnImageProcessing::CpuMemoryPool pool{16ul << 20};
    CameraController controller(nullptr, "Pellix test", "1.0");
    K7QStreamServer::StreamServer server(&pool, controller.camera, 0);

    // The main window's part: the panel in a window with the real menu bar and its Ctrl+Right action.
    ConnectWarningGuard connectWarnings;
    MainWindowStandIn window;
    auto* bar = new PLXMenuBar(nullptr, nullptr, nullptr, &window);
    window.setMenuBar(bar);
    QAction& action = *bar->videoOnSecondMonitorAction;
    ASSERT_TRUE(action.isEnabled());
    auto* viewer = new VideoWindow(nullptr, nullptr, nullptr, nullptr, QMap<ModeSettings, AppWorkspaces>(),
                                   nullptr, PlayerTypeMain, false);
    QWidget* const picture = viewer->displayWidget();
    auto* panel = new CentralPanel(viewer, picture, &action, &controller, &server, new PreviewWidget(&server, nullptr),
                                   nullptr);
    panel->connectTo(&preferences);
    QObject::connect(&action, SIGNAL(toggled(bool)), panel, SLOT(onMonitorButtonToggled(bool)));
    window.setCentralWidget(panel);
    window.resize(1000, 600);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    std::string const folder = dir.path() + "/clip";
    QDir().mkpath(QString::fromStdString(folder));
    auto clip = boost::make_shared<TOVA::K7QClip>(
        QString::fromStdString(pellix::test::makeK7QClip(folder, pellix::test::tinySpec(), 24)));
    ASSERT_TRUE(clip->is_loaded());
    ASSERT_TRUE(viewer->setTimelineFromClip(clip));
    VideoWindow::TimelinePtr const wanted = viewer->view()->videoQuad()->requestedParams().timeline;
    ASSERT_TRUE(QTest::qWaitFor([&] { return wanted && viewer->getFrame().source == wanted; }, 60000));
    QTest::qWait(300);

    ASSERT_TRUE(readScreen1().black);

    // Ctrl+Right as the user presses it: the picture fills screen 1.
    QTest::keyClick(&window, Qt::Key_Right, Qt::ControlModifier);
    ASSERT_TRUE(action.isChecked());
    QFrame* const frame = panel->secondMonitorWindow();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    EXPECT_EQ(frame->windowHandle()->screen(), QGuiApplication::screens().at(1));
    EXPECT_EQ(frame->size(), QGuiApplication::screens().at(1)->size());
    EXPECT_EQ(picture->parentWidget(), frame);
    EXPECT_EQ(viewer->view()->screen(), QGuiApplication::screens().at(1));
    // The clip's picture, not an empty frame.
    EXPECT_TRUE(QTest::qWaitFor([] { return readScreen1().colours >= 3; }, 60000)) << readScreen1().colours;

    // Escape in the picture brings it back into the viewer, in its place between the bars.
    QTest::keyClick(viewer->view(), Qt::Key_Escape);
    EXPECT_FALSE(action.isChecked());
    EXPECT_EQ(panel->secondMonitorWindow(), nullptr);
    EXPECT_EQ(picture->parentWidget(), viewer);
    EXPECT_EQ(static_cast<QBoxLayout*>(viewer->layout())->indexOf(picture), 1);
    EXPECT_EQ(viewer->view()->screen(), QGuiApplication::screens().at(0));
    EXPECT_TRUE(QTest::qWaitFor([] { return readScreen1().black; }, 60000));

    // A new index while the picture is out moves the same picture widget to that display.
    action.setChecked(true);
    ASSERT_NE(panel->secondMonitorWindow(), nullptr);
    preferences.getGeneralSettings()->setSecondMonitorIndex(0);
    ASSERT_NE(panel->secondMonitorWindow(), nullptr);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(panel->secondMonitorWindow()));
    EXPECT_EQ(panel->secondMonitorWindow()->windowHandle()->screen(), QGuiApplication::screens().at(0));
    EXPECT_EQ(picture->parentWidget(), panel->secondMonitorWindow());
    EXPECT_TRUE(QTest::qWaitFor([] { return readScreen1().black; }, 60000));

    // Going with the picture out, the panel gives the picture back to the viewer and notes it.
    delete panel;
    QSettings file(TovaSettings::App_Preferences_Path, QSettings::IniFormat);
    EXPECT_TRUE(file.value("window/video_player/on_second_monitor").toBool());
}

TEST(SecondMonitorTest, CtrlRightMovesThePictureToTheSecondScreenAndEscapeBringsItBack)
{
    PELLIX_SKIP_WINDOW_ON_DISPLAY();
    if (qEnvironmentVariableIsSet(ChildVariable))
        GTEST_SKIP() << "the private display's own run";
    if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
        GTEST_SKIP() << "ffmpeg is not installed";
    pellix::test::XvfbDisplay xvfb("1280x720x24", SecondScreen);
    if (!xvfb.running())
        GTEST_SKIP() << "Xvfb cannot be started here";
    auto const run = pellix::test::runCaseOnDisplay(xvfb.display(), ChildVariable,
                                                    QStringLiteral("SecondMonitorTest.OnThePrivateDisplay"));
    std::string const output = run.output.toStdString();
    ASSERT_TRUE(run.finished) << output;
    EXPECT_EQ(run.exitCode, 0) << output;
    EXPECT_TRUE(run.output.contains("[  PASSED  ] 1 test")) << output;
}

} // namespace

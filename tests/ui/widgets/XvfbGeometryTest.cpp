#include "WidgetTestSupport.h"

#include "ui/widgets/DockPanel.h"
#include "ui/widgets/DrawerPanel.h"
#include "ui/widgets/ZarnWorkspaceMainWindow.h"

#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QStackedWidget>
#include <QTemporaryDir>

using ZarnWorkspace::DockPanel;
using ZarnWorkspace::MainWindow;

namespace {

// Counts the pixels of a column strip of the grab that are not the bar's fill, away from its centred arrow.
int offBarPixels(QImage const& image, QRect const& bar)
{
    int count = 0;
    for (int y = bar.top(); y <= bar.bottom(); ++y) {
        if (std::abs(y - bar.center().y()) <= 10) {
            continue;
        }
        for (int x = bar.left(); x <= bar.right(); ++x) {
            if (image.pixelColor(x, y) != QColor(43, 43, 43)) {
                ++count;
            }
        }
    }
    return count;
}

// Run by the next case on a private Xvfb display.
TEST_F(WidgetsTest, XvfbWorkspaceGeometry)
{
    if (qgetenv("PELLIX_XVFB_CHILD").isEmpty()) {
        GTEST_SKIP() << "only run on the private display";
    }
    QRect const area = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_EQ(QGuiApplication::primaryScreen()->geometry().size(), QSize(1920, 1080));

    DrawerWindow drawer;
    drawer.setPercentOfScreen(0.5);
    EXPECT_EQ(drawer.height(), static_cast<int>(area.height() * 0.5));

    MainWindow window;
    for (QStackedWidget* stack : {window.leftStack(), window.rightStack(), window.topStack(),
                                  window.bottomStack(), window.centerStack()}) {
        stack->addWidget(new QWidget);
    }
    window.setGeometry(area);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.setInitialSizes(300, 250, 120, 200);
    QCoreApplication::processEvents();
    // The initial sizes, left 300 and right 250 across the screen's width, which the splitter scales
    // to the room its two handles leave (to within a pixel of rounding).
    int const handles = 2 * window.leftToRightSplitter()->handleWidth();
    double const scale = double(area.width() - handles) / area.width();
    QList<int> const initial = window.leftToRightSplitter()->sizes();
    QList<int> const wanted{300, area.width() - 550, 250};
    ASSERT_EQ(initial.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_LE(std::abs(initial[i] - wanted[i] * scale), 1.0) << i;
    }
    window.leftDock()->setCollapsed(true);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return window.leftDock()->width() == 16 && window.leftToRightSplitter()->sizes().value(0) == 16;
        },
        60000));

    // Left collapsed to its bar; the right bar stays at the window edge, the bottom bar at the bottom.
    EXPECT_EQ(window.leftDock()->width(), 16);
    QImage const grabbed = window.grab().toImage();
    auto barRect = [&](DockPanel* dock) {
        QWidget* bar = dock->collapseBar();
        return QRect(bar->mapTo(&window, QPoint(0, 0)), bar->size());
    };
    QRect const left = barRect(window.leftDock());
    QRect const right = barRect(window.rightDock());
    QRect const bottom = barRect(window.bottomDock());
    EXPECT_EQ(left.left(), window.mainSplitter()->mapTo(&window, QPoint(0, 0)).x());
    EXPECT_EQ(left.width(), 16);
    EXPECT_EQ(right.right(), window.width() - 1);
    EXPECT_EQ(right.width(), 16);
    EXPECT_EQ(bottom.height(), 16);
    EXPECT_EQ(bottom.bottom(),
              window.bottomDock()->mapTo(&window, QPoint(0, 0)).y() + window.bottomDock()->height() - 1);
    // The bars are painted where their geometry says, in their fill colour.
    EXPECT_EQ(offBarPixels(grabbed, left), 0);
    EXPECT_EQ(offBarPixels(grabbed, right), 0);
    // The handle right of the left dock sits at its 16 pixels; the panes share the whole width.
    QList<int> const sizes = window.leftToRightSplitter()->sizes();
    EXPECT_EQ(sizes[0], 16);
    EXPECT_EQ(sizes[0] + sizes[1] + sizes[2] + 2 * window.leftToRightSplitter()->handleWidth(), area.width());
}

TEST_F(WidgetsTest, WorkspaceGeometryOnAPrivateXvfbDisplay)
{
    QTemporaryDir dir;
    QString const displayFile = dir.filePath("display");
    QProcess xvfb;
    // Xvfb picks a free display and writes its number to descriptor 3; the shell only opens that
    // descriptor on our own temporary file and then becomes Xvfb, so the process is Xvfb itself.
    xvfb.start("/bin/sh",
               {"-c", "exec Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>\"$0\"", displayFile});
    if (!xvfb.waitForStarted(60000)) {
        GTEST_SKIP() << "Xvfb cannot be started here";
    }
    QString display;
    QElapsedTimer clock;
    clock.start();
    while (display.isEmpty() && clock.elapsed() < 60000) {
        QFile file(displayFile);
        if (file.open(QIODevice::ReadOnly)) {
            display = QString::fromLatin1(file.readAll()).trimmed();
        }
        if (display.isEmpty()) {
            QTest::qWait(50);
        }
    }
    ASSERT_FALSE(display.isEmpty());

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PELLIX_XVFB_CHILD", "1");
    environment.insert("DISPLAY", ":" + display);
    environment.insert("QT_QPA_PLATFORM", "xcb");
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=WidgetsTest.XvfbWorkspaceGeometry"});
    bool const finished = child.waitForFinished(600000);
    QByteArray const output = child.readAll();
    xvfb.terminate();
    xvfb.waitForFinished(5000);
    ASSERT_TRUE(finished) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

} // namespace

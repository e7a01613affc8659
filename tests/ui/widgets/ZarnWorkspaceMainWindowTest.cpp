/*
 * Drives the main window through its public calls and checks what comes out: tab captions and
 * sizes, painted pixels, which splitter holds a side dock, and the place and layout written to an
 * ini file and read back. Most cases work on a fixture window with one blank page per stack and a
 * temporary directory of its own. The layout round trips first arrange and collapse a window, save
 * it under a workspace group, then load it into a fresh window, once in this process and once in a
 * child process. The child gets the file path and expected sizes through environment variables and
 * runs a case that skips itself without them. Sizes are read after pending events are processed,
 * so that splitters and docks have settled.
 */
#include "WidgetTestSupport.h"

#include "ui/widgets/DockPanel.h"
#include "ui/widgets/TovaPushButton.h"
#include "ui/widgets/ZarnWorkspaceMainWindow.h"

#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QRegion>
#include <QScreen>
#include <QSettings>
#include <QShortcut>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>

using ZarnWorkspace::DockPanel;
using ZarnWorkspace::MainWindow;

namespace {

// The base class constructor creates the application before the members below are built; a QWidget
// member would abort the program without it.
class ZarnWorkspaceMainWindowTest : public WidgetsTest
{
protected:
    void SetUp() override
    {
        WidgetsTest::SetUp();
        // Gives each of the five stacks a blank page to show. The stack becomes the page's parent
        // and deletes it, so nothing is freed here.
        for (QStackedWidget* stack : {window.leftStack(), window.rightStack(), window.topStack(),
                                      window.bottomStack(), window.centerStack()}) {
            stack->addWidget(new QWidget);
        }
    }

    MainWindow window;
    // A new directory per case, removed with the fixture, so a settings file never carries over
    // from one case to the next.
    QTemporaryDir dir;
};

TEST_F(ZarnWorkspaceMainWindowTest, ModeTabsHaveTheirTextsWidthsAndWorkspaces)
{
    ZarnWorkspace::ModeTabBar* tabs = window.modeTabBar();
    EXPECT_EQ(tabs->objectName(), "ModeTabs");
    EXPECT_FALSE(tabs->drawBase());
    ASSERT_EQ(tabs->count(), 6);
    QStringList const texts{"EDIT", "EXPORT", "IMPORT", "COLOR", "EXPORT", "TRANSCODE"};
    // Matched to texts by index. EXPORT occurs twice, at 1 and 4, so the tabs are told apart by
    // position and not by caption.
    int const widths[] = {80, 120, 80, 80, 120, 120};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(tabs->tabText(i), texts[i]);
        EXPECT_EQ(tabs->tabSizeHint(i), QSize(widths[i], 23));
        EXPECT_TRUE(window.firstShowPending.value(i));
    }
    // The window itself is not shown in this case, so isVisible() would be false whatever the
    // bar's state. isHidden() reads the bar's own flag, which is what the workspace setters
    // change.
    EXPECT_TRUE(tabs->isHidden());

    window.setWorkspaceStills();
    EXPECT_FALSE(tabs->isHidden());
    EXPECT_EQ(tabs->currentIndex(), 2);
    for (int i = 0; i < 6; ++i) {
        // Stills owns tabs 2 to 4. Tab 3 is therefore enabled with a hint of 80x23, while tab 0 is
        // disabled and its hint shrinks to 0x0 so that it takes no room.
        bool const shown = i >= 2 && i <= 4;
        EXPECT_EQ(tabs->isTabEnabled(i), shown) << i;
        EXPECT_EQ(tabs->tabSizeHint(i), shown ? QSize(widths[i], 23) : QSize(0, 0)) << i;
    }
    // Switches straight from stills, so tab 1 must regain the width it had just lost and tab 2
    // must give its own up.
    window.setWorkspaceMotion();
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(tabs->tabSizeHint(1), QSize(120, 23));
    EXPECT_EQ(tabs->tabSizeHint(2), QSize(0, 0));
    window.setWorkspaceTranscode();
    EXPECT_EQ(tabs->currentIndex(), 5);
    EXPECT_EQ(tabs->tabSizeHint(5), QSize(120, 23));

    // Zero and negative counts leave the caption bare; 12 adds "(12)". Both EXPORT tabs follow the
    // count although the transcode workspace is current and neither belongs to it.
    for (int count : {0, -2}) {
        window.onExportCountChanged(count);
        EXPECT_EQ(tabs->tabText(1), "EXPORT");
        EXPECT_EQ(tabs->tabText(4), "EXPORT");
    }
    window.onExportCountChanged(12);
    EXPECT_EQ(tabs->tabText(1), "EXPORT(12)");
    EXPECT_EQ(tabs->tabText(4), "EXPORT(12)");

    // F1 to F3 are taken by the window itself.
    QStringList keys;
    // findChildren() searches the whole widget tree, so the parent test drops shortcuts that
    // belong to controls inside the window.
    for (QShortcut* shortcut : window.findChildren<QShortcut*>()) {
        if (shortcut->parent() == &window && shortcut->context() == Qt::WindowShortcut) {
            keys << shortcut->key().toString();
        }
    }
    // Sorting makes the comparison independent of creation order. The exact list also fails on an
    // extra or doubled key.
    keys.sort();
    EXPECT_EQ(keys, (QStringList{"F1", "F2", "F3"}));

    ASSERT_NE(window.statusButton(), nullptr);
    EXPECT_NE(window.statusButton()->menu(), nullptr);
    EXPECT_EQ(window.statusLayout()->count(), 1);
}

// What the mode bar paints: the captions of the workspace's own tabs and nothing of the other modes' tabs.
TEST_F(ZarnWorkspaceMainWindowTest, TheModeBarPaintsNothingOfTheOtherModesTabs)
{
    ZarnWorkspace::ModeTabBar* tabs = window.modeTabBar();
    window.resize(1200, 800);
    window.show();
    struct Workspace
    {
        char const* name;
        void (ZarnWorkspace::MainWindow::*set)();
        QList<int> own;
    };
    // The setter is kept as a member function pointer, so one loop body serves the three modes.
    // The own lists together cover the six tabs without overlap.
    for (Workspace const& w : {Workspace{"motion", &ZarnWorkspace::MainWindow::setWorkspaceMotion, {0, 1}},
                               Workspace{"stills", &ZarnWorkspace::MainWindow::setWorkspaceStills, {2, 3, 4}},
                               Workspace{"transcode", &ZarnWorkspace::MainWindow::setWorkspaceTranscode, {5}}}) {
        SCOPED_TRACE(w.name);
        (window.*w.set)();
        // Lets the bar be laid out again for the new mode before it is grabbed; otherwise the
        // picture could still show the previous arrangement.
        QCoreApplication::processEvents();
        QImage const image = tabs->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QRegion own;
        for (int i = 0; i < tabs->count(); ++i) {
            EXPECT_EQ(tabs->isTabVisible(i), w.own.contains(i)) << i;
            if (w.own.contains(i))
                own += tabs->tabRect(i);
        }
        // Without any tab area the pixel count below would say nothing about which tab painted
        // what.
        ASSERT_FALSE(own.isEmpty());
        // The bar's own shade is that of a corner beyond the last tab; a caption stands out from it.
        QRgb const background = image.pixel(image.width() - 1, image.height() - 1);
        // Counts pixels outside the mode's own tabs that differ clearly in grey. With a background
        // of 40, a pixel of 90 is still let through and one of 91 counts, so faint lines and
        // shading do not fail the case but a caption would.
        int outside = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (!own.contains(QPoint(x, y)) && std::abs(qGray(image.pixel(x, y)) - qGray(background)) > 50)
                    ++outside;
        EXPECT_EQ(outside, 0);
    }
}

TEST_F(ZarnWorkspaceMainWindowTest, CornerFlagsMoveTheSideDocksAndBack)
{
    window.resize(1200, 800);
    QSignalSpy save(&window, &MainWindow::saveSettingsTop);
    window.setBottomLeftAsCorner(true);
    // Setting the same value again must be a no-op: the spy still holds one signal after two
    // calls.
    window.setBottomLeftAsCorner(true);
    EXPECT_EQ(save.count(), 1);
    EXPECT_EQ(window.mainSplitter()->widget(0), window.leftDock());
    window.setBottomRightAsCorner(true);
    // Taken from the end of the splitter, as the number of widgets in it changes when a side dock
    // moves in or out.
    EXPECT_EQ(window.mainSplitter()->widget(window.mainSplitter()->count() - 1), window.rightDock());
    window.setBottomLeftAsCorner(false);
    window.setBottomRightAsCorner(false);
    // With both flags cleared the side docks are back at the two ends of the inner splitter,
    // around the centre at index 1, and the main splitter keeps a single child.
    EXPECT_EQ(window.leftToRightSplitter()->widget(0), window.leftDock());
    EXPECT_EQ(window.leftToRightSplitter()->widget(2), window.rightDock());
    EXPECT_EQ(window.mainSplitter()->count(), 1);
}

TEST_F(ZarnWorkspaceMainWindowTest, EmptySettingsResetTheCornersAndFillTheScreen)
{
    // Set before the spies exist, so they count only what loadSettings() emits, and so the load
    // has a flag to reset.
    window.setBottomLeftAsCorner(true);
    QSignalSpy left(&window, &MainWindow::bottomLeftAsCornerUpdated);
    QSignalSpy right(&window, &MainWindow::bottomRightAsCornerUpdated);
    // The file does not exist in the fresh directory, so every key is absent and defaults apply.
    QSettings settings(dir.filePath("Preferences.ini"), QSettings::IniFormat);
    window.loadSettings(settings, "motion_workspace");
    EXPECT_FALSE(window.bottomLeftAsCorner());
    EXPECT_EQ(window.leftToRightSplitter()->widget(0), window.leftDock());
    ASSERT_EQ(left.count(), 1);
    EXPECT_FALSE(left.at(0).at(0).toBool());
    // The right flag was already false, yet its signal is expected too: a load announces both
    // corners, changed or not.
    EXPECT_EQ(right.count(), 1);
    QRect const area = window.screen()->availableGeometry();
    EXPECT_EQ(window.size(), area.size());
    EXPECT_EQ(window.pos(), area.topLeft());
    // A group left open by the load would prefix the caller's later keys.
    EXPECT_TRUE(settings.group().isEmpty());
}

// The same window arranged, saved to one workspace group and read back by a fresh window. It fits the
// screen, as a restored window does.
void arrange(MainWindow& window)
{
    QRect const area = QGuiApplication::primaryScreen()->availableGeometry();
    // Leaves room for the 10 pixel offset below. On an 800x600 area the size becomes 760x560; on a
    // large screen it stays 1000x700.
    window.resize(QSize(1000, 700).boundedTo(area.size() - QSize(40, 40)));
    window.move(area.topLeft() + QPoint(10, 10));
    window.show();
    window.setInitialSizes(250, 300, 120, 150);
    window.setBottomRightAsCorner(true);
    QCoreApplication::processEvents();
}

// Sizes are compared exactly, with no rounding allowance, so both lists must come from a settled
// window.
void expectSame(MainWindow& restored, QList<int> const& leftToRight, QList<int> const& main,
                bool leftCollapsed)
{
    EXPECT_TRUE(restored.bottomRightAsCorner());
    EXPECT_EQ(restored.leftToRightSplitter()->sizes(), leftToRight);
    EXPECT_EQ(restored.mainSplitter()->sizes(), main);
    EXPECT_EQ(restored.leftDock()->isCollapsed(), leftCollapsed);
}

// A stored geometry that is no size or point (a hand-edited or damaged file) takes the default, the
// screen's available area, as an absent one does; never the window's minimum.
TEST_F(ZarnWorkspaceMainWindowTest, ADamagedStoredGeometryTakesTheDefault)
{
    QRect const area = QGuiApplication::primaryScreen()->availableGeometry();
    QString const path = dir.filePath("Preferences.ini");
    // The first two values go into both keys. The third is swapped below, so that each key holds a
    // well-formed value of the other's type: a point as the size and a size as the place.
    for (QString const& stored : {QStringLiteral("-99999999999999999999"), QStringLiteral("@Size(-5 -5)"),
                                  QStringLiteral("@Point(3 4)")}) {
        SCOPED_TRACE(stored.toStdString());
        {
            // The inner scope closes the file, which writes it out before QSettings reads it. The
            // backslash in a key is the ini form of the slash, so the first key reads as
            // window/mainwindow/main_size.
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(QStringLiteral("[window]\nmainwindow\\main_size=%1\nmainwindow\\main_pos=%2\n")
                           .arg(stored, stored == QLatin1String("@Point(3 4)") ? QStringLiteral("@Size(3 4)")
                                                                               : stored)
                           .toUtf8());
        }
        QSettings settings(path, QSettings::IniFormat);
        MainWindow restored;
        // Moved away from the corner first, so the final position can only come from the load.
        restored.move(area.topLeft() + QPoint(40, 30));
        restored.loadSettings(settings, "motion_workspace");
        EXPECT_EQ(restored.size(), area.size());
        EXPECT_EQ(restored.pos(), area.topLeft());
    }
}

// The place and size saved fit the screen the window was on, and a place saved over the edges (an older
// run's, or a larger screen's) comes back inside the screen; a place that fits stays as it was.
TEST_F(ZarnWorkspaceMainWindowTest, TheSavedAndRestoredPlaceFitsTheScreen)
{
    QRect const area = QGuiApplication::primaryScreen()->availableGeometry();
    QString const path = dir.filePath("Preferences.ini");
    // At least 40 pixels smaller than the area each way, and otherwise a little above the window's
    // minimum, so that the window can really take this size.
    QSize const small(std::min(area.width() - 40, window.minimumSizeHint().width() + 40),
                      std::min(area.height() - 40, window.minimumSizeHint().height() + 40));
    struct Case
    {
        char const* what;
        QPoint pos;
        QSize size;
    };
    // On a 1920x1080 area at the origin, the first case is 1948x1055 at (-1,-20), too wide and
    // above the top edge, and the second starts at (1869,1039).
    Case const cases[] = {
        {"over the top left corner", area.topLeft() + QPoint(-1, -20), area.size() + QSize(28, -25)},
        {"past the right and bottom", area.bottomRight() - QPoint(50, 40), small},
        {"wider and taller than the screen", area.topLeft(), area.size() + QSize(300, 200)},
        {"inside", area.topLeft() + QPoint(5, 7), small},
    };
    // bottomRight() is the last pixel within the rectangle, so one that fills the area exactly
    // counts as inside.
    auto const inside = [&](QRect const& r) {
        return area.contains(r.topLeft()) && area.contains(r.bottomRight());
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        window.resize(c.size);
        window.move(c.pos);
        // Read back from the window because the size and place it took may differ from those asked
        // for. The unchanged-place check below depends on this, frame included.
        QRect const before = window.frameGeometry();
        {
            // The settings object writes its changes when destroyed, so the scope must end before
            // the file is read back.
            QSettings settings(path, QSettings::IniFormat);
            window.saveSettings(settings, "motion_workspace");
        }
        QSettings stored(path, QSettings::IniFormat);
        QRect const saved(stored.value("window/mainwindow/main_pos").toPoint(),
                          stored.value("window/mainwindow/main_size").toSize());
        EXPECT_TRUE(inside(saved)) << saved.x() << "," << saved.y() << " " << saved.width() << "x"
                                   << saved.height();
        if (inside(before)) {
            EXPECT_EQ(saved, QRect(window.pos(), window.size()));
        }

        // The same place stored by hand, as an older run left it.
        stored.setValue("window/mainwindow/main_pos", c.pos);
        stored.setValue("window/mainwindow/main_size", c.size);
        MainWindow restored;
        restored.loadSettings(stored, "motion_workspace");
        QRect const placed(restored.pos(), restored.size());
        EXPECT_TRUE(inside(placed)) << placed.x() << "," << placed.y() << " " << placed.width() << "x"
                                    << placed.height();
        // Judged by the stored values, not by the first window. The "inside" case always
        // qualifies: its size leaves 40 pixels and its offset uses 5 and 7.
        if (inside(QRect(c.pos, c.size))) {
            EXPECT_EQ(placed, QRect(c.pos, c.size));
        }
    }
}

TEST_F(ZarnWorkspaceMainWindowTest, EachWorkspaceKeepsItsLayoutInItsGroup)
{
    arrange(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.leftDock()->setCollapsed(true);
    QCoreApplication::processEvents();
    QList<int> const leftToRight = window.leftToRightSplitter()->sizes();
    QList<int> const main = window.mainSplitter()->sizes();
    QString const path = dir.filePath("Preferences.ini");
    {
        QSettings settings(path, QSettings::IniFormat);
        window.saveSettings(settings, "stills_color_workspace");
    }
    QSettings stored(path, QSettings::IniFormat);
    // The layout goes under the named workspace group, while the window's size is under a separate
    // window group. The other workspace's group must stay untouched.
    EXPECT_TRUE(stored.value("stills_color_workspace/bottom_right_as_corner").toBool());
    EXPECT_TRUE(stored.value("stills_color_workspace/left_collapsed").toBool());
    EXPECT_TRUE(stored.contains("window/mainwindow/main_size"));
    EXPECT_FALSE(stored.contains("motion_workspace/left_collapsed"));

    MainWindow restored;
    for (QStackedWidget* stack : {restored.leftStack(), restored.rightStack(), restored.topStack(),
                                  restored.bottomStack(), restored.centerStack()}) {
        stack->addWidget(new QWidget);
    }
    // Restoring takes two steps: this call before the window is shown, and loadAfterShowSettings()
    // once it is exposed. The layout is compared only after both and a round of events.
    restored.loadSettings(stored, "stills_color_workspace");
    restored.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&restored));
    restored.loadAfterShowSettings(stored, "stills_color_workspace");
    QCoreApplication::processEvents();
    EXPECT_EQ(restored.size(), window.size());
    expectSame(restored, leftToRight, main, true);
}

void fill(MainWindow& window)
{
    for (QStackedWidget* stack : {window.leftStack(), window.rightStack(), window.topStack(),
                                  window.bottomStack(), window.centerStack()}) {
        stack->addWidget(new QWidget);
    }
}

// Run by the next case in a second process of this program, with the file and the expected sizes.
TEST_F(WidgetsTest, WorkspaceSecondProcessRestores)
{
    QByteArray const path = qgetenv("PELLIX_WORKSPACE_FILE");
    // In an ordinary run the variable is unset and the case skips, since it has no file or sizes
    // to compare with.
    if (path.isEmpty()) {
        GTEST_SKIP() << "only run as the second process";
    }
    QSettings stored(QString::fromLocal8Bit(path), QSettings::IniFormat);
    MainWindow restored;
    fill(restored);
    restored.loadSettings(stored, "motion_workspace");
    restored.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&restored));
    restored.loadAfterShowSettings(stored, "motion_workspace");
    QCoreApplication::processEvents();
    // Undoes the comma-joined text made by the parent: "16,700,250" becomes the list 16, 700, 250.
    auto sizes = [](QByteArray const& text) {
        QList<int> list;
        for (QByteArray const& part : text.split(',')) {
            list << part.toInt();
        }
        return list;
    };
    // The collapsed flag is fixed at true because the parent collapses its left dock before
    // saving.
    expectSame(restored, sizes(qgetenv("PELLIX_LEFT_TO_RIGHT")), sizes(qgetenv("PELLIX_MAIN")), true);
}

TEST_F(ZarnWorkspaceMainWindowTest, ASecondProcessRestoresTheSameLayout)
{
    arrange(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.leftDock()->setCollapsed(true);
    QCoreApplication::processEvents();
    QString const path = dir.filePath("Preferences.ini");
    {
        // The scope ends before the child starts, so the layout is on disk when the other process
        // opens the file.
        QSettings settings(path, QSettings::IniFormat);
        window.saveSettings(settings, "motion_workspace");
    }
    auto text = [](QList<int> const& sizes) {
        QStringList parts;
        for (int size : sizes) {
            parts << QString::number(size);
        }
        return parts.join(',');
    };
    QProcess child;
    // Starts from this process's environment so that the child keeps settings such as the display
    // platform; the three additions are what the child case reads.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PELLIX_WORKSPACE_FILE", path);
    environment.insert("PELLIX_LEFT_TO_RIGHT", text(window.leftToRightSplitter()->sizes()));
    environment.insert("PELLIX_MAIN", text(window.mainSplitter()->sizes()));
    child.setProcessEnvironment(environment);
    // Joins the error stream to the standard output, so a failure message here shows everything
    // the child printed.
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=WidgetsTest.WorkspaceSecondProcessRestores"});
    ASSERT_TRUE(child.waitForFinished(600000));
    QByteArray const output = child.readAll();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // The exit code alone is not enough: a skipped test also exits with 0, but it is not counted
    // as passed. This line proves that the child really compared the layouts.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

TEST_F(ZarnWorkspaceMainWindowTest, LeftPanelGrowsUntilTheOtherPanesReachTheirMinimum)
{
    window.resize(1000, 700);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.setInitialSizes(250, 300, 120, 150);
    QCoreApplication::processEvents();
    window.maximizeLeftPanel();
    QList<int> const sizes = window.leftToRightSplitter()->sizes();
    ASSERT_EQ(sizes.size(), 3);
    // The centre pane is held at its minimum; no pane collapses.
    EXPECT_EQ(sizes[1], std::max(window.centerSplitter()->minimumSizeHint().width(),
                                 window.centerSplitter()->minimumWidth()));
    // 250 is the width asked for above, so the left pane must have grown from it.
    EXPECT_GT(sizes[0], 250);
    EXPECT_GE(sizes[2], window.rightDock()->minimumWidth());
}

} // namespace

/*
 * Arranges a window of splitter, floating widget, fixed box and accordion panels, has a
 * PanelStateTracker save it to an INI file, and checks what a freshly built copy reads back. A
 * Layout registers its widgets with the tracker under fixed names, so two instances, even in
 * different processes, agree on the keys. The file is the only thing that carries state from one
 * Layout to the next, and the tracker is given its path before it saves or loads through it. Other
 * cases cover a missing file, unusable positions, loading only part of the state, saving on exit
 * and a restore in a child process.
 */
#include "WidgetTestSupport.h"

#include "ui/widgets/AccordionPanel.h"
#include "ui/widgets/FoldingPanelState.h"
#include "ui/widgets/PanelStateTracker.h"

#include <QLabel>
#include <QProcess>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QTemporaryDir>

#include <memory>

namespace {

// One window's worth of tracked things, built the same way in every process.
struct Layout
{
    Layout()
    {
        splitter = new QSplitter(&window);
        splitter->addWidget(new QLabel("left"));
        splitter->addWidget(new QLabel("right"));
        splitter->setGeometry(0, 0, 400, 100);
        // Qt::Tool makes this child a window of its own, so its position is in screen coordinates
        // and can be compared with onScreen().
        floating = new QWidget(&window, Qt::Tool);
        floating->resize(50, 50);
        fixedBox = new QWidget(&window);
        fixedBox->resize(120, 80);
        panel = new AccordionSidePanel(&window);
        panel->side = AccordionSidePanel::Left;
        panelContainer = new QLabel("container");
        panelContainer->resize(100, 40);
        panel->addWidget(panelContainer);
        rightPanel = new AccordionSidePanel(&window);
        rightPanel->side = AccordionSidePanel::Right;
        plainPanel = new AccordionPanel(&window);

        // The names given here become parts of the keys, as in window/layout/box/fixed_width.
        // "floating" and "box" can each be used twice because the last part of the key differs.
        tracker = new PanelStateTracker("layout", &window);
        tracker->trackSplitter("split", splitter);
        tracker->trackVisibility("floating", floating, true);
        tracker->trackPosition("floating", floating);
        tracker->trackFixedWidth("box", fixedBox);
        tracker->trackFixedHeight("box", fixedBox);
        // The three panels differ in what reaches the file: "left" has a container and so a size,
        // "right" has none, and "plain" passes false as its last flag and gets no visible key.
        tracker->trackPanel("left", panel, panelContainer, false, true);
        tracker->trackPanel("right", rightPanel, nullptr, false, true);
        tracker->trackPanel("plain", plainPanel, nullptr, false, false);
        window.resize(600, 400);
    }

    // Parent of the widgets created with its address, which Qt deletes with it, so the raw
    // pointers below hold for as long as the Layout lives.
    QWidget window;
    QSplitter* splitter;
    QWidget* floating;
    QWidget* fixedBox;
    AccordionSidePanel* panel;
    QLabel* panelContainer;
    AccordionSidePanel* rightPanel;
    AccordionPanel* plainPanel;
    PanelStateTracker* tracker;
};

// A point inside the primary screen but away from its corner: on a screen starting at (0, 0) it is
// (120, 90), not the origin, which the tracker ignores as a stored position.
QPoint onScreen()
{
    return QGuiApplication::primaryScreen()->geometry().topLeft() + QPoint(120, 90);
}

// Arranges a layout as the user would, then saves it to the file.
// The pane sizes that fill the 400-pixel splitter beside its handle, so none is scaled.
QList<int> paneSizes(QSplitter const* splitter)
{
    // With a handle of 5 pixels this gives 100 and 295, which add up to 400 with the handle.
    return {100, 400 - splitter->handleWidth() - 100};
}

// The values set here differ from those the constructor gives, such as 140 by 90 for the box
// instead of 120 by 80, so a restored value cannot be mistaken for a built one.
void arrangeAndSave(Layout& layout, QString const& path)
{
    layout.splitter->setSizes(paneSizes(layout.splitter));
    layout.floating->move(onScreen());
    layout.floating->hide();
    layout.fixedBox->resize(140, 90);
    layout.panel->setCollapsedWithoutAnimation(true);
    layout.rightPanel->setActive(false);
    layout.panelContainer->resize(100, 55);
    layout.tracker->setPath(path);
    layout.tracker->saveSettings();
}

// The state a fresh tracker must restore from that file.
void expectRestored(Layout& layout)
{
    EXPECT_EQ(layout.splitter->sizes(), paneSizes(layout.splitter));
    EXPECT_EQ(layout.floating->pos(), onScreen());
    EXPECT_TRUE(layout.floating->isHidden());
    // A fixed size sets minimum and maximum alike, so checking one of each tells that the sizes
    // were fixed again and not merely resized.
    EXPECT_EQ(layout.fixedBox->minimumWidth(), 140);
    EXPECT_EQ(layout.fixedBox->maximumHeight(), 90);
    EXPECT_TRUE(layout.panel->isCollapsed());
    EXPECT_EQ(layout.panelContainer->height(), 55);
    // On a load without stored values this panel ends up inactive, so being active here means that
    // its saved value was read.
    EXPECT_TRUE(layout.panel->isActive());
    EXPECT_FALSE(layout.rightPanel->isActive());
}

// Each case gets a new fixture and so an empty temporary folder. The Layout subfolder is not made
// here; it has to come into being when the settings are written.
class PanelStateTrackerTest : public WidgetsTest
{
protected:
    QString path() const { return dir.filePath("Layout/Window.ini"); }
    QTemporaryDir dir;
};

TEST_F(PanelStateTrackerTest, WritesEachItemBelowWindowAndTheTrackerName)
{
    Layout layout;
    arrangeAndSave(layout, path());
    QSettings file(path(), QSettings::IniFormat);
    QStringList const keys = file.allKeys();
    for (char const* key :
         {"window/layout/split/splitter_state", "window/layout/floating/visible",
          "window/layout/floating/position", "window/layout/box/fixed_width",
          "window/layout/box/fixed_height", "window/layout/left/collapsed", "window/layout/left/size",
          "window/layout/left/visible", "window/layout/right/visible", "window/layout/plain/collapsed"}) {
        EXPECT_TRUE(keys.contains(key)) << key;
    }
    EXPECT_FALSE(keys.contains("window/layout/right/size"));
    EXPECT_FALSE(keys.contains("window/layout/plain/visible"));
    EXPECT_EQ(file.value("window/layout/box/fixed_width").toInt(), 140);

    // Still has the constructor's sizes and states, so what matches below came from the file.
    Layout fresh;
    fresh.tracker->setPath(path());
    fresh.tracker->loadSettings();
    expectRestored(fresh);
}

TEST_F(PanelStateTrackerTest, FirstStartKeepsTheBuiltLayout)
{
    Layout layout;
    layout.splitter->setSizes({150, 250});
    // Read back instead of assumed: 150 and 250 already fill the 400 pixels, so the splitter has
    // to adjust them to make room for its handle.
    QList<int> const built = layout.splitter->sizes();
    layout.floating->move(onScreen() + QPoint(7, 7));
    layout.tracker->setPath(path());
    layout.tracker->loadSettings();
    EXPECT_EQ(layout.splitter->sizes(), built);
    EXPECT_EQ(layout.floating->pos(), onScreen() + QPoint(7, 7));
    EXPECT_FALSE(layout.floating->isHidden());
    EXPECT_FALSE(layout.panel->isCollapsed());
    // Panels whose visibility is tracked start inactive.
    EXPECT_FALSE(layout.panel->isActive());
    EXPECT_TRUE(layout.plainPanel->isActive());
}

TEST_F(PanelStateTrackerTest, PositionsAtTheOriginOrOffEveryScreenAreIgnored)
{
    // The union of the screens' rectangles; a point 500 pixels beyond its bottom right corner lies
    // on none of them.
    QRect screens;
    for (QScreen* screen : QGuiApplication::screens()) {
        screens |= screen->geometry();
    }
    for (QPoint stored : {QPoint(0, 0), screens.bottomRight() + QPoint(500, 500)}) {
        {
            // The inner scope ends the QSettings object, which writes the position out before the
            // tracker loads it.
            QSettings file(path(), QSettings::IniFormat);
            file.setValue("window/layout/floating/position", stored);
        }
        Layout layout;
        layout.floating->move(onScreen());
        layout.tracker->setPath(path());
        layout.tracker->loadSettings();
        EXPECT_EQ(layout.floating->pos(), onScreen()) << stored.x();
    }
}

TEST_F(PanelStateTrackerTest, OneSideAndSomeFlagsLoadOnlyThoseParts)
{
    {
        Layout layout;
        layout.panel->setCollapsedWithoutAnimation(true);
        layout.rightPanel->setCollapsedWithoutAnimation(true);
        layout.plainPanel->setCollapsedWithoutAnimation(true);
        QSettings file(path(), QSettings::IniFormat);
        layout.tracker->savePanelSettings(file, FoldingPanelState::Collapsed);
        EXPECT_FALSE(file.allKeys().contains("window/layout/left/visible"));
    }
    Layout layout;
    QSettings file(path(), QSettings::IniFormat);
    // The left side is asked for, yet the plain panel, which has no side, is loaded too; only the
    // panel on the other side is passed over.
    layout.tracker->loadPanelSettings(file, AccordionSidePanel::Left, FoldingPanelState::Collapsed);
    EXPECT_TRUE(layout.panel->isCollapsed());
    EXPECT_TRUE(layout.plainPanel->isCollapsed());
    EXPECT_FALSE(layout.rightPanel->isCollapsed());
    // Only the collapsed states changed.
    EXPECT_TRUE(layout.panel->isActive());
    EXPECT_TRUE(layout.rightPanel->isActive());
}

TEST_F(PanelStateTrackerTest, SaveOnExitCanBeTurnedOffAgain)
{
    Layout layout;
    layout.tracker->setPath(path());
    layout.tracker->setSaveOnExit(true);
    // Calling the signal by name emits it without ending the program, so the handler can be tried
    // twice in one case.
    QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit");
    EXPECT_TRUE(QFileInfo::exists(path()));
    // The file must be gone before the second signal, or its presence would say nothing about
    // whether saving was turned off.
    ASSERT_TRUE(QFile::remove(path()));
    layout.tracker->setSaveOnExit(false);
    QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit");
    EXPECT_FALSE(QFileInfo::exists(path()));
}

// Run by the next case in a second process of this program.
TEST_F(WidgetsTest, PanelStateTrackerSecondProcessRestores)
{
    // The file lies in the parent process's temporary folder, so its path comes through the
    // environment. In an ordinary run the variable is unset and the case is skipped.
    QByteArray const path = qgetenv("PELLIX_TRACKER_FILE");
    if (path.isEmpty()) {
        GTEST_SKIP() << "only run as the second process";
    }
    Layout layout;
    layout.tracker->setPath(QString::fromLocal8Bit(path));
    layout.tracker->loadSettings();
    expectRestored(layout);
}

TEST_F(PanelStateTrackerTest, ASecondProcessRestoresTheSameLayout)
{
    {
        Layout layout;
        arrangeAndSave(layout, path());
    }
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PELLIX_TRACKER_FILE", path());
    child.setProcessEnvironment(environment);
    // Failure messages of the child then appear in the output that the checks below print.
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=WidgetsTest.PanelStateTrackerSecondProcessRestores"});
    ASSERT_TRUE(child.waitForFinished(600000));
    QByteArray const output = child.readAll();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // An exit code of 0 is not enough: Google Test also returns it when the filter matches nothing
    // or the case was skipped, and then reports 0 tests passed.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

} // namespace

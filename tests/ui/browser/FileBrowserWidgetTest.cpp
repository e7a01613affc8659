/*
 * Drives the file browser panel, its toolbar and its tab strip through their widgets and signals,
 * then checks the widgets' state and what reached the settings store. That store is shared by the
 * cases, so the fixture clears the panel's keys before each of its tests, and a second panel built
 * in the same test shows what is read back. The last two cases work as a pair: one starts this
 * same program again on a private display, and the other, switched on by an environment variable,
 * builds real clips and inspects the painted pixels.
 */
#include "ui/browser/FileBrowserWidget.h"
#include "BrowserTestSupport.h"
#include "support/K7QFixture.h"
#include "support/XvfbDisplay.h"
#include "timeline/SharedTimelineContext.h"
#include "ui/browser/FileBrowser.h"
#include "ui/browser/FileBrowserIconView.h"
#include "ui/browser/FileBrowserSortTableModel.h"
#include "ui/browser/FileBrowserTabWidget.h"
#include "ui/browser/FileBrowserToolBar.h"
#include "ui/browser/model/BrowserUiSettings.h"
#include "ui/tether/CameraController.h"
#include "ui/viewer/ModeSettings.h"
#include "ui/widgets/ApplicationStyleGuard.h"
#include "ui/widgets/ThumbnailRenderQueue.h"
#include "ui/widgets/TovaApplicationStyle.h"
#include "ui/widgets/TovaElidedLabel.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QIcon>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

namespace {

// The position in this list is the index used on flag lists below: 0 is folders, 2 is 3d_files, 4
// is wav_files, 5 is projects, 8 is all_files. Reordering it means reordering the expected lists
// and those indexes too.
QStringList const flagKeys{"folders",  "files",          "3d_files",        "still_files", "wav_files",
                           "projects", "import_sources", "still_sequences", "all_files"};

// The nine show flags stored for a workspace, in key order; "-" for a key never written.
QStringList storedFlags(QString const& workspace)
{
    TovaSettings settings;
    QStringList values;
    for (QString const& key : flagKeys) {
        // An invalid QVariant means the key is absent. Calling toBool() alone would turn that into
        // false and hide the difference between "stored as off" and "not stored".
        QVariant const value = settings.value(workspace + "/visibility/filebrowser/" + key);
        values << (value.isValid() ? (value.toBool() ? "1" : "0") : "-");
    }
    return values;
}

// In flagKeys order: files, 3d_files, still_files and wav_files on, the other five off.
QStringList const defaults{"0", "1", "1", "1", "1", "0", "0", "0", "0"};
QStringList const unset{"-", "-", "-", "-", "-", "-", "-", "-", "-"};

class FileBrowserWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        browsertest::app();
        TovaSettings settings;
        // Removing a group name drops the keys below it, so both the view and zoom and each
        // workspace's flags start out absent. Without this, values left by an earlier test would
        // break the checks against unset.
        settings.remove(QStringLiteral("filebrowser"));
        for (QString const& name : m_names)
            settings.remove(name);
    }

    // The order carries meaning: a workspace's index is its place here. Indexes 0 and 1 share one
    // set of flags, 2 to 4 share another, and 5 is in neither. Panels receive the list's address,
    // and as a fixture member it outlives the panels built in a test body.
    QList<QString> m_names{"motion_workspace",       "motion_export_workspace", "stills_import_workspace",
                           "stills_color_workspace", "stills_export_workspace", "transcode_workspace"};
};

TEST_F(FileBrowserWidgetTest, AnEmptyStoreGivesTheIconViewZoomZeroAndTheNineDefaults)
{
    FileBrowserWidget panel(nullptr, nullptr, &m_names, nullptr);
    EXPECT_EQ(panel.viewType(), QStringLiteral("icon"));
    EXPECT_EQ(panel.currentBrowser()->getCurrentViewName(), QStringLiteral("icon"));
    EXPECT_TRUE(panel.tableColumns().isEmpty());
    FileBrowserToolBar* const toolBar = panel.getToolBar();
    // A second call has to give the same toolbar, since callers fetch it again instead of keeping
    // it.
    EXPECT_EQ(panel.getToolBar(), toolBar);
    EXPECT_EQ(toolBar->zoomSlider()->value(), 0);
    EXPECT_EQ(toolBar->zoomSlider()->minimum(), -50);
    EXPECT_EQ(toolBar->zoomSlider()->maximum(), 75);
    EXPECT_EQ(toolBar->showButton()->text(), QStringLiteral("Show"));
    // Nothing is written until something changes.
    EXPECT_EQ(storedFlags("motion_workspace"), unset);
    // The panel starts at workspace 0, so one save writes the flags of both motion workspaces and
    // leaves the stills group unwritten.
    toolBar->saveSettings();
    EXPECT_EQ(storedFlags("motion_workspace"), defaults);
    EXPECT_EQ(storedFlags("motion_export_workspace"), defaults);
    EXPECT_EQ(storedFlags("stills_import_workspace"), unset);

    // The view the browser reports is kept, and read by the next panel.
    panel.currentBrowser()->switchToListView();
    EXPECT_EQ(TovaSettings().value("filebrowser/view").toString(), QStringLiteral("list"));
    FileBrowserWidget next(nullptr, nullptr, &m_names, nullptr);
    EXPECT_EQ(next.currentBrowser()->getCurrentViewName(), QStringLiteral("list"));
}

// At a laptop's side width the toolbar's controls stand side by side without overlapping, and a long status
// gives way, whole in its tip.
TEST_F(FileBrowserWidgetTest, TheToolBarFitsANarrowSideAndItsStatusGivesWay)
{
    // The style is applied to the one application object that other tests in this process also
    // use. The guard is declared before the panel, so it is destroyed after it.
    ApplicationStyleGuard const style;
    TovaApplicationStyle::apply(*qApp);
    FileBrowserWidget panel(nullptr, nullptr, &m_names, nullptr);
    FileBrowserToolBar* const toolBar = panel.getToolBar();
    QString const status = QStringLiteral("1 of 2 items selected, 1 folder, 357 bytes");
    emit panel.currentBrowser()->setStatusText(status);
    EXPECT_EQ(toolBar->statusLabel()->fullText(), status);
    // The browser's toolbar in the left dock of the window on a 1366-pixel screen, the bottom panel open.
    int const side = 352;
    EXPECT_LE(toolBar->minimumSizeHint().width(), side) << "the bar asks more than the side gives";
    toolBar->resize(side, toolBar->sizeHint().height());
    toolBar->show();
    // Geometry is only meaningful once the pending show and layout events have been handled.
    QCoreApplication::processEvents();
    QList<QWidget*> controls;
    // Direct children only: their geometry is in the toolbar's coordinates, while a nested child's
    // is relative to its own parent and could not be compared.
    for (QWidget* child : toolBar->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (child->isVisible())
            controls << child;
    // Guards against an empty pass: with no visible controls the loops below would check nothing.
    ASSERT_GT(controls.size(), 5);
    for (int i = 0; i < controls.size(); ++i) {
        EXPECT_TRUE(toolBar->rect().contains(controls[i]->geometry()))
            << controls[i]->metaObject()->className();
        // Starting at i + 1 tests each pair once. Touching neighbours pass: a control covering x 0
        // to 9 and the next covering 10 to 19 share no pixel.
        for (int j = i + 1; j < controls.size(); ++j)
            EXPECT_FALSE(controls[i]->geometry().intersects(controls[j]->geometry()))
                << controls[i]->metaObject()->className() << " over "
                << controls[j]->metaObject()->className();
    }
    // The label's shown text is shortened while fullText(), checked above, still holds the whole
    // status.
    EXPECT_NE(toolBar->statusLabel()->text(), status) << "the status did not give way";
    // The Show list's caption and arrow both on its face.
    EXPECT_GE(toolBar->showButton()->width(), toolBar->showButton()->sizeHint().width());
}

TEST_F(FileBrowserWidgetTest, WorkspacesShareTheirFilterByGroup)
{
    {
        TovaSettings settings;
        // Both seeded values are the opposite of their defaults, so finding them later proves that
        // they were read. The block ends the settings object's life before the panel is built.
        settings.setValue("stills_import_workspace/visibility/filebrowser/folders", true);
        settings.setValue("stills_import_workspace/visibility/filebrowser/wav_files", false);
    }
    FileBrowserWidget panel(nullptr, nullptr, &m_names, nullptr);
    FileBrowserToolBar* const toolBar = panel.getToolBar();
    // The setter stores at once, without saveSettings(), and for both motion workspaces.
    toolBar->setDefaultProjectsVisible(true);
    QStringList motion = defaults;
    motion[5] = "1";
    EXPECT_EQ(storedFlags("motion_workspace"), motion);
    EXPECT_EQ(storedFlags("motion_export_workspace"), motion);

    // 0 -> 2: the motion groups keep what was shown, the stills import group is read; the browser's
    // reports of the flags it was given store them for the three stills workspaces.
    panel.setModeFileBrowserWidget(ModeStillsImport);
    EXPECT_EQ(toolBar->workspaceIndex(), 2);
    // Seven of the import workspace's flags were not seeded and come from the defaults; only
    // folders and wav_files differ. The colour workspace was not seeded at all, so its full set
    // shows that the group is written together.
    QStringList stills = defaults;
    stills[0] = "1";
    stills[4] = "0";
    EXPECT_EQ(storedFlags("stills_color_workspace"), stills);
    EXPECT_EQ(storedFlags("motion_workspace"), motion);

    // A toggle in workspace 3 writes 2, 3 and 4 alike; 5 stays untouched.
    panel.setModeFileBrowserWidget(ModeStillsColor);
    toolBar->setDefaultFilesVisible3d(false);
    stills[2] = "0";
    for (char const* name : {"stills_import_workspace", "stills_color_workspace", "stills_export_workspace"})
        EXPECT_EQ(storedFlags(name), stills) << name;
    EXPECT_EQ(storedFlags("transcode_workspace"), unset);
    EXPECT_EQ(storedFlags("motion_workspace"), motion);

    // Back to motion: its own flags come back.
    panel.setModeFileBrowserWidget(ModeMotion);
    // Saving writes the flags now in use. Had the stills flags stayed active, motion would get
    // folders on, wav_files off and projects off instead of its own set.
    toolBar->saveSettings();
    EXPECT_EQ(storedFlags("motion_workspace"), motion);
}

TEST_F(FileBrowserWidgetTest, TheZoomIsSavedWhenTheSliderIsReleased)
{
    FileBrowserWidget panel(nullptr, nullptr, &m_names, nullptr);
    QSlider* const slider = panel.getToolBar()->zoomSlider();
    // Setting the value from code does not emit sliderReleased, so this looks like a drag still in
    // progress and nothing may be stored yet.
    slider->setValue(20);
    EXPECT_FALSE(TovaSettings().contains("filebrowser/browser_zoom"));
    emit slider->sliderReleased();
    EXPECT_EQ(TovaSettings().value("filebrowser/browser_zoom").toInt(), 20);
    FileBrowserWidget next(nullptr, nullptr, &m_names, nullptr);
    EXPECT_EQ(next.getToolBar()->zoomSlider()->value(), 20);
}

TEST_F(FileBrowserWidgetTest, TheShowButtonMarksAnAppliedFilterAndACameraShowsAllFiles)
{
    // Declared before the panel that is given its address, so it is destroyed after it.
    CameraController controller(nullptr, "Pellix test", "1.0");
    FileBrowserWidget panel(nullptr, nullptr, &m_names, &controller);
    FileBrowserToolBar* const toolBar = panel.getToolBar();
    emit panel.currentBrowser()->showFilterAppliedSig(true);
    EXPECT_EQ(toolBar->showButton()->text(), QStringLiteral("*Show"));
    emit panel.currentBrowser()->showFilterAppliedSig(false);
    EXPECT_EQ(toolBar->showButton()->text(), QStringLiteral("Show"));

    QSignalSpy all(panel.currentBrowser(), &FileBrowser::showAllFilesChanged);
    emit controller.connected(true);
    // An assertion, because last() below needs at least one recorded emission.
    ASSERT_EQ(all.count(), 1);
    EXPECT_TRUE(all.last().at(0).toBool());
    EXPECT_EQ(storedFlags("motion_workspace")[8], QStringLiteral("1"));
    emit controller.connected(false);
    EXPECT_FALSE(all.last().at(0).toBool());
    // Stored, but never applied at start.
    TovaSettings().setValue("motion_workspace/visibility/filebrowser/all_files", true);
    FileBrowserWidget next(nullptr, nullptr, &m_names, nullptr);
    // The spy is attached before getToolBar() so that an emission during that call would be
    // counted.
    QSignalSpy nextAll(next.currentBrowser(), &FileBrowser::showAllFilesChanged);
    next.getToolBar();
    EXPECT_EQ(nextAll.count(), 0);
}

TEST_F(FileBrowserWidgetTest, CtrlUpAsksForTheEnclosingFolder)
{
    QTemporaryDir dir;
    // The expected request is the parent of this path: from day1/card to day1.
    QString const inner = dir.filePath("day1/card");
    QDir().mkpath(inner);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* panel = new FileBrowserWidget(nullptr, nullptr, &m_names, nullptr);
    // Adding the panel to the layout makes the window its parent, so the window deletes it. The
    // temporary folder was declared first and is removed after the window is gone.
    layout->addWidget(panel);
    panel->setDirectory(inner);
    QSignalSpy requests(panel, &FileBrowserWidget::openFolderRequested);
    window.show();
    QApplication::setActiveWindow(&window);
    // Keyboard focus and window shortcuts depend on an active window, so stop here instead of
    // failing later on a missing request.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(panel->currentBrowser(), Qt::Key_Up, Qt::ControlModifier);
    ASSERT_EQ(requests.count(), 1);
    EXPECT_EQ(requests.at(0).at(0).toString(), dir.filePath("day1"));
}

TEST(FileBrowserTabWidgetTest, ARightClickOnATabNamesItAndBesideTheTabsNothing)
{
    browsertest::app();
    FileBrowserTabWidget tabs;
    tabs.addTab(new QWidget, QStringLiteral("Day 1"));
    tabs.addTab(new QWidget, QStringLiteral("Day 2"));
    // The add button sits on the left side of the tab at index 1, which the two tabButton() checks
    // below confirm.
    tabs.setAddTabButton(1);
    tabs.resize(400, 200);
    tabs.show();
    QSignalSpy menus(&tabs, &FileBrowserTabWidget::tabContextMenuRequested);
    QSignalSpy adds(&tabs, &FileBrowserTabWidget::addTabRequested);
    FileBrowserTabBar* const bar = tabs.fileBrowserTabBar();
    EXPECT_EQ(bar->tabButton(1, QTabBar::LeftSide), bar->addTabButton());
    EXPECT_EQ(bar->tabButton(1, QTabBar::RightSide), nullptr);
    // Two requests are sent: one in the middle of tab 1, one 50 pixels right of its edge, where
    // there is no tab. The single count below covers both: the first is passed on with index 1,
    // the second is dropped.
    emit bar->customContextMenuRequested(bar->tabRect(1).center());
    emit bar->customContextMenuRequested(QPoint(bar->tabRect(1).right() + 50, bar->tabRect(1).center().y()));
    ASSERT_EQ(menus.count(), 1);
    EXPECT_EQ(menus.at(0).at(0).toInt(), 1);
    bar->addTabButton()->click();
    EXPECT_EQ(adds.count(), 1);
    EXPECT_EQ(bar->addTabButton()->text(), QStringLiteral("+"));
}

// Run by the next case in a child on a private Xvfb display.
TEST_F(FileBrowserWidgetTest, XvfbPanelScreenshot)
{
    // The variable is both the switch and the output path. In an ordinary run it is unset and the
    // case skips itself.
    QByteArray const target = qgetenv("PELLIX_PANEL_SCREENSHOT");
    if (target.isEmpty())
        GTEST_SKIP() << "only run on the private display";
    // The programs' style sheet, palette and font.
    TovaApplicationStyle::apply(*qApp);
    QTemporaryDir dir;
    for (unsigned i = 0; i < 3; ++i) {
        k7q::ClipSpec format = pellix::test::tinySpec();
        format.clip = i + 1;
        // Thumbnails are the decoder's sixteenth: 2048 x 1024 gives a 128 x 64 picture in the 140 x 80 icon;
        // the third clip's 16:9 picture fills the icon's height.
        format.width = i < 2 ? 2048 : 1920;
        format.height = i < 2 ? 1024 : 1080;
        pellix::test::makeK7QClip(dir.path().toStdString(), format, 2);
    }
    BrowserUiSettings::Instance().setScanDepth(1);
    // The thumbnails decode in the shared context, as the program starts it.
    pellix::test::startSharedTimelineContext();
    // Declared before the window, so the queue outlives the panel that holds a pointer to it.
    ThumbnailRenderQueue queue;
    queue.start();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* panel = new FileBrowserWidget(&queue, nullptr, &m_names, nullptr);
    FileBrowserToolBar* const toolBar = panel->getToolBar();
    // The toolbar comes from the panel but is laid out by the window, above the panel.
    layout->addWidget(toolBar);
    layout->addWidget(panel);
    window.resize(820, 520);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    panel->setDirectory(dir.path());
    // The folder is read while events run, so wait for the count, up to a minute. On a timeout the
    // message shows the last status.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return toolBar->statusLabel()->fullText() == QStringLiteral("3 items"); }, 60000))
        << toolBar->statusLabel()->fullText().toStdString();
    auto* icons = panel->currentBrowser()->findChild<FileBrowserIconView*>();
    ASSERT_TRUE(icons && icons->isVisible());
    ASSERT_EQ(icons->model()->rowCount(icons->rootIndex()), 3);
    // Each item's cell is painted: its picture area (above the caption) differs from the empty view beside
    // the cells, and its caption is drawn.
    QPoint const origin = icons->viewport()->mapTo(&window, QPoint(0, 0));
    // The count tells that the items are listed, not that they are painted, so leave time for
    // drawing before the grab.
    QTest::qWait(1000);
    QImage const shot = window.screen()->grabWindow(window.winId()).toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(QString::fromLocal8Bit(target)));
    // Sampled 5 pixels in from the view's bottom right corner, which must stay clear of cells: a
    // sample taken on an item would remove the wrong colour below.
    QRgb const background =
        shot.pixel(icons->viewport()->mapTo(&window, icons->viewport()->rect().bottomRight() - QPoint(5, 5)));
    for (int row = 0; row < 3; ++row) {
        QRect const cell =
            icons->visualRect(icons->model()->index(row, 0, icons->rootIndex())).translated(origin);
        // Sets of distinct colours. The upper six tenths of a cell count as picture and the rest
        // as caption: in a cell 120 high, the first 72 rows are picture.
        QSet<QRgb> picture;
        QSet<QRgb> caption;
        for (int x = cell.left(); x <= cell.right(); x += 2) {
            for (int y = cell.top(); y <= cell.bottom(); y += 2) {
                if (!shot.rect().contains(x, y))
                    continue;
                (y < cell.top() + cell.height() * 6 / 10 ? picture : caption) << shot.pixel(x, y);
            }
        }
        // If only the background colour was found, the set is now empty, meaning that nothing was
        // painted there.
        picture.remove(background);
        EXPECT_FALSE(picture.isEmpty()) << "row " << row;
        EXPECT_GT(caption.size(), 3) << "row " << row;
    }

    // Every name shows whole once the 16:9 picture is in: the lowest row of "A001_C00n_0101AB"'s light
    // letters is its two underscores, and it lies above the dimmer facts line in the item's bottom 15 rows.
    QModelIndex const wide = icons->model()->index(2, 0, icons->rootIndex());
    // The height tells the wide picture apart: 16:9 across a 140-pixel icon is about 78 high,
    // while 2:1 is at most 70. The decoration is fetched again on each try because the picture
    // arrives later.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QIcon const icon = qvariant_cast<QIcon>(wide.data(Qt::DecorationRole));
            return icon.pixmap(icons->iconSize()).height() > 75;
        },
        60000));
    // repaint() draws at once, unlike update(), so the grab below holds the new picture.
    icons->viewport()->repaint();
    QImage const shown = window.screen()->grabWindow(window.winId()).toImage();
    auto const light = [&](int x, int y) { return qGray(shown.pixel(x, y)) > 150; };
    for (int row = 0; row < 3; ++row) {
        QModelIndex const item = icons->model()->index(row, 0, icons->rootIndex());
        // Five pixels are cut from each side to keep the cell's edges out of the search. This also
        // keeps the x - 1 lookup below inside the cell.
        QRect const cell = icons->visualRect(item).translated(origin).adjusted(5, 0, -5, 0);
        // Stays -1 if no light pixel is found. Rows are scanned downwards and each hit overwrites
        // the last, so the final value is the lowest light row.
        int lowest = -1;
        for (int y = cell.top() + icons->iconSize().height() + 1; y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x)
                lowest = light(x, y) ? y : lowest;
        ASSERT_GE(lowest, 0) << "row " << row;
        // With a cell bottom of 119, the facts line takes rows 105 to 119, so the name must end at
        // row 104 or above.
        EXPECT_LT(lowest, cell.bottom() - 14) << item.data().toString().toStdString();
        int strokes = 0;
        // Counts the left edges of light runs: a light pixel whose left neighbour is not light. A
        // row like "..##..##." gives 2, one for each underscore; a cut name would lose one.
        for (int x = cell.left(); x <= cell.right(); ++x)
            strokes += light(x, lowest) && !light(x - 1, lowest) ? 1 : 0;
        EXPECT_EQ(strokes, 2) << item.data().toString().toStdString();
    }
    // The thumbnails decode in the shared context, so pending work is dropped before the context
    // shuts down.
    queue.clear();
    TimelineContext::shared()->shutdown();
}

TEST(FileBrowserWidgetXvfbTest, ThePanelOverAGeneratedFolderShowsPaintedIconsAndTheCount)
{
    browsertest::app();
    pellix::test::XvfbDisplay xvfb;
    if (!xvfb.running())
        GTEST_SKIP() << "Xvfb cannot be started here";
    QTemporaryDir dir;
    QString const shot = dir.filePath("panel.png");
    // A separate process is needed because Qt picks its platform plugin when the application
    // object is created, and this process already has one.
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", QString::fromStdString(xvfb.display()));
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.insert("PELLIX_PANEL_SCREENSHOT", shot);
    child.setProcessEnvironment(environment);
    // Both output streams are merged so that one readAll() gives the child's whole report for the
    // failure messages.
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=FileBrowserWidgetTest.XvfbPanelScreenshot"});
    // Ten minutes, well above the two one-minute waits inside the child, so that its own
    // assertions fail first and explain themselves.
    bool const finished = child.waitForFinished(600000);
    QByteArray const output = child.readAll();
    ASSERT_TRUE(finished) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // A skipped test also exits with 0, so the exit code alone is not enough; this line shows that
    // the case really ran and passed.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
    // The size the child gave its window. A missing or unreadable picture loads as a null image
    // with size 0 x 0 and fails here.
    EXPECT_EQ(QImage(shot).size(), QSize(820, 520));
    // The temporary folder is deleted when the test ends, so a picture to be kept is copied out
    // first. QFile::copy does not overwrite an existing file.
    if (!qgetenv("PELLIX_KEEP_SCREENSHOT").isEmpty())
        QFile::copy(shot, QString::fromLocal8Bit(qgetenv("PELLIX_KEEP_SCREENSHOT")));
}

} // namespace

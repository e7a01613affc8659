// The ties between parts that only the assembled window makes: each one is there after the start, and each
// does what a user asks of it — timelines saved and reopened with the project, the cameras sidebar back to
// the tether page, a reorder of a still sequence shown by the viewer, the colour version of Preferences given
// to the clips the file browser lists.
#include "MainWindowClips.h"

#include "camera/stream/Camera.h"
#include "clip/ClipFactory.h"
#include "clip/kinds/BinClip.h"
#include "clip/kinds/LazyClip.h"
#include "clip/kinds/StillSequenceClip.h"
#include "core/ZarnUnzipFile.h"
#include "frames/TovaZarnImage.h"
#include "grading/ColorCorrection.h"
#include "prefs/TimelineGuiSettings.h"
#include "prefs/ZarnTovaGeneralSettings.h"
#include "prefs/ZarnTovaPreferences.h"
#include "project/ProjectSaver.h"
#include "project/ProjectSettings.h"
#include "support/ButtonBoxAnswer.h"
#include "support/ModalScript.h"
#include "support/ShownWhole.h"
#include "timeline/SequenceClip.h"
#include "timeline/TimeLine_Core.h"
#include "timeline/Track.h"
#include "tools/camera-sim/CameraSimulator.h"
#include "ui/bins/BinBrowser.h"
#include "ui/bins/BinBrowserWidget.h"
#include "ui/bins/BinContextMenu.h"
#include "ui/bins/model/BinTreeModel.h"
#include "ui/bins/model/BinTreeSortModel.h"
#include "ui/browser/BrowserSidebarCamerasWidget.h"
#include "ui/browser/FileBrowserSidebar.h"
#include "ui/browser/FileBrowserTableModel.h"
#include "ui/browser/model/BrowserFilter.h"
#include "ui/prefs/ZarnTovaPreferencesColorSciencePage.h"
#include "ui/prefs/ZarnTovaPreferencesDialog.h"
#include "ui/prefs/ZarnTovaPreferencesDialogLauncher.h"
#include "ui/project/ZarnTovaProject.h"
#include "ui/project/ZarnTovaProjectManager.h"
#include "ui/stills/Dialog.h"
#include "ui/stills/Editor.h"
#include "ui/stills/View.h"
#include "ui/tether/TetherTestSupport.h"
#include "ui/timeline/TimelineTabWidget.h"
#include "ui/timeline/timeline_win.h"
#include "ui/viewer/ModeSettings.h"
#include "ui/widgets/TovaWidgetFactory.h"
#include "viewer/render/SceneMetalWidget.h"
#include "viewer/render/VideoQuadMetal.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QItemSelectionModel>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QStackedWidget>
#include <QTest>
#include <QTreeWidget>

#include <functional>

namespace {

using namespace mainwindowtest;
using pellix::test::ModalScript;
using pellix::test::whereCut;
using pellix::test::whereCutBeyondScrolling;

class MainWindowTiesTest : public MainWindowClipsTest
{
protected:
    static QStringList idsOf(QList<boost::shared_ptr<TIMELINE::TimeLine_Core>> const& timelines)
    {
        QStringList ids;
        for (auto const& timeline : timelines)
            ids << (timeline ? timeline->getId() : QString());
        return ids;
    }
    static BrowserSidebarCamerasWidget* cameras(TovaMainWindow& window)
    {
        FileBrowserSidebar* const sidebar = window.getBrowserView()->getFileBrowserSidebar();
        return sidebar ? sidebar->cameras() : nullptr;
    }
    // Lists the folder in the file browser and gives the colour version of the row of the file.
    static int listedColorVersion(TovaMainWindow& window, QString const& path)
    {
        FileBrowser* const browser = window.getBrowserView()->getFileBrowserWidget()->currentBrowser();
        if (!browser)
            return -100;
        QSignalSpy ended(browser, &FileBrowser::endedFolderLoading);
        browser->setDirectory(QFileInfo(path).absolutePath());
        if (ended.count() == 0 && !ended.wait(30000))
            return -101;
        FileBrowserTableModel* const model = browser->getModel();
        for (int row = 0; row < model->rowCount(); ++row) {
            auto const clip = model->getLazyClip(row);
            if (clip && QFileInfo(clip->getPath()) == QFileInfo(path))
                return clip->getColorVersion();
        }
        return -102;
    }
    // Chooses the file browser clips' entry on the colour science page of Preferences and confirms with OK.
    static void chooseBrowserClipsColorVersion(TovaMainWindow& window, int entry)
    {
        ModalScript script;
        script.then([entry](QWidget* widget) {
            auto* const dialog = qobject_cast<ZarnTovaPreferencesDialog*>(widget);
            if (!dialog)
                return false;
            dialog->tabList()->setCurrentRow(1);
            auto* const page = dynamic_cast<ZarnTovaPreferencesColorSciencePage*>(dialog->pages().at(1));
            EXPECT_NE(page, nullptr);
            if (page && page->browserClipsBox())
                page->browserClipsBox()->setCurrentIndex(entry);
            pellix::test::answerButtonBox(dialog);
            return true;
        });
        window.getMenuBar()->preferencesAction->trigger();
        EXPECT_TRUE(script.done());
    }
};

// Files as an image program writes them: one flat colour each, named as a numbered sequence.
QString writeColourSequence(pellix::test::TempDir& dir, QStringList const& colours)
{
    QString first;
    for (int i = 0; i < colours.size(); ++i) {
        QString const file =
            QString::fromStdString(dir.file("seq/plate_" + std::to_string(1001 + i) + ".tif"));
        QDir().mkpath(QFileInfo(file).absolutePath());
        if (QProcess::execute(QStringLiteral("oiiotool"),
                              {QStringLiteral("--pattern"), QStringLiteral("constant:color=") + colours.at(i),
                               QStringLiteral("64x32"), QStringLiteral("3"), QStringLiteral("-d"),
                               QStringLiteral("uint8"), QStringLiteral("-o"), file}) != 0)
            return QString();
        if (first.isEmpty())
            first = file;
    }
    return first;
}

// The mean red, green and blue of a picture the viewer received.
QColor meanColour(TOVA::TovaZarnImage& image)
{
    int const width = int(image.getImageWidth()), height = int(image.getImageHeight());
    int const pixelBytes = int(image.getBytesPerChannel() * image.getNumChannels());
    double sum[3] = {0, 0, 0};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            QColor const c = image.getRGB((y * width + x) * pixelBytes);
            sum[0] += c.red();
            sum[1] += c.green();
            sum[2] += c.blue();
        }
    double const n = std::max(1, width * height);
    return QColor(int(sum[0] / n), int(sum[1] / n), int(sum[2] / n));
}

// After the start, each tie is in place: removing it finds it (a missing one cannot be removed), and the
// timeline provider fills the project's settings as the project is saved.
TEST_F(MainWindowTiesTest, EveryTieIsMadeByTheStartAndTheTimelineProviderIsRegistered)
{
    WiredWindow w;
    w.start();
    TovaMainWindow& window = *w.window;
    ZarnTovaPreferences* const preferences = window.getPreferences();
    FileBrowserWidget* const files = window.getBrowserView()->getFileBrowserWidget();
    ASSERT_NE(cameras(window), nullptr);
    ASSERT_NE(files, nullptr);

    struct Tie
    {
        char const* name;
        std::function<bool()> remove;
    };
    Tie const ties[] = {
        {"cameras sidebar's tether request to the centre panel",
         [&] {
             return QObject::disconnect(cameras(window), &BrowserSidebarCamerasWidget::showTetherView,
                                        w.central, &CentralPanel::onShowTetherViewRequested);
         }},
        {"stand-alone colour version to the viewer",
         [&] {
             return QObject::disconnect(preferences,
                                        &ZarnTovaPreferences::standAloneClipsColorVersionSettingChanged,
                                        w.viewer, &VideoWindow::onStandAloneClipsColorVersionSettingChanged);
         }},
        {"stand-alone colour version to the file browser",
         [&] {
             return QObject::disconnect(
                 preferences, &ZarnTovaPreferences::standAloneClipsColorVersionSettingChanged, files,
                 &FileBrowserWidget::onStandAloneClipsColorVersionSettingChanged);
         }},
        {"stand-alone colour version to the colour correction",
         [&] {
             return QObject::disconnect(preferences,
                                        SIGNAL(standAloneClipsColorVersionSettingChanged(
                                            OutputTransformSettings::OtsColorVersionOverride)),
                                        Access::colorCorrection(window),
                                        SLOT(onStandAloneClipsColorVersionSettingChanged(
                                            OutputTransformSettings::OtsColorVersionOverride)));
         }},
        {"the window's clips to the active bin",
         [&] {
             return QObject::disconnect(
                 &window, &TovaMainWindow::addClipsToActiveBin, window.getBrowserView(),
                 qOverload<QList<Clipptr_t> const&>(&BrowserViewAggregate::addClipsToActiveBin));
         }},
        {"project colour version to the viewer",
         [&] {
             return QObject::disconnect(preferences,
                                        &ZarnTovaPreferences::projectClipsColorVersionSettingChanged,
                                        w.viewer, &VideoWindow::onProjectClipsColorVersionSettingChanged);
         }},
    };
    for (Tie const& tie : ties)
        EXPECT_TRUE(tie.remove()) << tie.name;

    // The start delivered the colour versions to the viewer; the defaults give QLM2 to both.
    EXPECT_EQ(w.viewer->standAloneClipsColorVersion(), OutputTransformSettings::Qlm2ColorVersionOverride);
    EXPECT_EQ(w.viewer->projectClipsColorVersion(), OutputTransformSettings::Qlm2ColorVersionOverride);

    ZarnTovaProjectPtr const project = window.getBrowserView()->getBinBrowserWidget()->getActiveProject();
    ASSERT_TRUE(project);
    timeline_win* const timeline = Access::timelineWindow(window);
    QStringList const open = idsOf(timeline->getSequences());
    ASSERT_EQ(open.size(), 1);
    QString const file = QString::fromStdString(dir.file("ties.plx"));
    ASSERT_TRUE(project->saveTo(ZarnTovaProject::SaverPtr(new ZarnProject::ProjectSaver), file, true));
    ZarnProject::ProjectSettingsPtr const settings = project->getModel()->getRoot()->getProjectSettings();
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->timelineView.openSequenceIds, open);
    EXPECT_EQ(settings->timelineView.activeSequenceId, open.first());
}

// Timelines open, one of them current, saved with File > Save As; the project opened again with File >
// Open Project, in the same window after Close Project and in a window started afresh: every one comes
// back in its own tab, in its order, from the opened project's bin, and the same one is current.
TEST_F(MainWindowTiesTest, TheOpenTimelinesAreSavedWithTheProjectAndReopenAsTabs)
{
    struct Case
    {
        int timelines;
        int current;
        bool freshWindow;
    };
    for (Case const c : {Case{2, 0, false}, Case{5, 3, false}, Case{5, 4, true}}) {
        SCOPED_TRACE(std::to_string(c.timelines) + (c.freshWindow ? " in a fresh window" : " in the same"));
        auto w = std::make_unique<WiredWindow>();
        w->start();
        timeline_win* timeline = Access::timelineWindow(*w->window);
        // A press lists the fresh project's own sequence when no tab shows it yet; each other makes another.
        for (int i = 0; i < c.timelines && timeline->getSequences().size() < c.timelines; ++i) {
            w->menu()->newSequenceAction->trigger();
            QCoreApplication::processEvents();
        }
        QStringList const saved = idsOf(timeline->getSequences());
        ASSERT_EQ(saved.size(), c.timelines);
        // In a fresh window each timeline holds a raw clip, which the load opens on the pool.
        if (c.freshWindow) {
            QString const clip = rawClip(QStringLiteral("reel"));
            for (int i = 0; i < c.timelines; ++i) {
                timeline->tabWidget()->setCurrentIndex(i);
                timeline->appendClipsAndNotify(
                    {boost::make_shared<TOVA::LazyClip>(ClipFactory::clip(clip, 2), 2)});
                ASSERT_EQ(timeline->getTimeLine()->getTracks().front()->getSlugs().size(), 1);
            }
        }
        ASSERT_EQ(QSet<QString>(saved.begin(), saved.end()).size(), c.timelines);
        timeline->tabWidget()->setCurrentIndex(c.current);
        ASSERT_EQ(timeline->getTimeLine()->getId(), saved.at(c.current));

        QString const file = QString::fromStdString(dir.file(std::to_string(c.timelines) + " timelines " +
                                                             (c.freshWindow ? "fresh" : "same") + ".plx"));
        {
            ModalScript script;
            script.chooseFile(file);
            w->menu()->saveProjectAsAction->trigger();
            EXPECT_TRUE(script.done());
        }
        ASSERT_TRUE(QFileInfo::exists(file));

        if (c.freshWindow) {
            w.reset();
            w = std::make_unique<WiredWindow>();
            w->start();
            timeline = Access::timelineWindow(*w->window);
        } else {
            w->menu()->closeProjectAction->trigger();
            QCoreApplication::processEvents();
        }
        {
            ModalScript script;
            script.chooseFile(file);
            w->menu()->openProjectAction->trigger();
            EXPECT_TRUE(script.done());
        }
        QCoreApplication::processEvents();
        ZarnTovaProjectPtr const project =
            w->window->getBrowserView()->getBinBrowserWidget()->getActiveProject();
        ASSERT_TRUE(project);
        ASSERT_EQ(project->getPath(), file);

        QList<boost::shared_ptr<TIMELINE::TimeLine_Core>> const reopened = timeline->getSequences();
        EXPECT_EQ(idsOf(reopened), saved);
        EXPECT_EQ(timeline->tabWidget()->count(), c.timelines);
        EXPECT_EQ(timeline->tabWidget()->tabButtons().size(), c.timelines);
        for (QAbstractButton* const tab : timeline->tabWidget()->tabButtons())
            EXPECT_TRUE(tab->isVisibleTo(timeline)) << tab->text().toStdString();
        BinTreeModel* const model = project->getModel();
        for (QString const& id : saved) {
            QModelIndex const index = model->getIndexById(id);
            ASSERT_TRUE(index.isValid()) << id.toStdString();
            auto const sequence = model->getSequenceItem(index);
            ASSERT_TRUE(sequence);
            EXPECT_TRUE(reopened.contains(sequence->getSequence())) << id.toStdString();
        }
        ASSERT_TRUE(timeline->getTimeLine());
        EXPECT_EQ(timeline->getTimeLine()->getId(), saved.at(c.current));
        EXPECT_EQ(timeline->tabWidget()->currentIndex(), c.current);
    }
}

// Five timelines in two sub-bins, saved and reopened the ways a user reaches a project besides Open
// Project: Open Recent at 1366x768, and the file handed to the program (its command line, the launcher) in a
// fresh window at 1920x1080 that stands in the colour workspace, its timeline panel away, while it opens.
// Each ends with five tabs, the saved current one current; Open Timeline then adds a tab for a sequence that
// has none and shows the tab of one that has.
TEST_F(MainWindowTiesTest, FiveTimelinesInSubBinsReopenAsTabsFromRecentAndTheCommandLine)
{
    struct Case
    {
        char const* path;
        QSize size;
        bool freshWindow;
        bool colourWorkspace;
        int current;
    };
    Case const cases[] = {
        {"Open Recent", QSize(1366, 768), false, false, 2},
        {"the command line, colour workspace", QSize(1920, 1080), true, true, 4},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.path);
        auto w = std::make_unique<WiredWindow>();
        w->start();
        w->window->resize(c.size);
        timeline_win* timeline = Access::timelineWindow(*w->window);
        ZarnTovaProjectPtr project = w->window->getBrowserView()->getBinBrowserWidget()->getActiveProject();
        ASSERT_TRUE(project);
        BinTreeModel* model = project->getModel();
        timeline->closeAllTabs();
        QModelIndex const reels = model->addEmptyBin(QStringLiteral("Reels"), model->getRootIndex());
        QModelIndex const conform = model->addEmptyBin(QStringLiteral("Conform"), reels);
        ASSERT_TRUE(conform.isValid());
        QStringList saved;
        for (int i = 0; i < 5; ++i) {
            QModelIndex const bin = i < 2 ? reels : conform;
            QModelIndex const index =
                model->addEmptySequence(QStringLiteral("Reel %1 conform").arg(i + 1), bin, false);
            auto const sequence = model->getSequenceItem(index);
            ASSERT_TRUE(sequence);
            timeline->openSequence(index, sequence->getSequence());
            saved << sequence->getSequence()->getId();
        }
        // One more at the root that no tab shows, for Open Timeline after the reopening.
        QModelIndex const spare =
            model->addEmptySequence(QStringLiteral("Spare"), model->getRootIndex(), false);
        QString const spareId = model->getSequenceItem(spare)->getSequence()->getId();
        ASSERT_EQ(idsOf(timeline->getSequences()), saved);
        timeline->tabWidget()->setCurrentIndex(c.current);

        QString const file = QString::fromStdString(
            dir.file(std::string("sub-bins ") + (c.freshWindow ? "fresh" : "same") + ".plx"));
        {
            ModalScript script;
            script.chooseFile(file);
            w->menu()->saveProjectAsAction->trigger();
            EXPECT_TRUE(script.done());
        }
        ASSERT_TRUE(QFileInfo::exists(file));

        if (c.freshWindow) {
            w.reset();
            w = std::make_unique<WiredWindow>();
            w->start();
            w->window->resize(c.size);
            timeline = Access::timelineWindow(*w->window);
        }
        if (c.colourWorkspace) {
            w->window->modeTabBar()->setCurrentIndex(ModeStillsColor);
            QCoreApplication::processEvents();
        }
        if (c.freshWindow) {
            w->window->getProjectManager()->onOpenFileRequested(file);
        } else {
            QAction* recent = nullptr;
            for (QAction* const entry : w->menu()->recentProjectsMenu->actions())
                if (entry->data().toString() == file)
                    recent = entry;
            ASSERT_NE(recent, nullptr);
            recent->trigger();
        }
        QCoreApplication::processEvents();
        if (c.colourWorkspace) {
            w->window->modeTabBar()->setCurrentIndex(ModeMotion);
            QCoreApplication::processEvents();
        }
        project = w->window->getBrowserView()->getBinBrowserWidget()->getActiveProject();
        ASSERT_TRUE(project);
        ASSERT_EQ(project->getPath(), file);
        model = project->getModel();

        EXPECT_EQ(idsOf(timeline->getSequences()), saved);
        EXPECT_EQ(timeline->tabWidget()->count(), 5);
        for (QAbstractButton* const tab : timeline->tabWidget()->tabButtons())
            EXPECT_TRUE(tab->isVisibleTo(timeline)) << tab->text().toStdString();
        ASSERT_TRUE(timeline->getTimeLine());
        EXPECT_EQ(timeline->getTimeLine()->getId(), saved.at(c.current));
        EXPECT_EQ(timeline->tabWidget()->currentIndex(), c.current);

        // Open Timeline from the bin's menu, on the spare sequence and then on an open one.
        BinBrowser* const bin = w->window->getBrowserView()->getBinBrowserWidget()->getActiveBin();
        ASSERT_NE(bin, nullptr);
        bin->filter(BrowserFilter::Sequences | BrowserFilter::Bins);
        // The bin lists the sequence's own bin, as a user goes into it.
        auto const openTimeline = [&](QString const& id) {
            QModelIndex const source = model->getIndexById(id);
            bin->resetRootIndex(source.parent());
            QModelIndex const row = bin->getSortModel()->mapFromSource(source);
            ASSERT_TRUE(row.isValid()) << id.toStdString();
            bin->getSelectionModel()->select(row,
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            QAction* const action = bin->getContextMenu()->action(QStringLiteral("Open Timeline"));
            ASSERT_NE(action, nullptr);
            action->trigger();
            QCoreApplication::processEvents();
        };
        openTimeline(spareId);
        EXPECT_EQ(idsOf(timeline->getSequences()), saved + QStringList{spareId});
        EXPECT_EQ(timeline->getTimeLine()->getId(), spareId);
        openTimeline(saved.at(1));
        EXPECT_EQ(timeline->tabWidget()->count(), 6);
        EXPECT_EQ(timeline->tabWidget()->currentIndex(), 1);
    }
}

// Three timelines saved open with a fourth in the bin, then opened into a fresh window whose timeline panel
// the user has already unfolded with the bottom dock's bar: with File > Open Project, and handed to the
// running program as the desktop and the launcher hand a file. Each tab shows whole beside its timeline, the
// saved current one current; Open Timeline on the fourth adds its tab, shown whole too.
TEST_F(MainWindowTiesTest, ThreeTimelinesReopenAsTabsIntoAShownTimelinePanel)
{
    QString const file = QString::fromStdString(dir.file("three timelines.plx"));
    QStringList saved;
    QString fourth;
    {
        WiredWindow w;
        w.start();
        timeline_win* const timeline = Access::timelineWindow(*w.window);
        // A press lists the fresh project's own sequence when no tab shows it yet; each other makes another.
        for (int i = 0; i < 3 && timeline->getSequences().size() < 3; ++i) {
            w.menu()->newSequenceAction->trigger();
            QCoreApplication::processEvents();
        }
        saved = idsOf(timeline->getSequences());
        ASSERT_EQ(saved.size(), 3);
        BinTreeModel* const model =
            w->getBrowserView()->getBinBrowserWidget()->getActiveProject()->getModel();
        QModelIndex const spare =
            model->addEmptySequence(QStringLiteral("Reel 4"), model->getRootIndex(), false);
        fourth = model->getSequenceItem(spare)->getSequence()->getId();
        timeline->tabWidget()->setCurrentIndex(1);
        ModalScript script;
        script.chooseFile(file);
        w.menu()->saveProjectAsAction->trigger();
        ASSERT_TRUE(script.done());
    }
    ASSERT_TRUE(QFileInfo::exists(file));

    // Each tab lies whole across its column, which shows whole and scrolls the current one into view.
    auto tabsShownWhole = [](timeline_win* timeline, char const* when) {
        SCOPED_TRACE(when);
        QList<QAbstractButton*> const& tabs = timeline->tabWidget()->tabButtons();
        for (QAbstractButton* const tab : tabs) {
            EXPECT_EQ(whereCutBeyondScrolling(tab), "") << tab->text().toStdString();
            EXPECT_GE(tab->width(), tab->sizeHint().width()) << tab->text().toStdString();
        }
        int const current = timeline->tabWidget()->currentIndex();
        ASSERT_TRUE(current >= 0 && current < tabs.size());
        EXPECT_EQ(whereCut(tabs.at(current)), "") << tabs.at(current)->text().toStdString();
    };
    for (bool const handedOver : {false, true}) {
        SCOPED_TRACE(handedOver ? "handed to the running program" : "File > Open Project");
        WiredWindow w;
        w.start();
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.window.get()));
        timeline_win* const timeline = Access::timelineWindow(*w.window);
        // The first start folds the bottom dock; the next one keeps it as the first left it.
        if (w->bottomDock()->isCollapsed()) {
            QWidget* const bar = w->bottomDock()->collapseBar();
            QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->rect().center());
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return timeline->isVisible() && timeline->height() > 50; }, 60000));
        tabsShownWhole(timeline, "the fresh project");

        if (handedOver) {
            ASSERT_TRUE(QMetaObject::invokeMethod(qApp, "openFileRequested", Q_ARG(QString, file)));
        } else {
            ModalScript script;
            script.chooseFile(file);
            w.menu()->openProjectAction->trigger();
            EXPECT_TRUE(script.done());
        }
        ZarnTovaProjectPtr project;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                project = w->getBrowserView()->getBinBrowserWidget()->getActiveProject();
                return project && project->getPath() == file;
            },
            30000));
        QCoreApplication::processEvents();
        EXPECT_FALSE(w->bottomDock()->isCollapsed());
        EXPECT_EQ(idsOf(timeline->getSequences()), saved);
        ASSERT_EQ(timeline->tabWidget()->count(), 3);
        ASSERT_TRUE(timeline->getTimeLine());
        EXPECT_EQ(timeline->getTimeLine()->getId(), saved.at(1));
        EXPECT_EQ(timeline->tabWidget()->currentIndex(), 1);
        EXPECT_TRUE(timeline->tabWidget()->tabButtons().at(1)->isChecked());
        tabsShownWhole(timeline, "reopened");

        // Open Timeline from the bin's menu on the fourth, which no tab shows.
        BinBrowser* const bin = w->getBrowserView()->getBinBrowserWidget()->getActiveBin();
        ASSERT_NE(bin, nullptr);
        QModelIndex const row = bin->getSortModel()->mapFromSource(project->getModel()->getIndexById(fourth));
        ASSERT_TRUE(row.isValid());
        bin->getSelectionModel()->select(row,
                                         QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        QAction* const open = bin->getContextMenu()->action(QStringLiteral("Open Timeline"));
        ASSERT_NE(open, nullptr);
        open->trigger();
        QCoreApplication::processEvents();
        EXPECT_EQ(idsOf(timeline->getSequences()), saved + QStringList{fourth});
        ASSERT_TRUE(timeline->getTimeLine());
        EXPECT_EQ(timeline->getTimeLine()->getId(), fourth);
        EXPECT_EQ(timeline->tabWidget()->currentIndex(), 3);
        tabsShownWhole(timeline, "after Open Timeline");
    }
}

// An assistant's afternoon: three edit lists of 400 events each taken in with File > Import..., two more
// timelines made with New Sequence, the project saved and opened again in a fresh window from Open Recent.
// The five come back as five tabs with the saved current one current, and none is left only in the bin.
TEST_F(MainWindowTiesTest, ImportedEditListsAndNewSequencesReopenAsFiveTabs)
{
    auto w = std::make_unique<WiredWindow>();
    w->start();
    w->window->resize(1366, 768);
    timeline_win* timeline = Access::timelineWindow(*w->window);
    timeline->closeAllTabs();
    for (int list = 0; list < 3; ++list) {
        QByteArray text = "TITLE: Reel " + QByteArray::number(list + 1) + "\nFCM: NON-DROP FRAME\n\n";
        for (int event = 0; event < 400; ++event)
            text += QString::asprintf(
                        "%03d BL V\tC\t00:00:00:00 00:00:00:12 00:%02d:%02d:%02d 00:%02d:%02d:%02d\n\n",
                        event % 1000, event / 2 / 60, event / 2 % 60, event % 2 * 12, (event + 1) / 2 / 60,
                        (event + 1) / 2 % 60, (event + 1) % 2 * 12)
                        .toUtf8();
        QString const edl = folder(QStringLiteral("lists")) + QStringLiteral("/reel%1.edl").arg(list + 1);
        QFile file(edl);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        ModalScript script;
        // The import's settings with the timeline as its destination, then the list.
        script.then(importSettingsToTimeline());
        script.chooseFile(edl);
        script.then([](QWidget* box) {
            // The notes the import may give on the list are read and closed.
            box->close();
            return true;
        });
        w->menu()->importAction->trigger();
        QCoreApplication::processEvents();
    }
    ASSERT_EQ(timeline->getSequences().size(), 3);
    for (int i = 0; i < 2; ++i) {
        w->menu()->newSequenceAction->trigger();
        QCoreApplication::processEvents();
    }
    QStringList const saved = idsOf(timeline->getSequences());
    ASSERT_EQ(saved.size(), 5);
    ASSERT_EQ(QSet<QString>(saved.begin(), saved.end()).size(), 5);
    timeline->tabWidget()->setCurrentIndex(1);

    QString const file = QString::fromStdString(dir.file("imported lists.plx"));
    {
        ModalScript script;
        script.chooseFile(file);
        w->menu()->saveProjectAsAction->trigger();
        EXPECT_TRUE(script.done());
    }
    w.reset();
    w = std::make_unique<WiredWindow>();
    w->start();
    w->window->resize(1366, 768);
    timeline = Access::timelineWindow(*w->window);
    QAction* recent = nullptr;
    for (QAction* const entry : w->menu()->recentProjectsMenu->actions())
        if (entry->data().toString() == file)
            recent = entry;
    ASSERT_NE(recent, nullptr);
    recent->trigger();
    QCoreApplication::processEvents();

    ZarnTovaProjectPtr const project = w->window->getBrowserView()->getBinBrowserWidget()->getActiveProject();
    ASSERT_TRUE(project);
    ASSERT_EQ(project->getPath(), file);
    EXPECT_EQ(idsOf(timeline->getSequences()), saved);
    EXPECT_EQ(timeline->tabWidget()->count(), 5);
    ASSERT_TRUE(timeline->getTimeLine());
    EXPECT_EQ(timeline->getTimeLine()->getId(), saved.at(1));
    EXPECT_EQ(timeline->tabWidget()->currentIndex(), 1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(timeline->getSequences().value(i)
                      ? timeline->getSequences().value(i)->getTracks().front()->getSlugs().size()
                      : 0,
                  400)
            << i;
}

// Five versions of one cut, each an xmeml export of the same editor's sequence and so carrying its uuid,
// taken in with File > Import... to the timeline, saved and reopened in a fresh window: each version takes
// an id of its own as it comes in, so the five reopen as five tabs, the current one current, each kept in
// the bin; Open Timeline on one shows its own tab.
TEST_F(MainWindowTiesTest, FiveImportedVersionsOfOneCutReopenAsFiveTabs)
{
    auto w = std::make_unique<WiredWindow>();
    w->start();
    w->window->resize(1920, 1080);
    timeline_win* timeline = Access::timelineWindow(*w->window);
    timeline->closeAllTabs();
    for (int version = 1; version <= 5; ++version) {
        QByteArray const list =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE xmeml>\n<xmeml version=\"5\">\n"
            "<sequence id=\"sequence-1\"><uuid>6c1f0b0e-3d52-4c1e-9d55-0a4f2b7e8c11</uuid><name>Cut v" +
            QByteArray::number(version) +
            "</name><rate><timebase>24</timebase><ntsc>FALSE</ntsc></rate>\n<media><video><track>\n"
            "</track></video><audio/></media></sequence>\n</xmeml>\n";
        QString const path = folder(QStringLiteral("lists")) + QStringLiteral("/cut v%1.xml").arg(version);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(list);
        file.close();
        ModalScript script;
        script.then(importSettingsToTimeline());
        script.chooseFile(path);
        w->menu()->importAction->trigger();
        QCoreApplication::processEvents();
    }
    // The fresh project's own empty sequence, shown with the first import, is closed with its tab's cross.
    if (timeline->getSequences().size() == 6)
        emit timeline->tabWidget()->tabCloseRequested(0);
    QStringList names;
    for (auto const& sequence : timeline->getSequences())
        names << sequence->getName();
    ASSERT_EQ(names.join(',').toStdString(), "Cut v1,Cut v2,Cut v3,Cut v4,Cut v5");
    QStringList const saved = idsOf(timeline->getSequences());
    EXPECT_EQ(QSet<QString>(saved.begin(), saved.end()).size(), 5) << saved.join(',').toStdString();
    timeline->tabWidget()->setCurrentIndex(2);

    QString const file = QString::fromStdString(dir.file("versions.plx"));
    {
        ModalScript script;
        script.chooseFile(file);
        w->menu()->saveProjectAsAction->trigger();
        EXPECT_TRUE(script.done());
    }
    w.reset();
    w = std::make_unique<WiredWindow>();
    w->start();
    w->window->resize(1920, 1080);
    timeline = Access::timelineWindow(*w->window);
    {
        ModalScript script;
        script.chooseFile(file);
        w->menu()->openProjectAction->trigger();
        EXPECT_TRUE(script.done());
    }
    QCoreApplication::processEvents();
    names.clear();
    for (auto const& sequence : timeline->getSequences())
        names << sequence->getName();
    EXPECT_EQ(names.join(',').toStdString(), "Cut v1,Cut v2,Cut v3,Cut v4,Cut v5");
    EXPECT_EQ(idsOf(timeline->getSequences()), saved);
    EXPECT_EQ(timeline->tabWidget()->currentIndex(), 2);
    ASSERT_TRUE(timeline->getTimeLine());
    EXPECT_EQ(timeline->getTimeLine()->getName(), QStringLiteral("Cut v3"));

    // Each version is kept in the bin under its own id, and Open Timeline on one shows its own tab.
    ZarnTovaProjectPtr const project = w->window->getBrowserView()->getBinBrowserWidget()->getActiveProject();
    ASSERT_TRUE(project);
    BinTreeModel* const model = project->getModel();
    for (int i = 0; i < saved.size(); ++i) {
        auto const sequence = model->getSequenceItem(model->getIndexById(saved.at(i)));
        ASSERT_TRUE(sequence && sequence->getSequence()) << i;
        EXPECT_EQ(sequence->getSequence()->getName(), QStringLiteral("Cut v%1").arg(i + 1));
    }
    BinBrowser* const bin = w->window->getBrowserView()->getBinBrowserWidget()->getActiveBin();
    ASSERT_NE(bin, nullptr);
    bin->filter(BrowserFilter::Sequences | BrowserFilter::Bins);
    QModelIndex const row = bin->getSortModel()->mapFromSource(model->getIndexById(saved.at(4)));
    ASSERT_TRUE(row.isValid());
    bin->getSelectionModel()->select(row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    bin->getContextMenu()->action(QStringLiteral("Open Timeline"))->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(timeline->tabWidget()->count(), 5);
    EXPECT_EQ(timeline->tabWidget()->currentIndex(), 4);
    EXPECT_EQ(timeline->getTimeLine()->getName(), QStringLiteral("Cut v5"));
}

// A colourist's day: five timelines made with New Sequence in a project of colour version 2 (made with
// New Project under that preference) or of the current version, brought back in a fresh window through
// Restore Project from the autosave vault or through Open Project. Each ends with five tabs, the current
// one current.
TEST_F(MainWindowTiesTest, FiveTimelinesComeBackFromTheVaultAndFromAnOlderColourVersion)
{
    struct Case
    {
        char const* path;
        bool restore;
        int newProjectsColorVersion;
        int current;
    };
    Case const cases[] = {
        {"Restore Project from the vault", true, 0, 3},
        {"Open Project, colour version 2", false, 1, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.path);
        auto w = std::make_unique<WiredWindow>();
        w->start();
        w->window->resize(1920, 1080);
        w->window->getPreferences()->getGeneralSettings()->setNewProjectsColorVersion(
            c.newProjectsColorVersion);
        w->menu()->newProjectAction->trigger();
        QCoreApplication::processEvents();
        timeline_win* timeline = Access::timelineWindow(*w->window);
        for (int i = 0; i < 5 && timeline->getSequences().size() < 5; ++i) {
            w->menu()->newSequenceAction->trigger();
            QCoreApplication::processEvents();
        }
        QStringList const saved = idsOf(timeline->getSequences());
        ASSERT_EQ(saved.size(), 5);
        timeline->tabWidget()->setCurrentIndex(c.current);
        ZarnTovaProjectPtr project = w->window->getBrowserView()->getBinBrowserWidget()->getActiveProject();
        ASSERT_TRUE(project);
        EXPECT_EQ(project->getModel()->getRoot()->getProjectSettings()->colorScienceVersion,
                  c.newProjectsColorVersion == 0 ? 3 : 2);

        QString const file =
            QString::fromStdString(dir.file(std::string(c.restore ? "vault" : "v2") + ".plx"));
        if (c.restore) {
            ASSERT_TRUE(project->isModified());
            w->window->getProjectManager()->autoSave();
        } else {
            ModalScript script;
            script.chooseFile(file);
            w->menu()->saveProjectAsAction->trigger();
            EXPECT_TRUE(script.done());
        }
        // Quit without saving: the window is gone, its project with it.
        project.reset();
        w.reset();
        w = std::make_unique<WiredWindow>();
        w->start();
        w->window->resize(1920, 1080);
        timeline = Access::timelineWindow(*w->window);
        {
            ModalScript script;
            if (c.restore) {
                script.then([](QWidget* widget) {
                    auto* const dialog = qobject_cast<QDialog*>(widget);
                    auto* const list = widget->findChild<QTreeWidget*>();
                    if (!dialog || !list || list->topLevelItemCount() == 0)
                        return false;
                    list->setCurrentItem(list->topLevelItem(0));
                    dialog->accept();
                    return true;
                });
                w->menu()->restoreProjectAction->trigger();
            } else {
                script.chooseFile(file);
                w->menu()->openProjectAction->trigger();
            }
            EXPECT_TRUE(script.done());
        }
        QCoreApplication::processEvents();
        project = w->window->getBrowserView()->getBinBrowserWidget()->getActiveProject();
        ASSERT_TRUE(project);
        EXPECT_EQ(idsOf(timeline->getSequences()), saved);
        EXPECT_EQ(timeline->tabWidget()->count(), 5);
        ASSERT_TRUE(timeline->getTimeLine());
        EXPECT_EQ(timeline->getTimeLine()->getId(), saved.at(c.current));
        EXPECT_EQ(timeline->tabWidget()->currentIndex(), c.current);
    }
}

// A project folder whose root lists 3000 sequences that are gone from it, opened in the window: the box
// names each of them once, by its id, and the project opens with what is there.
TEST_F(MainWindowTiesTest, AProjectMissingThousandsOfSequencesOpensWithWhatIsThere)
{
    WiredWindow w;
    w.start();
    timeline_win* const timeline = Access::timelineWindow(*w.window);
    QString const file = QString::fromStdString(dir.file("whole.plx"));
    {
        ModalScript script;
        script.chooseFile(file);
        w.menu()->saveProjectAsAction->trigger();
        ASSERT_TRUE(script.done());
    }
    QStringList const kept = idsOf(timeline->getSequences());
    ASSERT_EQ(kept.size(), 1);
    // The saved archive laid out as a project folder, its root's index listing the missing entries.
    QString const unpacked = QString::fromStdString(dir.file("unpacked"));
    ASSERT_TRUE(ZarnUnzipFile(file).UnzipTo(unpacked));
    QStringList const roots = QDir(unpacked).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(roots.size(), 1);
    QString const folder = QString::fromStdString(dir.file("Damaged.plx"));
    ASSERT_TRUE(QDir().rename(unpacked + "/" + roots.first(), folder));
    QByteArray gone;
    for (int i = 0; i < 3000; ++i)
        gone += "<child id=\"gone" + QByteArray::number(i) + "\" type=\"sequence\"/>";
    int edited = 0;
    for (char const* name : {"/index.xml", "/index2.xml"}) {
        QFile index(folder + name);
        if (!index.exists() || !index.open(QIODevice::ReadWrite))
            continue;
        QByteArray bytes = index.readAll();
        int const end = bytes.lastIndexOf("</children>");
        ASSERT_GT(end, 0);
        bytes.insert(end, gone);
        index.resize(0);
        index.write(bytes);
        ++edited;
    }
    ASSERT_GT(edited, 0);

    QString said;
    ModalScript script;
    script.then([&](QWidget* dialog) {
        if (dialog->windowTitle() != QStringLiteral("Warning Loading Project"))
            return false;
        said = pellix::test::dialogText(dialog);
        QMetaObject::invokeMethod(dialog, "accept");
        return true;
    });
    plxApplication()->openFile(folder);
    ASSERT_TRUE(QTest::qWaitFor([&] { return script.done(); }, 60000));
    QCoreApplication::processEvents();
    for (int i : {0, 1234, 2999}) {
        QString const line =
            QStringLiteral("The sequence gone%1 was left out: its index file is missing.").arg(i);
        EXPECT_EQ(said.count(line), 1) << line.toStdString();
    }
    EXPECT_EQ(said.count(QStringLiteral("was left out")), 3000);
    EXPECT_FALSE(said.contains(QStringLiteral("appears to be corrupted")));
    ZarnTovaProjectPtr const project = w->getBrowserView()->getBinBrowserWidget()->getActiveProject();
    ASSERT_TRUE(project);
    EXPECT_EQ(project->getPath(), folder);
    EXPECT_EQ(idsOf(timeline->getSequences()), kept);
}

// With a tethering camera connected from the sidebar, the centre panel shows the tether page; a clip opened
// in the viewer leaves it, and a click on the camera in the sidebar brings it back.
TEST_F(MainWindowTiesTest, ClickingTheConnectedCameraInTheSidebarShowsTheTetherPageAgain)
{
    CameraSimulator camera(cameraOnControlPort("127.0.0.176"));
    ASSERT_TRUE(camera.start());
    QString const clip = rawClip(QStringLiteral("card"));
    WiredWindow w;
    w.start();
    TovaMainWindow& window = *w.window;
    window.show();
    BrowserSidebarCamerasWidget* const list = cameras(window);
    ASSERT_NE(list, nullptr);
    auto const page = [&] { return w.central->pages()->currentIndex(); };

    // The start's discovery finds no camera on this machine's networks; the simulated one is listed after it.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return list->count() > 0 && list->item(0)->text() != QStringLiteral("Searching..."); }, 60000));
    list->addCamerasToList({{"TETH", "P1", "T", "V", "127.0.0.176"}});
    ASSERT_EQ(list->count(), 1);
    list->onItemDoubleClicked(list->item(0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.camera->camera->isTetherSupported(); }, 30000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return page() == 1; }, 30000)) << "no tether page after connecting";

    openFromFileBrowser(w, clip);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page() == 0; }, 30000))
        << "the clip did not leave the tether page";

    QSignalSpy asked(list, &BrowserSidebarCamerasWidget::showTetherView);
    list->resize(200, 120);
    QRect const cell = list->visualItemRect(list->item(0));
    ASSERT_TRUE(cell.isValid());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    EXPECT_EQ(asked.count(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return page() == 1; }, 30000)) << "the click left the player showing";
    w.camera->disconnect();
}

// A still sequence in the viewer, its editor opened from the bin's menu: the viewer stops precaching while
// the editor is open, and after Reverse and Accept it shows the new first frame.
TEST_F(MainWindowTiesTest, AReorderInTheStillSequenceEditorIsWhatTheViewerShowsAfterAccept)
{
    QString const first =
        writeColourSequence(dir, {QStringLiteral("1,0,0"), QStringLiteral("0,1,0"), QStringLiteral("0,0,1")});
    ASSERT_FALSE(first.isEmpty()) << "oiiotool wrote no sequence";
    WiredWindow w;
    w.start();
    TovaMainWindow& window = *w.window;
    window.show();
    BinBrowserWidget* const bins = window.getBrowserView()->getBinBrowserWidget();
    auto const clip = boost::dynamic_pointer_cast<TOVA::StillSequenceClip>(ClipFactory::clip(first, 0));
    ASSERT_TRUE(clip);
    ASSERT_EQ(clip->frame_count(), 3);
    bins->addClipsToActiveBin(QList<boost::shared_ptr<TOVA::Clip>>{clip});

    // What the viewer shows at frame 0, as it receives it.
    QObject guard;
    QColor shown;
    QObject::connect(w.viewer->view(), &SCENE::SceneMetalWidget::frameUpdated, &guard,
                     [&](VideoWindow::TimelinePtr timeline, size_t frame, int, TOVA::FrameList list, int) {
                         if (timeline && frame == 0 && !list.isEmpty() && list.first().image &&
                             !list.first().image->isDecoding() && list.first().image->isDecodeOk())
                             shown = meanColour(*list.first().image);
                     });
    ASSERT_TRUE(w.viewer->setTimelineFromClip(clip));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.isValid() && shown.red() > 200; }, 30000))
        << "red first: " << shown.name().toStdString();
    auto const quad = w.viewer->view()->videoQuad();
    ASSERT_TRUE(quad);
    ASSERT_TRUE(quad->isCacheRunning());

    BinBrowser* const bin = bins->getActiveBin();
    ASSERT_NE(bin, nullptr);
    // The bin's filter set to list every kind of file, image files among them.
    bin->filter(BrowserFilter::AllFiles);
    BinTreeModel* const model = bin->getModel();
    QModelIndex row;
    for (int r = 0; r < model->rowCount(bin->getRootIndex()); ++r) {
        QModelIndex const index = model->index(r, 0, bin->getRootIndex());
        auto const item = model->getItemPtr(index);
        if (item && item->getClip() == clip)
            row = bin->getSortModel()->mapFromSource(index);
    }
    ASSERT_TRUE(row.isValid());
    bin->getSelectionModel()->select(row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QAction* const editorAction = bin->getContextMenu()->action(QStringLiteral("Still Sequence Editor..."));
    ASSERT_NE(editorAction, nullptr);
    editorAction->trigger();
    auto* const dialog = window.findChild<plx::still_sequence::Dialog*>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    EXPECT_FALSE(quad->isCacheRunning()) << "the viewer kept precaching under the editor";

    // All three rows selected with a click and a Shift click, then Ctrl+R.
    plx::still_sequence::View* const view = dialog->editor()->view();
    QTest::qWait(260); // the rows' first layout moves them into place
    auto const at = [view](int displayRow) {
        int const pitch = view->thumbnailH() + 6;
        return view->mapFromScene(QPointF(-200, displayRow * pitch + pitch / 2));
    };
    auto const press = [&](int displayRow, Qt::KeyboardModifiers modifiers) {
        QPoint const p = at(displayRow);
        QMouseEvent down(QEvent::MouseButtonPress, p, view->viewport()->mapToGlobal(p), Qt::LeftButton,
                         Qt::LeftButton, modifiers);
        QApplication::sendEvent(view->viewport(), &down);
    };
    press(0, Qt::NoModifier);
    press(2, Qt::ShiftModifier);
    ASSERT_EQ(view->selectedRange(), std::make_pair(0, 3));
    QTest::keyClick(view, Qt::Key_R, Qt::ControlModifier);
    QPushButton* accept = nullptr;
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("Accept"))
            accept = button;
    ASSERT_NE(accept, nullptr);
    shown = QColor();
    accept->click();
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return shown.isValid() && shown.blue() > 200 && shown.red() < 50; }, 30000))
        << "frame 0 after the reverse: " << shown.name().toStdString();
}

// File Browser Clips set to "Show Legacy Controls" in Preferences: a clip listed afterwards gets the legacy
// colour version (2), and so does one listed by the next start, which takes the saved choice.
TEST_F(MainWindowTiesTest, TheFileBrowserListsClipsWithTheColourVersionOfPreferences)
{
    QString const clip = rawClip(QStringLiteral("browser"));
    {
        WiredWindow w;
        w.start();
        EXPECT_EQ(listedColorVersion(*w.window, clip), 3) << "the default is QLM2";
        chooseBrowserClipsColorVersion(*w.window, 1);
        ASSERT_EQ(w->getPreferences()->getGeneralSettings()->getLoadClipAsColorVersion(), 1);
        w->getBrowserView()->getFileBrowserWidget()->currentBrowser()->setDirectory(QDir::homePath());
        EXPECT_EQ(listedColorVersion(*w.window, clip), 2);
        EXPECT_EQ(w.viewer->standAloneClipsColorVersion(),
                  OutputTransformSettings::LegacyColorVersionOverride);
        w->deinit();
    }
    WiredWindow again;
    again.start();
    EXPECT_EQ(listedColorVersion(*again.window, clip), 2) << "the start did not hand the saved choice on";
}

} // namespace

namespace {

// Snapping's check mark in the Timeline menu follows the display settings whichever road changed them: the
// menu action, the window's slot (as a surface or another window calls it), and the settings changed under
// the window and announced by the preferences.
TEST_F(MainWindowTiesTest, SnappingIsCheckedExactlyWhenSnappingIsOn)
{
    WiredWindow w;
    w.start();
    TovaMainWindow& window = *w.window;
    timeline_win* const timeline = Access::timelineWindow(window);
    auto const settings = window.getPreferences()->getTimelineGuiSettings();
    QAction* snapping = nullptr;
    for (QAction* action : w.menu()->timelineMenu->actions())
        if (action->objectName() == QStringLiteral("timeline.snapping"))
            snapping = action;
    ASSERT_NE(snapping, nullptr);
    ASSERT_TRUE(snapping->isCheckable());
    ASSERT_EQ(snapping->isChecked(), settings->snappingEnabled);

    struct Road
    {
        char const* name;
        std::function<void(bool)> set;
    };
    Road const roads[] = {
        {"the menu action",
         [&](bool on) {
             if (snapping->isChecked() != on)
                 snapping->trigger();
         }},
        {"the window's slot", [&](bool on) { timeline->setSnappingEnabled(on); }},
        {"the settings, then the preferences' notice",
         [&](bool on) {
             settings->snappingEnabled = on;
             window.getPreferences()->notifyTimelineGuiSettingsChanged();
         }},
        {"the settings, then another timeline tab",
         [&](bool on) {
             settings->snappingEnabled = on;
             w.menu()->newSequenceAction->trigger();
             w.menu()->newSequenceAction->trigger();
             QCoreApplication::processEvents();
         }},
    };
    for (Road const& road : roads)
        for (bool const on : {false, true}) {
            road.set(on);
            EXPECT_EQ(settings->snappingEnabled, on) << road.name;
            EXPECT_EQ(snapping->isChecked(), on) << road.name << (on ? ", on" : ", off");
        }
}

} // namespace

namespace {

// File > Open Clip... on a K7Q clip adds it to the bin, listed, and the project has a change to save; on a
// still TIFF as an image program writes it, it says why it does not open it, adds nothing and leaves the
// project unchanged.
TEST_F(MainWindowTiesTest, OpenClipOpensAK7QClipAndRefusesAStillWithItsReason)
{
    QString const still = QString::fromStdString(dir.file("stills/frame.tif"));
    QDir().mkpath(QFileInfo(still).absolutePath());
    ASSERT_EQ(QProcess::execute(QStringLiteral("oiiotool"),
                                {QStringLiteral("--pattern"), QStringLiteral("constant:color=0.2,0.4,0.6"),
                                 QStringLiteral("64x32"), QStringLiteral("3"), QStringLiteral("-d"),
                                 QStringLiteral("uint16"), QStringLiteral("-o"), still}),
              0);
    QString const raw = rawClip(QStringLiteral("card"));

    struct Case
    {
        QString path;
        bool opens;
    };
    for (Case const& c : {Case{still, false}, Case{raw, true}}) {
        SCOPED_TRACE(c.path.toStdString());
        WiredWindow w;
        w.start();
        BinBrowser* const bin = w->getBrowserView()->getBinBrowserWidget()->getActiveBin();
        ASSERT_NE(bin, nullptr);
        ZarnTovaProjectPtr const project = w->getBrowserView()->getBinBrowserWidget()->getActiveProject();
        ASSERT_TRUE(project);
        ASSERT_FALSE(project->isModified());
        QModelIndex const shownRoot = bin->getSortModel()->mapFromSource(bin->getRootIndex());
        int const listed = bin->getSortModel()->rowCount(shownRoot);
        int const held = bin->getModel()->rowCount(bin->getRootIndex());

        ModalScript script;
        script.chooseFile(c.path);
        if (!c.opens)
            script.answer(QStringLiteral("Open Clip Error"), QStringLiteral("OK"));
        w.menu()->openClipAction->trigger();
        EXPECT_TRUE(script.done());
        if (c.opens) {
            EXPECT_EQ(bin->getSortModel()->rowCount(shownRoot), listed + 1);
            EXPECT_TRUE(project->isModified());
        } else {
            ASSERT_EQ(script.seen().size(), 1u);
            EXPECT_EQ(
                script.seen()[0].text,
                QStringLiteral("\"frame.tif\" is not a K7Q clip. Stills open from the file browser or with "
                               "Open Folder."));
            EXPECT_EQ(bin->getModel()->rowCount(bin->getRootIndex()), held);
            EXPECT_FALSE(project->isModified());
        }
    }
}

} // namespace

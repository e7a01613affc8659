// New Sequence in the assembled window, as a user makes one: Ctrl+N, then a clip dragged from the bin onto
// the first video track of the timeline that opens.
#include "MainWindowFixture.h"

#include "clip/ClipMimeData.h"
#include "clip/kinds/K7QClip.h"
#include "clip/kinds/LazyClip.h"
#include "support/K7QFixture.h"
#include "support/ModalScript.h"
#include "time/TimeCode.h"
#include "timeline/SequenceClip.h"
#include "timeline/Slug.h"
#include "timeline/TimeLine_Core.h"
#include "timeline/Track.h"
#include "ui/bins/BinBrowser.h"
#include "ui/bins/BinBrowserToolBar.h"
#include "ui/bins/BinBrowserWidget.h"
#include "ui/bins/model/BinTreeModel.h"
#include "ui/bins/model/BinTreeSortModel.h"
#include "ui/browser/BrowserViewAggregate.h"
#include "ui/browser/MetadataField.h"
#include "ui/browser/MetadataPanel.h"
#include "ui/mainwindow/MainMenu.h"
#include "ui/project/ZarnTovaProject.h"
#include "ui/timeline/RulerItem.h"
#include "ui/timeline/TimelineTabWidget.h"
#include "ui/timeline/TimelineView.h"
#include "ui/timeline/TrackItem.h"
#include "ui/timeline/timeline_win.h"
#include "ui/widgets/DockPanel.h"
#include "ui/widgets/PanelLookCheck.h"
#include "ui/widgets/TovaElidedLabel.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTest>
#include <QUndoStack>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

namespace {

using namespace mainwindowtest;

class MainWindowNewSequenceTest : public MainWindowTest
{
};

// A clip dragged from the bin onto the first track of a sequence, near its first frame; whether the view took
// it.
bool dropOnVideoTrack(TimelineView* view, boost::shared_ptr<TOVA::Clip> const& clip)
{
    ClipMimeData data;
    data.setClips({boost::make_shared<TOVA::LazyClip>(clip, 0)});
    TrackItem* const video = view->getTrackItems().front();
    // Below the insert zone of the track's top third.
    QPoint const where =
        view->mapFromScene(video->mapToScene(QPointF(2, video->boundingRect().center().y())));
    QWidget* const target = view->viewport();
    QDragEnterEvent enter(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return false;
    QDragMoveEvent move(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &move);
    QDropEvent drop(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    QCoreApplication::processEvents();
    return true;
}

// The view of a sequence in the timeline window, when it has one.
TimelineView* viewOf(timeline_win* timeline, boost::shared_ptr<TIMELINE::TimeLine_Core> const& sequence)
{
    for (TimelineView* view : timeline->findChildren<TimelineView*>())
        if (view->getTimeLine() == sequence)
            return view;
    return nullptr;
}

// On a first start, with the bottom dock folded and the bin hiding sequences as its defaults have it, Ctrl+N
// shows what it made: the timeline panel unfolds on the new sequence's tab and the bin lists the sequence.
TEST_F(MainWindowNewSequenceTest, OnAFirstStartCtrlNShowsTheNewSequenceInTheTimelineAndTheBin)
{
    WiredWindow w;
    ASSERT_TRUE(w.startShownActive());
    TovaMainWindow& window = *w.window;
    ASSERT_TRUE(window.bottomDock()->isCollapsed());
    BinBrowser* const bin = window.getBrowserView()->getBinBrowserWidget()->getActiveBin();
    ASSERT_NE(bin, nullptr);
    QModelIndex const shownRoot = bin->getSortModel()->mapFromSource(bin->getRootIndex());
    int const listedBefore = bin->getSortModel()->rowCount(shownRoot);

    QTest::keySequence(&window, QKeySequence(QStringLiteral("Ctrl+N")));
    QCoreApplication::processEvents();
    timeline_win* const timeline = Access::timelineWindow(window);
    ASSERT_NE(timeline, nullptr);
    EXPECT_FALSE(window.bottomDock()->isCollapsed());
    ASSERT_TRUE(QTest::qWaitFor([&] { return timeline->isVisible() && timeline->height() > 50; }, 60000))
        << "visible " << timeline->isVisible() << ", height " << timeline->height();
    TimelineView* shown = nullptr;
    for (TimelineView* view : timeline->findChildren<TimelineView*>())
        if (view->isVisible() && view->getTimeLine() == timeline->getTimeLine())
            shown = view;
    ASSERT_NE(shown, nullptr);
    EXPECT_GT(shown->width(), 100);

    // Its tab is the current one, named after it, and wholly inside what the panel shows of its tab column.
    TimelineTabWidget* const tabs = timeline->tabWidget();
    int tab = -1;
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->widget(i)->isAncestorOf(shown))
            tab = i;
    ASSERT_GE(tab, 0);
    EXPECT_EQ(tabs->currentIndex(), tab);
    QAbstractButton* const button = tabs->tabButtons().at(tab);
    EXPECT_TRUE(button->isVisible());
    EXPECT_TRUE(button->isChecked());
    EXPECT_EQ(button->text(), timeline->getTimeLine()->getName());
    EXPECT_TRUE(textFits(button));
    QRect const own(button->mapTo(&window, QPoint(0, 0)), button->size());
    QRect const seen = panellook::shownRect(button, &window);
    EXPECT_FALSE(own.isEmpty());
    EXPECT_EQ(seen, own) << "tab at " << own.x() << ", " << own.y() << " " << own.width() << " x "
                         << own.height() << ", shown " << seen.x() << ", " << seen.y() << " " << seen.width()
                         << " x " << seen.height();

    // The bin lists the sequence it now holds (with the project's first one, listed too from now on).
    int const listedAfter = bin->getSortModel()->rowCount(shownRoot);
    ASSERT_GT(listedAfter, listedBefore);
    bool listed = false;
    for (int row = 0; row < listedAfter; ++row) {
        QModelIndex const source =
            bin->getSortModel()->mapToSource(bin->getSortModel()->index(row, 0, shownRoot));
        if (auto const sequence = bin->getModel()->getSequenceItem(source))
            listed = listed || sequence->getSequence() == timeline->getTimeLine();
    }
    EXPECT_TRUE(listed);

    // And its status text, below the rows, counts it.
    QRegularExpression const counted(QStringLiteral("^(\\d+) items?$|^\\d+ of (\\d+) selected$"));
    QLabel* status = nullptr;
    auto const countShown = [&] {
        for (QLabel* label :
             window.getBrowserView()->getBinBrowserWidget()->getToolBar()->findChildren<QLabel*>()) {
            // A count cut short in a narrow toolbar is whole in its tip.
            auto* const elided = qobject_cast<TovaElidedLabel*>(label);
            QRegularExpressionMatch const match = counted.match(elided ? elided->fullText() : label->text());
            if (label->isVisible() && match.hasMatch()) {
                status = label;
                return match.captured(1).isEmpty() ? match.captured(2).toInt() : match.captured(1).toInt();
            }
        }
        return -1;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return countShown() == listedAfter; }, 60000))
        << (status ? status->text().toStdString() : std::string("no count shown")) << " for " << listedAfter;
}

// A first start's project holds one empty sequence that neither the bin nor the folded timeline shows. One
// Ctrl+N gives one sequence in both; the next gives a second, which alone Undo takes back, and the modified
// mark follows what the user made.
TEST_F(MainWindowNewSequenceTest, EachCtrlNOnAFirstStartShowsOneMoreSequenceAndUndoTakesBackOnlyThat)
{
    WiredWindow w;
    ASSERT_TRUE(w.startShownActive());
    TovaMainWindow& window = *w.window;
    BinBrowser* const bin = window.getBrowserView()->getBinBrowserWidget()->getActiveBin();
    ASSERT_NE(bin, nullptr);
    ZarnTovaProjectPtr const project = bin->getProject();
    ASSERT_TRUE(project);
    timeline_win* const timeline = Access::timelineWindow(window);
    ASSERT_NE(timeline, nullptr);
    BinTreeSortModel* const sorted = bin->getSortModel();
    QModelIndex const shownRoot = sorted->mapFromSource(bin->getRootIndex());
    auto const listedSequences = [&] {
        QStringList names;
        for (int row = 0; row < sorted->rowCount(shownRoot); ++row) {
            QModelIndex const source = sorted->mapToSource(sorted->index(row, 0, shownRoot));
            if (auto const sequence = bin->getModel()->getSequenceItem(source))
                names << sequence->getSequence()->getName();
        }
        return names;
    };
    auto const tabNames = [&] {
        QStringList names;
        for (QAbstractButton* button : timeline->tabWidget()->tabButtons())
            names << button->text();
        return names;
    };
    auto const marked = [&] {
        return bin->getModel()->index(0, 0).data(Qt::DisplayRole).toString().endsWith(QStringLiteral(" *"));
    };
    ASSERT_TRUE(listedSequences().isEmpty());
    ASSERT_FALSE(marked());

    struct Step
    {
        char const* keys;
        QStringList listed;
        QString current;
        bool modified;
    };
    Step const steps[] = {
        {"Ctrl+N", {"Sequence 01"}, "Sequence 01", false},
        {"Ctrl+N", {"Sequence 01", "Sequence 02"}, "Sequence 02", true},
        {"Ctrl+Z", {"Sequence 01"}, "Sequence 01", false},
    };
    for (Step const& step : steps) {
        SCOPED_TRACE(step.keys + (" to " + step.listed.join(", ")).toStdString());
        QTest::keySequence(&window, QKeySequence(QString::fromLatin1(step.keys)));
        QCoreApplication::processEvents();
        EXPECT_EQ(listedSequences(), step.listed);
        EXPECT_EQ(tabNames(), step.listed);
        ASSERT_TRUE(timeline->getTimeLine());
        EXPECT_EQ(timeline->getTimeLine()->getName(), step.current);
        EXPECT_EQ(project->isModified(), step.modified);
        EXPECT_EQ(marked(), step.modified);
    }
}

// Sequences made and one of them edited, all of it undone and then redone: each Redo that brings a sequence
// back into the bin brings its tab back into the timeline, and the edit shows on it.
TEST_F(MainWindowNewSequenceTest, RedoBringsBackTheTimelineTabsOfTheSequencesItBringsBack)
{
    WiredWindow w;
    ASSERT_TRUE(w.startShownActive());
    TovaMainWindow& window = *w.window;
    BinBrowser* const bin = window.getBrowserView()->getBinBrowserWidget()->getActiveBin();
    ASSERT_NE(bin, nullptr);
    QUndoStack* const stack = bin->getProject()->getUndoStack();
    timeline_win* const timeline = Access::timelineWindow(window);
    ASSERT_NE(timeline, nullptr);
    auto const tabNames = [&] {
        QStringList names;
        for (QAbstractButton* button : timeline->tabWidget()->tabButtons())
            names << button->text();
        return names;
    };
    for (int press = 0; press < 4; ++press)
        QTest::keySequence(&window, QKeySequence(QStringLiteral("Ctrl+N")));
    QCoreApplication::processEvents();
    QStringList const made{"Sequence 01", "Sequence 02", "Sequence 03", "Sequence 04"};
    ASSERT_EQ(tabNames(), made);

    // A clip dropped on Sequence 03.
    BinTreeModel* const model = bin->getModel();
    boost::shared_ptr<TIMELINE::TimeLine_Core> edited;
    for (int row = 0; row < model->rowCount(bin->getRootIndex()); ++row)
        if (auto const sequence = model->getSequenceItem(model->index(row, 0, bin->getRootIndex())))
            if (sequence->getSequence()->getName() == QLatin1String("Sequence 03"))
                edited = sequence->getSequence();
    ASSERT_TRUE(edited);
    TimelineView* view = viewOf(timeline, edited);
    ASSERT_NE(view, nullptr);
    std::string const folder = dir.path() + "/clip";
    QDir().mkpath(QString::fromStdString(folder));
    auto const clip = boost::make_shared<TOVA::K7QClip>(
        QString::fromStdString(pellix::test::makeK7QClip(folder, pellix::test::tinySpec(), 6)));
    ASSERT_TRUE(clip->is_loaded());
    ASSERT_TRUE(dropOnVideoTrack(view, clip));
    auto const slugsOnVideo = [&] { return edited->getTracks().front()->getSlugs().size(); };
    ASSERT_EQ(slugsOnVideo(), 1);
    int const steps = stack->count();
    ASSERT_GE(steps, 4);

    for (int press = 0; press < 8; ++press)
        QTest::keySequence(&window, QKeySequence(QKeySequence::Undo));
    QCoreApplication::processEvents();
    ASSERT_EQ(stack->index(), 0);
    EXPECT_EQ(tabNames(), QStringList{"Sequence 01"});
    EXPECT_EQ(slugsOnVideo(), 0);

    for (int press = 0; press < 8; ++press)
        QTest::keySequence(&window, QKeySequence(QKeySequence::Redo));
    QCoreApplication::processEvents();
    ASSERT_EQ(stack->index(), steps);
    EXPECT_EQ(tabNames(), made);
    EXPECT_EQ(slugsOnVideo(), 1);
    // The edited sequence's tab shows its clip on the first track.
    view = viewOf(timeline, edited);
    ASSERT_NE(view, nullptr);
    ASSERT_FALSE(view->getTrackItems().isEmpty());
    EXPECT_EQ(view->getTrackItems().front()->slugItems().size(), 1);
}

TEST_F(MainWindowNewSequenceTest, ANewSequenceOpensWithTheDefaultTracksAndTakesADroppedClip)
{
    WiredWindow w;
    w.start();
    TovaMainWindow& window = *w.window;
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // The bottom panel, where the timeline sits, starts folded: the user opens it.
    window.toggleAllPanels();
    window.toggleAllPanels();
    QCoreApplication::processEvents();
    BinBrowser* const bin = window.getBrowserView()->getBinBrowserWidget()->getActiveBin();
    ASSERT_NE(bin, nullptr);
    BinTreeModel* const model = bin->getModel();
    QModelIndex const root = bin->getRootIndex();
    int const before = model->rowCount(root);

    // The first press shows the project's own empty sequence; the second makes one.
    QTest::keySequence(&window, QKeySequence(QStringLiteral("Ctrl+N")));
    QTest::keySequence(&window, QKeySequence(QStringLiteral("Ctrl+N")));
    ASSERT_EQ(model->rowCount(root), before + 1);
    QModelIndex const row = model->index(before, 0, root);
    boost::shared_ptr<TOVA::SequenceClip> const made = model->getSequenceItem(row);
    ASSERT_TRUE(made && made->getSequence());

    // The bin hides sequences unless its Show menu lists them: the new one opens in the timeline window.
    QCoreApplication::processEvents();
    timeline_win* const timeline = Access::timelineWindow(window);
    ASSERT_NE(timeline, nullptr);
    ASSERT_EQ(timeline->getTimeLine(), made->getSequence());
    TimelineView* sequenceView = nullptr;
    for (TimelineView* candidate : timeline->findChildren<TimelineView*>())
        if (candidate->getTimeLine() == made->getSequence())
            sequenceView = candidate;
    ASSERT_NE(sequenceView, nullptr);
    ASSERT_TRUE(sequenceView->isVisible());

    // One video track, then four audio tracks, each with its row in the window.
    std::vector<TIMELINE::Track_Type> types;
    for (TIMELINE::TrackPtr const& track : made->getSequence()->getTracks())
        types.push_back(track->trackType());
    std::vector<TIMELINE::Track_Type> const expected{TIMELINE::TrackVideo, TIMELINE::TrackAudio,
                                                     TIMELINE::TrackAudio, TIMELINE::TrackAudio,
                                                     TIMELINE::TrackAudio};
    EXPECT_EQ(types, expected);
    ASSERT_EQ(sequenceView->getTrackItems().size(), int(expected.size()));

    // A clip from the bin dragged onto the video track lands there.
    std::string const folder = dir.path() + "/clip";
    QDir().mkpath(QString::fromStdString(folder));
    auto const clip = boost::make_shared<TOVA::K7QClip>(
        QString::fromStdString(pellix::test::makeK7QClip(folder, pellix::test::tinySpec(), 6)));
    ASSERT_TRUE(clip->is_loaded());
    ASSERT_TRUE(dropOnVideoTrack(sequenceView, clip));

    QList<TIMELINE::TrackPtr> const tracks = made->getSequence()->getTracks();
    ASSERT_EQ(tracks.size(), int(expected.size()));
    std::vector<unsigned long> lengths;
    for (TIMELINE::SlugPtr const& slug : tracks.front()->getSlugs())
        if (slug->getClip() && slug->getClip()->path() == clip->path())
            lengths.push_back(slug->Duration());
    EXPECT_EQ(lengths, std::vector<unsigned long>{6});

    // The ruler, which counted at 30 fps while the sequence had no clip, counts at the clip's 24 with no
    // zoom step: each tick's time code is its frame's at 24 fps.
    RulerItem* const ruler = sequenceView->ruler();
    ASSERT_NE(ruler, nullptr);
    auto const counts = [&](float rate) {
        boost::shared_ptr<RulerItem::RenderData> const data = ruler->currentRenderData();
        if (!data || data->labels.empty() || data->labels.back().frame < 30)
            return false;
        for (RulerItem::Label const& label : data->labels) {
            TimeCode code;
            code.setFromFrameNum(rate, std::int32_t(label.frame));
            if (label.text != code.toString())
                return false;
        }
        return true;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return counts(24.0f); }, 60000))
        << "counts at 30 fps: " << counts(30.0f);
}

// Until a sequence has a clip on it, the bin's Resolution column and the metadata panel's Resolution row
// show nothing for it, while the rest of its values show.
TEST_F(MainWindowNewSequenceTest, ANewSequenceShowsNoResolutionUntilItHasOne)
{
    WiredWindow w;
    ASSERT_TRUE(w.startShownActive());
    TovaMainWindow& window = *w.window;
    BinBrowser* const bin = window.getBrowserView()->getBinBrowserWidget()->getActiveBin();
    ASSERT_NE(bin, nullptr);
    BinTreeModel* const model = bin->getModel();
    QModelIndex const root = bin->getRootIndex();
    int const before = model->rowCount(root);
    QTest::keySequence(&window, QKeySequence(QStringLiteral("Ctrl+N")));
    QTest::keySequence(&window, QKeySequence(QStringLiteral("Ctrl+N")));
    ASSERT_EQ(model->rowCount(root), before + 1);

    // The bin's row, once its clip has loaded (its duration shows).
    auto const cell = [&](char const* column) {
        int const index = model->columnIndexByName(QString::fromLatin1(column));
        EXPECT_GE(index, 0) << column;
        return model->index(before, index, root).data(Qt::DisplayRole).toString();
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return !cell("Duration").isEmpty(); }, 60000));
    EXPECT_EQ(cell("Resolution"), QString());

    // The metadata panel, on its tab, shows what the viewer shows: the new sequence.
    bool opened = false;
    for (QTabBar* bar : window.findChildren<QTabBar*>())
        for (int i = 0; i < bar->count() && !opened; ++i)
            if (bar->isVisible() && bar->tabText(i) == QStringLiteral("Metadata")) {
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
                opened = bar->currentIndex() == i;
            }
    ASSERT_TRUE(opened);
    MetadataPanel* const panel = window.findChild<MetadataPanel*>();
    ASSERT_NE(panel, nullptr);
    auto const shown = [&](char const* name) {
        for (MetadataRow const& row : panel->rows())
            if (row.label->text() == QLatin1String(name))
                if (auto* const field = dynamic_cast<LabelField*>(row.field))
                    return field->editor()->text();
        ADD_FAILURE() << "no row " << name;
        return QString();
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown("Duration").isEmpty(); }, 60000));
    EXPECT_EQ(shown("Resolution"), QString());
}

// Ctrl+N lists the new sequence in the bin; after Save As, a quit and a reopen of the project in a new
// window, the bin lists it again: the filter comes back as the user left it.
TEST_F(MainWindowNewSequenceTest, ASequenceTheBinListedIsListedAgainAfterTheProjectIsReopened)
{
    QString const file = QString::fromStdString(dir.file("edit.plx"));
    auto const listed = [](BinBrowser* bin) {
        BinTreeSortModel* const sorted = bin->getSortModel();
        QModelIndex const shownRoot = sorted->mapFromSource(bin->getRootIndex());
        int sequences = 0;
        for (int row = 0; row < sorted->rowCount(shownRoot); ++row)
            if (bin->getModel()->getSequenceItem(sorted->mapToSource(sorted->index(row, 0, shownRoot))))
                ++sequences;
        return sequences;
    };
    {
        WiredWindow w;
        w.start();
        TovaMainWindow& window = *w.window;
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        QTest::keySequence(&window, QKeySequence(QStringLiteral("Ctrl+N")));
        QCoreApplication::processEvents();
        BinBrowser* const bin = window.getBrowserView()->getBinBrowserWidget()->getActiveBin();
        ASSERT_NE(bin, nullptr);
        ASSERT_EQ(listed(bin), 1);
        pellix::test::ModalScript script;
        script.chooseFile(file);
        w.menu()->saveProjectAsAction->trigger();
        ASSERT_TRUE(script.done());
        ASSERT_TRUE(QFileInfo::exists(file));
        window.close();
        // The quit: what the application does when its last window goes.
        QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit");
    }
    WiredWindow w;
    w.start();
    TovaMainWindow& window = *w.window;
    window.show();
    {
        pellix::test::ModalScript script;
        script.chooseFile(file);
        w.menu()->openProjectAction->trigger();
        ASSERT_TRUE(script.done());
    }
    BinBrowserWidget* const panel = window.getBrowserView()->getBinBrowserWidget();
    ASSERT_TRUE(panel->getActiveProject());
    ASSERT_EQ(panel->getActiveProject()->getPath(), file);
    BinBrowser* const bin = panel->getActiveBin();
    ASSERT_NE(bin, nullptr);
    EXPECT_EQ(listed(bin), 1);
    EXPECT_EQ(panel->getToolBar()->showButton()->text(), QStringLiteral("Show"));
}

} // namespace

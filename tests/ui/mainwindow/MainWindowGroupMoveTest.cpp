// Two cuts taken in from edit lists and edited in the assembled window by the roads that move slugs. In the
// first, each event a clip's picture and its two channels of sound: a gap closed by Delete and by the
// Timeline menu, the nudge keys on the picture and on each sound, against a neighbour, a gap beside a locked
// track. In the second, J and L cuts (sound that starts before its picture or runs on past it) grouped by
// the user: ripple trims of either edge by key and by mouse, a roll, and the cuts of the split button, an
// Alt-drag, a bin drop and the toolbar's slug inserting, and an overwrite. Each gesture moves the whole
// group, or nothing and the status panel says why; each undoes and redoes. Ctrl+S, the lists written from the
// File menu read back, a fresh process opens the project and renders both cuts with their sound: every pip
// sounds where its clip's sound plays in step with its picture.
#include "ListImportSteps.h"
#include "MainWindowBinCopy.h"
#include "MainWindowClips.h"
#include "TimelineViewGestures.h"

#include "core/ScopedLoggerState.h"
#include "core/StatusPanelModel.h"
#include "export/jobs/BatchListModel.h"
#include "support/ChildRun.h"
#include "support/K7QFixture.h"
#include "support/ModalScript.h"
#include "support/QtPrinters.h"
#include "support/SyncedSoundRecords.h"
#include "timeline/SequenceClip.h"
#include "timeline/Slug.h"
#include "timeline/SlugGroup.h"
#include "timeline/TimeLine_Core.h"
#include "timeline/TimelineTestSupport.h"
#include "timeline/Track.h"
#include "ui/bins/BinBrowser.h"
#include "ui/bins/BinBrowserWidget.h"
#include "ui/bins/model/BinTreeModel.h"
#include "ui/bins/model/BinTreeSortModel.h"
#include "ui/browser/BrowserViewAggregate.h"
#include "ui/export/batch/BatchListToolWidget.h"
#include "ui/export/panel/ExportViewAggregate.h"
#include "ui/project/ZarnTovaProject.h"
#include "ui/project/ZarnTovaProjectManager.h"
#include "ui/timeline/DraggableSlugButton.h"
#include "ui/timeline/RulerItem.h"
#include "ui/timeline/SizerItem.h"
#include "ui/timeline/TimelineControlView.h"
#include "ui/timeline/TimelineMasterView.h"
#include "ui/timeline/TimelineSlugMimeData.h"
#include "ui/timeline/TimelineTabWidget.h"
#include "ui/timeline/TimelineToolbar.h"
#include "ui/timeline/TimelineView.h"
#include "ui/timeline/TrackControlItem.h"
#include "ui/timeline/TrackItem.h"
#include "ui/timeline/timeline_win.h"
#include "ui/widgets/CheckableImageButtonItem.h"

#include <QAbstractButton>
#include <QDirIterator>
#include <QDomDocument>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QRegularExpression>
#include <QUndoStack>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <set>

namespace {

using namespace mainwindowtest;
using pellix::test::ModalScript;

char const* const kGroupChild = "PELLIX_GROUP_MOVE_CHILD";
char const* const kGroupProject = "PELLIX_GROUP_MOVE_PROJECT";
char const* const kGroupSpans = "PELLIX_GROUP_MOVE_SPANS";
char const* const kGroupOut = "PELLIX_GROUP_MOVE_OUT";
char const* const kGroupName = "PELLIX_GROUP_MOVE_NAME";
char const* const kCutsName = "PELLIX_GROUP_MOVE_CUTS_NAME";
char const* const kCutsSpans = "PELLIX_GROUP_MOVE_CUTS_SPANS";
char const* const kCutsOut = "PELLIX_GROUP_MOVE_CUTS_OUT";
char const* const kGroupGroups = "PELLIX_GROUP_MOVE_GROUPS";
char const* const kCutsGroups = "PELLIX_GROUP_MOVE_CUTS_GROUPS";

// The frames that the slugs of track `index` of a groupSpansOf text cover, in order.
std::vector<long> coveredFrames(QString const& spans, int index)
{
    std::vector<long> frames;
    QString const track = spans.split(QLatin1Char('|')).value(index).section(QLatin1Char(':'), 1);
    for (QString const& span : track.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        for (long f = span.section(QLatin1Char('-'), 0, 0).toLong();
             f < span.section(QLatin1Char('-'), 1).toLong(); ++f)
            frames.push_back(f);
    std::sort(frames.begin(), frames.end());
    return frames;
}

// The first movie below `folder`, read back: its streams' kinds and the frames of its picture, and its
// first sound stream written to `wav`.
struct Rendered
{
    QJsonObject video;
    QJsonObject audio;
};
Rendered readBack(QString const& folder, QString const& wav)
{
    Rendered rendered;
    QDirIterator movies(folder, {QStringLiteral("*.mov")}, QDir::Files, QDirIterator::Subdirectories);
    EXPECT_TRUE(movies.hasNext()) << folder.toStdString();
    if (!movies.hasNext())
        return rendered;
    QString const movie = movies.next();
    QJsonArray const streams =
        QJsonDocument::fromJson(pellix::test::runTool(QStringLiteral("ffprobe"),
                                                      {"-v", "error", "-show_streams", "-of", "json", movie}))
            .object()
            .value("streams")
            .toArray();
    for (QJsonValue const& stream : streams) {
        QString const kind = stream.toObject().value("codec_type").toString();
        (kind == QLatin1String("video") ? rendered.video : rendered.audio) = stream.toObject();
    }
    pellix::test::runTool(QStringLiteral("ffmpeg"),
                          {"-v", "error", "-y", "-i", movie, "-map", "0:a:0", "-c:a", "pcm_s16le", wav});
    return rendered;
}

// Every track's slugs as "V:0-25 27-52|A:…", in start order.
QString groupSpansOf(TIMELINE::TimeLine_Core const& sequence)
{
    QStringList tracks;
    for (TIMELINE::TrackPtr const& track : sequence.getTracks()) {
        QStringList slugs;
        for (TIMELINE::SlugPtr const& slug : track->getSortedSlugs())
            slugs << QStringLiteral("%1-%2").arg(slug->Start()).arg(slug->End());
        tracks << QString(track->trackType() == TIMELINE::TrackAudio ? 'A' : 'V') + QLatin1Char(':') +
                      slugs.join(QLatin1Char(' '));
    }
    return tracks.join(QLatin1Char('|'));
}

// The same with each slug's first clip frame, which an undo must give back too.
QString groupLayoutOf(TIMELINE::TimeLine_Core const& sequence)
{
    QStringList tracks;
    for (TIMELINE::TrackPtr const& track : sequence.getTracks()) {
        QStringList slugs;
        for (TIMELINE::SlugPtr const& slug : track->getSortedSlugs())
            slugs << QStringLiteral("%1-%2@%3").arg(slug->Start()).arg(slug->End()).arg(slug->ClipStart());
        tracks << slugs.join(QLatin1Char(' '));
    }
    return tracks.join(QLatin1Char('|'));
}

class MainWindowGroupMoveTest : public MainWindowClipsTest
{
protected:
    static boost::shared_ptr<TIMELINE::TimeLine_Core> shownSequence(WiredWindow& w)
    {
        timeline_win* const timeline = Access::timelineWindow(*w.window);
        return timeline ? timeline->getTimeLine() : nullptr;
    }
    QUndoStack* stack() const { return w->window->getProjectManager()->getActiveProject()->getUndoStack(); }
    QPoint at(int track, long frame) const
    {
        TrackItem* const band = view->getTrackItems().at(track);
        QPointF const scene = band->mapToScene(QPointF(band->mapToView(frame), band->height() / 2));
        view->ensureVisible(QRectF(scene, QSizeF(1, 1)), 0, 0);
        return view->mapFromScene(scene);
    }
    void key(int key, int times = 1)
    {
        for (int i = 0; i < times; ++i) {
            QWidget* const focused = QApplication::focusWidget();
            ASSERT_NE(focused, nullptr);
            QTest::keyClick(focused, Qt::Key(key));
        }
    }
    void toggleLock(int track)
    {
        TimelineControlView* const controls =
            Access::timelineWindow(*w->window)->currentView()->getControlView();
        TrackControlItem* const header = controls->trackItems().at(track);
        controls->ensureVisible(header->lockButton()->sceneBoundingRect(), 0, 0);
        QTest::mouseClick(controls->viewport(), Qt::LeftButton, Qt::NoModifier,
                          controls->mapFromScene(header->lockButton()->sceneBoundingRect().center()));
    }
    // What the status panel told of the edits since the last call (the panel also shows what other parts
    // of the window warn of).
    QStringList toldSince()
    {
        QCoreApplication::processEvents();
        StatusPanelModel* const model = StatusPanelModel::instance();
        QStringList lines;
        for (int i = m_told; i < model->lineCount(); ++i) {
            QString const line = model->textAt(i).trimmed();
            for (char const* edit :
                 {"The gap ", "The selection ", "Nothing is deleted", "Nothing is rippled"})
                if (line.startsWith(QLatin1String(edit)))
                    lines << line;
        }
        m_told = model->lineCount();
        return lines;
    }
    // The sequence's row chosen in the bin, then File > Export (shallow) > `action` into `path`; the text of
    // the note shown after, if any, which is closed.
    void exportList(QAction* action, QString const& path, QString* note = nullptr)
    {
        BinBrowserWidget* const bins = w->window->getBrowserView()->getBinBrowserWidget();
        BinBrowser* const bin = bins->getActiveBin();
        BinTreeModel* const model = bins->getActiveProject()->getModel();
        bin->getSelectionModel()->clearSelection();
        for (int row = 0; row < model->rowCount(bin->getRootIndex()); ++row) {
            QModelIndex const index = model->index(row, 0, bin->getRootIndex());
            auto const item = model->getItemPtr(index);
            if (item && item->isSequenceClip())
                bin->getSelectionModel()->select(bin->getSortModel()->mapFromSource(index),
                                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        ModalScript script;
        script.chooseFile(path);
        if (note != nullptr)
            script.then([note](QWidget* shown) {
                *note = pellix::test::dialogText(shown);
                shown->close();
                return true;
            });
        action->trigger();
        ASSERT_TRUE(script.done());
    }

    // A click on the timeline's tab that shows `sequence`; `view` is then its view.
    void showTab(boost::shared_ptr<TIMELINE::TimeLine_Core> const& sequence)
    {
        timeline_win* const timeline = Access::timelineWindow(*w->window);
        for (QAbstractButton* tab : timeline->tabWidget()->tabButtons()) {
            if (timeline->getTimeLine() == sequence)
                break;
            QTest::mouseClick(tab, Qt::LeftButton, Qt::NoModifier, tab->rect().center());
        }
        ASSERT_EQ(timeline->getTimeLine(), sequence);
        view = timeline->currentView()->getView();
    }
    // The view units `frames` make along a track, either way.
    double along(long frames) const
    {
        TrackItem const* const band = view->getTrackItems().front();
        return frames < 0 ? -band->mapToView(-frames) : band->mapToView(frames);
    }
    QGraphicsItem* handleOf(TIMELINE::SlugPtr const& slug, bool right) const
    {
        SlugItem* const item = slugItemOf(*view, slug);
        return (right ? item->rightSizer() : item->leftSizer())->hotspot();
    }
    // A click on the slug's edge handle, which takes the keys then.
    void clickHandle(TIMELINE::SlugPtr const& slug, bool right)
    {
        QGraphicsItem* const hotspot = handleOf(slug, right);
        view->ensureVisible(hotspot->sceneBoundingRect(), 80, 0);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                          view->mapFromScene(hotspot->sceneBoundingRect().center()));
        ASSERT_TRUE(hotspot->hasFocus());
    }
    // The slug's edge handle pressed, carried `frames` along its track and let go, by the window's pointer.
    void dragHandle(TIMELINE::SlugPtr const& slug, bool right, long frames)
    {
        QGraphicsItem* const hotspot = handleOf(slug, right);
        view->ensureVisible(hotspot->sceneBoundingRect(), 80, 0);
        QWidget* const top = view->window();
        QPoint const at =
            view->viewport()->mapTo(top, view->mapFromScene(hotspot->sceneBoundingRect().center()));
        QPoint const by(int(along(frames)), 0);
        QWindow* const handle = top->windowHandle();
        QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, at);
        ASSERT_EQ(view->scene()->mouseGrabberItem(), hotspot);
        QTest::mouseMove(handle, at + by / 2);
        QTest::mouseMove(handle, at + by);
        QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, at + by);
    }
    // The drag events the view receives while the pointer carries `data` to `scene` and lets go there.
    void dropAt(QMimeData const* data, QPointF const& scene, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        view->ensureVisible(QRectF(scene, QSizeF(1, 1)), 80, 0);
        QPoint const to = view->mapFromScene(scene);
        QWidget* const target = view->viewport();
        QDragEnterEvent enter(to, Qt::MoveAction | Qt::CopyAction, data, Qt::LeftButton, modifiers);
        QCoreApplication::sendEvent(target, &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDragMoveEvent move(to, Qt::MoveAction | Qt::CopyAction, data, Qt::LeftButton, modifiers);
        QCoreApplication::sendEvent(target, &move);
        QDropEvent drop(to, Qt::MoveAction | Qt::CopyAction, data, Qt::LeftButton, modifiers);
        QCoreApplication::sendEvent(target, &drop);
        QCoreApplication::processEvents();
    }
    // Over `frame` of the band of `track`, at `height` of it: its top third inserts.
    QPointF overBand(int track, long frame, double height) const
    {
        TrackItem* const band = view->getTrackItems().at(track);
        return QPointF(band->mapToScene(QPointF(along(frame), 0)).x(),
                       band->sceneBoundingRect().top() + band->sceneBoundingRect().height() * height);
    }
    // A press on the slug, the drag its item starts (with the selection, as the item hands it to the
    // toolkit's drag) carried `frames` along its track, and the drop there below the insert zone; with Alt
    // held, an insert.
    void dragSlug(TIMELINE::SlugPtr const& slug, long frames,
                  Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        SlugItem* const item = slugItemOf(*view, slug);
        QPoint const from = slugCentre(*view, item);
        QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, from);
        TrackItem* band = nullptr;
        for (TrackItem* each : view->getTrackItems())
            if (each->slugItems().contains(item))
                band = each;
        ASSERT_NE(band, nullptr);
        std::unique_ptr<TimelineSlugMimeData> const data(band->makeSlugDragData(item));
        QPointF const scene(item->sceneBoundingRect().center().x() + along(frames),
                            band->sceneBoundingRect().top() + band->sceneBoundingRect().height() * 0.75);
        ASSERT_NO_FATAL_FAILURE(dropAt(data.get(), scene, modifiers));
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->mapFromScene(scene));
    }

    WiredWindow* w = nullptr;
    TimelineView* view = nullptr;
    int m_told = 0;
};

} // namespace

// The child's half of the case below: the saved project opened from disk and rendered with its sound.
TEST_F(MainWindowGroupMoveTest, ChildOpensTheCutAndRendersIt)
{
    if (!std::getenv(kGroupChild))
        GTEST_SKIP() << "run by the case below";
    WiredWindow window;
    ASSERT_TRUE(window.startShownActive());
    {
        ModalScript script;
        script.chooseFile(QString::fromLocal8Bit(std::getenv(kGroupProject)));
        window.menu()->openProjectAction->trigger();
        ASSERT_TRUE(script.done());
    }
    ASSERT_TRUE(shownSequence(window));
    w = &window;
    // The bottom panel, where the timeline sits, starts folded: the user opens it.
    window.window->toggleAllPanels();
    window.window->toggleAllPanels();
    BatchListModel* const jobs = Access::exportView(*window.window)->getBatchMonitorWidget()->model();
    for (auto const& [name, spans, groups, out] :
         {std::tuple{kGroupName, kGroupSpans, kGroupGroups, kGroupOut},
          std::tuple{kCutsName, kCutsSpans, kCutsGroups, kCutsOut}}) {
        SCOPED_TRACE(std::getenv(name));
        // The project opens again with both its cuts in tabs.
        boost::shared_ptr<TIMELINE::TimeLine_Core> sequence;
        for (boost::shared_ptr<TIMELINE::TimeLine_Core> const& open :
             Access::timelineWindow(*window.window)->getSequences())
            if (open && open->getName() == QString::fromUtf8(std::getenv(name)))
                sequence = open;
        ASSERT_TRUE(sequence);
        ASSERT_NO_FATAL_FAILURE(showTab(sequence));
        EXPECT_EQ(groupSpansOf(*sequence).toStdString(), std::getenv(spans));
        EXPECT_EQ(pellix::test::groupsOf(sequence->getTracks()).toStdString(), std::getenv(groups));
        int const row = exportShownSequence(window, QString::fromLocal8Bit(std::getenv(out)));
        EXPECT_EQ(jobs->data(jobs->index(row, 7)).toString(), QStringLiteral("Finished"))
            << jobs->getBatchJobDescription(row).toStdString();
    }
}

// Two events from a list at 25 fps, C001 at 0-25 and C002 at 50-75, each on V1, A1 and A2; C002's sound
// holds the pip of its second 02:00:11:00 fifteen frames in. A second list at 25 fps cuts five clips, whose
// sound holds a pip on each of their time code's seconds:
// - C004's picture at 0-10, its sound on A1 and A2 at 0-20 running on past it (an L cut);
// - C003's picture alone at 10-90, a cutaway;
// - C001's sound at 30-120 from its first frame, its picture at 90-120 from its frame 60 (a J cut);
// - C002's picture and sound at 125-155, one event;
// - C005's sound alone at 175-179.
// The user groups C004's picture with its sound, and C001's with its sound.
TEST_F(MainWindowGroupMoveTest, AGroupMovesAsOneByEveryRoadThroughItsListsAndItsRender)
{
    if (std::getenv(kGroupChild))
        GTEST_SKIP() << "the parent's case";
    ScopedLoggerState const logger;
    Logger::Instance().addSink(boost::shared_ptr<LogSink>(StatusPanelModel::instance(), [](void const*) {}));
    QString const card = folder(QStringLiteral("card"));
    QString shortClip;
    for (unsigned number : {1u, 2u, 3u, 4u, 5u}) {
        k7q::ClipSpec spec = pellix::test::tinySpec();
        spec.clip = number;
        spec.audio = true;
        spec.fpsNumerator = 25;
        spec.fpsDenominator = 1;
        spec.absTimecodeStart = std::int64_t(25) * 3600 * (number == 1 ? 10 : number);
        std::string const made = pellix::test::makeK7QClip(card.toStdString(), spec, number == 5 ? 20 : 300);
        if (number == 5)
            shortClip = QString::fromStdString(made);
    }
    QString const list = folder(QStringLiteral("lists")) + QStringLiteral("/two events.edl");
    {
        QFile file(list);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("TITLE: TWO EVENTS\nFCM: NON-DROP FRAME\n\n"
                   "001  A001C001 AA/V  C        10:00:00:10 10:00:01:10 01:00:00:00 01:00:01:00\n"
                   "* FROM CLIP NAME:  A001_C001_0101AB_001.K7Q\n\n"
                   "002  A001C002 AA/V  C        02:00:10:10 02:00:11:10 01:00:02:00 01:00:03:00\n"
                   "* FROM CLIP NAME:  A001_C002_0101AB_001.K7Q\n");
    }
    QString const cutsList = folder(QStringLiteral("lists")) + QStringLiteral("/j and l cuts.edl");
    {
        QFile file(cutsList);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("TITLE: J AND L CUTS\nFCM: NON-DROP FRAME\n\n"
                   "001  A001C004 V     C        04:00:00:00 04:00:00:10 01:00:00:00 01:00:00:10\n"
                   "* FROM CLIP NAME:  A001_C004_0101AB_001.K7Q\n\n"
                   "002  A001C004 AA    C        04:00:00:00 04:00:00:20 01:00:00:00 01:00:00:20\n"
                   "* FROM CLIP NAME:  A001_C004_0101AB_001.K7Q\n\n"
                   "003  A001C003 V     C        03:00:00:00 03:00:03:05 01:00:00:10 01:00:03:15\n"
                   "* FROM CLIP NAME:  A001_C003_0101AB_001.K7Q\n\n"
                   "004  A001C001 AA    C        10:00:00:00 10:00:03:15 01:00:01:05 01:00:04:20\n"
                   "* FROM CLIP NAME:  A001_C001_0101AB_001.K7Q\n\n"
                   "005  A001C001 V     C        10:00:02:10 10:00:03:15 01:00:03:15 01:00:04:20\n"
                   "* FROM CLIP NAME:  A001_C001_0101AB_001.K7Q\n\n"
                   "006  A001C002 AA/V  C        02:00:00:00 02:00:01:05 01:00:05:00 01:00:06:05\n"
                   "* FROM CLIP NAME:  A001_C002_0101AB_001.K7Q\n\n"
                   "007  A001C005 AA    C        05:00:00:00 05:00:00:04 01:00:07:00 01:00:07:04\n"
                   "* FROM CLIP NAME:  A001_C005_0101AB_001.K7Q\n");
    }
    QString const project = QString::fromStdString(dir.file("cut.plx"));
    QString const out = folder(QStringLiteral("out"));
    QString saved;
    QString savedCuts;
    QString groupsSaved;
    QString groupsSavedCuts;
    {
        WiredWindow window;
        w = &window;
        ASSERT_TRUE(window.startShownActive());
        TovaMainWindow& main = *window.window;
        // The bottom panel, where the timeline sits, starts folded: the user opens it.
        main.toggleAllPanels();
        main.toggleAllPanels();
        importWithCtrlI(window, list, card);
        boost::shared_ptr<TIMELINE::TimeLine_Core> const sequence = shownSequence(window);
        ASSERT_TRUE(sequence);
        ASSERT_EQ(groupSpansOf(*sequence), QStringLiteral("V:0-25 50-75|A:0-25 50-75|A:0-25 50-75"));
        timeline_win* const timeline = Access::timelineWindow(main);
        view = timeline->currentView()->getView();
        ASSERT_TRUE(view->isVisible());
        view->scaleTrackWidth(8.0);
        view->doZoomX();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                for (TrackItem* band : view->getTrackItems())
                    if (!band->slugItemsMade())
                        return false;
                return true;
            },
            60000));
        {
            ModalScript script;
            script.chooseFile(project);
            window.menu()->saveProjectAsAction->trigger();
            ASSERT_TRUE(script.done());
        }
        QApplication::setActiveWindow(&main);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
        QList<TIMELINE::TrackPtr> const tracks = sequence->getTracks();
        auto const c002 = [&](int track) { return tracks.at(track)->getSortedSlugs().at(1); };
        ASSERT_EQ(c002(0)->getSlugGroup()->getGroupSlugList().size(), 3) << "each event is one group";

        // The second list, in a tab of its own.
        importWithCtrlI(window, cutsList, card);
        QApplication::setActiveWindow(&main);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
        boost::shared_ptr<TIMELINE::TimeLine_Core> const cuts = shownSequence(window);
        ASSERT_TRUE(cuts && cuts != sequence);
        QString const cutsStart = QStringLiteral("V:0-10 10-90 90-120 125-155|A:0-20 30-120 125-155 175-179|"
                                                 "A:0-20 30-120 125-155 175-179");
        ASSERT_EQ(groupSpansOf(*cuts).toStdString(), cutsStart.toStdString());
        QList<TIMELINE::TrackPtr> const cutTracks = cuts->getTracks();
        auto const on = [&](int track, unsigned long frame) { return cutTracks.at(track)->findSlug(frame); };
        ASSERT_EQ(on(1, 175)->getSlugGroup(), on(2, 175)->getSlugGroup()) << "a sound event's channels";
        ASSERT_EQ(on(1, 175)->getSlugGroup()->getGroupSlugList().size(), 2);
        view = timeline->currentView()->getView();
        view->scaleTrackWidth(6.0);
        view->doZoomX();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                for (TrackItem* band : view->getTrackItems())
                    if (!band->slugItemsMade())
                        return false;
                return true;
            },
            60000));
        // C004's picture and C001's picture each grouped with its sound: a click, a Ctrl+click on the sound,
        // which brings its other channel, and Group... from the menu.
        for (unsigned long const frame : {5ul, 100ul}) {
            TIMELINE::SlugPtr const picture = on(0, frame), sound = on(1, frame);
            clickSlug(*view, picture);
            clickSlug(*view, sound, Qt::ControlModifier);
            ASSERT_NO_FATAL_FAILURE(chooseFromSlugMenu(*view, sound, QStringLiteral("Group...")));
            ASSERT_EQ(picture->getSlugGroup()->getGroupSlugList().size(), 3);
            ASSERT_EQ(on(2, frame)->getSlugGroup(), picture->getSlugGroup());
        }
        view->scene()->clearSelection();
        // The drops and handles land where the pointer lets go: S, where the clicks left the keyboard, turns
        // snapping to the slugs' edges off.
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        if (timeline->isSnappingEnabled())
            QTest::keyClick(QApplication::focusWidget(), 'S');
        ASSERT_FALSE(timeline->isSnappingEnabled());
        auto const useTool = [&](QString const& name) {
            for (QAction* action : window.menu()->timelineMenu->actions())
                if (action->text() == name) {
                    action->trigger();
                    return;
                }
            FAIL() << "the Timeline menu has no " << name.toStdString();
        };
        // A click on the ruler over `frame`, then on the toolbar's split button.
        auto const splitAt = [&](long frame) {
            QPointF const scene = view->ruler()->mapToScene(QPointF(along(frame), 9));
            view->ensureVisible(QRectF(scene, QSizeF(1, 1)), 80, 0);
            QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->mapFromScene(scene));
            auto* const toolbar = main.findChild<TimelineToolbar*>();
            ASSERT_NE(toolbar, nullptr);
            auto* const split = toolbar->findChild<QPushButton*>(QStringLiteral("splitButton"));
            ASSERT_NE(split, nullptr);
            QTest::mouseClick(split, Qt::LeftButton, Qt::NoModifier, split->rect().center());
        };
        // C005 as the bin holds it, dragged into V1's insert zone at `frame`.
        BinBrowserWidget* const bins = main.getBrowserView()->getBinBrowserWidget();
        bins->addClipsToActiveBin({boost::make_shared<TOVA::K7QClip>(shortClip)});
        auto const fromBin = [&](long frame) {
            BinTreeModel* const model = bins->getActiveProject()->getModel();
            BinBrowser* const bin = bins->getActiveBin();
            for (int row = 0; row < model->rowCount(bin->getRootIndex()); ++row) {
                QModelIndex const index = model->index(row, 0, bin->getRootIndex());
                auto const item = model->getItemPtr(index);
                if (item && !item->isSequenceClip() && item->getClip() &&
                    item->getClip()->path() == shortClip) {
                    std::unique_ptr<QMimeData> const data(model->mimeData({index}));
                    ASSERT_TRUE(data);
                    ASSERT_NO_FATAL_FAILURE(dropAt(data.get(), overBand(0, frame, 0.2)));
                    return;
                }
            }
            FAIL() << "C005 is not in the bin";
        };
        // The toolbar's new slug carried to V1 at `frame` and let go there with Alt held.
        auto const toolbarSlug = [&](long frame) {
            auto* const button = main.findChild<TimelineToolbar*>()->findChild<DraggableSlugButton*>();
            ASSERT_NE(button, nullptr);
            std::unique_ptr<QMimeData> const data(button->makeDragData());
            ASSERT_NO_FATAL_FAILURE(dropAt(data.get(), overBand(0, frame, 0.75), Qt::AltModifier));
        };
        ASSERT_NO_FATAL_FAILURE(showTab(sequence));

        struct Step
        {
            char const* name;
            std::function<void()> gesture;
            QString spans;
            int steps;
            QString told = {};
            std::function<void()> prepare = {};
            std::function<void()> after = {};
            // On the second list's cut, not the first's.
            bool onCuts = false;
            // Which slugs play together after it (as pellix::test::groupsOf writes them), where it cuts.
            QString groups = {};
        };
        auto const both = [](char const* audio) { return QString::fromLatin1(audio) + '|' + audio; };
        Step const steps[] = {
            {"Delete on V1's gap",
             [&] {
                 QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at(0, 37));
                 key(Qt::Key_Delete);
             },
             QStringLiteral("V:0-25 25-50|A:0-25 25-50|A:0-25 25-50"), 1},
            {"] three times on C002's picture",
             [&] {
                 clickSlug(*view, c002(0));
                 key(']', 3);
             },
             QStringLiteral("V:0-25 28-53|A:0-25 28-53|A:0-25 28-53"), 3},
            {"Timeline > Delete Slug(s) on A2's gap",
             [&] {
                 QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at(2, 26));
                 window.menu()->deleteSlugsAction->trigger();
             },
             QStringLiteral("V:0-25 25-50|A:0-25 25-50|A:0-25 25-50"), 1},
            {"[ on C002's first sound, C001 just before it",
             [&] {
                 clickSlug(*view, c002(1));
                 key('[');
             },
             QStringLiteral("V:0-25 25-50|A:0-25 25-50|A:0-25 25-50"), 1,
             QStringLiteral(
                 "The selection does not move: A001_C002_0101AB on V1 would run into A001_C001_0101AB "
                 "there.")},
            {"> twice on C002's second sound",
             [&] {
                 clickSlug(*view, c002(2));
                 key('>', 2);
             },
             QStringLiteral("V:0-25 27-52|A:0-25 27-52|A:0-25 27-52"), 2},
            {"Backspace on A1's gap, A2 locked",
             [&] {
                 QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at(1, 26));
                 key(Qt::Key_Backspace);
             },
             QStringLiteral("V:0-25 27-52|A:0-25 27-52|A:0-25 27-52"), 0,
             QStringLiteral("The gap is not closed: A001_C002_0101AB_ch2 on A2 moves with its group, and its "
                            "track is locked."),
             [&] { toggleLock(2); }, [&] { toggleLock(2); }},
            {"Timeline > Ripple, [ three times on C003's out handle: C001's sound goes with its picture",
             [&] {
                 useTool(QStringLiteral("Ripple"));
                 clickHandle(on(0, 50), true);
                 key('[', 3);
             },
             "V:0-10 10-87 87-117 122-152|" + both("A:0-20 27-117 122-152 172-176"),
             3,
             {},
             {},
             {},
             true},
            {"C003's out handle dragged 3 frames right",
             [&] { dragHandle(on(0, 50), true, 3); },
             cutsStart,
             1,
             {},
             {},
             {},
             true},
            {"] twice on C003's in handle: C004's sound goes with its picture",
             [&] {
                 clickHandle(on(0, 50), false);
                 key(']', 2);
             },
             "V:2-12 12-90 90-120 125-155|" + both("A:2-22 30-120 125-155 175-179"),
             2,
             {},
             {},
             {},
             true},
            {"C003's in handle dragged 2 frames left",
             [&] { dragHandle(on(0, 50), false, -2); },
             cutsStart,
             1,
             {},
             {},
             {},
             true},
            {"Timeline > Roll, ] on C003's out handle: C001's sound rolls with its picture",
             [&] {
                 useTool(QStringLiteral("Roll"));
                 clickHandle(on(0, 50), true);
                 key(']');
             },
             "V:0-10 10-91 91-120 125-155|" + both("A:0-20 31-120 125-155 175-179"),
             1,
             {},
             {},
             {},
             true},
            {"Timeline > Ripple, [ on C003's out handle, A2 locked",
             [&] {
                 useTool(QStringLiteral("Ripple"));
                 clickHandle(on(0, 50), true);
                 key('[');
             },
             "V:0-10 10-91 91-120 125-155|" + both("A:0-20 31-120 125-155 175-179"), 0,
             QStringLiteral(
                 "Nothing is rippled: A001_C001_0101AB_ch2 on A2 moves with its group, and its track "
                 "is locked."),
             [&] { toggleLock(2); },
             [&] {
                 toggleLock(2);
                 useTool(QStringLiteral("Select"));
             },
             true},
            {"the ruler clicked at 40 and the split button",
             [&] { splitAt(40); },
             "V:0-10 10-40 40-91 91-120 125-155|" + both("A:0-20 31-40 40-120 125-155 175-179"),
             1,
             {},
             {},
             {},
             true,
             "V:0-10a 10-40b 40-91c 91-120d 125-155e|" + both("A:0-20a 31-40f 40-120d 125-155e 175-179g")},
            {"C002 Alt-dragged to start at 50, an insert",
             [&] {
                 clickSlug(*view, on(0, 130));
                 dragSlug(on(0, 130), -75, Qt::AltModifier);
             },
             "V:0-10 10-40 40-50 50-80 80-121 121-150|" + both("A:0-20 31-40 40-50 50-80 80-150 205-209"),
             1,
             {},
             {},
             {},
             true,
             "V:0-10a 10-40b 40-50c 50-80d 80-121e 121-150f|" +
                 both("A:0-20a 31-40g 40-50h 50-80d 80-150f 205-209i")},
            {"C005 from the bin into V1's insert zone at 90",
             [&] { fromBin(90); },
             "V:0-10 10-40 40-50 50-80 80-90 90-110 110-141 141-170|" +
                 both("A:0-20 31-40 40-50 50-80 80-90 90-110 110-170 225-229"),
             1,
             {},
             {},
             {},
             true,
             "V:0-10a 10-40b 40-50c 50-80d 80-90e 90-110f 110-141g 141-170h|" +
                 both("A:0-20a 31-40i 40-50j 50-80d 80-90k 90-110f 110-170h 225-229l")},
            {"the toolbar's slug Alt-dragged to V1 at 120, an insert",
             [&] { toolbarSlug(120); },
             "V:0-10 10-40 40-50 50-80 80-90 90-110 110-120 120-207 207-228 228-257|" +
                 both("A:0-20 31-40 40-50 50-80 80-90 90-110 110-120 207-257 312-316"),
             1,
             {},
             {},
             {},
             true,
             "V:0-10a 10-40b 40-50c 50-80d 80-90e 90-110f 110-120g 120-207h 207-228i 228-257j|" +
                 both("A:0-20a 31-40k 40-50l 50-80d 80-90m 90-110f 110-120n 207-257j 312-316o")},
            {"C005's sound dragged over C001's sound before its picture, an overwrite",
             [&] {
                 clickSlug(*view, on(1, 313));
                 dragSlug(on(1, 313), -102);
             },
             "V:0-10 10-40 40-50 50-80 80-90 90-110 110-120 120-207 207-228 228-257|" +
                 both("A:0-20 31-40 40-50 50-80 80-90 90-110 110-120 207-210 210-214 214-257"),
             1,
             {},
             {},
             {},
             true,
             "V:0-10a 10-40b 40-50c 50-80d 80-90e 90-110f 110-120g 120-207h 207-228i 228-257j|" +
                 both("A:0-20a 31-40k 40-50l 50-80d 80-90m 90-110f 110-120n 207-210o 210-214p 214-257j")},
        };
        for (Step const& step : steps) {
            SCOPED_TRACE(step.name);
            boost::shared_ptr<TIMELINE::TimeLine_Core> const& edited = step.onCuts ? cuts : sequence;
            ASSERT_NO_FATAL_FAILURE(showTab(edited));
            if (step.prepare)
                step.prepare();
            toldSince();
            QString const before = groupLayoutOf(*edited);
            QString const groupsBefore = pellix::test::groupsOf(edited->getTracks());
            int const index = stack()->index();
            ASSERT_NO_FATAL_FAILURE(step.gesture());
            EXPECT_EQ(groupSpansOf(*edited).toStdString(), step.spans.toStdString());
            EXPECT_EQ(stack()->index(), index + step.steps);
            EXPECT_EQ(toldSince(), step.told.isEmpty() ? QStringList() : QStringList{step.told});
            QString const layout = groupLayoutOf(*edited);
            QString const groups = pellix::test::groupsOf(edited->getTracks());
            if (!step.groups.isEmpty()) {
                EXPECT_EQ(groups.toStdString(), step.groups.toStdString());
            }
            for (int i = 0; i < step.steps; ++i)
                stack()->undo();
            EXPECT_EQ(groupLayoutOf(*edited).toStdString(), before.toStdString());
            EXPECT_EQ(pellix::test::groupsOf(edited->getTracks()).toStdString(), groupsBefore.toStdString());
            for (int i = 0; i < step.steps; ++i)
                stack()->redo();
            EXPECT_EQ(groupLayoutOf(*edited).toStdString(), layout.toStdString());
            EXPECT_EQ(pellix::test::groupsOf(edited->getTracks()).toStdString(), groups.toStdString());
            if (step.after)
                step.after();
            view->scene()->clearSelection();
        }
        EXPECT_FALSE(tracks.at(2)->isLocked());
        EXPECT_FALSE(cutTracks.at(2)->isLocked());
        saved = groupSpansOf(*sequence);
        savedCuts = groupSpansOf(*cuts);
        groupsSaved = pellix::test::groupsOf(sequence->getTracks());
        groupsSavedCuts = pellix::test::groupsOf(cuts->getTracks());

        QApplication::setActiveWindow(&main);
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &main, Qt::Key_S,
                        Qt::ControlModifier);
        ASSERT_TRUE(QTest::qWaitFor([&] { return stack()->isClean(); }, 60000)) << "Ctrl+S saved nothing";

        // The lists the File menu writes: the EDL, of pictures only, says so and cuts C002 where it now
        // stands, its records from the imported list's record start; the FCP XML puts each event's picture
        // and both sounds at one record time.
        QString note;
        ASSERT_NO_FATAL_FAILURE(showTab(sequence));
        ASSERT_NO_FATAL_FAILURE(
            exportList(window.menu()->exportEdlAction, out + QStringLiteral("/cut.edl"), &note));
        EXPECT_TRUE(note.contains(QStringLiteral("its events are picture only"))) << note.toStdString();
        QString const edl =
            QString::fromUtf8(pellix::test::readFileBytes((out + QStringLiteral("/cut.edl")).toStdString()));
        QStringList records;
        for (QRegularExpressionMatchIterator it =
                 QRegularExpression(QStringLiteral("^\\d{3}\\s+(\\S+)\\s+V\\s+C\\s+\\S+ \\S+ (\\S+ \\S+)$"),
                                    QRegularExpression::MultilineOption)
                     .globalMatch(edl);
             it.hasNext();) {
            QRegularExpressionMatch const line = it.next();
            records << line.captured(1) + QLatin1Char(' ') + line.captured(2);
        }
        EXPECT_EQ(records, (QStringList{QStringLiteral("A001C001 01:00:00:00 01:00:01:00"),
                                        QStringLiteral("BL 01:00:01:00 01:00:01:02"),
                                        QStringLiteral("A001C002 01:00:01:02 01:00:02:02")}))
            << edl.toStdString();
        ASSERT_NO_FATAL_FAILURE(exportList(window.menu()->exportXmlAction, out + QStringLiteral("/cut")));
        QFile xml(out + QStringLiteral("/cut.xml"));
        ASSERT_TRUE(xml.open(QIODevice::ReadOnly));
        QDomDocument doc;
        ASSERT_TRUE(doc.setContent(&xml));
        // It holds both cuts, each a sequence of its name.
        auto const sequenceNamed = [&](QString const& name) {
            QDomNodeList const sequences = doc.elementsByTagName(QStringLiteral("sequence"));
            for (int i = 0; i < sequences.size(); ++i)
                if (sequences.at(i).toElement().firstChildElement(QStringLiteral("name")).text() == name)
                    return sequences.at(i).toElement();
            ADD_FAILURE() << "no sequence " << name.toStdString();
            return QDomElement();
        };
        std::set<QString> items;
        QDomNodeList const clipitems =
            sequenceNamed(QStringLiteral("TWO EVENTS")).elementsByTagName(QStringLiteral("clipitem"));
        for (int i = 0; i < clipitems.size(); ++i) {
            QDomElement const item = clipitems.at(i).toElement();
            items.insert(item.firstChildElement(QStringLiteral("start")).text() + QLatin1Char('-') +
                         item.firstChildElement(QStringLiteral("end")).text());
        }
        EXPECT_EQ(items, (std::set<QString>{QStringLiteral("0-25"), QStringLiteral("27-52")}));
        EXPECT_EQ(clipitems.size(), 6) << "a picture and two sounds an event";

        // The second cut: each item plays in step with those it links to, and C001's picture links to the
        // two sounds under it.
        QMap<QString, long> lead;
        QMap<QString, QString> place;
        QDomNodeList const cutItems =
            sequenceNamed(QStringLiteral("J AND L CUTS")).elementsByTagName(QStringLiteral("clipitem"));
        for (int i = 0; i < cutItems.size(); ++i) {
            QDomElement const item = cutItems.at(i).toElement();
            long const start = item.firstChildElement(QStringLiteral("start")).text().toLong();
            lead.insert(item.attribute(QStringLiteral("id")),
                        start - item.firstChildElement(QStringLiteral("in")).text().toLong());
            place.insert(
                item.attribute(QStringLiteral("id")),
                QStringLiteral("%1-%2").arg(start).arg(item.firstChildElement(QStringLiteral("end")).text()));
        }
        QStringList picture;
        for (int i = 0; i < cutItems.size(); ++i) {
            QDomElement const item = cutItems.at(i).toElement();
            QString const id = item.attribute(QStringLiteral("id"));
            QStringList linked;
            for (QDomElement link = item.firstChildElement(QStringLiteral("link")); !link.isNull();
                 link = link.nextSiblingElement(QStringLiteral("link"))) {
                QString const other = link.firstChildElement(QStringLiteral("linkclipref")).text();
                EXPECT_EQ(lead.value(other), lead.value(id))
                    << id.toStdString() << " and " << other.toStdString();
                linked << place.value(other);
            }
            if (place.value(id) == QLatin1String("228-257"))
                picture = linked;
        }
        picture.sort();
        EXPECT_EQ(picture, (QStringList{"214-257", "214-257", "228-257"}));
    }

    pellix::test::ChildRun const child = pellix::test::runCaseInFreshProcess(
        kGroupChild, QStringLiteral("MainWindowGroupMoveTest.ChildOpensTheCutAndRendersIt"),
        {{QString::fromLatin1(kGroupProject), project},
         {QString::fromLatin1(kGroupName), QStringLiteral("TWO EVENTS")},
         {QString::fromLatin1(kGroupSpans), saved},
         {QString::fromLatin1(kGroupGroups), groupsSaved},
         {QString::fromLatin1(kCutsGroups), groupsSavedCuts},
         {QString::fromLatin1(kGroupOut), out + QStringLiteral("/render")},
         {QString::fromLatin1(kCutsName), QStringLiteral("J AND L CUTS")},
         {QString::fromLatin1(kCutsSpans), savedCuts},
         {QString::fromLatin1(kCutsOut), out + QStringLiteral("/cuts render")}});
    ASSERT_TRUE(child.finished);
    EXPECT_EQ(child.exitCode, 0) << child.output.toStdString();
    ASSERT_TRUE(child.output.contains("[  PASSED  ] 1 test")) << child.output.toStdString();

    QString const wav = out + QStringLiteral("/sound.wav");
    Rendered const first = readBack(out + QStringLiteral("/render"), wav);
    QJsonObject const& video = first.video;
    QJsonObject const& audio = first.audio;
    EXPECT_EQ(video.value("codec_name").toString(), QStringLiteral("prores"));
    EXPECT_EQ(video.value("nb_frames").toString(), QStringLiteral("52"));
    ASSERT_EQ(audio.value("channels").toInt(), 2);
    std::vector<long> heard;
    for (long f = 0; f < 52; ++f)
        if (f < 25 || f >= 27)
            heard.push_back(f);
    EXPECT_EQ(pellix::test::soundFramesIn(wav, 25, 2), (std::vector<std::vector<long>>{heard, heard}));
    // C001's second 10:00:01:00 on record frame 15, C002's 02:00:11:00 on 27 + 15, where each picture shows
    // that second.
    EXPECT_EQ(pipFramesIn(wav, 25.0), (std::vector<long>{15, 42}));

    // The second cut: each channel sounds where its track has sound. Its pips: C004's first second on frame
    // 0; C002's, moved to 50, on 50 and 75; C001's second 10:00:01:00 on 85, in what the cuts left of its
    // sound before its picture; C005's from the bin on 90, its sound alone on 210; C001's 10:00:02:00 on 217,
    // before its picture still, and 10:00:03:00 on 242, where its picture shows that second.
    QString const cutsWav = out + QStringLiteral("/cuts sound.wav");
    Rendered const second = readBack(out + QStringLiteral("/cuts render"), cutsWav);
    EXPECT_EQ(second.video.value("nb_frames").toString(), QStringLiteral("257"));
    ASSERT_EQ(second.audio.value("channels").toInt(), 2);
    EXPECT_EQ(pellix::test::soundFramesIn(cutsWav, 25, 2),
              (std::vector<std::vector<long>>{coveredFrames(savedCuts, 1), coveredFrames(savedCuts, 2)}));
    EXPECT_EQ(pipFramesIn(cutsWav, 25.0), (std::vector<long>{0, 50, 75, 85, 90, 210, 217, 242}));
}

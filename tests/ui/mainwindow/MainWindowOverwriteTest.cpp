// Overwrites and an insert in the assembled window, as an editor makes them over slugs of a group whose
// members sit apart: a picture dragged onto the picture before it, a sound slug dragged onto a sound track,
// a clip dragged from the bin into the insert zone. Ctrl+S, then a fresh process opens the project and
// exports it; ffprobe and sox read the movie back.
#include "MainWindowBinCopy.h"
#include "MainWindowFixture.h"
#include "TimelineViewGestures.h"

#include "clip/ClipMimeData.h"
#include "clip/kinds/LazyClip.h"
#include "export/jobs/BatchListModel.h"
#include "support/ChildRun.h"
#include "support/ModalScript.h"
#include "support/SyncedSoundRecords.h"
#include "timeline/Slug.h"
#include "timeline/SlugGroup.h"
#include "timeline/TimeLine_Core.h"
#include "timeline/Track.h"
#include "ui/bins/BinBrowser.h"
#include "ui/bins/BinBrowserWidget.h"
#include "ui/bins/model/BinTreeModel.h"
#include "ui/browser/BrowserViewAggregate.h"
#include "ui/mainwindow/MainMenu.h"
#include "ui/project/ZarnTovaProject.h"
#include "ui/project/ZarnTovaProjectManager.h"
#include "ui/timeline/SlugItem.h"
#include "ui/timeline/TimelineControlView.h"
#include "ui/timeline/TimelineMasterView.h"
#include "ui/timeline/TimelineSlugMimeData.h"
#include "ui/timeline/TimelineView.h"
#include "ui/timeline/TrackControlItem.h"
#include "ui/timeline/TrackItem.h"
#include "ui/timeline/timeline_win.h"
#include "ui/widgets/CheckableImageButtonItem.h"

#include <QApplication>
#include <QDirIterator>
#include <QDomDocument>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QTest>
#include <QUndoStack>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace {

using namespace mainwindowtest;
using pellix::test::ModalScript;

char const* const kOverwriteChild = "PELLIX_OVERWRITE_CHILD";
char const* const kOverwriteProject = "PELLIX_OVERWRITE_PROJECT";
char const* const kOverwriteSpans = "PELLIX_OVERWRITE_SPANS";
char const* const kOverwriteLayout = "PELLIX_OVERWRITE_LAYOUT";
char const* const kOverwriteOut = "PELLIX_OVERWRITE_OUT";

// Frames of each clip.
constexpr unsigned long kClipFrames = 40;

// Every track's slugs as "V:0-20 20-60|A:…", in start order.
QString spansOf(TIMELINE::TimeLine_Core const& sequence)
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

// Every track's slugs as "V:0-20@0 20-60@5|A:…", each with the clip frame it starts on, in start order.
QString layoutOf(TIMELINE::TimeLine_Core const& sequence)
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

// The frames that the slugs of track `index` of a spansOf text cover, in order.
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

class MainWindowOverwriteTest : public MainWindowTest
{
protected:
    static boost::shared_ptr<TIMELINE::TimeLine_Core> shownSequence(WiredWindow& w)
    {
        timeline_win* const timeline = Access::timelineWindow(*w.window);
        return timeline ? timeline->getTimeLine() : nullptr;
    }
    SlugItem* itemOf(TIMELINE::SlugPtr const& slug) const { return slugItemOf(*view, slug); }
    TrackItem* bandOf(SlugItem* item) const
    {
        for (TrackItem* track : view->getTrackItems())
            if (track->slugItems().contains(item))
                return track;
        return nullptr;
    }
    QPoint centreOf(TIMELINE::SlugPtr const& slug) const { return slugCentre(*view, itemOf(slug)); }
    void click(TIMELINE::SlugPtr const& slug, Qt::KeyboardModifiers modifiers = {})
    {
        clickSlug(*view, slug, modifiers);
    }
    void fromMenu(TIMELINE::SlugPtr const& slug, QString const& text)
    {
        chooseFromSlugMenu(*view, slug, text);
    }
    // The drag events the view receives while the pointer carries `data` to `to` and lets go there.
    void dropAt(QMimeData const* data, QPoint const& to)
    {
        QWidget* const target = view->viewport();
        QDragEnterEvent enter(to, Qt::MoveAction | Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDragMoveEvent move(to, Qt::MoveAction | Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &move);
        QDropEvent drop(to, Qt::MoveAction | Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &drop);
        QCoreApplication::processEvents();
    }
    // A press on the slug, the drag its item starts (with its selection, as the item hands it to the
    // toolkit's drag) carried by `frames` and `tracks` bands, and the drop there. One undo step.
    void drag(TIMELINE::SlugPtr const& slug, long frames, int tracks = 0)
    {
        QPoint const from = centreOf(slug);
        QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, from);
        SlugItem* const item = itemOf(slug);
        TrackItem* const band = bandOf(item);
        ASSERT_NE(band, nullptr);
        std::unique_ptr<TimelineSlugMimeData> const data(band->makeSlugDragData(item));
        int const index = view->getTrackItems().indexOf(band) + tracks;
        ASSERT_TRUE(index >= 0 && index < view->getTrackItems().size());
        TrackItem* const onto = view->getTrackItems().at(index);
        // Below the insert zone of the band's top third: an overwrite.
        double const by = band->mapToView(std::labs(frames)) - band->mapToView(0);
        QPointF const scene(item->sceneBoundingRect().center().x() + (frames < 0 ? -by : by),
                            onto->sceneBoundingRect().top() + onto->sceneBoundingRect().height() * 0.75);
        int const steps = stack()->index();
        ASSERT_NO_FATAL_FAILURE(dropAt(data.get(), view->mapFromScene(scene)));
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->mapFromScene(scene));
        ASSERT_EQ(stack()->index(), steps + 1);
    }
    QUndoStack* stack() const { return w->window->getProjectManager()->getActiveProject()->getUndoStack(); }

    WiredWindow* w = nullptr;
    TimelineView* view = nullptr;
};

} // namespace

// The child's half of the case below: the saved project opened from disk and exported.
TEST_F(MainWindowOverwriteTest, ChildOpensTheEditAndExportsIt)
{
    if (!std::getenv(kOverwriteChild))
        GTEST_SKIP() << "run by the case below";
    WiredWindow window;
    w = &window;
    ASSERT_TRUE(window.startShownActive());
    {
        ModalScript script;
        script.chooseFile(QString::fromLocal8Bit(std::getenv(kOverwriteProject)));
        window.menu()->openProjectAction->trigger();
        ASSERT_TRUE(script.done());
    }
    boost::shared_ptr<TIMELINE::TimeLine_Core> const sequence = shownSequence(window);
    ASSERT_TRUE(sequence);
    EXPECT_EQ(spansOf(*sequence).toStdString(), std::getenv(kOverwriteSpans));
    EXPECT_EQ(layoutOf(*sequence).toStdString(), std::getenv(kOverwriteLayout));
    BatchListModel* const jobs = Access::exportView(*window.window)->getBatchMonitorWidget()->model();
    int const row = exportShownSequence(window, QString::fromLocal8Bit(std::getenv(kOverwriteOut)));
    EXPECT_EQ(jobs->data(jobs->index(row, 7)).toString(), QStringLiteral("Finished"))
        << jobs->getBatchJobDescription(row).toStdString();
}

// C001, C002 and C003, 40 frames each with two channels of sound, copied from the bin to the timeline; C001's
// picture is grouped again with C003's sound on A1 (a sound linked to another picture, as after a sync fix),
// their other slugs stand alone.
// - C002's picture, with its sound, dragged 4 frames left onto C001: C001's slugs end at 36; C003's grouped
//   sound, after the range, stays.
// - C003's A2 sound dragged onto A1, 4 frames before that grouped sound: the sound loses only its frames
//   inside the range.
// - C002 dragged from the bin into V1's insert zone at frame 20: every slug from there moves on 40 frames,
//   the grouped sound too.
// - What the insert left of C001's picture dragged into the middle of C002's: C002's slugs keep their frames
//   after it; C003's grouped sound, which the insert's cut left in the group of that piece, moves with it.
// Then, after the cut, pictures grouped again with their sound slid off them, as after a sync fix:
// - C004, 4 frames, dropped from the bin onto the last frames of C001's picture, whose sound runs on 10
//   frames past it: the sound keeps its frames after the range, showing the clip frames it showed.
// - C004's picture alone dragged onto the first frames of C002's picture, whose sound starts 10 frames
//   before it: the sound keeps its frames before the range, and what follows it stays grouped with the
//   picture.
// - C004's A1 sound dragged onto the last frames of that sound, whose picture runs on past it: the picture
//   keeps its frames after the range.
// - C004's picture dragged onto the last frames of C003's picture, whose sound runs on past it.
// - Shift+Backspace on a picture whose sound was slid 10 frames late and on its second channel: what
//   follows moves back by the whole span they covered, on every track.
// Each is one step that undoes exactly; Ctrl+S, then A2 locked and the sequence exported as FCP XML: every
// group's items link to each other, the locked track's among them. A fresh process opens the project with
// the same slugs and exports them: the movie has every frame, and each sound channel sounds where its track
// has sound.
TEST_F(MainWindowOverwriteTest, OverwritesAndAnInsertTakeOffOnlyWhatTheyCover)
{
    if (std::getenv(kOverwriteChild))
        GTEST_SKIP() << "the parent's case";
    QString const project = QString::fromStdString(dir.file("edit.plx"));
    QString const out = QString::fromStdString(dir.file("out"));
    QString saved;
    QString layout;
    {
        WiredWindow window;
        w = &window;
        ASSERT_TRUE(window.startShownActive());
        TovaMainWindow& main = *window.window;
        // The bottom panel, where the timeline sits, starts folded: the user opens it.
        main.toggleAllPanels();
        main.toggleAllPanels();
        QCoreApplication::processEvents();

        BinBrowserWidget* const bins = main.getBrowserView()->getBinBrowserWidget();
        QList<boost::shared_ptr<TOVA::Clip>> clips = soundClips(dir.path() + "/card", 3, kClipFrames);
        // C004, 4 frames long.
        clips +=
            soundClips(dir.path() + "/short", 1, 4, [](k7q::ClipSpec& spec, unsigned) { spec.clip = 4; });
        ASSERT_EQ(clips.size(), 4);
        bins->addClipsToActiveBin(clips);
        {
            ModalScript script;
            script.chooseFile(project);
            window.menu()->saveProjectAsAction->trigger();
            ASSERT_TRUE(script.done());
        }
        // The window manager gives the keyboard back to the window the dialog belonged to.
        QApplication::setActiveWindow(&main);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
        QTest::keySequence(&main, QKeySequence(QStringLiteral("Ctrl+N")));
        QCoreApplication::processEvents();
        timeline_win* const timeline = Access::timelineWindow(main);
        ASSERT_NE(timeline, nullptr);
        ASSERT_NO_FATAL_FAILURE(copyToTimeline(
            *bins, [&](TOVA::Clip const& clip) { return clip.path() != clips.at(3)->path(); }));
        // The clips' rows, for the drags from the bin below.
        BinTreeModel* const model = bins->getActiveProject()->getModel();
        BinBrowser* const bin = bins->getActiveBin();
        auto const rowOf = [&](boost::shared_ptr<TOVA::Clip> const& clip) {
            for (int row = 0; row < model->rowCount(bin->getRootIndex()); ++row) {
                QModelIndex const index = model->index(row, 0, bin->getRootIndex());
                auto const item = model->getItemPtr(index);
                if (item && item->getClip() && item->getClip()->path() == clip->path())
                    return index;
            }
            return QModelIndex();
        };
        QModelIndex const first = rowOf(clips.at(0)), second = rowOf(clips.at(1)), third = rowOf(clips.at(2)),
                          fourth = rowOf(clips.at(3));
        for (QModelIndex const& row : {first, second, third, fourth})
            ASSERT_TRUE(row.isValid());
        boost::shared_ptr<TIMELINE::TimeLine_Core> const sequence = timeline->getTimeLine();
        ASSERT_TRUE(sequence);
        for (TimelineView* candidate : timeline->findChildren<TimelineView*>())
            if (candidate->getTimeLine() == sequence)
                view = candidate;
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(view->isVisible());
        QList<TIMELINE::TrackPtr> const tracks = sequence->getTracks();
        // The new sequence's two empty sound tracks stay last.
        ASSERT_EQ(tracks.size(), 5) << spansOf(*sequence).toStdString();
        ASSERT_EQ(spansOf(*sequence),
                  QStringLiteral("V:0-40 40-80 80-120|A:0-40 40-80 80-120|A:0-40 40-80 80-120|A:|A:"));
        auto const at = [&](int track, int index) { return tracks.at(track)->getSortedSlugs().at(index); };
        TIMELINE::SlugPtr const c001 = at(0, 0), c001a1 = at(1, 0), c001a2 = at(2, 0);
        TIMELINE::SlugPtr const c002 = at(0, 1);
        TIMELINE::SlugPtr const c003 = at(0, 2), c003a1 = at(1, 2), c003a2 = at(2, 2);
        view->scaleTrackWidth(6.0);
        view->doZoomX();
        QCoreApplication::processEvents();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                for (TrackItem* band : view->getTrackItems())
                    if (!band->slugItemsMade())
                        return false;
                return true;
            },
            60000));
        // C001 and C003 ungrouped, then C001's picture grouped with C003's A1 sound.
        for (TIMELINE::SlugPtr const& slug : {c001, c003}) {
            click(slug);
            ASSERT_NO_FATAL_FAILURE(fromMenu(slug, QStringLiteral("Ungroup...")));
        }
        click(c001);
        click(c003a1, Qt::ControlModifier);
        ASSERT_NO_FATAL_FAILURE(fromMenu(c003a1, QStringLiteral("Group...")));
        ASSERT_EQ(c001->getSlugGroup()->getGroupSlugList(), (TIMELINE::SlugList{c001, c003a1}));
        // The drops land where the pointer lets go: S, where the clicks left the keyboard, turns snapping
        // to the slugs' edges off.
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        if (timeline->isSnappingEnabled())
            QTest::keyClick(QApplication::focusWidget(), 'S');
        ASSERT_FALSE(timeline->isSnappingEnabled());

        // A clip dragged from the bin and let go over V1 at `frame`, in the band's insert zone or below it.
        auto const dropFromBin = [&](QModelIndex const& row, long frame, bool insert) {
            std::unique_ptr<QMimeData> const data(model->mimeData({row}));
            ASSERT_TRUE(data);
            TrackItem* const v1 = view->getTrackItems().front();
            QPointF const scene(v1->mapToScene(QPointF(v1->mapToView(frame), 0)).x(),
                                v1->sceneBoundingRect().top() +
                                    v1->sceneBoundingRect().height() * (insert ? 0.2 : 0.75));
            int const before = stack()->index();
            ASSERT_NO_FATAL_FAILURE(dropAt(data.get(), view->mapFromScene(scene)));
            ASSERT_EQ(stack()->index(), before + 1);
        };
        auto const slugAt = [&](int track, unsigned long frame) { return tracks.at(track)->findSlug(frame); };
        auto const ungroup = [&](TIMELINE::SlugPtr const& slug) {
            click(slug);
            fromMenu(slug, QStringLiteral("Ungroup..."));
        };
        // The picture at `frame` ungrouped from its sound, which is slid `by` frames along A1 and grouped
        // with the picture again.
        auto const slideSound = [&](unsigned long frame, long by) {
            TIMELINE::SlugPtr const picture = slugAt(0, frame), sound = slugAt(1, frame);
            ASSERT_TRUE(picture && sound);
            ASSERT_NO_FATAL_FAILURE(ungroup(picture));
            ASSERT_NO_FATAL_FAILURE(drag(sound, by));
            click(picture);
            click(sound, Qt::ControlModifier);
            ASSERT_NO_FATAL_FAILURE(fromMenu(sound, QStringLiteral("Group...")));
            ASSERT_EQ(picture->getSlugGroup()->getGroupSlugList(), (TIMELINE::SlugList{picture, sound}));
        };
        // The clip frame the slug at `frame` of `track` starts on.
        auto const startsOn = [&](int track, unsigned long frame, unsigned long in) {
            TIMELINE::SlugPtr const slug = slugAt(track, frame);
            ASSERT_TRUE(slug) << "track " << track << " frame " << frame;
            EXPECT_EQ(slug->Start(), frame);
            EXPECT_EQ(slug->ClipStart(), in) << "track " << track << " frame " << frame;
        };
        // C004's slugs, once dropped.
        TIMELINE::SlugPtr c004, c004a1;

        struct Step
        {
            char const* name;
            std::function<void()> gesture;
            QString spans;
            // Gestures before the step, not undone with it.
            std::function<void()> prepare = {};
            std::function<void()> check = {};
        };
        QString const cut = QStringLiteral("V:0-20 20-60 76-84 84-100 100-116 120-160");
        QString const a1 = QStringLiteral("|A:0-20 20-60 60-76 76-84 100-116 116-156 180-184");
        QString const a2 = QStringLiteral("|A:0-20 20-60 60-76 76-84 100-116");
        Step const steps[] = {
            {"C002's picture 4 frames left onto C001", [&] { drag(c002, -4); },
             QStringLiteral("V:0-36 36-76 80-120|A:0-36 36-76 80-120|A:0-36 36-76 80-120|A:|A:")},
            {"C003's A2 sound onto A1, 4 frames before C001's grouped sound", [&] { drag(c003a2, -4, -1); },
             QStringLiteral("V:0-36 36-76 80-120|A:0-36 36-76 76-116 116-120|A:0-36 36-76|A:|A:")},
            {"C002 from the bin into V1's insert zone at frame 20", [&] { dropFromBin(second, 20, true); },
             QStringLiteral("V:0-20 20-60 60-76 76-116 120-160|A:0-20 20-60 60-76 76-116 116-156 156-160|"
                            "A:0-20 20-60 60-76 76-116|A:|A:")},
            {"the rest of C001's picture after the insert dragged into the middle of C002's",
             [&] { drag(tracks.at(0)->findSlug(60), 24); },
             QStringLiteral(
                 "V:0-20 20-60 76-84 84-100 100-116 120-160|"
                 "A:0-20 20-60 60-76 76-84 100-116 116-156 180-184|A:0-20 20-60 60-76 76-84 100-116|"
                 "A:|A:")},
            {"C001 from the bin onto V1 at 200", [&] { dropFromBin(first, 200, false); },
             cut + " 200-240" + a1 + " 200-240" + a2 + " 200-240|A:|A:"},
            {"C004 from the bin onto the last 4 frames of C001's picture, whose sound runs on past them",
             [&] { dropFromBin(fourth, 236, false); },
             cut + " 200-236 236-240" + a1 + " 210-236 236-240 240-250" + a2 + " 200-236 236-240|A:|A:",
             [&] { slideSound(200, 10); },
             [&] {
                 startsOn(1, 210, 0);
                 startsOn(1, 240, 30);
             }},
            {"C002 from the bin onto V1 at 280", [&] { dropFromBin(second, 280, false); },
             cut + " 200-236 236-240 280-320" + a1 + " 210-236 236-240 240-250 280-320" + a2 +
                 " 200-236 236-240 280-320|A:|A:"},
            {"C004's picture alone onto the first frames of C002's, whose sound starts 10 frames before it",
             [&] { drag(c004, 42); },
             cut + " 200-236 278-282 282-320" + a1 + " 210-236 236-240 240-250 270-278 282-310" + a2 +
                 " 200-236 236-240 280-320|A:|A:",
             [&] {
                 ASSERT_NO_FATAL_FAILURE(slideSound(280, -10));
                 c004 = slugAt(0, 236);
                 c004a1 = slugAt(1, 236);
                 ASSERT_TRUE(c004 && c004a1);
                 ASSERT_NO_FATAL_FAILURE(ungroup(c004));
             },
             [&] {
                 startsOn(1, 270, 0);
                 startsOn(1, 282, 12);
                 startsOn(0, 282, 2);
                 EXPECT_EQ(slugAt(0, 282)->getSlugGroup(), slugAt(1, 282)->getSlugGroup())
                     << "the picture and the sound after the range stay grouped";
             }},
            {"C004's A1 sound onto the last frames of C002's sound, whose picture runs on past them",
             [&] { drag(c004a1, 70); },
             cut + " 200-236 278-282 282-306 310-320" + a1 + " 210-236 240-250 270-278 282-306 306-310" + a2 +
                 " 200-236 236-240 280-320|A:|A:",
             {},
             [&] { startsOn(0, 310, 30); }},
            {"C003 from the bin onto V1 at 340", [&] { dropFromBin(third, 340, false); },
             cut + " 200-236 278-282 282-306 310-320 340-380" + a1 +
                 " 210-236 240-250 270-278 282-306 306-310 340-380" + a2 +
                 " 200-236 236-240 280-320 340-380|A:|A:"},
            {"C004's picture onto the last frames of C003's, whose sound runs on past them",
             [&] { drag(c004, 98); },
             cut + " 200-236 282-306 310-320 340-376 376-380" + a1 +
                 " 210-236 240-250 270-278 282-306 306-310 350-376 380-390" + a2 +
                 " 200-236 236-240 280-320 340-380|A:|A:",
             [&] { slideSound(340, 10); }, [&] { startsOn(1, 380, 30); }},
            {"C001 from the bin onto V1 at 400", [&] { dropFromBin(first, 400, false); },
             cut + " 200-236 282-306 310-320 340-376 376-380 400-440" + a1 +
                 " 210-236 240-250 270-278 282-306 306-310 350-376 380-390 400-440" + a2 +
                 " 200-236 236-240 280-320 340-380 400-440|A:|A:"},
            {"C002 from the bin onto V1 at 460", [&] { dropFromBin(second, 460, false); },
             cut + " 200-236 282-306 310-320 340-376 376-380 400-440 460-500" + a1 +
                 " 210-236 240-250 270-278 282-306 306-310 350-376 380-390 400-440 460-500" + a2 +
                 " 200-236 236-240 280-320 340-380 400-440 460-500|A:|A:"},
            {"Shift+Backspace on C001's picture, its sound 10 frames late, and its second channel",
             [&] {
                 click(slugAt(0, 400));
                 click(slugAt(2, 400), Qt::ControlModifier);
                 ASSERT_TRUE(slugAt(1, 410)->isSelected())
                     << "the grouped sound is selected with its picture";
                 int const before = stack()->index();
                 QTest::keyClick(view->viewport(), Qt::Key_Backspace, Qt::ShiftModifier);
                 ASSERT_EQ(stack()->index(), before + 1);
             },
             cut + " 200-236 282-306 310-320 340-376 376-380 410-450" + a1 +
                 " 210-236 240-250 270-278 282-306 306-310 350-376 380-390 410-450" + a2 +
                 " 200-236 236-240 280-320 340-380 410-450|A:|A:",
             [&] { slideSound(400, 10); }},
        };
        for (Step const& step : steps) {
            SCOPED_TRACE(step.name);
            if (step.prepare) {
                ASSERT_NO_FATAL_FAILURE(step.prepare());
            }
            QString const before = layoutOf(*sequence);
            ASSERT_NO_FATAL_FAILURE(step.gesture());
            EXPECT_EQ(spansOf(*sequence), step.spans);
            if (step.check)
                step.check();
            EXPECT_TRUE(c003a1->isOnTrack()) << "C003's grouped sound was taken off";
            stack()->undo();
            EXPECT_EQ(layoutOf(*sequence), before);
            stack()->redo();
            EXPECT_EQ(spansOf(*sequence), step.spans);
            if (step.check)
                step.check();
        }
        saved = spansOf(*sequence);
        layout = layoutOf(*sequence);

        QByteArray const was = pellix::test::runTool(QStringLiteral("sha1sum"), {project});
        QApplication::setActiveWindow(&main);
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &main, Qt::Key_S,
                        Qt::ControlModifier);
        ASSERT_TRUE(QTest::qWaitFor([&] { return stack()->isClean(); }, 60000)) << "Ctrl+S saved nothing";
        ASSERT_NE(pellix::test::runTool(QStringLiteral("sha1sum"), {project}), was);

        // A2 locked from its header, the sequence chosen in the bin, File > Export (shallow) > FCP XML:
        // each item of a group names every member, itself and the locked track's too, as its partners do.
        TimelineMasterView* const master = timeline->currentView();
        ASSERT_NE(master, nullptr);
        TimelineControlView* const controls = master->getControlView();
        TrackControlItem* header = nullptr;
        for (TrackControlItem* each : controls->trackItems())
            if (each->getTrack() == tracks.at(2))
                header = each;
        ASSERT_NE(header, nullptr);
        controls->ensureVisible(header->lockButton()->sceneBoundingRect(), 0, 0);
        QTest::mouseClick(controls->viewport(), Qt::LeftButton, Qt::NoModifier,
                          controls->mapFromScene(header->lockButton()->sceneBoundingRect().center()));
        ASSERT_TRUE(tracks.at(2)->isLocked());
        bin->getSelectionModel()->clearSelection();
        for (int row = 0; row < model->rowCount(bin->getRootIndex()); ++row) {
            QModelIndex const index = model->index(row, 0, bin->getRootIndex());
            auto const item = model->getItemPtr(index);
            if (item && item->isSequenceClip())
                bin->getSelectionModel()->select(bin->getSortModel()->mapFromSource(index),
                                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        {
            ModalScript script;
            script.chooseFile(QString::fromStdString(dir.file("links")));
            window.menu()->exportXmlAction->trigger();
            ASSERT_TRUE(script.done());
        }
        QFile xml(QString::fromStdString(dir.file("links.xml")));
        ASSERT_TRUE(xml.open(QIODevice::ReadOnly));
        QDomDocument doc;
        ASSERT_TRUE(doc.setContent(&xml));
        std::map<QString, QStringList> links;
        QDomNodeList const items = doc.elementsByTagName(QStringLiteral("clipitem"));
        for (int i = 0; i < items.size(); ++i) {
            QDomElement const item = items.at(i).toElement();
            QStringList& refs = links[item.attribute(QStringLiteral("id"))];
            for (QDomElement link = item.firstChildElement(QStringLiteral("link")); !link.isNull();
                 link = link.nextSiblingElement(QStringLiteral("link")))
                refs << link.firstChildElement(QStringLiteral("linkclipref")).text();
        }
        for (auto const& item : links) {
            SCOPED_TRACE(item.first.toStdString());
            if (item.second.isEmpty())
                continue;
            EXPECT_TRUE(item.second.contains(item.first)) << item.second.join(", ").toStdString();
            for (QString const& partner : item.second) {
                ASSERT_EQ(links.count(partner), 1u) << partner.toStdString();
                EXPECT_EQ(links.at(partner), item.second) << partner.toStdString();
            }
        }
        // C002's slugs from the insert, its second channel on the locked track.
        auto const idOf = [&](int track) {
            for (auto const& item : links)
                if (item.first.endsWith(QLatin1Char(' ') + slugAt(track, 20)->getId()))
                    return item.first;
            return QString();
        };
        ASSERT_FALSE(idOf(2).isEmpty());
        EXPECT_EQ(links[idOf(2)], (QStringList{idOf(0), idOf(1), idOf(2)}));
    }

    pellix::test::ChildRun const child = pellix::test::runCaseInFreshProcess(
        kOverwriteChild, QStringLiteral("MainWindowOverwriteTest.ChildOpensTheEditAndExportsIt"),
        {{QString::fromLatin1(kOverwriteProject), project},
         {QString::fromLatin1(kOverwriteSpans), saved},
         {QString::fromLatin1(kOverwriteLayout), layout},
         {QString::fromLatin1(kOverwriteOut), out}});
    ASSERT_TRUE(child.finished);
    EXPECT_EQ(child.exitCode, 0) << child.output.toStdString();
    ASSERT_TRUE(child.output.contains("[  PASSED  ] 1 test")) << child.output.toStdString();

    QDirIterator movies(out, {QStringLiteral("*.mov")}, QDir::Files, QDirIterator::Subdirectories);
    ASSERT_TRUE(movies.hasNext());
    QString const movie = movies.next();
    QJsonArray const streams =
        QJsonDocument::fromJson(pellix::test::runTool(QStringLiteral("ffprobe"),
                                                      {"-v", "error", "-show_streams", "-of", "json", movie}))
            .object()
            .value("streams")
            .toArray();
    QJsonObject video, audio;
    for (QJsonValue const& stream : streams) {
        QString const kind = stream.toObject().value("codec_type").toString();
        (kind == QLatin1String("video") ? video : audio) = stream.toObject();
    }
    EXPECT_EQ(video.value("nb_frames").toString(), QStringLiteral("450"));
    // A channel a track, the two empty ones silent.
    ASSERT_EQ(audio.value("channels").toInt(), 4);
    QString const wav = out + QStringLiteral("/sound.wav");
    pellix::test::runTool(QStringLiteral("ffmpeg"),
                          {"-v", "error", "-y", "-i", movie, "-map", "0:a:0", "-c:a", "pcm_s16le", wav});
    EXPECT_EQ(pellix::test::soundFramesIn(wav, 24, 4),
              (std::vector<std::vector<long>>{coveredFrames(saved, 1), coveredFrames(saved, 2), {}, {}}));
}

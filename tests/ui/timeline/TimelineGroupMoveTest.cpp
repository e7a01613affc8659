// Every road of the timeline window that moves a slug moves its whole group, or moves nothing and tells
// why: a gap closed by Delete, Backspace, the slug menu or Shift+Delete on each kind of track, the four
// nudge keys on a picture, a sound, an edge handle and on two groups, beside a locked track and beside a
// slug that stands in the way; ripple trims of either edge by key and by mouse, a roll, and the cuts of a
// split, an insert and an overwrite through groups whose members sit apart. Each driven by clicks and keys
// on the window, undone and redone.
#include "ui/timeline/timeline_win.h"

#include "core/LogSink.h"
#include "timeline/SlugGroup.h"
#include "timeline/SlugGroupManager.h"
#include "ui/timeline/DraggableSlugButton.h"
#include "ui/timeline/RulerItem.h"
#include "ui/timeline/ScrubberItem.h"
#include "ui/timeline/SizerItem.h"
#include "ui/timeline/TimelineControlView.h"
#include "ui/timeline/TimelineMasterView.h"
#include "ui/timeline/TimelineSlugMimeData.h"
#include "ui/timeline/TimelineToolbar.h"
#include "ui/timeline/TrackControlItem.h"
#include "ui/widgets/CheckableImageButtonItem.h"

#include "TimelineUiTestSupport.h"
#include "support/QtPrinters.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QStandardItemModel>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <mutex>

using TIMELINE::TrackAudio;
using TIMELINE::TrackVideo;

namespace {

// The warnings the status panel would show.
class WarningLines : public LogSink
{
public:
    void log(int level, char const* line, char const*) override
    {
        // Guards the lines, so that a message logged on another thread cannot collide with a
        // take() on the test's thread.
        std::lock_guard<std::mutex> const lock(m_mutex);
        if (level == 2)
            m_lines << QString::fromUtf8(line).trimmed();
    }
    void flush() override {}
    // Hands over the lines gathered so far and empties the store in one step, so each call returns
    // just what was logged since the last one.
    QStringList take()
    {
        std::lock_guard<std::mutex> const lock(m_mutex);
        return std::exchange(m_lines, QStringList());
    }

private:
    std::mutex m_mutex;
    QStringList m_lines;
};

// Every track's slugs as "V:0-25 50-75|A:…|A:…", in start order.
QString spansOf(TIMELINE::TimeLine_Core const& sequence)
{
    // Slugs are read in start order, so two tracks with equal spans give the same text however the
    // slugs were added. Ends are exclusive: a slug of frames 0 to 24 placed at 0 prints as 0-25.
    QStringList tracks;
    for (TIMELINE::TrackPtr const& track : sequence.getTracks()) {
        QStringList slugs;
        for (TIMELINE::SlugPtr const& slug : track->getSortedSlugs())
            slugs << QStringLiteral("%1-%2").arg(slug->Start()).arg(slug->End());
        tracks << QString(track->trackType() == TrackAudio ? 'A' : 'V') + QLatin1Char(':') +
                      slugs.join(QLatin1Char(' '));
    }
    return tracks.join(QLatin1Char('|'));
}

class TimelineGroupMoveTest : public TimelineEditTest
{
protected:
    // The member initialisers run before this body, so the sink already exists when it is
    // registered, and the window has been built too.
    TimelineGroupMoveTest() { Logger::Instance().addSink(warnings); }

    // C1 at 0-25 and C2 at 50-75 on V1, A1 and A2, each clip's three slugs one group, as a list brings
    // them in.
    void SetUp() override
    {
        build({TrackVideo, TrackAudio, TrackAudio});
        for (int clip = 0; clip < 2; ++clip) {
            TIMELINE::SlugList group;
            // Clip 0 lands at 0 and clip 1 at 50, each 25 frames long, which leaves the gap 25-50
            // on every track. The gap roads click in it and close it.
            for (TIMELINE::TrackPtr const& track : tracks)
                group << addSlug(track, clip * 50, 0, 24, QStringLiteral("C%1").arg(clip + 1));
            timeline->getSlugGroupManager()->addSlugGroup(group);
            clips.append(group);
        }
        window->openSequence(bins.index(0, 0), timeline, 2);
        window->resize(900, 300);
        window->show();
        QApplication::setActiveWindow(window.get());
        // Keys are sent to the focus widget, so the window has to be active before any road runs.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        // Taken after openSequence, because it belongs to the view showing the sequence just
        // opened.
        view = window->currentView()->getView();
        view->scaleTrackWidth(4.0);
        view->doZoomX();
        // With snapping on, a drag could be pulled to a nearby edge, and the rows expect exact
        // frames, such as 50 plus 5 giving 55.
        if (settings->snappingEnabled)
            window->setSnappingEnabled(false);
    }

    // Searches the bands anew on each call, so no test keeps an item across an edit. The result is
    // null when no band shows the slug, and the helpers below use it unchecked, so they need a
    // slug that is on a track.
    SlugItem* itemOf(TIMELINE::SlugPtr const& slug) const
    {
        for (TrackItem* track : view->getTrackItems())
            for (SlugItem* item : track->slugItems())
                if (item->getSlug() == slug)
                    return item;
        return nullptr;
    }
    // Gives the viewport point at half the band's height. The frame is cut to a whole number, so
    // 37.5 means 37, still well inside the gap 25-50.
    QPoint at(int track, double frame) const
    {
        TrackItem* const band = view->getTrackItems().at(track);
        return view->mapFromScene(
            band->mapToScene(QPointF(band->mapToView(long(frame)), band->height() / 2)));
    }
    void click(TIMELINE::SlugPtr const& slug, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers,
                          view->mapFromScene(itemOf(slug)->sceneBoundingRect().center()));
    }
    void clickGap(int track)
    {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at(track, 37.5));
        // A failed ASSERT leaves only this helper, so the gesture that called it would go on to
        // its key press. The loop at the end runs each gesture under ASSERT_NO_FATAL_FAILURE to
        // stop the test there.
        ASSERT_EQ(view->getTrackItems().at(track)->getSelectedTrackGaps().size(), 1);
    }
    void key(int key, Qt::KeyboardModifiers modifiers = {}, int times = 1)
    {
        // Each round is a press and release of its own, sent to whatever has the focus at that
        // moment. The roads expect one undo step for each of them.
        for (int i = 0; i < times; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
    }
    // A click on the track header's lock button.
    void toggleLock(int track)
    {
        TimelineControlView* const controls = window->currentView()->getControlView();
        TrackControlItem* const header = controls->trackItems().at(track);
        // Compared with the state after the click, which makes the helper fit for locking and
        // unlocking and catches a click that missed the button.
        bool const was = tracks.at(track)->isLocked();
        QTest::mouseClick(controls->viewport(), Qt::LeftButton, {},
                          controls->mapFromScene(header->lockButton()->sceneBoundingRect().center()));
        ASSERT_NE(tracks.at(track)->isLocked(), was);
    }
    // This is the plain toggle, so the track has to be unlocked beforehand. The cleanup after each
    // road sees to that.
    void lock(int track) { toggleLock(track); }
    // An ungrouped clip on `track` over the frames given.
    void standInTheWay(int track, unsigned long start, unsigned long end)
    {
        // The out frame is inclusive, hence the minus one: 30 to 40 gives frames 0 to 9 and prints
        // as 30-40. The name X is the one the refusal messages quote.
        addSlug(tracks.at(track), start, 0, long(end - start) - 1, QStringLiteral("X"));
    }
    // The view units `frames` make along a track, either way.
    static double along(TrackItem const* band, long frames)
    {
        // The distance is mapped as a positive number and the sign put back afterwards, so 3
        // frames left are exactly as long as 3 frames right.
        return frames < 0 ? -band->mapToView(-frames) : band->mapToView(frames);
    }
    // A press on the slug, the drag its item starts (with the selection, as the item hands it to the
    // toolkit's drag) carried `frames` along its track, and the drop there, below the insert zone; with Alt
    // held, an insert.
    void drag(TIMELINE::SlugPtr const& slug, long frames, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // No drag of the toolkit is started, since that would run an event loop of its own. The
        // helper makes the item's drag data itself and sends the enter, move and drop events to
        // the viewport by hand.
        SlugItem* const item = itemOf(slug);
        QPoint const from = view->mapFromScene(item->sceneBoundingRect().center());
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, from);
        TrackItem* band = nullptr;
        for (TrackItem* each : view->getTrackItems())
            if (each->slugItems().contains(item))
                band = each;
        ASSERT_NE(band, nullptr);
        // Owned here and kept until the function returns, because the three events below carry the
        // pointer without owning the data.
        std::unique_ptr<TimelineSlugMimeData> const data(band->makeSlugDragData(item));
        QPointF const scene(item->sceneBoundingRect().center().x() + along(band, frames),
                            band->sceneBoundingRect().top() + band->sceneBoundingRect().height() * 0.75);
        QPoint const to = view->mapFromScene(scene);
        QDragEnterEvent enter(to, Qt::MoveAction, data.get(), Qt::LeftButton, modifiers);
        QCoreApplication::sendEvent(view->viewport(), &enter);
        QDragMoveEvent move(to, Qt::MoveAction, data.get(), Qt::LeftButton, modifiers);
        QCoreApplication::sendEvent(view->viewport(), &move);
        // With Alt the drop makes room instead of overwriting. C1 dragged by 55 puts its picture
        // at 55-80 and its sounds at 55-90. The longest member is 35 frames, so everything from 55
        // on moves by 35: the cutaway's tail 55-60 goes to 90-95 and C2's picture 60-75 to 95-110.
        QDropEvent drop(to, Qt::MoveAction, data.get(), Qt::LeftButton, modifiers);
        QCoreApplication::sendEvent(view->viewport(), &drop);
        // Pairs with the press at the start, so that no button is still held when the next gesture
        // begins.
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, to);
    }
    // A press on an edge handle of the slug, the pointer carried `frames` along the track and let go, as
    // the window's own pointer makes it.
    void dragHandle(TIMELINE::SlugPtr const& slug, bool right, long frames)
    {
        SlugItem* const item = itemOf(slug);
        QGraphicsItem* const hotspot = (right ? item->rightSizer() : item->leftSizer())->hotspot();
        // The events below go to the native window, so the handle's centre is carried from the
        // scene to the viewport and from there to window coordinates.
        QPoint const at =
            view->viewport()->mapTo(window.get(), view->mapFromScene(hotspot->sceneBoundingRect().center()));
        QPoint const by(int(along(view->getTrackItems().front(), frames)), 0);
        QWindow* const handle = window->windowHandle();
        QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, at);
        // The handle must hold the mouse before the pointer moves, or the moves would reach
        // something else and the trim would not happen.
        ASSERT_EQ(view->scene()->mouseGrabberItem(), hotspot);
        // Goes by way of the halfway point, so the trim is updated during the drag and not just at
        // its end. A whole drag is still expected to be a single step.
        QTest::mouseMove(handle, at + by / 2);
        QTest::mouseMove(handle, at + by);
        QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, at + by);
    }
    // A click on the ruler over `frame`, then on the toolbar's split button.
    void splitAt(long frame)
    {
        TrackItem* const band = view->getTrackItems().front();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                          view->mapFromScene(view->ruler()->mapToScene(QPointF(band->mapToView(frame), 9))));
        // The split is made where the scrubber stands, so the ruler click must have landed on the
        // exact frame before the button is pressed.
        ASSERT_EQ(view->scrubber()->currentFrame(), static_cast<unsigned long>(frame));
        auto* const split = toolbar->findChild<QPushButton*>(QStringLiteral("splitButton"));
        ASSERT_NE(split, nullptr);
        QTest::mouseClick(split, Qt::LeftButton, Qt::NoModifier, split->rect().center());
    }
    // A sound file's slug Z of `length` frames on `track` at `start`, which a sound track takes in a drag.
    TIMELINE::SlugPtr soundAt(int track, unsigned long start, long length)
    {
        boost::shared_ptr<LabelledTestClip> const clip(new LabelledTestClip(1000, QStringLiteral("Z"), 4));
        clip->setInAndOut(0, length - 1);
        TIMELINE::SlugPtr const slug(new TIMELINE::Slug(clip, start, 0, 0));
        // Put on the track directly, so it adds no undo step. The cleanup recognises it as a slug
        // that is in neither clip and deletes it.
        tracks.at(track)->Add(TIMELINE::SlugList() << slug, nullptr);
        return slug;
    }
    // C1's sound runs on 10 frames past its picture, C2's picture starts 10 frames after its sound, and a
    // cutaway without sound fills V1 between them: V1 0-25, 25-60, 60-75; A1 and A2 0-35, 50-75.
    void cutAway()
    {
        // Both sounds grow from 25 to 35 frames while the picture stays at 25, which gives a group
        // whose members end at different places.
        for (int track : {1, 2}) {
            clips.at(0).at(track)->Trim(0, 34);
            clips.at(0).at(track)->boundsChanged();
        }
        // Cutting 10 frames from the picture's head and moving it 10 frames later, to 50 + 10 =
        // 60, keeps it in step with the sound that still starts at 50.
        clips.at(1).at(0)->Trim(10, 24);
        clips.at(1).at(0)->SetOffset(60);
        clips.at(1).at(0)->boundsChanged();
        // Comes last because 25-60 is free only once C2's picture has given up 50-60.
        addSlug(tracks.at(0), 25, 0, 34, QStringLiteral("X"));
    }
    // The toolbar's new slug dragged into the insert zone of `track` at `frame`.
    void insertSlug(int track, double frame)
    {
        DraggableSlugButton const button(QStringLiteral("application/tova-timeline/placeholder-slug"));
        std::unique_ptr<QMimeData> const data(button.makeDragData());
        TrackItem* const band = view->getTrackItems().at(track);
        // Height 3 lies in the insert zone at the top of the band, whereas drag() aims at three
        // quarters of the height to stay out of it. The new slug is 87 frames long in these roads:
        // dropped at 55 it fills 55-142, and what followed moves by 87, so 60-75 becomes 147-162.
        QPoint const to = view->mapFromScene(band->mapToScene(QPointF(band->mapToView(long(frame)), 3)));
        QDragEnterEvent enter(to, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &enter);
        QDragMoveEvent move(to, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &move);
        QDropEvent drop(to, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &drop);
    }
    void fromMenu(QString const& text, QPoint const& where)
    {
        std::unique_ptr<QMenu> const menu = view->makeContextMenu(view->mapToScene(where));
        for (QAction* action : menu->actions())
            if (action->text() == text) {
                // Triggering a disabled action does nothing, so without this check a greyed entry
                // would show up later as a puzzling difference in the spans.
                ASSERT_TRUE(action->isEnabled()) << text.toStdString();
                action->trigger();
                return;
            }
        FAIL() << "the menu has no " << text.toStdString();
    }

    boost::shared_ptr<WarningLines> warnings = boost::make_shared<WarningLines>();
    QStandardItemModel bins{1, 1};
    // Declared before the toolbar, which is made from it. Members are built in this order and
    // destroyed in reverse, so the window is there for as long as the toolbar is.
    std::unique_ptr<timeline_win> window{new timeline_win(settings, nullptr)};
    std::unique_ptr<TimelineToolbar> toolbar{window->createToolbar()};
    TimelineView* view = nullptr;
    // Indexed by clip and then by track: clips.at(1).at(2) is C2 on A2.
    QList<TIMELINE::SlugList> clips;
};

TEST_F(TimelineGroupMoveTest, EveryRoadMovesTheWholeGroupOrNothingAndSaysWhy)
{
    QString const start = QStringLiteral("V:0-25 50-75|A:0-25 50-75|A:0-25 50-75");
    // C2 has moved 25 frames left on all three tracks, the full length of the gap, whichever track
    // the gap was clicked on.
    QString const closed = QStringLiteral("V:0-25 25-50|A:0-25 25-50|A:0-25 25-50");
    // Looks the slug up when the gesture runs, so the rows of the table can name slugs by clip and
    // track.
    auto const c1 = [&](int track) { return clips.at(0).at(track); };
    auto const c2 = [&](int track) { return clips.at(1).at(track); };
    // The slugs a row adds beside the two clips.
    auto const added = [&](int track, QString const& name) {
        for (TIMELINE::SlugPtr const& slug : tracks.at(track)->getSortedSlugs())
            if (slug->getClip() && slug->getClip()->name() == name)
                return slug;
        // A null result means no road has put a slug of that name on the track. The search runs at
        // gesture time because such slugs do not exist until the row's prepare step has run.
        return TIMELINE::SlugPtr();
    };
    auto const cutaway = [&] { return added(0, QStringLiteral("X")); };
    auto const overSound = [&](int track) { return added(track, QStringLiteral("Z")); };
    auto const handle = [&](TIMELINE::SlugPtr const& slug, bool right) {
        // Clicking the handle gives it the focus, and that decides what a bracket key does: it
        // trims the edge then, while on the slug's body it nudges the whole slug.
        QGraphicsItem* const hotspot =
            (right ? itemOf(slug)->rightSizer() : itemOf(slug)->leftSizer())->hotspot();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->mapFromScene(hotspot->sceneBoundingRect().center()));
        ASSERT_TRUE(hotspot->hasFocus());
    };
    struct Road
    {
        char const* name;
        std::function<void()> gesture;
        // The tracks after it, with what stands in the way where it does.
        QString after;
        // Counts the steps the gesture leaves on the stack, not the moves that worked. A nudge
        // refused by a lock still leaves one, while a refused gap delete, drag or ripple leaves
        // none.
        int steps;
        // What the status panel tells, empty for nothing.
        QString told;
        std::function<void()> prepare = {};
        // Which slugs play together after it (as pellix::test::groupsOf writes them); empty where each
        // clip's slugs stay one group.
        QString groups = {};
    };
    // What cutAway() produces, and so what a ripple refused by a lock must leave untouched.
    QString const cut = QStringLiteral("V:0-25 25-60 60-75|A:0-35 50-75|A:0-35 50-75");
    // Under this tool, 3 frames taken off the cutaway's end make it 25-57. C2's picture follows
    // from 60 to 57, and its sounds go from 50 to 47 although they start before the trimmed edge.
    // Trimming the front by 2 works towards the other side: the cutaway becomes 27-60 and C1 moves
    // from 0 to 2.
    auto const ripple = [&] {
        cutAway();
        window->useTool(4);
    };
    // A refused row expects the spans it began with and one message naming the member that blocks
    // and its track. With X at 30-40 on A2, closing the gap would take C2 there to 25-50, across
    // X, so C2 stays on the other two tracks as well. A row can also be stopped halfway: with X at
    // 40-49, the first [ brings C2 to 49 and the second is refused.
    Road const roads[] = {
        {"Delete on the picture track's gap", [&] { clickGap(0), key(Qt::Key_Delete); }, closed, 1, {}},
        {"Backspace on the first sound track's gap",
         [&] { clickGap(1), key(Qt::Key_Backspace); },
         closed,
         1,
         {}},
        {"Delete Slug(s) from the menu on the second sound track's gap",
         [&] {
             // The gap is selected first and the menu then opened over that same spot.
             clickGap(2);
             fromMenu(QStringLiteral("Delete Slug(s)"), at(2, 37.5));
         },
         closed,
         1,
         {}},
        {"Shift+Delete on the picture track's gap",
         [&] { clickGap(0), key(Qt::Key_Delete, Qt::ShiftModifier); },
         closed,
         1,
         {}},
        {"Delete on the picture track's gap, a clip in the way on A2",
         [&] { clickGap(0), key(Qt::Key_Delete); }, "V:0-25 50-75|A:0-25 50-75|A:0-25 30-40 50-75", 0,
         "The gap is not closed: C2 on A2 moves with its group and would run into X there.",
         [&] { standInTheWay(2, 30, 40); }},
        {"Backspace on the first sound track's gap, A2 locked", [&] { clickGap(1), key(Qt::Key_Backspace); },
         start, 0, "The gap is not closed: C2 on A2 moves with its group, and its track is locked.",
         [&] { lock(2); }},
        {"Shift+Delete on the picture track's gap, A2 locked",
         [&] { clickGap(0), key(Qt::Key_Delete, Qt::ShiftModifier); }, start, 0,
         "Nothing is deleted: C2 on A2 moves with its group, and its track is locked.", [&] { lock(2); }},
        {"] three times on the clicked picture",
         [&] { click(c2(0)), key(']', {}, 3); },
         "V:0-25 53-78|A:0-25 53-78|A:0-25 53-78",
         3,
         {}},
        {"[ three times on a clicked sound",
         [&] { click(c2(1)), key('[', {}, 3); },
         "V:0-25 47-72|A:0-25 47-72|A:0-25 47-72",
         3,
         {}},
        {"> twice on the other clicked sound",
         [&] { click(c2(2)), key('>', {}, 2); },
         "V:0-25 52-77|A:0-25 52-77|A:0-25 52-77",
         2,
         {}},
        {"< twice on the clicked picture",
         [&] { click(c2(0)), key('<', {}, 2); },
         "V:0-25 48-73|A:0-25 48-73|A:0-25 48-73",
         2,
         {}},
        {"] on two groups selected",
         [&] { click(c1(0)), click(c2(2), Qt::ControlModifier), key(']'); },
         "V:1-26 51-76|A:1-26 51-76|A:1-26 51-76",
         1,
         {}},
        {"] on the clicked picture, A2 locked", [&] { click(c2(0)), key(']'); }, start, 1,
         "The selection does not move: C2 on A2 moves with its group, and its track is locked.",
         [&] { lock(2); }},
        {"] on the clicked picture, a clip just after its sound on A1", [&] { click(c2(0)), key(']'); },
         "V:0-25 50-75|A:0-25 50-75 75-80|A:0-25 50-75", 1,
         "The selection does not move: C2 on A1 would run into X there.", [&] { standInTheWay(1, 75, 80); }},
        {"[ on the clicked picture, a clip just before its sound on A2",
         [&] { click(c2(0)), key('[', {}, 2); }, "V:0-25 49-74|A:0-25 49-74|A:0-25 40-49 49-74", 2,
         "The selection does not move: C2 on A2 would run into X there.", [&] { standInTheWay(2, 40, 49); }},
        {"the picture dragged 5 frames right",
         [&] { drag(c2(0), 5); },
         "V:0-25 55-80|A:0-25 55-80|A:0-25 55-80",
         1,
         {}},
        {"the picture dragged 5 frames right, A2 locked", [&] { drag(c2(0), 5); }, start, 0,
         "Nothing moves: C2 on A2 moves with its group, and its track is locked.", [&] { lock(2); }},
        {"the toolbar's slug dropped into the picture track's insert zone at 30",
         [&] { insertSlug(0, 30); },
         "V:0-25 30-117 137-162|A:0-25 137-162|A:0-25 137-162",
         1,
         {}},
        {"the toolbar's slug dropped into the picture track's insert zone at 30, A2 locked",
         [&] { insertSlug(0, 30); }, start, 0,
         "Nothing is inserted: C2 on A2 moves with its group, and its track is locked.", [&] { lock(2); }},
        {"] on the picture's right edge handle",
         [&] { handle(c2(0), true), key(']'); },
         "V:0-25 50-76|A:0-25 50-76|A:0-25 50-76",
         1,
         {}},
        {"> on a sound's left edge handle",
         [&] { handle(c2(1), false), key('>'); },
         "V:0-25 51-75|A:0-25 51-75|A:0-25 51-75",
         1,
         {}},
        {"[ three times on the cutaway's out handle under Ripple: C2's sound goes with its picture",
         [&] { handle(cutaway(), true), key('[', {}, 3); },
         "V:0-25 25-57 57-72|A:0-35 47-72|A:0-35 47-72",
         3,
         {},
         ripple},
        {"the cutaway's out handle dragged 3 frames left under Ripple",
         [&] { dragHandle(cutaway(), true, -3); },
         "V:0-25 25-57 57-72|A:0-35 47-72|A:0-35 47-72",
         1,
         {},
         ripple},
        {"] twice on the cutaway's in handle under Ripple: C1's sound goes with its picture",
         [&] { handle(cutaway(), false), key(']', {}, 2); },
         "V:2-27 27-60 60-75|A:2-37 50-75|A:2-37 50-75",
         2,
         {},
         ripple},
        {"the cutaway's in handle dragged 2 frames right under Ripple",
         [&] { dragHandle(cutaway(), false, 2); },
         "V:2-27 27-60 60-75|A:2-37 50-75|A:2-37 50-75",
         1,
         {},
         ripple},
        {"[ on the cutaway's out handle under Ripple, A2 locked", [&] { handle(cutaway(), true), key('['); },
         cut, 0, "Nothing is rippled: C2 on A2 moves with its group, and its track is locked.",
         [&] { ripple(), lock(2); }},
        {"[ on a cutaway's out handle under Ripple, the picture after it grouped with a sound from frame 0",
         [&] { handle(cutaway(), true), key('['); },
         "V:0-10 10-25 50-75|A:0-25 50-75|A:0-25 50-75",
         0,
         {},
         [&] {
             // The picture now starts at 10 while its sounds still start at 0. Shortening X by one
             // frame would pull the whole group left and put the sounds at -1, so the row expects
             // no change, no step and, unlike the lock rows, no message.
             clips.at(0).at(0)->Trim(10, 24);
             clips.at(0).at(0)->SetOffset(10);
             clips.at(0).at(0)->boundsChanged();
             addSlug(tracks.at(0), 0, 0, 9, QStringLiteral("X"));
             window->useTool(4);
         }},
        {"] on the cutaway's out handle under Roll: C2's sound rolls with its picture",
         [&] { handle(cutaway(), true), key(']'); },
         "V:0-25 25-61 61-75|A:0-35 51-75|A:0-35 51-75",
         1,
         {},
         [&] { cutAway(), window->useTool(3); }},
        {"the ruler clicked at 55 and the split button: C2's picture stays with the sound under it",
         [&] { splitAt(55); },
         "V:0-25 25-55 55-60 60-75|A:0-35 50-55 55-75|A:0-35 50-55 55-75",
         1,
         {},
         [&] { cutAway(); },
         "V:0-25a 25-55b 55-60c 60-75d|A:0-35a 50-55e 55-75d|A:0-35a 50-55e 55-75d"},
        {"the toolbar's slug dropped into the picture track's insert zone at 55",
         [&] { insertSlug(0, 55); },
         "V:0-25 25-55 55-142 142-147 147-162|A:0-35 50-55 142-162|A:0-35 50-55 142-162",
         1,
         {},
         [&] { cutAway(); },
         "V:0-25a 25-55b 55-142c 142-147d 147-162e|A:0-35a 50-55f 142-162e|A:0-35a 50-55f 142-162e"},
        {"C1's picture Alt-dragged to 55, an insert",
         [&] { click(c1(0)), drag(c1(0), 55, Qt::AltModifier); },
         "V:25-55 55-80 90-95 95-110|A:50-55 55-90 90-110|A:50-55 55-90 90-110",
         1,
         {},
         [&] { cutAway(); },
         "V:25-55a 55-80b 90-95c 95-110d|A:50-55e 55-90b 90-110d|A:50-55e 55-90b 90-110d"},
        {"a sound dragged over C2's sound before its picture, an overwrite",
         [&] { drag(overSound(1), -28); },
         "V:0-25 25-60 60-75|A:0-35 50-52 52-56 56-75|A:0-35 50-52 52-56 56-75",
         1,
         {},
         [&] {
             cutAway();
             // The two sounds are grouped at 80-84 and dragged 28 frames left to 52-56. This cuts
             // C2's sound 50-75 into 50-52 and 56-75: the later part stays grouped with the
             // picture at 60-75, while the two heads form a group of their own.
             timeline->getSlugGroupManager()->addSlugGroup(TIMELINE::SlugList()
                                                           << soundAt(1, 80, 4) << soundAt(2, 80, 4));
         },
         "V:0-25a 25-60b 60-75c|A:0-35a 50-52d 52-56e 56-75c|A:0-35a 50-52d 52-56e 56-75c"},
    };
    for (Road const& road : roads) {
        SCOPED_TRACE(road.name);
        // Runs before the spans and groups are noted, so the undo is compared with the prepared
        // state and not with the two bare clips.
        if (road.prepare) {
            ASSERT_NO_FATAL_FAILURE(road.prepare());
        }
        QString const before = spansOf(*timeline);
        QString const groupsBefore = pellix::test::groupsOf(tracks);
        // Throws away anything logged by the preparation, so only the gesture's own messages are
        // compared.
        warnings->take();
        int const steps = stack.index();
        ASSERT_NO_FATAL_FAILURE(road.gesture());
        EXPECT_EQ(spansOf(*timeline).toStdString(), road.after.toStdString());
        EXPECT_EQ(stack.index(), steps + road.steps);
        // The whole list is compared, so a second message, or one where none is expected, fails
        // the row.
        EXPECT_EQ(warnings->take(), road.told.isEmpty() ? QStringList() : QStringList{road.told});
        auto const expectGroups = [&] {
            if (!road.groups.isEmpty()) {
                // The letters show who plays together. After the split at 55, C2's picture 60-75
                // and the sounds 55-75 share d, while the sound heads 50-55 share e: the picture
                // stays with the part that lies under it.
                EXPECT_EQ(pellix::test::groupsOf(tracks).toStdString(), road.groups.toStdString());
                return;
            }
            for (TIMELINE::SlugList const& group : clips)
                for (TIMELINE::SlugPtr const& slug : group)
                    EXPECT_EQ(slug->getSlugGroup(), group.front()->getSlugGroup()) << "the groups stay";
        };
        expectGroups();
        // Undoes exactly the steps the row announced. For a row with 0 steps nothing runs here,
        // and the comparison shows that the gesture left the tracks alone.
        for (int i = 0; i < road.steps; ++i)
            stack.undo();
        EXPECT_EQ(spansOf(*timeline), before) << "undone";
        if (!road.groups.isEmpty()) {
            EXPECT_EQ(pellix::test::groupsOf(tracks).toStdString(), groupsBefore.toStdString()) << "undone";
        }
        for (int i = 0; i < road.steps; ++i)
            stack.redo();
        EXPECT_EQ(spansOf(*timeline), road.after) << "redone";
        expectGroups();
        // Back to the two clips, nothing locked, for the next road, whatever this one left.
        for (int i = 0; i < road.steps; ++i)
            stack.undo();
        // The slugs are reset by hand below, so the commands must go first: their undo and redo
        // would no longer match the tracks.
        stack.clear();
        window->useTool(0);
        for (TIMELINE::SlugList const& group : clips)
            for (TIMELINE::SlugPtr const& slug : group) {
                // Compares the first slug of the group to tell the clips apart: C1 goes back to 0
                // and C2 to 50, both with the full 25 frames.
                slug->SetOffset(group.front() == clips.front().front() ? 0 : 50);
                slug->Trim(0, 24);
                slug->boundsChanged();
            }
        for (int track = 0; track < tracks.size(); ++track) {
            // Toggling is right for locked tracks alone, as the same click would lock the others.
            if (tracks.at(track)->isLocked()) {
                ASSERT_NO_FATAL_FAILURE(toggleLock(track));
            }
        }
        // The road's own edits are already undone, so a slug in neither clip comes from the
        // preparation, such as X or Z.
        for (TIMELINE::TrackPtr const& track : tracks)
            for (TIMELINE::SlugPtr const& slug : track->getSlugs())
                if (std::none_of(clips.cbegin(), clips.cend(),
                                 [&](TIMELINE::SlugList const& group) { return group.contains(slug); }))
                    track->Delete(TIMELINE::SlugList() << slug, nullptr);
        // A selection left over would join the next road's keys and drags and move slugs that row
        // does not name.
        view->scene()->clearSelection();
        // Fatal, because every later row takes this layout for granted and would fail for a reason
        // that is not its own.
        ASSERT_EQ(spansOf(*timeline), start);
    }
}

} // namespace

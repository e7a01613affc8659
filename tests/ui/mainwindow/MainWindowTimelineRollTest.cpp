// A roll in the assembled window, as an editor makes it: clips with sound copied from the bin to a timeline,
// one clip's sound partly unlinked and moved, then the picture's cut dragged by its handle under Roll.
#include "MainWindowBinCopy.h"
#include "MainWindowFixture.h"
#include "TimelineViewGestures.h"

#include "core/Application.h"

#include "clip/kinds/K7QClip.h"
#include "support/K7QFixture.h"
#include "timeline/Slug.h"
#include "timeline/SlugGroup.h"
#include "timeline/TimeLine_Core.h"
#include "timeline/Track.h"
#include "ui/bins/BinBrowser.h"
#include "ui/bins/BinBrowserWidget.h"
#include "ui/bins/BinContextMenu.h"
#include "ui/bins/model/BinTreeModel.h"
#include "ui/bins/model/BinTreeSortModel.h"
#include "ui/browser/BrowserViewAggregate.h"
#include "ui/project/ZarnTovaProject.h"
#include "ui/timeline/SizerItem.h"
#include "ui/timeline/SlugItem.h"
#include "ui/timeline/TimelineView.h"
#include "ui/timeline/TrackItem.h"
#include "ui/timeline/timeline_win.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QMenu>
#include <QTest>
#include <QUndoGroup>
#include <QUndoStack>
#include <QWindow>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <array>
#include <tuple>

namespace {

using namespace mainwindowtest;

class MainWindowTimelineRollTest : public MainWindowTest
{
protected:
    SlugItem* itemOf(TIMELINE::SlugPtr const& slug) const { return slugItemOf(*view, slug); }
    void click(TIMELINE::SlugPtr const& slug, Qt::KeyboardModifiers modifiers = {})
    {
        clickSlug(*view, slug, modifiers);
    }
    void fromMenu(TIMELINE::SlugPtr const& slug, QString const& text)
    {
        chooseFromSlugMenu(*view, slug, text);
    }
    // A drag of the slug's right handle by `frames`, through the window as the pointer makes it.
    void dragRightHandle(TIMELINE::SlugPtr const& slug, long frames)
    {
        SlugItem* const item = itemOf(slug);
        QGraphicsItem* const hotspot = item->rightSizer()->hotspot();
        view->ensureVisible(hotspot->sceneBoundingRect(), 80, 0);
        QWidget* const top = view->window();
        QPoint const at =
            view->viewport()->mapTo(top, view->mapFromScene(hotspot->sceneBoundingRect().center()));
        QPoint const by(int(item->getParent()->mapToView(frames)), 0);
        QWindow* const handle = top->windowHandle();
        QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, at);
        ASSERT_EQ(view->scene()->mouseGrabberItem(), hotspot);
        QTest::mouseMove(handle, at + by / 2);
        QTest::mouseMove(handle, at + by);
        QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, at + by);
    }
    // Start, in and out of every slug of the picture and its two sound tracks, by track.
    using Places = std::vector<std::vector<std::tuple<unsigned long, unsigned long, unsigned long>>>;
    Places places() const
    {
        Places result;
        for (int t = 0; t < 3; ++t) {
            result.emplace_back();
            for (TIMELINE::SlugPtr const& slug : tracks.at(t)->getSortedSlugs())
                result.back().emplace_back(slug->Start(), slug->ClipStart(), slug->ClipEnd());
        }
        return result;
    }

    TimelineView* view = nullptr;
    QList<TIMELINE::TrackPtr> tracks;
};

// C001, C002 and C003, 24 of their 40 frames marked, each with two channels of sound, copied from the bin
// to the timeline.
// C003's sound on A2 is ungrouped from its picture and nudged 3 frames later; its A1 sound stays linked.
// A roll of the V1 cut between C002 and C003 by 8 frames right moves the cut on C002's three slugs and on
// C003's picture and A1 sound by the 3 frames C002's A2 sound has before C003's, which stays whole; one to
// the left moves it all 8 frames. Each is one step that undoes exactly.
TEST_F(MainWindowTimelineRollTest, ARollOfThePictureCutLeavesAnUngroupedSoundWholeAndStopsAtIt)
{
    WiredWindow w;
    ASSERT_TRUE(w.startShownActive());
    TovaMainWindow& window = *w.window;
    // The bottom panel, where the timeline sits, starts folded: the user opens it.
    window.toggleAllPanels();
    window.toggleAllPanels();
    QCoreApplication::processEvents();

    BinBrowserWidget* const bins = window.getBrowserView()->getBinBrowserWidget();
    QList<boost::shared_ptr<TOVA::Clip>> const clips = soundClips(dir.path() + "/card", 3, 40);
    ASSERT_EQ(clips.size(), 3);
    for (boost::shared_ptr<TOVA::Clip> const& clip : clips) {
        // 24 frames marked, 8 either side to roll into.
        clip->setIn(8);
        clip->setOut(31);
        ASSERT_EQ(clip->audio_channel_count(), 2u);
    }
    bins->addClipsToActiveBin(clips);
    QTest::keySequence(&window, QKeySequence(QStringLiteral("Ctrl+N")));
    QCoreApplication::processEvents();
    timeline_win* const timeline = Access::timelineWindow(window);
    ASSERT_NE(timeline, nullptr);
    ASSERT_TRUE(timeline->getTimeLine());
    ASSERT_NO_FATAL_FAILURE(copyToTimeline(*bins, [](TOVA::Clip const&) { return true; }));
    for (TimelineView* candidate : timeline->findChildren<TimelineView*>())
        if (candidate->getTimeLine() == timeline->getTimeLine())
            view = candidate;
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->isVisible());
    tracks = timeline->getTimeLine()->getTracks();
    ASSERT_GE(tracks.size(), 3);
    std::array<TIMELINE::SlugList, 3> clip;
    for (int t = 0; t < 3; ++t) {
        TIMELINE::SlugList const sorted = tracks.at(t)->getSortedSlugs();
        ASSERT_EQ(sorted.size(), 3) << "track " << t;
        for (int c = 0; c < 3; ++c) {
            clip.at(std::size_t(c)) << sorted.at(c);
            EXPECT_EQ(sorted.at(c)->Start(), 24u * unsigned(c));
        }
    }
    for (TIMELINE::SlugList const& slugs : clip)
        ASSERT_EQ(slugs.front()->getSlugGroup()->getGroupSlugList().size(), 3);
    TIMELINE::SlugPtr const c002 = clip.at(1).at(0);
    TIMELINE::SlugPtr const c003 = clip.at(2).at(0);
    TIMELINE::SlugPtr const c003a1 = clip.at(2).at(1);
    TIMELINE::SlugPtr const c003a2 = clip.at(2).at(2);
    view->scaleTrackWidth(6.0);
    view->doZoomX();
    QCoreApplication::processEvents();

    // Ungroup C003, then group its picture with its A1 sound again: its A2 sound stands alone.
    click(c003);
    fromMenu(c003, QStringLiteral("Ungroup..."));
    click(c003);
    click(c003a1, Qt::ControlModifier);
    fromMenu(c003a1, QStringLiteral("Group..."));
    ASSERT_EQ(c003->getSlugGroup()->getGroupSlugList(), (TIMELINE::SlugList{c003, c003a1}));
    click(c003a2);
    ASSERT_FALSE(itemOf(c003)->isSelected());
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(QApplication::focusWidget(), ']');
    ASSERT_EQ(c003a2->Start(), 51u);

    // R picks the Roll tool.
    QTest::keyClick(QApplication::focusWidget(), 'R');
    QUndoStack* const stack = Application::get()->getUndoGroup()->activeStack();
    ASSERT_NE(stack, nullptr);
    Places const before = places();
    struct Case
    {
        char const* name;
        long frames;
        long moved;
    };
    Case const cases[] = {
        {"8 frames right: C002's A2 sound reaches C003's ungrouped one after 3", 8, 3},
        {"8 frames left", -8, -8},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        int const steps = stack->index();
        ASSERT_NO_FATAL_FAILURE(dragRightHandle(c002, c.frames));
        unsigned long const cut = static_cast<unsigned long>(48 + c.moved);
        for (TIMELINE::SlugPtr const& slug : clip.at(1)) {
            EXPECT_EQ(slug->Start(), 24u);
            EXPECT_EQ(slug->End(), cut) << "one of C002's slugs kept another cut";
        }
        for (TIMELINE::SlugPtr const& slug : {c003, c003a1}) {
            EXPECT_EQ(slug->Start(), cut) << "one of C003's linked slugs kept another cut";
            EXPECT_EQ(slug->End(), 72u);
        }
        EXPECT_EQ(c003a2->Start(), 51u) << "the ungrouped sound lost frames";
        EXPECT_EQ(c003a2->Duration(), 24u);
        ASSERT_EQ(stack->index(), steps + 1);
        EXPECT_EQ(stack->text(steps), QStringLiteral("Roll Sequence Clip"));
        stack->undo();
        EXPECT_EQ(places(), before);
    }
}

} // namespace

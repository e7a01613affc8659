/*
 * Reports clip lists to a filmstrip of stills, as a viewer would, and checks the rows, the current
 * row, the undo steps and the dialogs that follow. The fixture opens two clips, a with stills at
 * frames 1 and 2 and b with one at 3, so a list with both gives three rows. The view's rows belong
 * to a proxy, so finding the clip behind a row goes through the source model. Edits by the strip
 * land on the stack that the fixture makes active in the application's undo group.
 */
#include "ui/stills/StillFilmstripView.h"

#include "clip/ClipStillStore.h"
#include "clip/kinds/K7QClip.h"
#include "clip/kinds/LazyClip.h"
#include "core/Application.h"
#include "support/K7QFixture.h"
#include "support/ModalScript.h"
#include "support/TempDir.h"
#include "timeline/SharedTimelineContext.h"
#include "timeline/TimeLine_Core.h"
#include "ui/bins/model/BinDuplicateFinder.h"
#include "ui/bins/model/BinTreeModel.h"
#include "ui/stills/StillFilmstripToolbar.h"

#include <QSignalSpy>
#include <QSlider>
#include <QSortFilterProxyModel>
#include <QUndoGroup>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

using Clipptr_t = StillFilmstripView::Clipptr_t;
using ClipptrList = StillFilmstripView::ClipptrList;

namespace {

class StripTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { pellix::test::startSharedTimelineContext(); }

    void SetUp() override
    {
        a = open(dirA);
        b = open(dirB);
        // The stores are filled before the stack becomes active, so a test that counts undo steps
        // starts from zero.
        a->getStillStore()->addStill(a, 1);
        a->getStillStore()->addStill(a, 2);
        b->getStillStore()->addStill(b, 3);
        Application::get()->getUndoGroup()->addStack(&stack);
        stack.setActive();
        strip.resize(800, 300);
        strip.show();
    }
    // The group belongs to the application and outlives the test, so the stack leaves it while
    // both still exist.
    void TearDown() override { Application::get()->getUndoGroup()->removeStack(&stack); }

    static Clipptr_t open(pellix::test::TempDir const& dir)
    {
        QString const path =
            QString::fromStdString(pellix::test::makeK7QClip(dir.path(), pellix::test::tinySpec(), 6));
        auto clip = boost::make_shared<TOVA::K7QClip>(path, true, 0, __FILE__, __LINE__);
        // EXPECT and not ASSERT: a failing ASSERT returns without a value, which does not compile
        // in a function that returns a clip.
        EXPECT_TRUE(clip->is_loaded());
        return clip;
    }
    void report(StillFilmstripView::TimelinePtr const& timeline, Clipptr_t const& current,
                ClipptrList const& list, std::int64_t clipFrame = 0, std::int64_t timelineFrame = 0)
    {
        strip.onClipListChanged(timeline, current, list, clipFrame, timelineFrame);
    }
    // Counts below the view's root index, which need not be the top of the model.
    int rows() const { return strip.model()->rowCount(strip.rootIndex()); }
    Clipptr_t clipAt(int row) const
    {
        QModelIndex const source =
            strip.proxy()->mapToSource(strip.model()->index(row, 0, strip.rootIndex()));
        // Null when the source model has no clip for the index, which clipAt passes on as an empty
        // pointer.
        auto const lazy = strip.stillsModel()->getClip(source);
        return lazy ? lazy->getClip() : Clipptr_t();
    }
    void select(int row)
    {
        // Sets the selection and not the current index; Qt keeps the two apart, and stepping is
        // checked on the current index.
        strip.selectionModel()->select(strip.model()->index(row, 0, strip.rootIndex()),
                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    bool key(Qt::Key key, QString const& text = {})
    {
        // Qt offers a key as ShortcutOverride before the key press, and such an event starts out
        // ignored. It comes back accepted when the strip takes the key, and the tests expect the
        // action itself to have run by then.
        QKeyEvent event(QEvent::ShortcutOverride, key, Qt::NoModifier, text);
        QApplication::sendEvent(&strip, &event);
        return event.isAccepted();
    }

    // Members go in reverse order: the strip before the stack its edits went to, then the clips,
    // and last the folders that hold the clips' files.
    pellix::test::TempDir dirA;
    pellix::test::TempDir dirB;
    Clipptr_t a;
    Clipptr_t b;
    QUndoStack stack;
    StillFilmstripView strip{nullptr, nullptr};
    StillFilmstripView::TimelinePtr timeline = boost::make_shared<TIMELINE::TimeLine_Core>(true);
};

} // namespace

TEST_F(StripTest, FollowsWhatTheViewerShows)
{
    QSignalSpy counts(&strip, &StillFilmstripView::countChanged);
    report(timeline, a, {a, b}, 5, 10);
    ASSERT_EQ(counts.size(), 1);
    EXPECT_EQ(counts.last().at(0).toInt(), 3);
    EXPECT_EQ(rows(), 3);
    EXPECT_EQ(strip.getAllStills().size(), 3);

    // The same clips in another order: only the frame numbers move on.
    report(timeline, a, {b, a}, 6, 11);
    EXPECT_EQ(counts.size(), 1);
    EXPECT_EQ(strip.getFrameNumber(), 6);
    EXPECT_EQ(strip.timelineFrame(), 11);

    // A still shown by itself leaves the strip as it is.
    Clipptr_t const still = a->getStillStore()->getStills().at(1);
    // The rows and the count stay, yet the frame number still moves on from 6 to 7.
    report(timeline, still, {still}, 7, 12);
    EXPECT_EQ(counts.size(), 1);
    EXPECT_EQ(strip.getFrameNumber(), 7);

    // A still inside a longer list: the strip of its source clip, with the still current.
    auto const other = boost::make_shared<TIMELINE::TimeLine_Core>(true);
    report(other, still, {a, still}, 8, 13);
    // The two rows are those of a; the row of b is gone because b is not in this list.
    EXPECT_EQ(rows(), 2);
    ASSERT_TRUE(strip.currentIndex().isValid());
    EXPECT_EQ(clipAt(strip.currentIndex().row()), still);

    // A report without a timeline is a sequence's; an empty list empties the strip.
    report(nullptr, b, {b});
    EXPECT_EQ(rows(), 1);
    report(nullptr, nullptr, {});
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(counts.last().at(0).toInt(), 0);
}

TEST_F(StripTest, AddsAStillForEachListingOfItsClip)
{
    report(timeline, a, {a, a, b});
    // The clip a is listed twice, so one call adds two stills to the same store, each as its own
    // undo step.
    int const before = a->getStillStore()->getStills().size();
    strip.addStill(a, 4);
    EXPECT_EQ(a->getStillStore()->getStills().size(), before + 2);
    EXPECT_EQ(stack.count(), 2);
    // This clip comes from b's folder but is another object and not in the reported list, so it
    // gets neither a still nor an undo step.
    Clipptr_t const loose = open(dirB);
    strip.addStill(loose, 4);
    EXPECT_EQ(loose->getStillStore()->getStills().size(), 0);
    EXPECT_EQ(stack.count(), 2);
    // One undo takes back one of the two stills, which leaves before + 1.
    stack.undo();
    EXPECT_EQ(a->getStillStore()->getStills().size(), before + 1);
}

TEST_F(StripTest, SteppingWrapsAround)
{
    report(nullptr, nullptr, {});
    strip.selectNextClip();
    EXPECT_FALSE(strip.currentIndex().isValid()) << "no rows, nothing happens";

    report(timeline, a, {a, b});
    strip.selectNextClip();
    EXPECT_EQ(strip.currentIndex().row(), 1);
    // From row 1 the two steps go to row 2 and then round to row 0.
    strip.selectNextClip();
    strip.selectNextClip();
    EXPECT_EQ(strip.currentIndex().row(), 0) << "past the last row to the first";
    strip.selectPrevClip();
    EXPECT_EQ(strip.currentIndex().row(), 2) << "before the first row to the last";

    report(timeline, b, {b, a});
    // With neither a current nor a selected row, a step back still lands on the last of the three
    // rows.
    strip.setCurrentIndex(QModelIndex());
    strip.selectionModel()->clearSelection();
    strip.selectPrevClip();
    EXPECT_EQ(strip.currentIndex().row(), 2);
}

TEST_F(StripTest, KeysRateDeleteAndRename)
{
    report(timeline, a, {a, b});
    select(0);
    // Holding the still itself lets the ratings be checked later without going through its row
    // again.
    Clipptr_t const first = clipAt(0);
    EXPECT_TRUE(key(Qt::Key_3, QStringLiteral("3")));
    EXPECT_EQ(first->getRating(), 3);
    EXPECT_TRUE(key(Qt::Key_0, QStringLiteral("0")));
    EXPECT_EQ(first->getRating(), 0);
    EXPECT_FALSE(key(Qt::Key_Q, QStringLiteral("q")));

    // Counted after the ratings, so that the comparison below sees the delete alone.
    int const steps = stack.count();
    EXPECT_TRUE(key(Qt::Key_Backspace));
    EXPECT_EQ(rows(), 2);
    EXPECT_EQ(stack.count(), steps + 1) << "one undo step";
    stack.undo();
    EXPECT_EQ(rows(), 3);

    // Selects again so that Return has a still to rename, whatever the delete and its undo left
    // selected.
    select(0);
    QString title;
    // The script has to be in place before the key is sent, because the dialog runs modally inside
    // that call.
    pellix::test::ModalScript script;
    script.then([&title](QWidget* dialog) {
        title = dialog->windowTitle();
        // Queued, so the dialog closes from its own event loop after this callback has returned.
        QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
        return true;
    });
    EXPECT_TRUE(key(Qt::Key_Return));
    EXPECT_EQ(title, QStringLiteral("Rename Still"));

    // Nothing selected: ratings touch nothing, exports take every still.
    strip.selectionModel()->clearSelection();
    strip.setRating(5);
    EXPECT_EQ(first->getRating(), 0);
    // The flag makes no difference while nothing is selected.
    EXPECT_EQ(strip.getItemCountToExport(true), strip.getItemCountToExport(false));
    EXPECT_EQ(strip.contextMenuTexts(),
              (QStringList{QStringLiteral("Sort By..."), QStringLiteral("Find Duplicates...")}));
    select(1);
    EXPECT_EQ(strip.contextMenuTexts().first(), QStringLiteral("Delete"));
}

TEST_F(StripTest, ThreeEqualStillsGiveTwoDuplicates)
{
    // Three stills at frame 5 join the fixture's one at frame 3, which makes four rows.
    for (int i = 0; i < 3; ++i)
        b->getStillStore()->addStill(b, 5);
    report(timeline, b, {b});
    ASSERT_EQ(rows(), 4);
    BinTreeModel* const model = strip.stillsModel();
    auto* const finder = new BinDuplicateFinder(model, model->columnIndexByName(QStringLiteral("Clip In")),
                                                QModelIndex(), &strip);
    // Connected before start(), since the search and its message box are over when start()
    // returns.
    QObject::connect(finder, &BinDuplicateFinder::duplicatesFound, &strip,
                     &StillFilmstripView::selectDuplicates);
    pellix::test::ModalScript script;
    script.answer(QStringLiteral("Finished Finding Duplicates"), QStringLiteral("OK"));
    finder->start();
    ASSERT_TRUE(script.done());
    // Of three equal stills one counts as the original, so two are reported and two rows get
    // selected.
    EXPECT_TRUE(script.seen().front().text.startsWith(QStringLiteral("Found 2 still(s)")))
        << script.seen().front().text.toStdString();
    EXPECT_EQ(strip.selectionModel()->selectedRows().size(), 2);
}

TEST_F(StripTest, TheToolbarStartsTheStripAt200By100)
{
    StillFilmstripToolbar toolbar(&strip);
    EXPECT_EQ(strip.iconSize(), QSize(200, 100));
    // The slider sets the icon height and the width is twice that: 30 gives 60 x 30.
    toolbar.slider()->setValue(30);
    EXPECT_EQ(strip.iconSize(), QSize(60, 30));
}

/*
 * Checks a table model that shows the markers of several clips as one run of rows, clip after
 * clip. A test hands clips to the model with setClipList and, where an edit or look-up needs one,
 * names the current clip with setViewerClip. Edits then travel as commands over the undo stack of
 * the base fixture, or go straight to a clip behind the model's back. The checks compare three
 * views of the same change: the clip's own marker list, the model's rows, and the row signals that
 * proxies and views depend on.
 */
#include "MarkersTestSupport.h"

#include "clip/ClipStillStore.h"
#include "timeline/SharedTimelineContext.h"
#include "ui/tools/markers/MarkerCommands.h"
#include "ui/tools/markers/MarkerListModel.h"
#include "ui/tools/markers/MarkerThumbnailHandler.h"
#include "ui/widgets/ThumbnailRenderQueue.h"
#include "ui/widgets/model/StockThumbnailFactory.h"

#include <QAbstractItemModelTester>
#include <QBrush>
#include <QIcon>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QTest>
#include <QThread>

#include <thread>

namespace {

using MarkerPtr = boost::shared_ptr<K7QMarker>;

// The model is a member, so each test gets a new one, with Qt's model tester listening to it from
// the start.
class MarkerListModelTest : public MarkersTest
{
protected:
    void SetUp() override
    {
        MarkersTest::SetUp();
        // In Warning mode the tester writes its findings to the Qt log and does not fail the test
        // by itself; the undo step test further down installs a message handler to turn them into
        // failures.
        m_tester = std::make_unique<QAbstractItemModelTester>(
            &model, QAbstractItemModelTester::FailureReportingMode::Warning);
    }
    void TearDown() override
    {
        // The tester goes before the base deletes the undo stack, so nothing done during that
        // clean-up sets off its checks.
        m_tester.reset();
        MarkersTest::TearDown();
    }

    MarkerListModel model;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

TEST_F(MarkerListModelTest, RowsFollowTheClipsAndAppendingMovesLaterClipsRows)
{
    Clipptr_t const a = markedClip(8, {1, 2, 3});
    Clipptr_t const b = markedClip(8, {4, 5});
    ASSERT_EQ(a->getMarkers().size(), 3);
    ASSERT_EQ(b->getMarkers().size(), 2);
    // The null clip in the middle takes up no row: rows 0 to 2 belong to a, rows 3 and 4 to b.
    model.setClipList({a, Clipptr_t(), b});
    EXPECT_EQ(model.rowCount(), 5);
    EXPECT_EQ(model.getClipAtRow(3), b);
    EXPECT_EQ(model.getMarkerAtRow(3), b->getMarkers().first());
    // With five rows, 5 is one past the end; both it and -1 must give a null marker.
    EXPECT_FALSE(model.getMarkerAtRow(5));
    EXPECT_FALSE(model.getMarkerAtRow(-1));
    EXPECT_EQ(model.getMarkerClip(b->getMarkers().last()), b);

    model.setClipList({a, b});
    model.setViewerClip(a);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    MarkerPtr const added = marker(6, QStringLiteral("new"));
    // The marker goes to the viewer clip, behind its last one. Clip a holds rows 0 to 2, so the
    // new row is 3 and b's two rows move from 3 and 4 to 4 and 5.
    model.addMarker(added);
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted.first().at(1).toInt(), 3);
    EXPECT_EQ(model.getMarkerAtRow(3), added);
    EXPECT_EQ(model.getMarkerAtRow(4), b->getMarkers().at(0));
    EXPECT_EQ(model.getMarkerAtRow(5), b->getMarkers().at(1));
    EXPECT_EQ(model.indexOfMarker(added), model.index(3, 0));
    ASSERT_EQ(stack().count(), 1);
    EXPECT_EQ(stack().text(0), QStringLiteral("Add Marker"));
    stack().undo();
    EXPECT_EQ(model.rowCount(), 5);
    EXPECT_FALSE(a->getMarkers().contains(added));
}

// The rows are kept for the turn of the event loop that asked for them: a marker that a clip gains without
// the model (its file read again) shows once that turn is over.
TEST_F(MarkerListModelTest, RowsAreReadAfreshOnceTheTurnThatAskedIsOver)
{
    Clipptr_t const a = markedClip(8, {1});
    Clipptr_t const b = markedClip(8, {4});
    model.setClipList({a, b});
    // Asking for the count is what makes the model keep its rows for this turn, so the next step
    // really meets kept rows.
    ASSERT_EQ(model.rowCount(), 2);
    MarkerPtr const outside = marker(6, QStringLiteral("outside"));
    a->addMarker(outside);
    // Ends the turn. Clip a now has two markers, which puts the outside one in row 1 and moves b's
    // from row 1 to row 2.
    QCoreApplication::processEvents();
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.getMarkerAtRow(1), outside);
    EXPECT_EQ(model.getClipAtRow(2), b);
    EXPECT_EQ(model.indexOfMarker(outside), model.index(1, 0));
}

TEST_F(MarkerListModelTest, AnEmptyListHasNoRowsAndMakesNoCommands)
{
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_FALSE(model.getMarkerAtRow(0));
    EXPECT_FALSE(model.getClipAtRow(0));
    EXPECT_FALSE(model.getMarkerAtFrame(0));
    EXPECT_FALSE(model.indexOfMarker(marker(0)).isValid());
    // On an empty model index(0, 0) is invalid, so this passes an index that names no row, and no
    // undo step may come of it.
    model.removeMarkers({model.index(0, 0)});
    model.resetK7QMarkers();
    EXPECT_EQ(stack().count(), 0);
    EXPECT_EQ(model.columnCount(), 7);
    EXPECT_FALSE(model.setData(model.index(0, 0), QStringLiteral("x")));
}

TEST_F(MarkerListModelTest, DisplayTooltipAndForegroundOfARow)
{
    Clipptr_t const a = markedClip(2);
    Clipptr_t const b = markedClip(2);
    MarkerPtr const late = marker(24, QStringLiteral("late"), 3, {MarkerGeneral, MarkerK7qStill});
    late->setComment(QStringLiteral("focus"));
    MarkerPtr const early = marker(10, QStringLiteral("early"));
    early->setThumbnailVisible(false);
    hold(a, {late});
    hold(b, {early});
    model.setClipList({a, b});
    // The timeline frame is the clip frame plus the clip's offset: 24 + 100 = 124 for the first
    // row and 10 - 50 = -40 for the second.
    model.setClipTimelineOffsetMap({{a, 100}, {b, -50}});

    struct Cell
    {
        int row;
        int column;
        QVariant value;
    };
    Cell const cells[] = {{0, 0, QStringLiteral("late")},
                          {0, 1, QVariant::fromValue<qlonglong>(124)},
                          {0, 2, QVariant::fromValue<qlonglong>(24)},
                          {0, 3, 3},
                          {0, 4, QStringLiteral("Marker K7Q Marker")},
                          {0, 5, QStringLiteral("focus")},
                          {0, 6, a->name()},
                          {1, 1, QVariant::fromValue<qlonglong>(-40)}};
    for (Cell const& c : cells)
        EXPECT_EQ(model.index(c.row, c.column).data(), c.value) << c.row << "," << c.column;

    EXPECT_EQ(model.index(0, 3).data(Qt::ToolTipRole).toString(),
              QStringLiteral("Clip: ") + a->name() + QStringLiteral("\nTimeline frame: 124\nfocus"));
    // This marker has no comment and its timeline frame is -40; its tooltip is the clip line
    // alone.
    EXPECT_EQ(model.index(1, 0).data(Qt::ToolTipRole).toString(), QStringLiteral("Clip: ") + b->name());

    // A marker with a visible thumbnail gives no colour, which leaves the view's own in place. The
    // one whose thumbnail was switched off is drawn in translucent grey across the seven columns.
    EXPECT_FALSE(model.index(0, 0).data(Qt::ForegroundRole).isValid());
    for (int column = 0; column < 7; ++column)
        EXPECT_EQ(model.index(1, column).data(Qt::ForegroundRole).value<QBrush>().color(),
                  QColor(165, 165, 165, 77));

    // A clip placed before the timeline start sorts first, not last.
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&model);
    // The sort compares signed numbers, so -40 comes before 124. Held as an unsigned number, -40
    // would wrap to a huge value and land at the end.
    proxy.sort(MarkerListModel::getTimelineFrameNumberColumn());
    EXPECT_EQ(proxy.index(0, 0).data().toString(), QStringLiteral("early"));

    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("TL Frame"));
    // Column 7 is one past the last. It yields a valid but empty string, while a negative section
    // or the vertical header yields an invalid variant.
    EXPECT_EQ(model.headerData(7, Qt::Horizontal), QVariant(QString()));
    EXPECT_FALSE(model.headerData(0, Qt::Vertical).isValid());
    EXPECT_FALSE(model.headerData(-1, Qt::Horizontal).isValid());
}

TEST_F(MarkerListModelTest, DecorationIsTheBlackPlaceholderUntilARenderArrives)
{
    Clipptr_t const a = markedClip(2);
    hold(a, {marker(1)});
    model.setClipList({a});
    // The rating column carries no picture; the one in column 0 is asked for next.
    EXPECT_FALSE(model.index(0, 3).data(Qt::DecorationRole).isValid());
    QPixmap const picture = model.index(0, 0).data(Qt::DecorationRole).value<QIcon>().pixmap(256, 128);
    // QIcon may return a smaller pixmap than requested, so the size is checked first; the corner
    // at 255, 127 exists only in a picture of the full size.
    ASSERT_EQ(picture.size(), QSize(256, 128));
    QImage const image = picture.toImage();
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(255, 127), QColor(Qt::black));
}

TEST_F(MarkerListModelTest, ThumbnailCompletionsWithinTheWindowGiveOneChange)
{
    Clipptr_t const a = markedClip(12);
    QList<MarkerPtr> markers;
    for (int i = 0; i < 9; ++i)
        markers << marker(i);
    hold(a, markers);
    model.setClipList({a});
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // The rows are reported out of order on purpose. The single change must run from the lowest to
    // the highest, 2 to 7, whichever came first.
    model.onThumbnailChanged(model.index(7, 0));
    model.onThumbnailChanged(model.index(2, 0));
    // Nothing may go out at once: the model gathers the reports and sends them from the event
    // loop, which has not run yet.
    EXPECT_EQ(changed.count(), 0);
    ASSERT_TRUE(changed.wait(60000));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.first().at(0).toModelIndex(), model.index(2, 0));
    EXPECT_EQ(changed.first().at(1).toModelIndex(), model.index(7, 0));
    // The wait above returns at the first signal, so the loop runs a little longer to catch a
    // second one.
    QTest::qWait(150);
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(MarkerListModelTest, ARenderedThumbnailRefreshesItsOwnRowAfterRowsMoved)
{
    pellix::test::startSharedTimelineContext();
    ThumbnailRenderQueue queue;
    queue.start();
    Clipptr_t const a = markedClip(4);
    Clipptr_t const b = markedClip(4);
    hold(a, {marker(0)});
    MarkerPtr const watched = marker(2);
    hold(b, {watched});
    // A poster frame other than the default makes it visible at the end if rendering had changed
    // the listed clip.
    a->setPosterFrame(1);
    model.setThumbnailRenderQueue(&queue);
    model.setClipList({a, b});
    model.setViewerClip(a);
    // The first request starts the render of row 1; its picture arrives after a row was put before it.
    (void)model.index(1, 0).data(Qt::DecorationRole);
    // The new marker joins clip a as row 1 and pushes the watched one from row 1 to row 2.
    model.addMarker(marker(3));
    ASSERT_EQ(model.indexOfMarker(watched), model.index(2, 0));

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    ASSERT_TRUE(changed.wait(60000));
    // The change must name the row where the marker is now, not the row 1 it was requested for.
    EXPECT_EQ(changed.first().at(0).toModelIndex(), model.index(2, 0));
    // The placeholder is black throughout, so a single pixel of another colour proves that a
    // rendered picture took its place. A small size keeps the scan short.
    QImage const image = model.index(2, 0).data(Qt::DecorationRole).value<QIcon>().pixmap(16, 8).toImage();
    bool allBlack = true;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            allBlack = allBlack && image.pixelColor(x, y) == QColor(Qt::black);
    EXPECT_FALSE(allBlack);
    // The render used a copy: the listed clips keep their own poster frames.
    EXPECT_EQ(a->getPosterFrame(), 1);
    EXPECT_EQ(b->getPosterFrame(), 0);
    // Locals are destroyed in reverse order, so a and b would go before the queue; it is emptied
    // while they still exist.
    queue.clear();
}

TEST_F(MarkerListModelTest, ClipSignalsFromOtherThreadsReachTheHandlerOnItsOwn)
{
    Clipptr_t const clip = markedClip(2);
    MarkerThumbnailHandler handler(clip, QModelIndex(), nullptr);
    QThread* const gui = QThread::currentThread();
    QList<QThread*> threads;
    // A lambda connected without a context object runs in the thread that emits, so it records
    // where the handler really sent its signal from.
    QObject::connect(&handler, &MarkerThumbnailHandler::thumbnailChanged,
                     [&threads](QModelIndex const&) { threads << QThread::currentThread(); });
    std::vector<std::thread> senders;
    // Four threads make 25 passes each and raise two clip signals per pass. Out of these 200,
    // exactly 100 thumbnail changes are expected, one for each pass.
    for (int i = 0; i < 4; ++i)
        senders.emplace_back([&clip] {
            for (int n = 0; n < 25; ++n) {
                clip->colorCorrectionChanged();
                clip->closed();
            }
        });
    // Once the senders have ended, whatever has not arrived yet can only come through this
    // thread's event loop, which the next line runs.
    for (std::thread& t : senders)
        t.join();
    EXPECT_TRUE(QTest::qWaitFor([&] { return threads.size() >= 100; }, 60000));
    ASSERT_EQ(threads.size(), 100);
    for (QThread* t : threads)
        EXPECT_EQ(t, gui);
    // Both pictures go through a pixmap and end in one format, so the comparison is about pixels
    // and not about how each image happens to be stored.
    EXPECT_EQ(handler.getThumbnail().toImage().convertToFormat(QImage::Format_ARGB32),
              QPixmap::fromImage(StockThumbnailFactory::createBadClipImage())
                  .toImage()
                  .convertToFormat(QImage::Format_ARGB32));
}

TEST_F(MarkerListModelTest, RemovingOverTwoClipsIsOneStepThatPutsMarkersBackAtTheEnd)
{
    Clipptr_t const a = markedClip(8);
    Clipptr_t const b = markedClip(8);
    MarkerPtr const a1 = marker(1), a2 = marker(2), a3 = marker(3), b1 = marker(4), b2 = marker(5);
    hold(a, {a1, a2, a3});
    hold(b, {b1, b2});
    model.setClipList({a, b});
    int signals_ = 0;
    a->markersChanged.connect([&signals_] { ++signals_; });
    // Row 3 is b1 and row 1 is a2. Row 1 is named twice through different columns, as a selection
    // of cells would do, and must count once.
    model.removeMarkers({model.index(3, 2), model.index(1, 0), model.index(1, 4)});
    ASSERT_EQ(stack().count(), 1);
    EXPECT_EQ(stack().text(0), QStringLiteral("Remove Marker(s)"));
    // Two markers leave two clips, as two children under one step, so a single undo brings both
    // back.
    EXPECT_EQ(stack().command(0)->childCount(), 2);
    EXPECT_EQ(a->getMarkers(), (QList<MarkerPtr>{a1, a3}));
    EXPECT_EQ(b->getMarkers(), (QList<MarkerPtr>{b2}));
    stack().undo();
    // The restored marker is appended, not put back in its old place: a1, a2, a3 becomes a1, a3,
    // a2.
    EXPECT_EQ(a->getMarkers(), (QList<MarkerPtr>{a1, a3, a2}));
    EXPECT_EQ(b->getMarkers(), (QList<MarkerPtr>{b2, b1}));
    // Clip a signals once for the removal and once for the undo.
    EXPECT_EQ(signals_, 2);

    model.removeMarkers({model.index(99, 0)});
    EXPECT_EQ(stack().count(), 1);
}

TEST_F(MarkerListModelTest, ResettingReadsTheFileStillsAfreshAndUndoRestoresTheOrder)
{
    Clipptr_t const other = markedClip(4);
    MarkerPtr const o1 = marker(0);
    hold(other, {o1});
    Clipptr_t const clip = markedClip(12, {2, 5, 9});
    // The clip's file has three stills, at frames 2, 5 and 9. The list set next holds still
    // markers for two of them, so the reset has one to gain.
    ASSERT_EQ(clip->getK7qStillMarkerCount(), 3u);
    MarkerPtr const s1 = marker(2, QStringLiteral("S1"), 0, {MarkerK7qStill});
    MarkerPtr const u1 = marker(3, QStringLiteral("U1"));
    MarkerPtr const s2 = marker(5, QStringLiteral("S2"), 0, {MarkerK7qStill});
    MarkerPtr const u2 = marker(7, QStringLiteral("U2"));
    hold(clip, {s1, u1, s2, u2});
    model.setClipList({other, clip});
    model.setViewerClip(clip);

    // The rows announced in and out must add up to what the clip really gained.
    int announced = 0;
    // Each signal covers an inclusive range, hence the + 1: rows 1 to 3 count as three.
    QObject::connect(
        &model, &QAbstractItemModel::rowsInserted,
        [&announced](QModelIndex const&, int first, int last) { announced += last - first + 1; });
    QObject::connect(
        &model, &QAbstractItemModel::rowsRemoved,
        [&announced](QModelIndex const&, int first, int last) { announced -= last - first + 1; });
    model.resetK7QMarkers();
    QList<MarkerPtr> const after = clip->getMarkers();
    // The two old still markers give way to three read from the file, and the two user markers
    // stay: 4 - 2 + 3 = 5.
    ASSERT_EQ(after.size(), 5);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(after[i]->containsType(MarkerK7qStill));
        // The stills at frames 2 and 5 must be new objects, not the old ones kept because their
        // frames match.
        EXPECT_NE(after[i], s1);
        EXPECT_NE(after[i], s2);
    }
    EXPECT_EQ(after[0]->getFrameNumber(), 2);
    EXPECT_EQ(after[2]->getFrameNumber(), 9);
    // The stills now stand in front, and the user markers follow in their earlier order.
    EXPECT_EQ(after.mid(3), (QList<MarkerPtr>{u1, u2}));
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(model.getMarkerAtRow(0), o1);
    // The other clip's one row comes on top of the five, and its marker keeps row 0 because that
    // clip is listed first.
    EXPECT_EQ(model.rowCount(), 6);
    ASSERT_EQ(stack().count(), 1);
    EXPECT_EQ(stack().text(0), QStringLiteral("Reset K7Q Markers"));

    stack().undo();
    // Undo must bring back the mixed order of stills and user markers, with the original objects.
    EXPECT_EQ(clip->getMarkers(), (QList<MarkerPtr>{s1, u1, s2, u2}));
    EXPECT_EQ(model.rowCount(), 5);
    stack().redo();
    EXPECT_EQ(clip->getMarkers().size(), 5);
    EXPECT_EQ(clip->getMarkers().mid(3), (QList<MarkerPtr>{u1, u2}));
}

TEST_F(MarkerListModelTest, ModifyAndPosterFrameCommandsUndoExactly)
{
    Clipptr_t const clip = markedClip(200);
    MarkerPtr const m = marker(12, QStringLiteral("old"), 2);
    m->setComment(QStringLiteral("was"));
    hold(clip, {m});
    model.setClipList({clip});
    MarkerPtr const values = marker(30, QStringLiteral("new"), 5, {MarkerGeneral, MarkerK7qStill});
    values->setComment(QStringLiteral("now"));
    // The values are copied into the existing marker, so its id has to survive both the edit and
    // the undo.
    QString const id = m->getId();
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    MarkerCommands::executeCommand(MarkerCommands::makeModifyCommand(&model, m, values, clip));
    EXPECT_EQ(m->getName(), QStringLiteral("new"));
    EXPECT_EQ(m->getFrameNumber(), 30);
    EXPECT_EQ(m->getTypes().size(), 2);
    ASSERT_EQ(changed.count(), 1);
    // One change covers the row up to its last column, as the edit touches several columns at
    // once.
    EXPECT_EQ(changed.first().at(1).toModelIndex(), model.index(0, 6));
    // Changed after the step was made and outside it, so the undo must leave it as it is: the step
    // restores its own fields and not a whole snapshot.
    m->setThumbnailVisible(false);
    stack().undo();
    EXPECT_EQ(m->getName(), QStringLiteral("old"));
    EXPECT_EQ(m->getComment(), QStringLiteral("was"));
    EXPECT_EQ(m->getRating(), 2);
    EXPECT_EQ(m->getFrameNumber(), 12);
    EXPECT_EQ(m->getTypes(), QList<MarkerType>{MarkerGeneral});
    EXPECT_FALSE(m->isThumbnailVisible());
    EXPECT_EQ(m->getId(), id);

    ASSERT_EQ(clip->getPosterFrame(), 0);
    // Pushing a new step drops the undone modify step from the stack, which makes this one the
    // last entry.
    MarkerCommands::executeCommand(MarkerCommands::makeSetPosterFrameCommand(clip, 120));
    EXPECT_EQ(stack().text(stack().count() - 1), QStringLiteral("Set Poster Frame to 120"));
    EXPECT_EQ(clip->getPosterFrame(), 120);
    // Two poster frame steps in a row must not merge into one: the first undo goes from 150 to
    // 120, the second to 0.
    MarkerCommands::executeCommand(MarkerCommands::makeSetPosterFrameCommand(clip, 150));
    stack().undo();
    EXPECT_EQ(clip->getPosterFrame(), 120);
    stack().undo();
    EXPECT_EQ(clip->getPosterFrame(), 0);
}

TEST_F(MarkerListModelTest, GeneralMarkersAreThoseWithoutTheStillType)
{
    Clipptr_t const a = markedClip(4);
    Clipptr_t const b = markedClip(4);
    // Of the three markers one counts: the second has only the still type, and the third has both
    // types, which also rules it out.
    hold(a, {marker(0, {}, 0, {MarkerGeneral}), marker(1, {}, 0, {MarkerK7qStill})});
    hold(b, {marker(2, {}, 0, {MarkerGeneral, MarkerK7qStill})});
    model.setClipList({a, b});
    EXPECT_EQ(model.rowCountGeneralMarkers(), 1);
}

TEST_F(MarkerListModelTest, ClipFrameLookUpAndStillsUseTheRightClips)
{
    Clipptr_t const a = markedClip(8);
    Clipptr_t const b = markedClip(8);
    MarkerPtr const a4 = marker(4), b4 = marker(4), b6 = marker(6);
    hold(a, {a4});
    hold(b, {b4, b6});
    model.setClipList({a, b});
    model.setViewerClip(b);
    // Both clips have a marker at frame 4; the viewer clip decides, so b's is found although a
    // comes first in the list.
    EXPECT_EQ(model.getMarkerAtFrame(4), b4);
    EXPECT_FALSE(model.getMarkerAtFrame(5));

    // The last marker belongs to no listed clip and is left out, so three markers give two stills.
    // Marker a4 counts although its clip is not the viewer clip.
    QList<boost::shared_ptr<TOVA::LazyClip>> const stills = model.snapshotMarkers({b6, a4, marker(1)});
    ASSERT_EQ(stills.size(), 2);
    // Stills are made, not stored.
    EXPECT_TRUE(a->getStillStore()->getStills().isEmpty());
}

// An edit hands the model a new list: a clip kept from the last one, one that came and one whose copy came
// beside it are followed, one that left is not.
TEST_F(MarkerListModelTest, ANewListFollowsTheClipsItKeepsAndGainsAndNoneItLost)
{
    Clipptr_t const kept = markedClip(8), gone = markedClip(8), come = markedClip(8);
    hold(kept, {marker(1)});
    hold(gone, {marker(2)});
    hold(come, {marker(3)});
    model.setClipList({kept, gone});
    // After this, come has row 0 and kept has row 1, the reverse of where kept stood before.
    model.setClipList({come, kept});
    ASSERT_EQ(model.rowCount(), 2);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    struct Row
    {
        char const* name;
        Clipptr_t clip;
        int insertedAt; // -1: not followed
    };
    // The order matters for the expected rows. Appending to kept first lands behind row 1, at 2;
    // appending to come then lands at 1, behind its own single marker and before kept's rows.
    for (Row const& row : {Row{"kept", kept, 2}, Row{"come", come, 1}, Row{"gone", gone, -1}}) {
        SCOPED_TRACE(row.name);
        inserted.clear();
        QList<MarkerPtr> markers = row.clip->getMarkers();
        markers << marker(7);
        // The model is not passed in, so it can learn of the change only by following the clip.
        MarkerCommands::replaceMarkers(row.clip, markers);
        if (row.insertedAt < 0) {
            EXPECT_EQ(inserted.count(), 0);
        } else {
            ASSERT_EQ(inserted.count(), 1);
            EXPECT_EQ(inserted.first().at(1).toInt(), row.insertedAt);
            EXPECT_EQ(model.getMarkerAtRow(row.insertedAt), markers.last());
        }
    }
}

// A list put in place of another (a project opened over the one shown) or one an edit spliced keeps
// nothing of the clips that left, the offsets set before the list as the window sets them: a long cut's
// clips go with it, those of a reset over the turns after it.
TEST_F(MarkerListModelTest, TheClipsThatLeftTheListAreLetGo)
{
    Clipptr_t const kept = markedClip(8, {1});
    // The first pass shares no clip between the two lists, the second keeps one, so both ways of
    // changing the list are tried.
    for (bool const replaced : {true, false}) {
        SCOPED_TRACE(replaced ? "a list in place of another" : "a spliced list");
        boost::weak_ptr<TOVA::Clip> old;
        {
            // The inner block drops the test's own references to the clip, including those in the
            // list and the offset map. From then on the weak pointer shows whether something else
            // still holds it.
            Clipptr_t const gone = markedClip(8, {2});
            old = gone;
            ClipptrList const before = replaced ? ClipptrList{gone} : ClipptrList{kept, gone};
            QMap<Clipptr_t, int> offsets{{gone, 10}};
            if (!replaced)
                offsets.insert(kept, 0);
            model.setClipTimelineOffsetMap(offsets);
            model.setClipList(before);
        }
        // The new offsets no longer name the clip that left; a map that kept it as a key would
        // keep it alive.
        model.setClipTimelineOffsetMap({{kept, 20}});
        model.setClipList({kept});
        ASSERT_EQ(model.rowCount(), 1);
        EXPECT_EQ(model.getClipAtRow(0), kept);
        // Let go over the turns after the list came.
        QTRY_VERIFY2_WITH_TIMEOUT(old.expired(), "the model holds a clip of the list it no longer shows", 10000);
        // Empties the model so that the next pass starts without a list or offsets.
        model.setClipTimelineOffsetMap({});
        model.setClipList({});
    }
}

// A new list that differs from the shown one by clips taken out or put in anywhere (a sequence lists its
// tracks' clips one track after another, so a slug and its sound are far apart) shows the rows a model given
// that list alone shows, tells the views only of the rows of the clips that left or came, and follows the
// markers of those it gained, not those it lost.
TEST_F(MarkerListModelTest, ASpliceTellsOnlyTheClipsThatLeftOrCame)
{
    std::vector<Clipptr_t> clip;
    for (int i = 0; i < 7; ++i) {
        clip.push_back(markedClip(8));
        // Two markers per clip make the expected row counts twice the number of clips. Frame 1
        // occurs in each clip and the other frame differs, so the sorted proxy meets equal keys as
        // well as distinct ones.
        hold(clip.back(), {marker(1), marker(2 + i)});
    }
    auto const list = [&clip](std::initializer_list<int> at) {
        ClipptrList clips;
        for (int i : at)
            clips << clip[size_t(i)];
        return clips;
    };
    // One change from a shown list to a new one, with the number of rows the views should be told
    // of and the clips to be followed or dropped afterwards.
    struct Case
    {
        char const* name;
        ClipptrList from;
        ClipptrList to;
        int removed; // rows told removed; -1: any
        int inserted;
        ClipptrList gained;
        ClipptrList lost;
    };
    // In the second case clips 1 and 3 leave and clip 5 comes, so 2 x 2 = 4 rows go and 1 x 2 = 2
    // come. The reordered case leaves open how the views are told and compares just the resulting
    // rows.
    Case const cases[] = {
        {"put back in three places", list({0, 2, 4}), list({0, 1, 2, 3, 4, 5}), 0, 6, list({1, 3, 5}), {}},
        {"out in two places, one in last", list({0, 1, 2, 3, 4}), list({0, 2, 4, 5}), 4, 2, list({5}),
         list({1, 3})},
        {"in on either side of a kept one", list({0, 1, 2, 3}), list({0, 5, 2, 6, 3}), 2, 4, list({5, 6}),
         list({1})},
        {"kept ones reordered", list({0, 1, 2, 3}), list({0, 2, 1, 3}), -1, -1, {}, {}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        MarkerListModel spliced;
        QAbstractItemModelTester const tester(&spliced,
                                              QAbstractItemModelTester::FailureReportingMode::Warning);
        // The proxy builds its mapping from the announcements, so a wrong range would show up as a
        // row count that differs from the model's.
        QSortFilterProxyModel sorted;
        sorted.setSourceModel(&spliced);
        sorted.sort(MarkerListModel::getTimelineFrameNumberColumn());
        spliced.setClipList(c.from);
        ASSERT_EQ(sorted.rowCount(), spliced.rowCount());
        QSignalSpy resets(&spliced, &QAbstractItemModel::modelReset);
        QSignalSpy removed(&spliced, &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserted(&spliced, &QAbstractItemModel::rowsInserted);
        spliced.setClipList(c.to);
        // Adds up the rows over the signals, so it does not matter whether neighbouring clips are
        // announced together or one by one.
        auto const told = [](QSignalSpy const& spy) {
            int rows = 0;
            for (QList<QVariant> const& call : spy)
                rows += call.at(2).toInt() - call.at(1).toInt() + 1;
            return rows;
        };
        if (c.removed >= 0) {
            // A reset would give the right rows too, but views would lose selection and position,
            // so it must not be used here.
            EXPECT_EQ(resets.count(), 0);
            EXPECT_EQ(told(removed), c.removed);
            EXPECT_EQ(told(inserted), c.inserted);
        }
        // A model that has never seen the old list serves as the reference for the rows.
        MarkerListModel fresh;
        fresh.setClipList(c.to);
        ASSERT_EQ(spliced.rowCount(), fresh.rowCount());
        ASSERT_EQ(sorted.rowCount(), fresh.rowCount());
        for (int row = 0; row < fresh.rowCount(); ++row) {
            EXPECT_EQ(spliced.getMarkerAtRow(row), fresh.getMarkerAtRow(row)) << "row " << row;
            EXPECT_EQ(spliced.getClipAtRow(row), fresh.getClipAtRow(row)) << "row " << row;
        }
        EXPECT_EQ(spliced.getClipList(), c.to);

        QSignalSpy added(&spliced, &QAbstractItemModel::rowsInserted);
        for (Clipptr_t const& changed : c.gained + c.lost) {
            added.clear();
            QList<MarkerPtr> markers = changed->getMarkers();
            markers << marker(7);
            MarkerCommands::replaceMarkers(changed, markers);
            // A clip that came announces its new marker exactly once, so it must not be followed
            // twice; one that left announces nothing.
            EXPECT_EQ(added.count(), c.gained.contains(changed) ? 1 : 0);
            // The clips are shared by the cases, so each one is cut back to its two markers before
            // the next case counts rows.
            hold(changed, markers.mid(0, 2));
        }
    }
}

} // namespace

// Whatever list the model shows when a step is undone or redone, the step changes the clip it was made for;
// a list showing that clip follows at once, announcing rows the views can keep in step with.
TEST_F(MarkerListModelTest, AnUndoStepChangesItsClipWhicheverListIsShown)
{
    enum class Edit
    {
        Add,
        Remove,
        Modify
    };
    // Says which clip is listed at each stage: true is the clip that is edited, false is the other
    // one.
    struct Case
    {
        Edit edit;
        bool onAdd;
        bool onUndo;
        bool onRedo;
    };
    std::vector<Case> cases;
    // Three edits times four combinations give twelve cases. The low bit of shown is the undo
    // stage and the next bit the redo stage: 2 means the other clip on undo and the edited one on
    // redo.
    for (Edit edit : {Edit::Add, Edit::Remove, Edit::Modify})
        for (int shown = 0; shown < 4; ++shown)
            cases.push_back({edit, true, (shown & 1) != 0, (shown & 2) != 0});
    // The model reports inconsistent announcements as warnings: each is a failure here.
    static QStringList complaints;
    // A message handler is a plain function pointer, so its lambda cannot capture, and the list
    // has to be static. It is emptied in case the test runs more than once in a process.
    complaints.clear();
    QtMessageHandler const previous =
        qInstallMessageHandler([](QtMsgType, QMessageLogContext const&, QString const& text) {
            // The fixture's model tester puts FAIL into its warnings; other messages are ignored
            // while this handler is in place.
            if (text.contains(QLatin1String("FAIL")))
                complaints << text;
        });
    for (Case const& c : cases) {
        SCOPED_TRACE(::testing::Message() << "edit " << int(c.edit) << ", first clip shown on undo "
                                          << c.onUndo << ", on redo " << c.onRedo);
        // Starts each case with an empty stack, so that the count of one below belongs to this
        // case's edit.
        stack().clear();
        Clipptr_t const first = markedClip(8);
        Clipptr_t const second = markedClip(8);
        MarkerPtr const kept = marker(1, QStringLiteral("kept"));
        MarkerPtr const edited = marker(5, QStringLiteral("edited"));
        hold(first, {kept, edited});
        hold(second, {marker(2, QStringLiteral("other"))});
        QSortFilterProxyModel sorted;
        sorted.setSourceModel(&model);
        sorted.sort(MarkerListModel::getClipFrameNumberColumn());
        // Changes the list and the viewer clip together, as addMarker goes to the viewer clip.
        auto const show = [&](bool firstShown) {
            Clipptr_t const clip = firstShown ? first : second;
            model.setClipList({clip});
            model.setViewerClip(clip);
        };
        // The rows as the list shows them: its clip's markers, in the clip's order.
        auto const listed = [&] {
            QList<MarkerPtr> rows;
            for (int row = 0; row < model.rowCount(); ++row)
                rows << model.getMarkerAtRow(row);
            return rows;
        };
        show(c.onAdd);
        MarkerPtr const added = marker(3, QStringLiteral("added"));
        QList<MarkerPtr> const before{kept, edited};
        QList<MarkerPtr> done;
        switch (c.edit) {
        case Edit::Add:
            model.addMarker(added);
            done = {kept, edited, added};
            break;
        case Edit::Remove:
            model.removeMarkers({model.index(1, 0)});
            done = {kept};
            break;
        case Edit::Modify: {
            // The new values sit in a copy, so the marker itself changes only when the command
            // runs.
            MarkerPtr const values = edited->copy();
            values->setName(QStringLiteral("renamed"));
            values->setFrameNumber(7);
            MarkerCommands::executeCommand(MarkerCommands::makeModifyCommand(&model, edited, values, first));
            // A modify step changes the marker in place, so the clip's list holds the same
            // pointers before and after; the name and frame are checked separately.
            done = before;
            break;
        }
        }
        ASSERT_EQ(stack().count(), 1);
        ASSERT_EQ(first->getMarkers(), done);
        EXPECT_EQ(listed(), done);

        show(c.onUndo);
        stack().undo();
        // Holds even while the other clip is listed: the step remembers its clip and does not take
        // whichever one is shown.
        EXPECT_EQ(first->getMarkers(), before);
        EXPECT_EQ(second->getMarkers().size(), 1);
        EXPECT_EQ(edited->getName(), QStringLiteral("edited"));
        EXPECT_EQ(edited->getFrameNumber(), 5);
        // With the other clip listed, the rows must still be that clip's single marker, untouched
        // by the undo.
        EXPECT_EQ(listed(), c.onUndo ? before : second->getMarkers());
        if (c.onUndo && c.edit == Edit::Modify) {
            EXPECT_EQ(model.data(model.index(1, 0)).toString(), QStringLiteral("edited"));
        }

        show(c.onRedo);
        stack().redo();
        EXPECT_EQ(first->getMarkers(), done);
        EXPECT_EQ(second->getMarkers().size(), 1);
        EXPECT_EQ(listed(), c.onRedo ? done : second->getMarkers());
        // A range announced for a clip that is not listed would put the proxy out of step with the
        // model.
        EXPECT_EQ(sorted.rowCount(), model.rowCount());
        if (c.edit == Edit::Modify) {
            EXPECT_EQ(edited->getName(), QStringLiteral("renamed"));
            EXPECT_EQ(edited->getFrameNumber(), 7);
            if (c.onRedo) {
                EXPECT_EQ(
                    model.data(model.index(1, MarkerListModel::getClipFrameNumberColumn())).toLongLong(), 7);
            }
        }
        // Undone once more with the first clip shown: the list follows the clip step by step.
        show(true);
        stack().undo();
        EXPECT_EQ(first->getMarkers(), before);
        EXPECT_EQ(listed(), before);
        EXPECT_EQ(sorted.rowCount(), 2);
    }
    qInstallMessageHandler(previous);
    EXPECT_TRUE(complaints.isEmpty()) << complaints.join('\n').toStdString();
}

// A change the model is told of mid-list moves only the rows of that clip: the rows of the clips after it
// keep their markers, and a marker taken out and put back in one step is announced as such.
TEST_F(MarkerListModelTest, AClipsChangeMovesItsOwnRowsOnly)
{
    Clipptr_t const a = markedClip(8);
    Clipptr_t const b = markedClip(8);
    MarkerPtr const a1 = marker(1), a2 = marker(2), a3 = marker(3), b1 = marker(4);
    hold(a, {a1, a2, a3});
    hold(b, {b1});
    model.setClipList({a, b});
    QList<std::pair<int, int>> removed, inserted;
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved,
                     [&removed](QModelIndex const&, int first, int last) {
                         removed.push_back({first, last});
                     });
    QObject::connect(&model, &QAbstractItemModel::rowsInserted,
                     [&inserted](QModelIndex const&, int first, int last) {
                         inserted.push_back({first, last});
                     });
    // Qt moves a persistent index by the announced row ranges alone, so it shows whether those
    // ranges are right for the rows behind them.
    QPersistentModelIndex const other(model.index(3, 0));
    MarkerCommands::executeCommand(MarkerCommands::makeRemoveCommand(&model, a, a2));
    // Only a2's row 1 goes, which moves b1 from row 3 to row 2.
    EXPECT_EQ(removed, (QList<std::pair<int, int>>{{1, 1}}));
    EXPECT_EQ(other.row(), 2);
    EXPECT_EQ(model.getMarkerAtRow(2), b1);
    MarkerPtr const n = marker(6);
    // Compared with a1, a3 the new list differs by one marker in the middle. The rows of a1 and a3
    // must not be announced, just row 1, and b1 returns to row 3.
    MarkerCommands::replaceMarkers(a, {a1, n, a3});
    EXPECT_EQ(inserted, (QList<std::pair<int, int>>{{1, 1}}));
    EXPECT_EQ(other.row(), 3);
    EXPECT_EQ(model.getMarkerAtRow(1), n);
    EXPECT_EQ(model.getClipAtRow(3), b);
}

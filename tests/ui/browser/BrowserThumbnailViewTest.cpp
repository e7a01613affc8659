/*
 * Checks what a thumbnail view carries in a drag and which items it paints, over a plain standard
 * item model. A subclass of the view stops the drag just before the platform's loop and keeps its
 * picture, hot spot and formats; tests select items by click or through the selection model, start
 * the drag and read these back. The repaint test watches from two sides: a delegate notes the rows
 * that are drawn, and an event filter gathers the regions the viewport is told to paint.
 */
#include "ui/browser/model/BrowserThumbnailView.h"

#include "BrowserTestSupport.h"
#include "ui/browser/model/BrowserIconItemDelegate.h"

#include <QDrag>
#include <QMimeData>
#include <QPaintEvent>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Keeps what a drag would carry instead of running the platform's drag loop.
class DragCatchingView : public BrowserThumbnailView
{
public:
    int drags = 0;
    QPixmap picture;
    QPoint hotSpot;
    QStringList formats;
    Qt::DropAction defaultAction = Qt::IgnoreAction;

    // What the view's own press-and-move calls.
    void startDragFor(Qt::DropActions actions) { startDrag(actions); }

protected:
    // Everything is copied out before the drag is handed to deleteLater(). Returning IgnoreAction
    // reports that nothing was dropped, so the view has no move to complete by removing rows.
    Qt::DropAction execDrag(QDrag* drag, Qt::DropActions, Qt::DropAction action) override
    {
        ++drags;
        picture = drag->pixmap();
        hotSpot = drag->hotSpot();
        formats = drag->mimeData()->formats();
        defaultAction = action;
        drag->deleteLater();
        return Qt::IgnoreAction;
    }
};

// The view is declared after the model and the delegate it points to, so it is destroyed before
// them. With 24 items in 460 x 260 pixels the list is longer than the viewport, which leaves room
// to scroll.
class BrowserThumbnailViewTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { browsertest::app(); }
    BrowserThumbnailViewTest()
    {
        for (int i = 0; i < 24; ++i) {
            QPixmap thumbnail(100, 50);
            thumbnail.fill(QColor(0, 0, 255));
            auto* item = new QStandardItem(QIcon(thumbnail), QStringLiteral("clip %1").arg(i));
            item->setData(QStringLiteral("info"), BrowserIconItemDelegate::IconMetadataRole);
            m_model.appendRow(item);
        }
        m_view.setItemDelegate(&m_delegate);
        m_view.setModel(&m_model);
        m_view.resize(460, 260);
        m_view.show();
        // Lets the view lay out its items, since the tests take click positions and expected sizes
        // from visualRect().
        QApplication::processEvents();
    }

    QModelIndex at(int row) const { return m_model.index(row, 0); }
    void press(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The click goes to the centre of the item as it lies now, so the row has to be inside the
        // viewport. A plain click replaces the selection, and one with Control adds to it.
        QTest::mouseClick(m_view.viewport(), Qt::LeftButton, modifiers, m_view.visualRect(at(row)).center());
    }

    QStandardItemModel m_model;
    BrowserIconItemDelegate m_delegate;
    DragCatchingView m_view;
};

TEST_F(BrowserThumbnailViewTest, OnlyDraggableSelectedItemsAreCarriedAndNoneStartNoDrag)
{
    // Switching dragging off leaves the items selectable, so the selection and the set of dragged
    // items can differ.
    m_model.item(1)->setDragEnabled(false);
    m_model.item(2)->setDragEnabled(false);
    press(0);
    press(1, Qt::ControlModifier);
    press(2, Qt::ControlModifier);
    ASSERT_EQ(m_view.selectionModel()->selectedIndexes().size(), 3);
    EXPECT_EQ(m_view.selectedDraggableIndexes(), (QModelIndexList{at(0)}));

    m_view.startDragFor(Qt::CopyAction | Qt::MoveAction);
    EXPECT_EQ(m_view.drags, 1);
    EXPECT_TRUE(m_view.formats.contains("application/x-qstandarditemmodeldatalist"));
    // Copy and move are both offered, and copy has to be the one proposed.
    EXPECT_EQ(m_view.defaultAction, Qt::CopyAction);
    // One item's picture: the non-draggable neighbours are not in it.
    EXPECT_EQ(m_view.picture.size(), m_view.visualRect(at(0)).size());

    // The plain click drops row 0 from the selection, leaving only the two items that cannot be
    // dragged.
    press(1);
    press(2, Qt::ControlModifier);
    EXPECT_TRUE(m_view.selectedDraggableIndexes().isEmpty());
    m_view.startDragFor(Qt::CopyAction);
    EXPECT_EQ(m_view.drags, 1) << "no draggable item, no drag";
}

TEST_F(BrowserThumbnailViewTest, ThePictureIsHalfTransparentSelectedClippedAndHeldAtThePressedItem)
{
    m_view.verticalScrollBar()->setValue(40);
    QApplication::processEvents();
    // Makes sure that the view really scrolled by 40 pixels: with a shorter range the value would
    // be clamped, and row 0 might not be cut by the top edge.
    ASSERT_EQ(m_view.verticalScrollBar()->value(), 40);
    // Row 0 is partly above the viewport now; a far row is not shown at all.
    QRect const first = m_view.visualRect(at(0));
    ASSERT_LT(first.top(), 0);
    ASSERT_GT(first.bottom(), 0);
    QRect const hidden = m_view.visualRect(at(23));
    ASSERT_FALSE(hidden.intersects(m_view.viewport()->rect()));

    // Only row 3 is clicked, which makes it the pressed item that the hot spot is measured from.
    // The others are added through the selection model, because another click would move that
    // point, and row 23 is off screen.
    press(3);
    m_view.selectionModel()->select(at(0), QItemSelectionModel::Select);
    m_view.selectionModel()->select(at(23), QItemSelectionModel::Select);
    m_view.startDragFor(Qt::CopyAction);
    ASSERT_EQ(m_view.drags, 1);

    // The union of rows 0 and 3, cut to the viewport: the hidden part of row 0 is missing, and row
    // 23 adds nothing, although it is selected.
    QRect const expected = (first | m_view.visualRect(at(3))) & m_view.viewport()->rect();
    EXPECT_EQ(m_view.picture.size(), expected.size());
    EXPECT_EQ(m_view.hotSpot, m_view.visualRect(at(3)).center() - expected.topLeft());

    // ARGB32 keeps colours apart from alpha, so the half-transparent text can be tested below by
    // its plain red, green and blue.
    QImage const image = m_view.picture.toImage().convertToFormat(QImage::Format_ARGB32);
    int opaque = 0;
    int half = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // Half transparency is an alpha near 128, so values from 101 to 159 count as half and
            // anything above 200 as opaque. Empty space between items has alpha 0 and falls in
            // neither group.
            int const alpha = qAlpha(image.pixel(x, y));
            opaque += alpha > 200;
            half += alpha > 100 && alpha < 160;
        }
    EXPECT_EQ(opaque, 0);
    EXPECT_GT(half, 100);
    // The selected look: the band text of each item is drawn in orange, not in the unselected grey.
    QRect const item = m_view.visualRect(at(3)).translated(-expected.topLeft());
    // The lowest 15 rows of the item, from bottom - 14 to bottom, less 5 pixels on each side.
    QRect const band(item.left() + 5, item.bottom() - 14, item.width() - 10, 15);
    int orange = 0;
    for (int y = band.top(); y <= band.bottom(); ++y)
        for (int x = band.left(); x <= band.right(); ++x) {
            QColor const c = QColor::fromRgba(image.pixel(x, y));
            // Red well above blue, with green above blue too, is orange. Grey has no such lead,
            // and the thumbnail's pure blue fails at once.
            orange += c.alpha() > 0 && c.red() > c.blue() + 60 && c.green() > c.blue();
        }
    EXPECT_GT(orange, 10);
}

// The rows each paint drew, and the regions the viewport was asked to repaint.
class PaintCountingDelegate : public BrowserIconItemDelegate
{
public:
    QList<int> painted;

protected:
    void drawExtra(QPainter* painter, QStyleOptionViewItem const& option, QModelIndex const& index,
                   QRect const& checkRect, QRect const& decorationRect, QRect const& textRect) const override
    {
        // The base class declares this method const, so the record needs the cast; the delegate
        // object itself is not const. The base is still called, so the items look as usual.
        const_cast<PaintCountingDelegate*>(this)->painted.append(index.row());
        BrowserIconItemDelegate::drawExtra(painter, option, index, checkRect, decorationRect, textRect);
    }
};

class RegionRecorder : public QObject
{
public:
    QRegion repainted;

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            repainted |= static_cast<QPaintEvent*>(event)->region();
        // Returning false passes the event on, so the viewport still paints and the delegate is
        // still called.
        return false;
    }
};

TEST(BrowserThumbnailViewRepaint, APictureArrivingForSomeRowsRepaintsOnlyThoseRows)
{
    browsertest::app();
    QStandardItemModel model;
    for (int i = 0; i < 24; ++i) {
        QPixmap thumbnail(100, 50);
        thumbnail.fill(QColor(0, 0, 255));
        // Two columns, although the view shows only the first: models announce changes across all
        // columns, and the second one lets the test do the same.
        QList<QStandardItem*> row{new QStandardItem(QIcon(thumbnail), QStringLiteral("clip %1").arg(i)),
                                  new QStandardItem(QStringLiteral("00:00:0%1").arg(i % 10))};
        row.first()->setData(QStringLiteral("info"), BrowserIconItemDelegate::IconMetadataRole);
        model.appendRow(row);
    }
    PaintCountingDelegate delegate;
    DragCatchingView view;
    view.setItemDelegate(&delegate);
    view.setModel(&model);
    view.resize(700, 400);
    view.show();
    QApplication::processEvents();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // The paints caused by showing the window have to be over before the recorder is installed, or
    // they would be counted in the first case.
    QApplication::processEvents();
    auto const shown = [&](int row) { return view.visualRect(model.index(row, 0)); };
    // A row outside the viewport would make the expected region empty and its case meaningless.
    ASSERT_TRUE(shown(9).intersects(view.viewport()->rect()));
    RegionRecorder recorder;
    view.viewport()->installEventFilter(&recorder);

    // What the models announce: a run of rows across every column, and a row far from it.
    struct Case
    {
        char const* what;
        QList<QPair<int, int>> runs;
        QList<int> painted;
    };
    // The last case has a run that wraps: row 5 starts the next grid line, so it lies below and to
    // the left of row 4, and a rectangle stretched between the two would not match the items' own
    // areas.
    QList<Case> const cases{
        {"one row, every column", {{9, 9}}, {9}},
        {"a run of rows and another row", {{1, 2}, {9, 9}}, {1, 2, 9}},
        {"a run ending on the next line of the grid", {{4, 5}}, {4, 5}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        delegate.painted.clear();
        recorder.repainted = QRegion();
        QRegion expected;
        for (auto const& [first, last] : c.runs) {
            emit model.dataChanged(model.index(first, 0), model.index(last, 1));
            for (int row = first; row <= last; ++row)
                expected |= shown(row);
        }
        // Both runs of a case are announced before any event is handled, so their updates are
        // judged together.
        QApplication::processEvents();
        QList<int> painted = delegate.painted;
        // An item may be drawn more than once, for instance in two paints. Sorting and removing
        // repeats leaves the question of which rows were drawn at all.
        std::sort(painted.begin(), painted.end());
        painted.erase(std::unique(painted.begin(), painted.end()), painted.end());
        EXPECT_EQ(painted, c.painted);
        // The regions must be equal, not merely overlap, so repainting the gap between two distant
        // rows would fail even if no other item were drawn there.
        EXPECT_EQ(recorder.repainted, expected & view.viewport()->rect());
    }

    // A notice over columns the view does not show repaints nothing.
    delegate.painted.clear();
    emit model.dataChanged(model.index(3, 1), model.index(6, 1));
    QApplication::processEvents();
    EXPECT_TRUE(delegate.painted.isEmpty());

    // A whole repaint still draws every item on screen; a drag's picture, drawn outside a paint, too.
    delegate.painted.clear();
    // repaint() paints before it returns, so no events need to be run. The count below keeps
    // repeats, so each visible item must be drawn exactly once.
    view.viewport()->repaint();
    int onScreen = 0;
    for (int row = 0; row < model.rowCount(); ++row)
        onScreen += shown(row).intersects(view.viewport()->rect());
    EXPECT_EQ(delegate.painted.size(), onScreen);
    delegate.painted.clear();
    // Selecting only schedules an update, and no events run before the check, so the single entry
    // for row 2 comes from drawing the drag's picture.
    view.selectionModel()->select(model.index(2, 0), QItemSelectionModel::Select);
    view.startDragFor(Qt::CopyAction);
    EXPECT_EQ(delegate.painted, QList<int>{2});
}

} // namespace

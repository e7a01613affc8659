/*
 * Checks the widgets that stack LUT lists in a panel: the list view's height and signals, the
 * layout that places the views, and the handle that resizes their container. Model rows have a
 * fixed height, so the expected sizes are plain arithmetic. Each view's size hint feeds the
 * layout, so a change in height per row shows in the tests of both.
 */
#include "ui/lut/LutManagerLayout.h"
#include "ui/lut/LutManagerListView.h"
#include "ui/lut/LutManagerResizeHandle.h"

#include "tests/ui/lut/LutUiTestApplication.h"

#include <QLabel>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QWidgetItem>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The application is created first because the widgets built next need one. The caller must keep
// the model alive while a view uses it.
std::unique_ptr<QStandardItemModel> rowsOf16(int count)
{
    lutUiApplication();
    auto model = std::make_unique<QStandardItemModel>();
    for (int i = 0; i < count; ++i) {
        auto* item = new QStandardItem(QStringLiteral("LUT %1").arg(i));
        item->setSizeHint(QSize(60, 16));
        model->appendRow(item);
    }
    return model;
}

} // namespace

TEST(LutManagerListView, AsksForItsRowsUpToTenAndAtLeastTen)
{
    struct Case {
        int rows;
        int height;
    };
    // A row counts as its hint plus one pixel, so 3 rows give 3 * 17 = 51. Growth stops at ten
    // rows: 25 rows give 10 * 17 = 170.
    for (Case const c : {Case{0, 10}, Case{3, 51}, Case{25, 170}}) {
        SCOPED_TRACE(c.rows);
        auto model = rowsOf16(c.rows);
        LutManagerListView view(1);
        EXPECT_EQ(view.sizeHint().height(), 10) << "no model yet";
        view.setModel(model.get());
        EXPECT_EQ(view.sizeHint().height(), c.height);
        EXPECT_EQ(view.minimumSizeHint().height(), 20);
    }
}

TEST(LutManagerListView, CollapsingHidesAndAsksForNothing)
{
    auto model = rowsOf16(3);
    QWidget parent;
    auto* view = new LutManagerListView(2, &parent);
    view->setModel(model.get());
    // Without a shown parent, isVisible() would be false for the view whether or not it is
    // collapsed.
    parent.show();
    view->collapse(true);
    EXPECT_EQ(view->sizeHint().height(), 0);
    EXPECT_FALSE(view->isVisible());
    view->collapse(false);
    EXPECT_EQ(view->sizeHint().height(), 51);
    EXPECT_TRUE(view->isVisible());
}

TEST(LutManagerListView, ReportsSelectionAndCurrentRowWithItsId)
{
    auto model = rowsOf16(3);
    LutManagerListView view(7);
    view.setModel(model.get());
    EXPECT_EQ(view.index(), -1);

    QSignalSpy spy(&view, &LutManagerListView::currentLutChanged);
    // One change gives one signal with the view's id, the new index and the previous one, which is
    // invalid here because nothing was current before.
    view.setCurrentIndex(model->index(2, 0));
    EXPECT_EQ(view.index(), 2);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 7);
    EXPECT_EQ(spy.at(0).at(1).value<QModelIndex>().row(), 2);
    EXPECT_FALSE(spy.at(0).at(2).value<QModelIndex>().isValid());
}

TEST(LutManagerLayout, StacksItemsFromTheTopAtTheirHintHeights)
{
    auto model = rowsOf16(3);
    LutManagerListsWidget lists;
    auto* layout = new LutManagerLayout(&lists);
    auto* label = new QLabel(QStringLiteral("Sidecar 3D LUTs"), &lists);
    auto* local = new LutManagerListView(1, &lists);
    auto* global = new LutManagerListView(2, &lists);
    local->setModel(model.get());
    global->setModel(model.get());
    layout->addWidget(label);
    layout->addWidget(local);
    layout->addWidget(global);

    int const labelHeight = label->sizeHint().height();
    EXPECT_EQ(lists.sizeHint().height(), labelHeight + 51 + 51);
    EXPECT_EQ(layout->sizeHint().height(), 40 + labelHeight + 51 + 51);

    // Only x and width come from the rectangle. Its y of 30 and height of 500 are ignored:
    // stacking starts at 0 with hint heights.
    layout->setGeometry(QRect(3, 30, 200, 500));
    EXPECT_EQ(label->geometry(), QRect(3, 0, 200, labelHeight));
    EXPECT_EQ(local->geometry(), QRect(3, labelHeight, 200, 51));
    EXPECT_EQ(global->geometry(), QRect(3, labelHeight + 51, 200, 51));

    local->collapse(true);
    lists.calculateSize();
    EXPECT_EQ(lists.height(), labelHeight + 51);
    layout->setGeometry(QRect(0, 0, 200, 500));
    EXPECT_EQ(global->geometry(), QRect(0, labelHeight, 200, 51)) << "a collapsed list takes no height";
}

TEST(LutManagerLayout, OutOfRangeIndicesGiveNull)
{
    lutUiApplication();
    LutManagerLayout layout;
    QWidget widget;
    layout.addItem(new QWidgetItem(&widget));
    EXPECT_EQ(layout.count(), 1);
    // With one item, these are the nearest indices on either side of the valid range.
    for (int index : {-1, 1}) {
        EXPECT_EQ(layout.itemAt(index), nullptr);
        EXPECT_EQ(layout.takeAt(index), nullptr);
    }
    EXPECT_NE(layout.itemAt(0), nullptr);
}

TEST(LutManagerResizeHandle, ContainerHoldsTheWidgetAboveTheHandle)
{
    lutUiApplication();
    LutManagerResizeHandle* handle = nullptr;
    auto* inner = new QLabel(QStringLiteral("lists"));
    // Owning the container is enough to free all three widgets, as it is the parent of the other
    // two.
    std::unique_ptr<QWidget> container(LutManagerResizeHandle::createResizableWidgetFrom(inner, &handle));
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(inner->parentWidget(), container.get());
    EXPECT_EQ(handle->parentWidget(), container.get());
    EXPECT_EQ(container->layout()->indexOf(inner), 0);
    EXPECT_EQ(container->layout()->indexOf(handle), 1);
    EXPECT_EQ(handle->cursor().shape(), Qt::SplitVCursor);

    container->resize(120, 80);
    // The handle works vertically: it sets the container's height, leaves the width alone, and
    // reads y from a point.
    handle->setSuperiorSizeOf(container.get(), 140);
    EXPECT_EQ(handle->superiorSizeOf(container.get()), 140);
    EXPECT_EQ(container->width(), 120);
    EXPECT_EQ(handle->superiorCoordinateOf(QPoint(5, 9)), 9);
}

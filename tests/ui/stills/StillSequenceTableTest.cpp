/*
 * Works a table of a still sequence's files with mouse clicks, drops and direct calls to its menu
 * actions. Ten different files stand behind it, and after an edit the tests compare two orders:
 * that of the clip and that of the row texts, which must agree. Expected orders are given as
 * original frame numbers, so they stay readable after rows have moved. Edits made on the clip
 * itself must reach the table as well, without a call to it.
 */
#include "ui/stills/StillSequenceTable.h"

#include "StillsEditorSupport.h"
#include "support/QtPrinters.h"
#include "ui/widgets/TovaMenu.h"

#include <QDropEvent>
#include <QMimeData>
#include <QStandardItemModel>
#include <QTest>

#include <gtest/gtest.h>

using namespace plx::still_sequence;
using stillstest::Sequence;

namespace {

// A drop reaches the widget that the drag entered and moved over last.
void dropOn(StillSequenceTable& table, QPoint point, QMimeData* mime)
{
    // The three events share point, action and mime data. They are delivered before sendEvent
    // returns, so the mime data has to live no longer than this call.
    QDragEnterEvent enter(point, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(table.viewport(), &enter);
    QDragMoveEvent move(point, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(table.viewport(), &move);
    QDropEvent drop(point, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(table.viewport(), &drop);
}

struct TableTest : ::testing::Test
{
    TableTest() : table(sequence.clip.get())
    {
        table.resize(400, 400);
        // Rows must exist before at() can ask for their rectangles.
        table.populateRows();
        table.show();
    }

    QPoint at(int row) const { return table.visualRect(table.model()->index(row, 0)).center(); }
    void click(int row, Qt::KeyboardModifiers modifiers = {}, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(table.viewport(), button, modifiers, at(row));
        // A menu opened by a right click must not stay up into the next step; hiding a hidden one
        // does nothing.
        table.menu()->hide();
    }
    QStringList rowTexts() const
    {
        QStringList out;
        for (int row = 0; row < table.model()->rowCount(); ++row)
            out << table.model()->item(row, 0)->text();
        return out;
    }

    // Declared before the table, which is built on a raw pointer to this clip and must be
    // destroyed first.
    Sequence sequence{10};
    StillSequenceTable table;
};

} // namespace

TEST_F(TableTest, ListsTheFilesByPosition)
{
    EXPECT_EQ(rowTexts(), sequence.names());
    EXPECT_EQ(table.model()->horizontalHeaderItem(0)->text(), QStringLiteral("File Name"));
    EXPECT_EQ(table.model()->item(3, 0)->toolTip(), StillSequenceTable::kItemToolTip);
    EXPECT_FALSE(table.model()->item(3, 0)->isEditable());
    // Row 0 is current before anything has been clicked.
    EXPECT_EQ(table.currentRow(), 0);
}

TEST_F(TableTest, DeleteTakesExactlyTheSelectedRows)
{
    // A right click on a row selects it; what Delete removes is always the one block shown selected.
    click(7, {}, Qt::RightButton);
    table.onDeleteAction();
    EXPECT_EQ(sequence.names(), sequence.namesOf({0, 1, 2, 3, 4, 5, 6, 8, 9}));
    EXPECT_EQ(rowTexts(), sequence.names());

    auto selectedRows = [&] {
        QList<int> rows;
        for (QStandardItem* item : table.selectedItems())
            rows << item->row();
        // selectedItems() promises no row order, so the rows are sorted before the comparison.
        std::sort(rows.begin(), rows.end());
        return rows;
    };
    click(2);
    // Ctrl extends the block here instead of adding a single row: after row 2, a Ctrl click on row
    // 5 selects 2, 3, 4 and 5.
    click(5, Qt::ControlModifier);
    EXPECT_EQ(selectedRows(), (QList<int>{2, 3, 4, 5}));
    table.onDeleteAction();
    // File 7 is already gone, but rows 2 to 5 lie before the gap and still hold files 2 to 5.
    EXPECT_EQ(sequence.names(), sequence.namesOf({0, 1, 6, 8, 9}));
    click(2);
    click(3, Qt::ShiftModifier);
    table.onDeleteAction();
    // Rows 2 and 3 now hold files 6 and 8, so 0, 1 and 9 remain.
    EXPECT_EQ(sequence.names(), sequence.namesOf({0, 1, 9}));
    EXPECT_EQ(rowTexts(), sequence.names());
}

TEST_F(TableTest, DropsMoveTheSelectedBlock)
{
    struct Case
    {
        int row;
        std::vector<int> order;
    };
    // The block is rows 1 and 2. Dropped on row 4, it starts at row 4 afterwards, with files 3, 4
    // and 5 moved up. Dropped on row 9, it cannot start there with two rows, so it ends the list
    // at rows 8 and 9. Dropped on row 1, inside itself, it changes nothing.
    for (Case const& c : {Case{4, {0, 3, 4, 5, 1, 2, 6, 7, 8, 9}}, Case{9, {0, 3, 4, 5, 6, 7, 8, 9, 1, 2}},
                          Case{1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}}) {
        // A new sequence for each case, so that the orders do not build on one another.
        Sequence fresh(10);
        StillSequenceTable view(fresh.clip.get());
        view.resize(400, 400);
        view.populateRows();
        view.show();
        auto point = [&](int row) { return view.visualRect(view.model()->index(row, 0)).center(); };
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, point(1));
        QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ShiftModifier, point(2));
        // mimeData() hands over an object the caller must delete; the drag and drop events just
        // borrow it.
        std::unique_ptr<QMimeData> mime(view.model()->mimeData(view.selectionModel()->selectedIndexes()));
        dropOn(view, point(c.row), mime.get());
        EXPECT_EQ(fresh.names(), fresh.namesOf(c.order)) << c.row;
        QStringList texts;
        for (int row = 0; row < view.model()->rowCount(); ++row)
            texts << view.model()->item(row, 0)->text();
        EXPECT_EQ(texts, fresh.names());
        // A view left with updates turned off would no longer repaint.
        EXPECT_TRUE(view.updatesEnabled());
    }
}

TEST_F(TableTest, MovesFromElsewhereRefreshThePassedRows)
{
    // Moves positions 4 and 5, with 6 as the exclusive end, to position 1; files 1, 2 and 3 slide
    // down by two.
    sequence.clip->applyCmd(TOVA::MoveCmd{4, 6, 1});
    EXPECT_EQ(sequence.names(), sequence.namesOf({0, 4, 5, 1, 2, 3, 6, 7, 8, 9}));
    EXPECT_EQ(rowTexts(), sequence.names());
    sequence.clip->applyCmd(TOVA::ReverseCmd{0, 3});
    EXPECT_EQ(rowTexts(), sequence.names());
}

TEST_F(TableTest, CutAndPasteKeepTheFilesOfTheRows)
{
    table.onPasteAction();
    EXPECT_EQ(sequence.names().size(), 10) << "nothing cut and no target";

    click(2);
    click(3, Qt::ShiftModifier);
    table.onCopyAction();
    // The clipboard holds full paths, while names() and namesOf() compare bare file names.
    EXPECT_EQ(table.clipboardList(), (QStringList{QString::fromStdString(sequence.name(2)),
                                                  QString::fromStdString(sequence.name(3))}));
    table.onPasteAction();
    EXPECT_EQ(sequence.names().size(), 10) << "no right click yet";
    // The right click gives Paste its target: the two files go in before row 0, and the list grows
    // to twelve.
    click(0, {}, Qt::RightButton);
    table.onPasteAction();
    EXPECT_EQ(sequence.names(), sequence.namesOf({2, 3, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(rowTexts(), sequence.names());

    // Rows 4 and 5 hold the same files as rows 0 and 1: Cut takes them by position.
    click(4);
    click(5, Qt::ShiftModifier);
    table.onCutAction();
    // The first copies at rows 0 and 1 stay; a cut that went by file name could have taken those.
    EXPECT_EQ(sequence.names(), sequence.namesOf({2, 3, 0, 1, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(table.clipboardList(), (QStringList{QString::fromStdString(sequence.name(2)),
                                                  QString::fromStdString(sequence.name(3))}));
    EXPECT_EQ(rowTexts(), sequence.names());
}

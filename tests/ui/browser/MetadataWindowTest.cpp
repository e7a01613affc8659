/*
 * Checks a metadata window that lists names in column 0 and values in column 1 for one clip or
 * several. A chooser picks all clips or a single one, and a filter model between the table and the
 * view drops rows by search text and by disabled column. A window filled by showClips() deletes
 * itself when closed, while one given a clip by setClip() survives closing, so the two need
 * different clean-up. That deletion is deferred, and tests that check it deliver the event by
 * hand. The last tests cover a dialog for choosing rows and tool tips for values wider than their
 * column.
 */
#include "ui/browser/MetadataWindow.h"
#include "BrowserTestSupport.h"
#include "MetadataTestColumn.h"
#include "clip/Clip.h"
#include "support/K7QFixture.h"
#include "ui/bins/BinMetadataFilterModel.h"
#include "ui/bins/BinMetadataTableView.h"
#include "ui/bins/model/BinTableColumns.h"
#include "ui/browser/MetadataSelectionDialog.h"
#include "ui/browser/MetadataWindowTableModel.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QDir>
#include <QHelpEvent>
#include <QToolTip>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

namespace {

using browsertest::ColumnStore;
using browsertest::pathClip;
using browsertest::TestColumn;
using LazyClipPtr = boost::shared_ptr<TOVA::LazyClip>;

QStringList chooserTexts(QComboBox const* chooser)
{
    QStringList texts;
    for (int i = 0; i < chooser->count(); ++i)
        texts << chooser->itemText(i);
    return texts;
}

// Searches the table model and not the filter, so the result is a source row. It equals the view's
// row only while the filter drops nothing above it. Returns -1 when no name matches.
int rowNamed(MetadataWindowTableModel const& model, QString const& name)
{
    for (int row = 0; row < model.rowCount(); ++row)
        if (model.index(row, 0).data().toString() == name)
            return row;
    return -1;
}

class MetadataWindowTest : public ::testing::Test
{
protected:
    void SetUp() override { browsertest::app(); }
};

TEST_F(MetadataWindowTest, TwoClipsListMultipleFirstAndTheirDifferingValuesAreNeverWritten)
{
    auto store = std::make_shared<ColumnStore>();
    // The QPointer turns null when the window is destroyed, which is how the end of the test sees
    // the deletion.
    QPointer<MetadataWindow> window(new MetadataWindow(false));
    window->model()->getRows()->addColumn(new TestColumn(QStringLiteral("Scene"), 0, store));
    // The added column is the last row of the table.
    int const scene = window->model()->rowCount() - 1;
    LazyClipPtr const a = pathClip(QStringLiteral("A001_C002.K7Q"));
    LazyClipPtr const b = pathClip(QStringLiteral("B001_C007.RDC.K7Q"));
    store->values[a->getPath()] = QStringLiteral("4");
    store->values[b->getPath()] = QStringLiteral("5");
    window->showClips(QList<LazyClipPtr>{a, b});
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Metadata"));
    // Clip names are cut at the first dot, so B001_C007.RDC.K7Q is listed as B001_C007 and not as
    // B001_C007.RDC.
    EXPECT_EQ(chooserTexts(window->clipChooser()),
              (QStringList{QStringLiteral("Multiple Clips (see below)"), QStringLiteral("A001_C002"),
                           QStringLiteral("B001_C007")}));
    // An item's data is the position in the clip list, one less than its place in the chooser
    // because of the entry for all clips: item 2 holds 1, and item 0 holds -1.
    EXPECT_EQ(window->clipChooser()->itemData(0).toInt(), -1);
    EXPECT_EQ(window->clipChooser()->itemData(2).toInt(), 1);
    EXPECT_EQ(window->searchField()->placeholderText(), QStringLiteral("Type to search"));

    MetadataWindowMultiClipTableModel* const model = window->model();
    QModelIndex const value = model->index(scene, 1);
    EXPECT_EQ(value.data().toString(), QStringLiteral("<multiple values>"));
    EXPECT_FALSE(model->setData(value, QStringLiteral("<multiple values>")));
    // The placeholder is turned down before any column is asked to store it, so not even a refused
    // write is counted.
    EXPECT_EQ(store->writes, 0);
    EXPECT_TRUE(model->flags(value) & Qt::ItemIsEditable);
    EXPECT_FALSE(model->flags(model->index(scene, 0)) & Qt::ItemIsSelectable);

    // A common value goes straight to every clip.
    EXPECT_TRUE(model->setData(value, QStringLiteral("6")));
    EXPECT_EQ(value.data().toString(), QStringLiteral("6"));

    // Choosing one clip shows it alone; a write that clip refuses is reported.
    store->values[b->getPath()] = QStringLiteral("9");
    store->refusing = b->getPath();
    // The argument is the place in the chooser, so 2 means the second clip, b. With one clip shown
    // the multi-clip list is empty, and the value read is b's own 9 and not a placeholder.
    window->onClipChanged(2);
    EXPECT_EQ(model->clips().size(), 0);
    EXPECT_EQ(model->index(scene, 1).data().toString(), QStringLiteral("9"));
    EXPECT_FALSE(model->setData(model->index(scene, 1), QStringLiteral("10")));
    window->onClipChanged(0);
    EXPECT_EQ(model->clips().size(), 2);

    window->close();
    // Closing only schedules the deletion. No event loop runs in the test, so the event has to be
    // sent by hand before the pointer can turn null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
}

// Both overloads return without creating the widgets, which is why the chooser is still null.
TEST_F(MetadataWindowTest, AnEmptyListLeavesTheWindowUnbuilt)
{
    MetadataWindow window(false);
    window.showClips(QList<LazyClipPtr>{});
    window.showClips(QStringList{});
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.clipChooser(), nullptr);
}

TEST_F(MetadataWindowTest, TheSearchShowsEnabledRowsWhoseNameHoldsTheTextInAnyCase)
{
    MetadataWindow* window = new MetadataWindow(false);
    window->showClips(QList<LazyClipPtr>{pathClip(QStringLiteral("A.K7Q"))});
    EXPECT_EQ(chooserTexts(window->clipChooser()), QStringList{QStringLiteral("A")});
    BinMetadataFilterModel* const filter = window->filterModel();
    int const all = window->model()->rowCount();
    EXPECT_EQ(filter->rowCount(), all);

    QTest::keyClicks(window->searchField(), QStringLiteral("NAME"));
    // An empty result would let the loop below pass without checking a row, and the next line
    // makes sure the search removed something.
    ASSERT_GT(filter->rowCount(), 0);
    EXPECT_LT(filter->rowCount(), all);
    for (int row = 0; row < filter->rowCount(); ++row)
        EXPECT_TRUE(
            filter->index(row, 0).data().toString().contains(QStringLiteral("name"), Qt::CaseInsensitive));

    // A disabled column stays out, with or without search text.
    int const name = rowNamed(*window->model(), QStringLiteral("Name"));
    ASSERT_GE(name, 0);
    // Taken while NAME is still in the search field, so it counts the matching rows with the Name
    // column among them.
    int const shown = filter->rowCount();
    window->model()->getRows()->get(name)->setEnabled(false);
    window->updateRowVisibility();
    // Updating the visibility also empties the search field, so the next count is for all enabled
    // rows: one less than the whole table.
    EXPECT_TRUE(window->searchField()->text().isEmpty());
    EXPECT_EQ(filter->rowCount(), all - 1);
    QTest::keyClicks(window->searchField(), QStringLiteral("name"));
    // The disabled Name column matches the text too, so the same search now finds one row fewer
    // than before.
    EXPECT_EQ(filter->rowCount(), shown - 1);
    window->searchField()->clear();
    EXPECT_EQ(filter->rowCount(), all - 1);
    window->close();
}

// Both added columns read the same store by clip path, so Scene and Take each show 12b.
TEST_F(MetadataWindowTest, CopyingSelectedCellsGivesNameTabTextLines)
{
    auto store = std::make_shared<ColumnStore>();
    auto* window = new MetadataWindow(false);
    window->model()->getRows()->addColumn(new TestColumn(QStringLiteral("Scene"), 0, store));
    window->model()->getRows()->addColumn(new TestColumn(QStringLiteral("Take"), 0, store));
    LazyClipPtr const clip = pathClip(QStringLiteral("A.K7Q"));
    store->values[clip->getPath()] = QStringLiteral("12b");
    window->showClips(QList<LazyClipPtr>{clip});
    BinMetadataFilterModel* const filter = window->filterModel();
    int const last = filter->rowCount() - 1;
    QItemSelectionModel* const selection = window->view()->selectionModel();

    // A marker text, to show that copying with nothing selected leaves the clipboard as it was
    // instead of clearing it.
    QApplication::clipboard()->setText(QStringLiteral("untouched"));
    window->copyToClipboardWithHeaders();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("untouched"));

    // The names take no selection; the value cells of two rows do.
    selection->select(filter->index(last - 1, 0), QItemSelectionModel::Select);
    EXPECT_TRUE(selection->selectedIndexes().isEmpty());
    selection->select(filter->index(last - 1, 1), QItemSelectionModel::Select);
    selection->select(filter->index(last, 1), QItemSelectionModel::Select);
    window->copyToClipboardWithHeaders();
    // Each row ends in a line break, the last one too, and the name is separated from the value by
    // a tab.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Scene\t12b\nTake\t12b\n"));
    // Ctrl+C copies without the names.
    QTest::keyClick(window, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("12b\n12b\n"));
    window->close();
}

TEST_F(MetadataWindowTest, EscapeClosesTheWindowAsKeyAndAsShortcutOverride)
{
    // Qt offers a key as a shortcut override before it is handled as a shortcut, so the window has
    // to take Escape in both forms.
    struct Case
    {
        char const* name;
        QEvent::Type type;
    };
    for (Case const c :
         {Case{"key press", QEvent::KeyPress}, Case{"shortcut override", QEvent::ShortcutOverride}}) {
        QPointer<MetadataWindow> window(new MetadataWindow(false));
        window->showClips(QList<LazyClipPtr>{pathClip(QStringLiteral("A.K7Q"))});
        QKeyEvent escape(c.type, Qt::Key_Escape, Qt::NoModifier);
        EXPECT_TRUE(QApplication::sendEvent(window, &escape)) << c.name;
        EXPECT_TRUE(escape.isAccepted()) << c.name;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(window.isNull()) << c.name;
    }
    // A key the window has no use for is reported as not handled.
    MetadataWindow window(false);
    EXPECT_FALSE(window.handleKey(Qt::Key_Enter));
}

TEST_F(MetadataWindowTest, AWindowFollowingAClipSurvivesClosingAndReopensWhereItWas)
{
    QTemporaryDir dir;
    QString const path = QString::fromStdString(
        pellix::test::makeK7QClip(dir.path().toStdString(), pellix::test::tinySpec(), 4));
    boost::shared_ptr<TOVA::Clip> const clip = LazyClipPtr(new TOVA::LazyClip(path, 0))->getClip();
    ASSERT_TRUE(clip);
    clip->setRating(3);

    QPointer<MetadataWindow> window(new MetadataWindow(false));
    // Unlike showClips(), this does not set the window to delete itself on closing, and the
    // chooser has just the one clip with no entry for several.
    window->setClip(clip);
    EXPECT_FALSE(window->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_EQ(window->clipChooser()->count(), 1);
    EXPECT_EQ(window->clipChooser()->itemText(0), QFileInfo(path).fileName().section('.', 0, 0));
    int const rating = rowNamed(*window->model(), QStringLiteral("Rating"));
    EXPECT_EQ(window->model()->index(rating, 1).data().toInt(), 3);

    window->show();
    window->move(210, 170);
    // The position is read back and not assumed to be 210, 170, since the window system may place
    // the window elsewhere.
    QPoint const where = window->pos();
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(window.isNull());
    // Moving the closed window away makes sure that show() restores the position and does not
    // simply find it unchanged.
    window->move(0, 0);
    window->show();
    EXPECT_EQ(window->pos(), where);
    // Closing did not destroy this window, so the test has to.
    delete window;
}

TEST_F(MetadataWindowTest, UncheckAllThenOkLeavesEveryRowHidden)
{
    QList<QLabel*> labels;
    QList<MetadataRow> rows;
    for (int i = 0; i < 4; ++i) {
        labels << new QLabel(QStringLiteral("Row %1").arg(i));
        // Rows 0 and 2 start visible, rows 1 and 3 hidden. The dialog takes its texts from the
        // labels, and the rows have no editor.
        rows << MetadataRow{i, labels.last(), nullptr, i % 2 == 0};
    }
    MetadataSelectionDialog dialog(rows);
    ASSERT_EQ(dialog.selectionRows().size(), 4);
    EXPECT_EQ(dialog.selectionRows()[1]->checkBox()->text(), QStringLiteral("Row 1"));
    EXPECT_TRUE(dialog.selectionRows()[0]->checkBox()->isChecked());
    dialog.onUncheckAllClicked();
    // Queued before exec(), which blocks; the dialog's own event loop then runs the timer and
    // accepts it.
    QTimer::singleShot(0, &dialog, &QDialog::accept);
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    for (MetadataRow const& row : dialog.getRows())
        EXPECT_FALSE(row.visible) << row.index;
    // getRows() reflects the boxes at the time of the call, so ticking all of them changes the
    // result even after the dialog has closed.
    dialog.onCheckAllClicked();
    for (MetadataRow const& row : dialog.getRows())
        EXPECT_TRUE(row.visible) << row.index;
    // The labels have no parent widget, so nothing else deletes them.
    qDeleteAll(labels);
}

} // namespace

namespace {

// A value cut to the window's width shows its whole text as a tip where the user points; a value shown
// whole gets none.
TEST_F(MetadataWindowTest, ACutValueShowsItsWholeTextAsATip)
{
    QTemporaryDir dir;
    // The nested folders make the path long enough to be cut in the narrow window set up below.
    QString const deep = dir.filePath(QStringLiteral("cards/day 14/unit b/hdr/A003_C001_0102HD.VDF"));
    ASSERT_TRUE(QDir().mkpath(deep));
    QString const path =
        QString::fromStdString(pellix::test::makeK7QClip(deep.toStdString(), pellix::test::tinySpec(), 2));
    boost::shared_ptr<TOVA::Clip> const clip = LazyClipPtr(new TOVA::LazyClip(path, 0))->getClip();
    ASSERT_TRUE(clip);
    clip->setRating(3);
    MetadataWindow window(false);
    window.setClip(clip);
    window.resize(360, 500);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    BinMetadataTableView* const view = window.view();
    ASSERT_NE(view, nullptr);
    // Asks for the tip at the middle of a value cell and returns its text, or an empty string when
    // none appears. The source row is used as a view row, which holds because no row is filtered
    // out here.
    auto tipAt = [&](QString const& name) -> QString {
        int const row = rowNamed(*window.model(), name);
        EXPECT_GE(row, 0) << name.toStdString();
        QModelIndex const cell = view->model()->index(row, 1);
        // A cell outside the viewport would give a point that the view cannot match to it.
        view->scrollTo(cell);
        QRect const rect = view->visualRect(cell);
        QToolTip::hideText();
        // A tip does not vanish at once, and one left from the previous call would be taken for
        // the answer to this one.
        EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 60000));
        QHelpEvent ask(QEvent::ToolTip, rect.center(), view->viewport()->mapToGlobal(rect.center()));
        QCoreApplication::sendEvent(view->viewport(), &ask);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    int const pathRow = rowNamed(*window.model(), QStringLiteral("Path"));
    ASSERT_GE(pathRow, 0);
    QString const shown = window.model()->index(pathRow, 1).data().toString();
    // If the path fitted its column no tip would be due, so the test stops here instead of failing
    // on a missing tip.
    ASSERT_GT(view->fontMetrics().horizontalAdvance(shown), view->columnWidth(1)) << "the path fits: no cut";
    EXPECT_EQ(tipAt(QStringLiteral("Path")), shown);
    EXPECT_EQ(tipAt(QStringLiteral("Rating")), QString());
    QToolTip::hideText();
}

} // namespace

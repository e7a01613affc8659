// The column chooser dialogs and the column set dialog with its field sets file.
#include "BinsTestSupport.h"

#include "ui/bins/BrowserTableColumnsDialog.h"
#include "ui/bins/BrowserTableColumnsManageFieldsDialog.h"
#include "ui/bins/model/BinSortByDialog.h"
#include "ui/bins/model/ChooseBrowserMetadataFieldDialog.h"
#include "ui/tools/OnModal.h"
#include "ui/widgets/TovaInputDialog.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QSettings>
#include <QTest>

namespace {

// Three columns with fixed names, enabled as given.
class NamedColumn : public BrowserTableColumn
{
public:
    // The enabled flag lives in the stub itself, so setEnabled on a shared pointer shows at once
    // to everyone holding the same column.
    NamedColumn(QString name, bool enabled) : m_name(std::move(name)), m_enabled(enabled) {}
    QString name() const override { return m_name; }
    bool isEnabled() const override { return m_enabled; }
    void setEnabled(bool enabled) override { m_enabled = enabled; }
    // The stub holds no clip data: a read gives an invalid QVariant and a write is refused, so
    // tests built on it can check names, order and the enabled flag.
    QVariant data(TOVA::LazyClip&, int) override { return QVariant(); }
    bool setData(TOVA::LazyClip&, QVariant const&, int) override { return false; }
    Qt::ItemFlags flags() const override { return Qt::ItemIsEnabled; }
    bool requiresClip() const override { return false; }

private:
    QString m_name;
    bool m_enabled;
};

// Each call builds new columns, so no two dialogs share an enabled flag. The order counts: the
// tests expect Name, Timecode and Frame Rate back as indices 0, 1 and 2.
QList<boost::shared_ptr<BrowserTableColumn>> threeColumns()
{
    return {boost::shared_ptr<BrowserTableColumn>(new NamedColumn("Name", true)),
            boost::shared_ptr<BrowserTableColumn>(new NamedColumn("Timecode", true)),
            boost::shared_ptr<BrowserTableColumn>(new NamedColumn("Frame Rate", true))};
}

// Reads the view's own model, so a search shows up in the result only if it takes rows out of that
// model.
QStringList listed(QListView* view)
{
    QStringList out;
    for (int row = 0; row < view->model()->rowCount(); ++row)
        out << view->model()->index(row, 0).data().toString();
    return out;
}

bool enabled(BrowserTableColumns const& table, QString const& name)
{
    for (auto const& column : table.getAll())
        if (column->name() == name)
            return column->isEnabled();
    // An unknown name is recorded as a failure, because false alone would pass for a disabled
    // column. ADD_FAILURE fits here since the ASSERT macros need a function returning void.
    ADD_FAILURE() << name.toStdString();
    return false;
}

} // namespace

class BinColumnDialogsTest : public BinsTest
{
protected:
    void SetUp() override
    {
        BinsTest::SetUp();
        // The sets live in a file that outlasts the dialogs, so one left by an earlier test would
        // add entries to the load menu and upset the counts.
        QFile::remove(BrowserTableColumnsDialog::fieldSetsPath());
    }
    // Saves the dialog's checked boxes under a name through its input dialog.
    static void saveAs(BrowserTableColumnsDialog& dialog, QString const& name)
    {
        // The handler has to exist before onSaveClicked, as the input dialog is opened and
        // answered while that call is still running.
        OnModal<TovaInputDialog> type([&](TovaInputDialog* input) {
            EXPECT_EQ(input->windowTitle(), "Save Field Set");
            input->findChild<QLineEdit*>()->setText(name);
            input->accept();
        });
        dialog.onSaveClicked();
        // Without this count a save that opened no input dialog would skip the checks in the
        // handler unnoticed.
        EXPECT_EQ(type.runs, 1);
    }
    // The menu is never popped up here, so the slot that fills it is called by hand. Call this
    // again after the file changes to get the new entries.
    static QList<QAction*> loadEntries(BrowserTableColumnsDialog& dialog)
    {
        dialog.onAboutToShowLoadMenu();
        return dialog.loadMenu()->actions();
    }
};

TEST_F(BinColumnDialogsTest, SortByStartsOnTheCurrentColumnAndSearchesInAnyCase)
{
    // Sort column -1 stands for the Unsorted entry, while real columns count from 0.
    BinSortByDialog unsorted(-1, Qt::DescendingOrder, threeColumns());
    EXPECT_EQ(unsorted.windowTitle(), "Sort By");
    EXPECT_EQ(unsorted.listView()->currentIndex().data().toString(), "Unsorted");
    EXPECT_EQ(unsorted.getSortColumn(), -1);
    EXPECT_EQ(unsorted.getSortOrder(), Qt::DescendingOrder);
    EXPECT_EQ(unsorted.orderBox()->currentText(), "Descending");
    EXPECT_TRUE(unsorted.okButton()->isEnabled());

    BinSortByDialog dialog(1, Qt::AscendingOrder, threeColumns());
    EXPECT_EQ(dialog.getSortColumn(), 1);
    QTest::keyClicks(dialog.searchField(), "uns");
    EXPECT_EQ(listed(dialog.listView()), QStringList({"Unsorted"}));
    dialog.searchField()->clear();
    QTest::keyClicks(dialog.searchField(), "RATE");
    EXPECT_EQ(listed(dialog.listView()), QStringList({"Frame Rate"}));
    // The result counts in the list given to the constructor, not in the filtered view: Frame Rate
    // is the only row left, yet its column is 2.
    EXPECT_EQ(dialog.getSortColumn(), 2);
    // The field is not cleared first, so the search text becomes RATExyz, which no entry contains.
    // With no current row OK must be off, and clearing the search has to bring it back.
    QTest::keyClicks(dialog.searchField(), "xyz");
    EXPECT_FALSE(dialog.listView()->currentIndex().isValid());
    EXPECT_FALSE(dialog.okButton()->isEnabled());
    dialog.searchField()->clear();
    EXPECT_TRUE(dialog.okButton()->isEnabled());
}

TEST_F(BinColumnDialogsTest, DoubleClickAcceptsAndTheFieldChooserStartsOnTheFirstColumn)
{
    ChooseBrowserMetadataFieldDialog chooser(threeColumns(), "Choose a metadata field.");
    EXPECT_EQ(chooser.getSelectedColumnIndex(), 0);
    QModelIndex const timecode = chooser.listView()->model()->index(1, 0);
    chooser.listView()->setCurrentIndex(timecode);
    chooser.show();
    // The slot is called directly with the row already current. A fresh dialog's result is 0, so
    // Accepted can only come from this call.
    chooser.onDoubleClicked(timecode);
    EXPECT_EQ(chooser.result(), int(QDialog::Accepted));
    EXPECT_EQ(chooser.getSelectedColumnIndex(), 1);
}

TEST_F(BinColumnDialogsTest, OkFollowsTheCheckedBoxesAndSelectNoneReachesHiddenOnes)
{
    boost::shared_ptr<BrowserTableColumns> const table(new BinTableColumns(false));
    BrowserTableColumnsDialog dialog(table);
    EXPECT_EQ(dialog.windowTitle(), "Edit Fields");
    QAbstractButton* ok = TovaWidgetFactory::getOkButton(dialog.findChild<QDialogButtonBox*>());
    ASSERT_TRUE(ok);
    QTest::keyClicks(dialog.searchField(), "tc");
    int shown = 0;
    for (QCheckBox* box : dialog.checkBoxes()) {
        bool const matches = box->text().contains("tc", Qt::CaseInsensitive);
        // The dialog is never shown, so isVisible would be false for every box; isHidden tells
        // whether the box itself was hidden.
        EXPECT_EQ(!box->isHidden(), matches) << box->text().toStdString();
        shown += matches ? 1 : 0;
    }
    EXPECT_GT(shown, 0);
    // The search is still in force here, so the loop over all boxes also covers those it has
    // hidden.
    dialog.checkNone();
    for (QCheckBox* box : dialog.checkBoxes())
        EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(ok->isEnabled());
    // OK needs at least one checked box. Boxes 0 and 1 are Name and Filename, still hidden by the
    // search, but click() toggles them all the same. With 0 on, then 1 on and 0 off, one remains
    // and OK stays on; turning 1 off leaves none.
    dialog.checkBoxes()[0]->click();
    EXPECT_TRUE(ok->isEnabled());
    dialog.checkBoxes()[1]->click();
    dialog.checkBoxes()[0]->click();
    EXPECT_TRUE(ok->isEnabled());
    dialog.checkBoxes()[1]->click();
    EXPECT_FALSE(ok->isEnabled());

    // Cancel writes nothing; OK writes every box.
    dialog.reject();
    EXPECT_TRUE(table->get(2)->isEnabled());
    // The boxes keep their state after the reject, so box 1 is now the only checked one and accept
    // leaves just column 1 enabled.
    dialog.checkBoxes()[1]->click();
    dialog.accept();
    EXPECT_FALSE(table->get(0)->isEnabled());
    EXPECT_TRUE(table->get(1)->isEnabled());
    EXPECT_FALSE(table->get(2)->isEnabled());
}

TEST_F(BinColumnDialogsTest, TheBoxesASearchLeavesStandTogetherAtTheTopOfTheList)
{
    boost::shared_ptr<BrowserTableColumns> const table(new BinTableColumns(false));
    BrowserTableColumnsDialog dialog(table);
    dialog.resize(270, 720);
    dialog.show();
    for (char const* search : {"tc", "Frame", ""}) {
        // keyClicks adds to the text already there, so the field is emptied before each search.
        // The last, empty search must bring the boxes back in one unbroken stack.
        dialog.searchField()->clear();
        QTest::keyClicks(dialog.searchField(), search);
        // Lets the layout place the boxes again before their positions are read.
        QApplication::processEvents();
        int next = 0;
        int shown = 0;
        for (QCheckBox* box : dialog.checkBoxes()) {
            if (box->isHidden())
                continue;
            EXPECT_EQ(box->y(), next) << search << ": " << box->text().toStdString();
            // QRect::bottom() is the last row inside the box, so the next one starts one pixel
            // lower: a box at 0 with height 20 has bottom 19, and the next must be at 20.
            next = box->geometry().bottom() + 1;
            ++shown;
        }
        EXPECT_GT(shown, 1) << search;
    }
}

TEST_F(BinColumnDialogsTest, AFieldSetSavedInOneTableLoadsInAnotherByName)
{
    boost::shared_ptr<BinTableColumns> const full(new BinTableColumns(false));
    boost::shared_ptr<BinTableColumns> const restricted(new BinTableColumns(true));
    QString const kept = restricted->get(2)->name();
    {
        BrowserTableColumnsDialog dialog(full);
        dialog.checkNone();
        for (QCheckBox* box : dialog.checkBoxes())
            if (box->text() == "Name" || box->text() == kept)
                box->setChecked(true);
        saveAs(dialog, "New Set");
        // Saving under a taken name adds a second set instead of replacing the first, hence four
        // entries: two sets, the separator and Manage.
        saveAs(dialog, "New Set");
        QList<QAction*> const entries = loadEntries(dialog);
        ASSERT_EQ(entries.size(), 4);
        EXPECT_EQ(entries[0]->text(), "New Set");
        EXPECT_EQ(entries[1]->text(), "New Set");
        EXPECT_TRUE(entries[2]->isSeparator());
        EXPECT_EQ(entries[3]->text(), "Manage...");
    }
    BrowserTableColumnsDialog other(restricted);
    other.onLoadMenuActionSelected(loadEntries(other)[0]);
    // Loading writes at once; cancelling afterwards keeps it.
    other.reject();
    for (auto const& column : restricted->getAll())
        EXPECT_EQ(column->isEnabled(), column->name() == "Name" || column->name() == kept)
            << column->name().toStdString();

    // This set names no existing column. The temporary QSettings writes the file when it is
    // destroyed at the end of the statement, so the menu filled next already lists it, as entry 2
    // behind the two saved sets.
    QSettings(BrowserTableColumnsDialog::fieldSetsPath(), QSettings::IniFormat)
        .setValue("zzz/fields", QStringList{"No Such Column"});
    other.onLoadMenuActionSelected(loadEntries(other)[2]);
    // A set that matches nothing checks every box rather than none, so the table is not left
    // without columns.
    for (QCheckBox* box : other.checkBoxes())
        EXPECT_TRUE(box->isChecked());
    EXPECT_TRUE(enabled(*restricted, kept));
}

TEST_F(BinColumnDialogsTest, TheManagerWritesRenamesAndDeletionsOnlyOnOk)
{
    {
        QSettings sets(BrowserTableColumnsDialog::fieldSetsPath(), QSettings::IniFormat);
        sets.setValue("a/name", "First");
        sets.setValue("b/name", "Second");
    }
    // Opens the file anew on each call, so it reports what was saved and not what the manager's
    // list shows.
    auto names = [] {
        QSettings sets(BrowserTableColumnsDialog::fieldSetsPath(), QSettings::IniFormat);
        QStringList out;
        for (QString const& group : sets.childGroups())
            out << sets.value(group + "/name").toString();
        return out;
    };
    // The cancelled round must come first: it leaves both sets in the file, which the confirmed
    // round needs for its count of 2.
    for (bool confirm : {false, true}) {
        BrowserTableColumnsManageFieldsDialog manager;
        ASSERT_EQ(manager.list()->count(), 2);
        EXPECT_TRUE(manager.list()->item(0)->isSelected());
        manager.list()->item(1)->setText("Renamed");
        // Row 0 starts out selected, so Delete removes First while the renamed row 1 stays.
        QTest::keyClick(manager.list(), Qt::Key_Delete);
        EXPECT_EQ(manager.list()->count(), 1);
        if (confirm)
            manager.accept();
        else
            manager.reject();
        EXPECT_EQ(names(), confirm ? QStringList({"Renamed"}) : QStringList({"First", "Second"}));
    }
}

// Renaming a set as the user does, F2, a name and Return: Return ends the edit and leaves the dialog open
// with the new name; OK then saves it, and Escape in a second edit drops that edit only.
TEST_F(BinColumnDialogsTest, ReturnEndsTheRenameOfASetAndOkSavesTheNewName)
{
    QSettings(BrowserTableColumnsDialog::fieldSetsPath(), QSettings::IniFormat).setValue("a/name", "First");
    BrowserTableColumnsManageFieldsDialog manager;
    manager.show();
    QApplication::setActiveWindow(&manager);
    // Without an active window focusWidget() returns null, and the rename below could not find its
    // editor.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&manager));
    QListWidget* const list = manager.list();
    list->setFocus();
    list->setCurrentRow(0);

    auto const rename = [&](QString const& name, Qt::Key end) {
        QTest::keyClick(list, Qt::Key_F2);
        QWidget* const editor = QApplication::focusWidget();
        // A failed ASSERT leaves only the lambda, so the calls are wrapped in
        // ASSERT_NO_FATAL_FAILURE to stop the test as well.
        ASSERT_TRUE(qobject_cast<QLineEdit*>(editor)) << "F2 opened no editor";
        // Selects the old name so that the typed one replaces it.
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, name);
        QTest::keyClick(editor, end);
        // Qt's item delegate commits on Return through a queued call, so the item has its new text
        // only after events have run.
        QCoreApplication::processEvents();
    };
    ASSERT_NO_FATAL_FAILURE(rename("Grade Check", Qt::Key_Return));
    EXPECT_TRUE(manager.isVisible()) << "Return closed the dialog";
    // 0 is also the value of Rejected, so it is the visibility check above that tells an open
    // dialog from a cancelled one.
    EXPECT_EQ(manager.result(), 0);
    EXPECT_EQ(list->item(0)->text(), "Grade Check");

    ASSERT_NO_FATAL_FAILURE(rename("Dropped", Qt::Key_Escape));
    EXPECT_TRUE(manager.isVisible()) << "Escape closed the dialog";
    EXPECT_EQ(list->item(0)->text(), "Grade Check");

    QDialogButtonBox* const box = manager.findChild<QDialogButtonBox*>();
    ASSERT_NE(box, nullptr);
    TovaWidgetFactory::getOkButton(box)->click();
    EXPECT_EQ(manager.result(), int(QDialog::Accepted));
    EXPECT_EQ(QSettings(BrowserTableColumnsDialog::fieldSetsPath(), QSettings::IniFormat)
                  .value("a/name")
                  .toString(),
              "Grade Check");
}

// The bin metadata window over a bin tree model: shared and differing values, edits of one or all clips
// with their undo, the restricted rows of a still, search, row choice, clipboard texts and Escape.
#include "BinsTestSupport.h"

#include "ui/bins/BinMetadataFilterModel.h"
#include "ui/bins/BinMetadataTableModel.h"
#include "ui/bins/BinMetadataTableView.h"
#include "ui/bins/BinMetadataWindow.h"
#include "ui/bins/BrowserTableColumnsDialog.h"
#include "ui/bins/model/BrowserTableColumn.h"
#include "support/ModalScript.h"
#include "ui/tools/OnModal.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

// Supplies a bin with two clips that are made alike except for their frame rates, 24 and 25, so
// that the window has both shared and differing values to show.
class BinMetadataWindowTest : public BinsTest
{
protected:
    void SetUp() override
    {
        BinsTest::SetUp();
        m_root = bin(QStringLiteral("Project"));
        m_model.setLazyRoot(m_root);
        LazyClipList clips;
        for (uint32_t fps : {24u, 25u})
            clips << LazyClipPtr(new TOVA::LazyClip(rawClip(4, 64, 32, fps), 0));
        m_model.addClips(clips, m_model.getRootIndex());
        // Emptied so that the tests count and undo only the edits they make themselves.
        stack().clear();
        // Row 0 is the transcode bin.
        for (int row : {1, 2})
            m_clips << QPersistentModelIndex(m_model.index(row, 0, m_model.getRootIndex()));
    }
    // The window's value of the row named `name`, through the filter the view shows.
    static QString value(BinMetadataWindow& window, QString const& name)
    {
        QModelIndex const at = row(window, name);
        // Keeps a row that is missing or filtered out apart from a row whose value is empty.
        return at.isValid() ? at.data().toString() : QStringLiteral("<no row>");
    }
    // Looks the name up in column 0 and returns the value cell beside it in column 1. The index
    // belongs to the filter model, so a row hidden by the search is not found.
    static QModelIndex row(BinMetadataWindow& window, QString const& name)
    {
        BinMetadataFilterModel* filter = window.filterModel();
        for (int r = 0; r < filter->rowCount(); ++r)
            if (filter->index(r, 0).data().toString() == name)
                return filter->index(r, 1);
        return QModelIndex();
    }
    QString sourceName(int i) { return m_model.data(m_clips[i]).toString(); }

    BinTreeModel m_model{nullptr, true};
    LazyClipPtr m_root;
    // Persistent, so the indexes follow their clips when rows move and turn invalid when a clip is
    // removed; the tests that take clips away rely on both.
    QList<QPersistentModelIndex> m_clips;
};

TEST_F(BinMetadataWindowTest, SharedValuesShowOnceAndDifferingOnesAsMultiple)
{
    // Made with new because this window deletes itself when it closes, which the end of the test
    // checks.
    auto* window = new BinMetadataWindow(false);
    window->show(&m_model, m_clips);
    EXPECT_EQ(window->windowTitle(), "Metadata");
    // The entry for all clips comes first, so clip i sits at i + 1: entry 2 is the clip that
    // sourceName(1) names.
    ASSERT_EQ(window->clipChooser()->count(), 3);
    EXPECT_EQ(window->clipChooser()->itemText(0), "Multiple Clips (see below)");
    EXPECT_EQ(window->clipChooser()->itemText(2), sourceName(1));
    EXPECT_EQ(value(*window, "Camera"), m_model.data(m_clips[0].sibling(m_clips[0].row(), m_model.columnIndexByName("Camera"))).toString());
    // The clips were made at 24 and 25 frames, so this row has no single value until one clip is
    // chosen.
    EXPECT_EQ(value(*window, "Project Time Base"), "<multiple values>");
    window->clipChooser()->setCurrentIndex(2);
    EXPECT_NE(value(*window, "Project Time Base"), "<multiple values>");
    EXPECT_EQ(value(*window, "Name"), sourceName(1));
    window->clipChooser()->setCurrentIndex(0);
    EXPECT_EQ(value(*window, "Name"), "<multiple values>");

    // Escape closes the window, which goes.
    QPointer<BinMetadataWindow> alive(window);
    QTest::keyClick(window, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
}

TEST_F(BinMetadataWindowTest, AnEditOfAllClipsWritesEachAsItsOwnUndoStep)
{
    BinMetadataWindow window(false);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.show(&m_model, m_clips);
    // A window on the stack must not delete itself, so the attribute has to be off after show() as
    // well.
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    QString const before0 = sourceName(0);
    QString const before1 = sourceName(1);
    QModelIndex const name = row(window, "Name");
    // The placeholder stands for differing values and is no value itself. Were it accepted,
    // committing an untouched cell would rename both clips to it; it is refused and leaves no undo
    // step.
    EXPECT_FALSE(window.filterModel()->setData(name, "<multiple values>"));
    EXPECT_EQ(stack().count(), 0);
    ASSERT_TRUE(window.filterModel()->setData(name, "Take"));
    EXPECT_EQ(sourceName(0), "Take");
    EXPECT_EQ(sourceName(1), "Take");
    EXPECT_EQ(value(window, "Name"), "Take");
    // One edit made two undo steps, one for each clip, so it takes two calls to bring both names
    // back.
    stack().undo();
    stack().undo();
    EXPECT_EQ(sourceName(0), before0);
    EXPECT_EQ(sourceName(1), before1);
}

// A clip that leaves the project while the window shows it neither stops an edit of the others nor makes
// their shared value read as several.
TEST_F(BinMetadataWindowTest, AClipThatLeftTheProjectDoesNotStopAnEditOfTheOthers)
{
    m_model.addClips({LazyClipPtr(new TOVA::LazyClip(rawClip(4, 64, 32, 24), 0))}, m_model.getRootIndex());
    // Rows 0 to 2 hold the transcode bin and the first two clips, so the added clip is at row 3.
    m_clips << QPersistentModelIndex(m_model.index(3, 0, m_model.getRootIndex()));
    BinMetadataWindow window(false);
    window.show(&m_model, m_clips);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    QModelIndex const scene = row(window, "Scene");
    ASSERT_TRUE(scene.isValid());
    int const column = m_model.columnIndexByName("Scene");
    // The row is taken from the persistent index on each call, because removing the first clip
    // moves the others up by one.
    auto const sceneOf = [&](int i) {
        return m_model.data(m_clips[i].sibling(m_clips[i].row(), column), Qt::EditRole).toString();
    };

    m_model.removeClips({m_clips[0]});
    // Rows of the window stand for columns of the bin, not for clips, so `scene` still names the
    // same cell after the removal.
    EXPECT_TRUE(window.filterModel()->flags(scene) & Qt::ItemIsEditable);
    ASSERT_TRUE(window.filterModel()->setData(scene, "42B"));
    EXPECT_EQ(sceneOf(1), "42B");
    EXPECT_EQ(sceneOf(2), "42B");
    EXPECT_EQ(value(window, "Scene"), "42B");
}

TEST_F(BinMetadataWindowTest, RestrictedRowsAreEditedByName)
{
    BinTableColumns const full(false);
    BinMetadataWindow window(true);
    window.show(&m_model, {m_clips[0]});
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    // With a single clip there is no entry for several clips, only the clip itself.
    EXPECT_EQ(window.clipChooser()->count(), 1);
    boost::shared_ptr<BinTableColumns> const rows = window.model()->getRows();
    int moved = -1;
    // Looks for an editable row that has another column at its place in the full list. On such a
    // row, an edit that went by row number instead of by name would land in the wrong column.
    for (int i = 0; i < rows->size() && moved < 0; ++i)
        if (rows->get(i)->name() != full.get(i)->name() && rows->get(i)->entryType() == 0 &&
            (window.model()->flags(window.model()->index(i, 1)) & Qt::ItemIsEditable))
            moved = i;
    ASSERT_GE(moved, 0);
    QString const field = rows->get(moved)->name();
    ASSERT_TRUE(window.model()->setData(window.model()->index(moved, 1), "Edited"));
    // Reads the value back from the bin itself, through the column of that name, and not from the
    // window that was just edited.
    QModelIndex const cell = m_clips[0].sibling(m_clips[0].row(), m_model.columnIndexByName(field));
    EXPECT_EQ(m_model.data(cell, Qt::EditRole).toString(), "Edited") << field.toStdString();
    EXPECT_EQ(window.model()->index(moved, 0).data().toString(), field);
}

TEST_F(BinMetadataWindowTest, SearchRowsAndClipboardTexts)
{
    BinMetadataWindow window(false);
    window.show(&m_model, m_clips);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    QTest::keyClicks(window.searchField(), "iso");
    int const shown = window.filterModel()->rowCount();
    ASSERT_GT(shown, 0);
    for (int r = 0; r < shown; ++r)
        EXPECT_TRUE(window.filterModel()->index(r, 0).data().toString().contains("iso", Qt::CaseInsensitive));
    // Has to exist before filterRows() is called, since the dialog that call opens is accepted
    // from here.
    OnModal<BrowserTableColumnsDialog> ok([](BrowserTableColumnsDialog* dialog) { dialog->accept(); });
    window.filterRows();
    EXPECT_EQ(ok.runs, 1);
    // Choosing rows clears the search, so more rows show than the search had left.
    EXPECT_TRUE(window.searchField()->text().isEmpty());
    EXPECT_GT(window.filterModel()->rowCount(), shown);

    // Entry 1 is the first clip alone, so the copied cells hold its own values and not the
    // placeholder.
    window.clipChooser()->setCurrentIndex(1);
    QModelIndex const name = row(window, "Name");
    QModelIndex const path = row(window, "Path");
    window.view()->selectionModel()->select(name, QItemSelectionModel::Select);
    window.view()->selectionModel()->select(path, QItemSelectionModel::Select);
    window.copyToClipboardWithHeaders();
    EXPECT_EQ(QApplication::clipboard()->text(),
              "Name\t" + name.data().toString() + "\nPath\t" + path.data().toString() + "\n");
    // The shortcut copies the values without the row names; both forms end each line with a line
    // feed.
    QTest::keyClick(&window, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), name.data().toString() + "\n" + path.data().toString() + "\n");
}

// The window stays open while its clips leave the project: an export writes only the clips still there,
// and says so when none is left.
TEST_F(BinMetadataWindowTest, AnExportLeavesOutClipsThatLeftTheProjectAndSaysWhenNoneIsLeft)
{
    BinMetadataWindow window(false);
    window.show(&m_model, m_clips);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    QString const kept = sourceName(1);
    QAction* exportAction = nullptr;
    // The action is found by its text, so a change of the menu's wording has to be made here too.
    for (QAction* action : window.findChildren<QAction*>())
        if (action->text() == QLatin1String("Export Metadata..."))
            exportAction = action;
    ASSERT_TRUE(exportAction);

    m_model.removeClips({m_clips[0]});
    QString const file = QString::fromStdString(m_dir.path()) + "/left.csv";
    {
        // The answers are laid down before the action is triggered, because the dialogs run while
        // trigger() is still under way.
        pellix::test::ModalScript script;
        script
            .then([](QWidget* dialog) {
                if (dialog->windowTitle() != "Export Metadata")
                    return false;
                // Queued, so that this step returns before the click opens the file chooser, which
                // the next step of the script answers.
                QMetaObject::invokeMethod(pellix::test::findButton(dialog, "Select..."), "click",
                                          Qt::QueuedConnection);
                return true;
            })
            .chooseFile(file)
            .then([](QWidget* dialog) {
                if (dialog->windowTitle() != "Export Metadata")
                    return false;
                pellix::test::findButton(dialog, "OK")->click();
                return true;
            })
            .answer("Metadata Exported Successfully", "OK");
        exportAction->trigger();
        ASSERT_TRUE(script.done());
    }
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    QList<QByteArray> const lines = written.readAll().split('\n');
    // Splitting "line\n" at the line feed gives the line and an empty rest, so two pieces mean a
    // single clip was written.
    ASSERT_EQ(lines.size(), 2) << "one line and the final line feed";
    EXPECT_TRUE(lines[0].startsWith("\"" + kept.toUtf8() + "\",")) << lines[0].toStdString();

    // Now the second clip is gone too. The window is still open, but none of the indexes it was
    // shown with leads to a clip.
    m_model.removeClips({m_clips[1]});
    pellix::test::ModalScript script;
    script.answer("Metadata Export Error", "OK");
    exportAction->trigger();
    ASSERT_TRUE(script.done());
    // The first dialog seen must be this message, so no export dialog came up before it.
    EXPECT_EQ(script.seen().front().text,
              "None of the clips shown in this window is in the project any more; there is nothing to export.");
}

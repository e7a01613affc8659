/*
 * Checks what PresetTreeModel, its export variant and their views show, allow to be edited and
 * write to disk. The tests load a model over the fixture's temporary root, change it through
 * indexes, nodes or key events, and then compare the rows with the index files below that root. A
 * folder's own state is kept in the index file inside its directory, while a preset's name is kept
 * in the index file of the folder that holds it. State that should last is read back through a
 * second model over the same root.
 */
#include "PresetUiTestSupport.h"

#include "sidecar/PresetFactoryInstaller.h"
#include "ui/presets/PresetTreeModelExport.h"
#include "ui/presets/PresetTreeViewExport.h"
#include "ui/widgets/TextFitCheck.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>

#include <QKeyEvent>

using PresetUiTest::PresetModelTest;
using PresetUiTest::TestPersister;

namespace {

QString const factoryId = QStringLiteral("2F580570-D271-11E0-9572-0800200C9A66");

} // namespace

TEST_F(PresetModelTest, EmptyUntilTheFirstLoadThenShowsTheReadOnlyFactoryFolder)
{
    PresetUiTest::app();
    PresetTreeModel model(QStringLiteral("Look"));
    // Before a root is set there are no rows, and asking for one gives an invalid index.
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_FALSE(model.index(0, 0).isValid());
    EXPECT_EQ(model.getMimeType(), QStringLiteral("application/tova/preset/Look"));

    model.setFactoryPresetPath(PresetFactoryInstaller::lookFactoryPath());
    load(model);
    ASSERT_EQ(names(model), QStringList{QStringLiteral("Defaults")});
    QModelIndex const defaults = model.index(0, 0);
    EXPECT_EQ(model.index(0, 2).data().toString(), factoryId);
    EXPECT_TRUE(model.isReadOnly(defaults));
    EXPECT_EQ(names(model, defaults).size(), 5);
    // A read-only row can be selected but not edited, dragged or dropped on. The same holds for
    // the presets inside it.
    EXPECT_EQ(model.flags(defaults), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    QModelIndex const film = model.index(0, 0, defaults);
    EXPECT_EQ(film.data().toString(), QStringLiteral("Film10"));
    EXPECT_EQ(model.parent(film), defaults);
    EXPECT_EQ(model.flags(film), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    // The invalid index stands for the root, which accepts drops and nothing else.
    EXPECT_EQ(model.flags(QModelIndex()), Qt::ItemIsDropEnabled);
}

TEST_F(PresetModelTest, FlagsHeadersAndRenamingWriteTheRightIndexFile)
{
    auto const model = makeModel();
    TestPersister persister;
    QModelIndex const folder = model->addNewFolder(QModelIndex());
    QModelIndex const preset = model->addNewData(&persister, folder, QStringLiteral("Warm"));
    QModelIndex const dummy = model->addDummyData(QStringLiteral("Meta"), QModelIndex());
    ASSERT_TRUE(preset.isValid());

    Qt::ItemFlags const base = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    // Only column 0 of a folder is editable; its other cells keep drag and drop. A preset can be
    // dragged but takes no drops, and the dummy row has just the base flags.
    EXPECT_EQ(model->flags(folder),
              base | Qt::ItemIsEditable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
    EXPECT_EQ(model->flags(folder.sibling(folder.row(), 1)),
              base | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
    EXPECT_EQ(model->flags(preset), base | Qt::ItemIsEditable | Qt::ItemIsDragEnabled);
    EXPECT_EQ(model->flags(dummy), base);
    EXPECT_EQ(model->flags(dummy.sibling(dummy.row(), 1)), base);

    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name"));
    EXPECT_EQ(model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Id"));
    // A column without a title gives a valid but empty value, whereas a vertical header gives an
    // invalid one.
    QVariant const fifth = model->headerData(5, Qt::Horizontal);
    EXPECT_TRUE(fifth.isValid());
    EXPECT_TRUE(fifth.toString().isEmpty());
    EXPECT_FALSE(model->headerData(0, Qt::Vertical).isValid());

    PresetTreeNodePtr const folderNode = model->getNodePtr(folder);
    PresetTreeNodePtr const presetNode = model->getNodePtr(preset);
    // The index passed in points at column 2, yet the folder's name changes: the row decides what
    // is renamed, not the column.
    model->setName(folder.sibling(folder.row(), 2), QStringLiteral("Night"));
    // The folder's name is under the plain key "name" in its own index file. The preset's name,
    // below, is under "<id>/name" in the same file, because this folder holds the preset.
    EXPECT_EQ(PresetUiTest::indexValue(folderNode->getDirectory(), QStringLiteral("name")).toString(),
              QStringLiteral("Night"));
    EXPECT_TRUE(model->setData(preset, QStringLiteral("Cold")));
    EXPECT_EQ(
        PresetUiTest::indexValue(folderNode->getDirectory(), presetNode->getId() + QStringLiteral("/name")),
        QStringLiteral("Cold"));
    QString const date = model->index(preset.row(), 1, folder).data().toString();
    // Date and id refuse edits by returning false, and the two checks that follow make sure the
    // cells really kept their values.
    EXPECT_FALSE(model->setData(model->index(preset.row(), 1, folder), QStringLiteral("x")));
    EXPECT_FALSE(model->setData(model->index(preset.row(), 2, folder), QStringLiteral("x")));
    EXPECT_EQ(model->index(preset.row(), 1, folder).data().toString(), date);
    EXPECT_EQ(model->index(preset.row(), 2, folder).data().toString(), presetNode->getId());
    // The date must be two digits, two digits and four digits joined by hyphens, such as
    // 05-11-2020.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d-\\d\\d-\\d{4}$")).match(date).hasMatch());
}

TEST_F(PresetModelTest, ExpandedFoldersAreRequestedDownToTheFirstCollapsedOne)
{
    auto model = makeModel();
    QModelIndex const a = model->addNewFolder(QModelIndex());
    QModelIndex const b = model->addNewFolder(a);
    QString const aId = model->getNodePtr(a)->getId();
    QString const bId = model->getNodePtr(b)->getId();
    // The inner folder is expanded first on purpose. The requests below must still come with the
    // outer one first, since restoring walks the tree and does not replay the order of the clicks.
    model->onExpanded(b);
    model->onExpanded(a);
    EXPECT_TRUE(
        PresetUiTest::indexValue(m_root + QLatin1Char('/') + aId, QStringLiteral("expanded")).toBool());

    // A fresh model over the same root knows only what the first one wrote, so the requests prove
    // that the state was kept on disk.
    model = makeModel();
    QSignalSpy requests(model.get(), &PresetTreeModel::requestExpand);
    model->restoreExpandedNodes();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(model->getNodePtr(requests.at(0).at(0).value<QModelIndex>())->getId(), aId);
    EXPECT_EQ(model->getNodePtr(requests.at(1).at(0).value<QModelIndex>())->getId(), bId);

    // Only the outer folder is collapsed; the inner one gets no call of its own. No request may
    // follow even so, because the walk stops at a collapsed folder.
    model->onCollapsed(model->index(0, 0));
    model = makeModel();
    QSignalSpy none(model.get(), &PresetTreeModel::requestExpand);
    model->restoreExpandedNodes();
    EXPECT_EQ(none.size(), 0);
}

// A folder node with no folder of its own keeps nothing when it is expanded, collapsed or renamed: no index
// file lands in the program's current folder.
TEST_F(PresetModelTest, AFolderNodeWithoutAFolderWritesNoIndexFileIntoTheCurrentFolder)
{
    auto const model = makeModel();
    QModelIndex const folder = model->addNewFolder(QModelIndex());
    ASSERT_TRUE(folder.isValid());
    // An index path built from an empty directory would be relative, and a relative path is
    // resolved against the program's current folder.
    model->getNodePtr(folder)->setDirectory(QString());
    pellix::test::TempDir current;
    QString const before = QDir::currentPath();
    // The current folder is moved to a new temporary one, so a file that lands there can only come
    // from the three calls below.
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(current.path())));
    model->onExpanded(folder);
    model->onCollapsed(folder);
    model->setData(folder, QStringLiteral("Renamed"));
    QStringList const written = QDir(QString::fromStdString(current.path())).entryList(QDir::Files);
    // The current folder belongs to the whole process, so it is put back before the temporary one
    // goes out of scope and before other tests run.
    ASSERT_TRUE(QDir::setCurrent(before));
    EXPECT_TRUE(written.isEmpty()) << written.join(QLatin1Char(' ')).toStdString();
    // The rename still takes effect in the model; just the write to disk is left out.
    EXPECT_EQ(model->index(folder.row(), 0).data().toString(), QStringLiteral("Renamed"));
}

TEST_F(PresetModelTest, ExportModelShowsTheExportColumnsAndItsViewDeletesTheSelection)
{
    // The second argument is the base of the names given to presets added without one, so the four
    // rows are called "Export Preset 01" to "Export Preset 04".
    auto const model = makeModel<PresetTreeModelExport>(QString(), QStringLiteral("Export Preset"));
    TestPersister persister;
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(model->addNewData(&persister, QModelIndex(), QString()).isValid());
    EXPECT_EQ(model->columnCount(), 7);
    // Columns 3 to 6 show what the persister reports about the export, here the "MOV" and "/out"
    // of TestPersister.
    EXPECT_EQ(model->index(0, 3).data().toString(), QStringLiteral("MOV"));
    EXPECT_EQ(model->index(0, 6).data().toString(), QStringLiteral("/out"));
    EXPECT_EQ(model->headerData(6, Qt::Horizontal).toString(), QStringLiteral("Output Folder"));
    EXPECT_EQ(names(*model).first(), QStringLiteral("Export Preset 01"));

    PresetTreeViewExport view;
    view.setModel(model.get());
    EXPECT_TRUE(view.isColumnHidden(1));
    EXPECT_FALSE(view.isColumnHidden(3));
    QItemSelectionModel* const selection = view.selectionModel();
    // Rows 0, 1 and 3 leave a gap at row 2, so the deletion has to cope with rows that move up
    // while others are removed. "Export Preset 03" is the one left.
    for (int row : {0, 1, 3})
        selection->select(model->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // A format's long name shows whole once the preset names it.
    model->getNodePtr(model->index(2, 0))->setExportFormat(QStringLiteral("Apple ProRes 422 HQ"));
    // The format was set on the node directly, past the model, so the test sends the change signal
    // that makes the view fit its column.
    emit model->dataChanged(model->index(2, 3), model->index(2, 3));
    view.resize(640, 300);
    view.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(itemTextFits(&view, model->index(2, 3))) << view.columnWidth(3);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(&view, &press);
    EXPECT_EQ(names(*model), QStringList{QStringLiteral("Export Preset 03")});
    // The index file of the root must have lost the three ids as well, or the deleted presets
    // would be listed again at the next load.
    EXPECT_EQ(PresetUiTest::childIds(m_root).size(), 1);
}

// A view given another model (after the same one twice) fits its columns to the model it shows; the model it
// showed before no longer widens them.
TEST_F(PresetModelTest, ExportViewFitsItsColumnsOnlyToTheModelItShowsNow)
{
    auto const before = makeModel<PresetTreeModelExport>(QString(), QStringLiteral("Export Preset"));
    TestPersister persister;
    ASSERT_TRUE(before->addNewData(&persister, QModelIndex(), QString()).isValid());
    PresetTreeViewExport view;
    view.resize(640, 300);
    view.show();
    view.setModel(before.get());
    // Setting the same model twice checks that no second link to it is left behind when the view
    // later moves to another model.
    view.setModel(before.get());
    auto const now = makeModel<PresetTreeModelExport>(QString(), QStringLiteral("Export Preset"));
    ASSERT_TRUE(now->addNewData(&persister, QModelIndex(), QString()).isValid());
    view.setModel(now.get());
    QCoreApplication::processEvents();

    // Lengthens the format of the first row and announces it. Events are processed before
    // returning, so a column fit that is put off has happened by the time the width is read.
    auto lengthen = [](PresetTreeModelExport& model) {
        model.getNodePtr(model.index(0, 0))->setExportFormat(QStringLiteral("Apple ProRes 422 HQ 4444 XQ"));
        emit model.dataChanged(model.index(0, 3), model.index(0, 3));
        QCoreApplication::processEvents();
    };
    view.setColumnWidth(3, 20);
    // The width is read back because the header may not accept 20 exactly; the comparison needs
    // the width that was really set.
    int const narrow = view.columnWidth(3);
    lengthen(*before);
    EXPECT_EQ(view.columnWidth(3), narrow) << "the model shown before still fits the columns";
    lengthen(*now);
    EXPECT_TRUE(itemTextFits(&view, now->index(0, 3))) << view.columnWidth(3);
}

TEST_F(PresetModelTest, ViewHidesDateAndIdAndTogglesColumnsFromItsMenuActions)
{
    auto const model = makeModel();
    PresetTreeView view;
    view.setModel(model.get());
    EXPECT_EQ(view.columnWidth(0), 225);
    EXPECT_TRUE(view.isColumnHidden(1));
    EXPECT_TRUE(view.isColumnHidden(2));
    EXPECT_EQ(view.getModel(), model.get());

    QAction date(QStringLiteral("Date"));
    // The action's data carries the column to toggle; 1 is the date, which starts hidden, so the
    // first trigger shows it and the second hides it again.
    date.setData(1);
    QObject::connect(&date, &QAction::triggered, &view, &PresetTreeView::toggleColumn);
    date.trigger();
    EXPECT_FALSE(view.isColumnHidden(1));
    date.trigger();
    EXPECT_TRUE(view.isColumnHidden(1));

    // Delete removes the current item.
    TestPersister persister;
    QModelIndex const preset = model->addNewData(&persister, QModelIndex(), QStringLiteral("gone"));
    view.setCurrentIndex(preset);
    // Backspace removes a preset just as the Delete key does. sendEvent hands the key to the view
    // at once, so the view needs neither focus nor an event loop.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QApplication::sendEvent(&view, &press);
    EXPECT_EQ(model->rowCount(), 0);
}

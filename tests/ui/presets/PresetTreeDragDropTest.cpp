/*
 * Moves presets and folders within a preset tree by drag payloads and checks that the tree, the
 * index files and the data files follow. The fixture builds a folder holding the presets A to D;
 * the tests make payloads from model indexes, drop them through the model or by events sent to a
 * view, and compare names, paths and signals. Indexes name positions, so the payload for a second
 * move is built after the first one, from the rows as they then stand.
 */
#include "PresetUiTestSupport.h"

#include "sidecar/PresetFactoryInstaller.h"
#include "ui/presets/PresetInternalMimeData.h"
#include "ui/presets/PresetTreeView.h"

#include <QDragEnterEvent>
#include <QDropEvent>

using PresetUiTest::PresetModelTest;
using PresetUiTest::TestPersister;

namespace {

// A drag that enters the view, moves to the point and drops there, as the application delivers it: a drop
// reaches only the widget that took the drag's entry.
bool dragAndDrop(QWidget* viewport, QPoint const& point, QMimeData const* data)
{
    // QApplication passes move and drop events to the widget that accepted the enter event, so the
    // three go out in this order. A false result can come from a refusal at any of the three
    // steps.
    QDragEnterEvent enter(point, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(point, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    if (!move.isAccepted())
        return false;
    QDropEvent drop(point, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    return drop.isAccepted();
}

class PresetDragDropTest : public PresetModelTest
{
protected:
    void SetUp() override
    {
        PresetModelTest::SetUp();
        model = makeModel(PresetFactoryInstaller::lookFactoryPath());
        folder = model->addNewFolder(QModelIndex());
        // The presets take rows 0 to 3 in this order, so item(0) starts out as A and item(3) as D.
        for (char const* name : {"A", "B", "C", "D"})
            model->addNewData(&persister, folder, QString::fromLatin1(name));
        // Kept as a string from before any move, so that a test can check that the old directory
        // is gone.
        folderDir = model->getNodePtr(folder)->getDirectory();
    }
    // The row is looked up at the time of the call, so the same number can name another preset
    // after a move. The folder index is not persistent: once the folder has moved or the model is
    // replaced, it no longer serves.
    QModelIndex item(int row) const { return model->index(row, 0, folder); }
    std::unique_ptr<QMimeData> payload(QModelIndexList const& indexes) const
    {
        // The caller owns what mimeData() returns, while dropMimeData() is handed the bare
        // pointer, so the payload must live until the drop has returned.
        return std::unique_ptr<QMimeData>(model->mimeData(indexes));
    }
    // The folder's names in the tree, in its index file and in a fresh load must agree.
    void expectOrder(QStringList const& expected)
    {
        EXPECT_EQ(names(*model, folder), expected);
        QStringList stored;
        for (QString const& id : PresetUiTest::childIds(folderDir)) {
            // A preset's name stands in the parent's index file under its id, a folder's name in
            // the index file of its own directory, so the type decides where to look.
            bool const isFolder =
                PresetUiTest::indexValue(folderDir, id + QStringLiteral("/type")) == "folder";
            stored.append(
                isFolder ? PresetUiTest::indexValue(folderDir + QLatin1Char('/') + id, QStringLiteral("name"))
                               .toString()
                         : PresetUiTest::indexValue(folderDir, id + QStringLiteral("/name")).toString());
        }
        EXPECT_EQ(stored, expected);
    }

    std::unique_ptr<PresetTreeModel> model;
    TestPersister persister;
    QModelIndex folder;
    QString folderDir;
};

// Keeps the order of the list, so a comparison also covers the order in which the items were
// selected.
QStringList rowsOf(QModelIndexList const& indexes)
{
    QStringList rows;
    for (QModelIndex const& index : indexes)
        rows.append(QString::number(index.row()));
    return rows;
}

} // namespace

TEST_F(PresetDragDropTest, DraggingTwoBelowTheLastKeepsTheirOrderAndSelectsThem)
{
    QSignalSpy select(model.get(), &PresetTreeModel::selectItems);
    auto const data = payload({item(0), item(1)});
    // Row 4 is the gap after the last of the four, counted before anything moves. A and B leave
    // rows 0 and 1 and end at rows 2 and 3.
    ASSERT_TRUE(model->dropMimeData(data.get(), Qt::CopyAction, 4, 0, folder));
    expectOrder({"C", "D", "A", "B"});
    ASSERT_EQ(select.size(), 1);
    // The rows are those after the move: B, now at 3, is listed before A at 2.
    EXPECT_EQ(rowsOf(select.at(0).at(0).value<QModelIndexList>()), (QStringList{"3", "2"}));

    // The tree now reads C, D, A, B, so item(1) is D, which goes in front of C.
    auto const up = payload({item(1)});
    ASSERT_TRUE(model->dropMimeData(up.get(), Qt::CopyAction, 0, 0, folder));
    expectOrder({"D", "C", "A", "B"});
}

TEST_F(PresetDragDropTest, DropEventsSentToTheViewMoveItems)
{
    PresetTreeView view;
    view.setModel(model.get());
    view.resize(400, 400);
    view.expand(folder);
    view.show();
    // Both rectangles serve for the later drops too: moves within the folder leave the number of
    // rows, and so their places, unchanged. The folder must be expanded first, as a row that is
    // not shown has an empty rectangle.
    QRect const last = view.visualRect(item(3));
    QRect const first = view.visualRect(item(0));
    ASSERT_FALSE(last.isEmpty());

    auto const data = payload({item(0), item(1)});
    // A point this close to the row's lower edge means the gap below it, not a drop onto preset D.
    EXPECT_TRUE(dragAndDrop(view.viewport(), QPoint(last.center().x(), last.bottom() - 1), data.get()));
    expectOrder({"C", "D", "A", "B"});

    auto const top = payload({item(1)});
    EXPECT_TRUE(dragAndDrop(view.viewport(), QPoint(first.center().x(), first.top() + 1), top.get()));
    expectOrder({"D", "C", "A", "B"});

    // A payload of another type is not taken by the view at all.
    QMimeData foreign;
    // The type differs from the model's own, so the view refuses at the enter event and the model
    // refuses when asked directly.
    foreign.setData(QStringLiteral("application/tova/preset/Framing"), QByteArray());
    QDragEnterEvent enter(first.center(), Qt::CopyAction, &foreign, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &enter);
    EXPECT_FALSE(enter.isAccepted());
    EXPECT_FALSE(model->canDropMimeData(&foreign, Qt::CopyAction, -1, 0, folder));
}

TEST_F(PresetDragDropTest, DropsOntoPresetsAndReadOnlyFoldersGoToTheNearestWritableFolder)
{
    auto const onto = payload({item(0)});
    // Row -1 means onto the item itself. C cannot hold children, so A goes to the end of C's
    // folder.
    ASSERT_TRUE(model->dropMimeData(onto.get(), Qt::CopyAction, -1, 0, item(2)));
    expectOrder({"B", "C", "D", "A"});
    EXPECT_TRUE(QFileInfo::exists(model->getDataFile(item(3))));

    QModelIndex const defaults = model->index(0, 0);
    ASSERT_TRUE(model->isReadOnly(defaults));
    auto const toFactory = payload({item(0)});
    // Read the id before the drop: B is at row 0 now, but item(0) names C afterwards.
    QString const id = model->getNodePtr(item(0))->getId();
    ASSERT_TRUE(model->dropMimeData(toFactory.get(), Qt::CopyAction, -1, 0, defaults));
    // The read-only folder keeps its five entries; B lands at the end of the root instead, with
    // its file and its index entry.
    EXPECT_EQ(names(*model, defaults).size(), 5);
    EXPECT_EQ(model->index(model->rowCount() - 1, 0).data().toString(), QStringLiteral("B"));
    EXPECT_TRUE(QFileInfo::exists(m_root + QLatin1Char('/') + id));
    EXPECT_EQ(PresetUiTest::childIds(m_root).last(), id);
    EXPECT_FALSE(PresetUiTest::childIds(folderDir).contains(id));
}

TEST_F(PresetDragDropTest, RefusedMovesLeaveTreeAndDiskAsTheyWere)
{
    QModelIndex const sub = model->addNewFolder(folder);
    PresetTest::LogCapture& log = PresetTest::LogCapture::instance();
    // Set up before the first refusal, so the count of zero at the end covers the four attempts
    // together.
    QSignalSpy moved(model.get(), &QAbstractItemModel::rowsMoved);

    auto const self = payload({folder});
    EXPECT_FALSE(model->dropMimeData(self.get(), Qt::CopyAction, -1, 0, folder));

    // The log is shared, so it is cleared before each attempt; otherwise a message left by an
    // earlier one would satisfy the check.
    log.clear();
    auto const below = payload({folder});
    EXPECT_FALSE(model->dropMimeData(below.get(), Qt::CopyAction, -1, 0, sub));
    EXPECT_TRUE(log.contains(QStringLiteral("PresetTreeModel::dropMimeData() - Error moving rows")));

    log.clear();
    auto const samePlace = payload({item(1)});
    // Row 1 is where B already stands, and a move that changes nothing counts as refused.
    EXPECT_FALSE(model->dropMimeData(samePlace.get(), Qt::CopyAction, 1, 0, folder));
    EXPECT_TRUE(log.contains(QStringLiteral("PresetTreeModel::dropMimeData() - Error moving rows")));

    // A file that cannot be moved: the views hear of no move at all.
    log.clear();
    ASSERT_TRUE(QFile::remove(model->getDataFile(item(0))));
    auto const lost = payload({item(0)});
    EXPECT_FALSE(model->dropMimeData(lost.get(), Qt::CopyAction, -1, 0, QModelIndex()));
    EXPECT_TRUE(log.contains(QStringLiteral("PresetTreeModel::dropMimeData() - error moving")));
    EXPECT_EQ(moved.size(), 0);
    // A is still listed in the tree and in the index, although its file is gone.
    expectOrder({"A", "B", "C", "D", "Folder 02"});
}

TEST_F(PresetDragDropTest, MovedFolderTakesItsNestedDirectoriesAlong)
{
    QModelIndex const outer = model->addNewFolder(QModelIndex());
    QModelIndex const inner = model->addNewFolder(folder);
    QModelIndex const deep = model->addNewData(&persister, inner, QStringLiteral("deep"));
    // Nodes are held instead of indexes, because moving the folder changes its parent while the
    // nodes stay the same objects.
    PresetTreeNodePtr const innerNode = model->getNodePtr(inner);
    PresetTreeNodePtr const deepNode = model->getNodePtr(deep);
    PresetTreeNodePtr const folderNode = model->getNodePtr(folder);
    QString const outerDir = model->getNodePtr(outer)->getDirectory();

    auto const data = payload({folder});
    ASSERT_TRUE(model->dropMimeData(data.get(), Qt::CopyAction, -1, 0, outer));
    QString const newDir = outerDir + QLatin1Char('/') + folderNode->getId();
    EXPECT_EQ(folderNode->getDirectory(), newDir);
    // The nested paths must follow from the new place of the moved folder. A preset's directory is
    // that of the folder it lies in, and its file there is named by its id.
    EXPECT_EQ(innerNode->getDirectory(), newDir + QLatin1Char('/') + innerNode->getId());
    EXPECT_EQ(deepNode->getDirectory(), innerNode->getDirectory());
    EXPECT_EQ(deepNode->getDataFile(), innerNode->getDirectory() + QLatin1Char('/') + deepNode->getId());
    EXPECT_TRUE(QFileInfo::exists(deepNode->getDataFile()));
    EXPECT_FALSE(QFileInfo::exists(folderDir));
    EXPECT_EQ(PresetUiTest::indexValue(outerDir, folderNode->getId() + QStringLiteral("/type")).toString(),
              QStringLiteral("folder"));

    // Read back from disk, the moved folder stands inside the other one.
    model = makeModel(PresetFactoryInstaller::lookFactoryPath());
    // With the first folder gone from the root, the outer one has moved up from row 2 to row 1,
    // behind the defaults.
    QModelIndex const reread = model->index(1, 0);
    EXPECT_EQ(reread.data().toString(), QStringLiteral("Folder 02"));
    EXPECT_EQ(names(*model, model->index(0, 0, reread)), (QStringList{"A", "B", "C", "D", "Folder 03"}));
}

TEST_F(PresetDragDropTest, PayloadsForeignAndCustom)
{
    QModelIndexList selection;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            selection.append(model->index(row, column, folder));
    auto const data = payload(selection);
    auto const* const internal = dynamic_cast<PresetInternalMimeData const*>(data.get());
    ASSERT_TRUE(internal);
    // Nine indexes, three columns for each of three rows, come down to one per row, so no preset
    // is moved three times.
    EXPECT_EQ(internal->indexList().size(), 3);
    EXPECT_TRUE(data->hasFormat(model->getMimeType()));
    EXPECT_EQ(model->mimeTypes(), QStringList{model->getMimeType()});
    EXPECT_EQ(model->mimeData({}), nullptr);

    QMimeData foreign;
    // The format name matches, but the object is no PresetInternalMimeData and carries no indexes,
    // so the model refuses it while no custom handler is set.
    foreign.setData(model->getMimeType(), QByteArray());
    EXPECT_FALSE(model->dropMimeData(&foreign, Qt::CopyAction, -1, 0, folder));
    // Starts at -2, which is neither a row nor the -1 for a drop onto an item, so a handler that
    // never ran would show.
    int customRow = -2;
    QModelIndex customParent;
    model->setHandleCustomDropFunction([&](QMimeData const*, int row, QModelIndex const& parent) {
        customRow = row;
        customParent = parent;
        return true;
    });
    // The handler gets the row as given, but the folder in place of the preset that was dropped
    // on.
    EXPECT_TRUE(model->dropMimeData(&foreign, Qt::CopyAction, 2, 0, item(1)));
    EXPECT_EQ(customRow, 2);
    EXPECT_EQ(customParent, folder);
    EXPECT_TRUE(model->dropMimeData(nullptr, Qt::IgnoreAction, -1, 0, folder));
}

/*
 * Checks the views of the camera's files without a camera: a hand-built item model stands in for
 * the listing and is handed to the directory tree and the file browser. Both copy what they need
 * from its roles for path, name and flags, and are then examined through their items, selections
 * and signals. The row order of that model matters, since the browser tests address entries by row
 * number. The last test covers which widgets count as a local source of dropped files.
 */
#include "ui/tether/CameraDirectoryTree.h"
#include "ui/tether/CameraFileBrowser.h"
#include "ui/tether/CameraFileBrowserIconView.h"
#include "ui/tether/CameraFileBrowserTableView.h"
#include "ui/tether/CameraFileDrops.h"
#include "ui/tether/CameraFileItems.h"
#include "ui/tether/CameraFilesPathSource.h"
#include "core/CapturedLog.h"
#include "core/QStringGlue.h"
#include "TetherTestSupport.h"

#include <gtest/gtest.h>

#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QStandardItemModel>

namespace {

// Builds the path from the parent's, adding a slash only where there is none: "DCIM" under "/"
// becomes "/DCIM", "old" under "/luts" becomes "/luts/old". The parent owns the new item, and
// returning it lets calls be nested.
QStandardItem* addItem(QStandardItem* parent, const QString& name, int flags)
{
    QString const parentPath = parent->data(CameraFilePathRole).toString();
    QString const path = parentPath.endsWith('/') ? parentPath + name : parentPath + '/' + name;
    auto* item = new QStandardItem(name);
    // The flags are bits: 1 for a directory, 2 for readable, 4 for writable. So 3 is a readable
    // folder, 6 a file that can be read and written, and 0 grants nothing.
    item->setData(flags, CameraFileFlagsRole);
    item->setData(path, CameraFilePathRole);
    item->setData(name, CameraFileNameRole);
    parent->appendRow(item);
    return item;
}

// A camera model as the panel keeps it: "/" with a writable folder, a read-only folder holding a folder, an
// unreadable folder, a readable file, an unreadable file and an entry without flags.
struct CameraModel
{
    CameraModel()
    {
        ensureApplication();
        root = new QStandardItem("/");
        root->setData(3, CameraFileFlagsRole);
        root->setData("/", CameraFilePathRole);
        // The root is displayed as "/" but has an empty name; its path alone identifies it.
        root->setData(QString(), CameraFileNameRole);
        // The model takes ownership, so the root pointer is valid as long as this object lives.
        model.appendRow(root);
        // These calls fix the browser's rows: DCIM 0, luts 1, locked 2, clip.K7Q 3, secret.bin 4,
        // odd 5.
        addItem(root, "DCIM", 7);
        addItem(addItem(root, "luts", 3), "old", 3);
        addItem(root, "locked", 5);
        addItem(root, "clip.K7Q", 6);
        addItem(root, "secret.bin", 4);
        addItem(root, "odd", 0);
    }
    QStandardItemModel model;
    QStandardItem* root = nullptr;
};

// A widget that is also a path source of the FileView kind, which is what localSource accepts. Its
// selection is never looked at here, so it is empty.
class FakeBrowserView : public QWidget, public CameraFilesPathSource
{
public:
    Kind pathSourceKind() const override { return FileView; }
    QStringList selectedSourcePaths() const override { return {}; }
};

// Texts of the direct children only, in display order, so a comparison also checks the order and
// that deeper folders are not mixed in.
QStringList childTexts(const QTreeWidgetItem* item)
{
    QStringList out;
    for (int i = 0; i < item->childCount(); ++i)
        out << item->child(i)->text(0);
    return out;
}

} // namespace

TEST(CameraDirectoryTree, ShowsFoldersOnlyAndReportsPresses)
{
    CameraModel camera;
    CameraDirectoryTree tree(nullptr);
    EXPECT_EQ(tree.selectedDirectoryPath(), "");
    QTreeWidgetItem* top = tree.topLevelItem(0);
    ASSERT_TRUE(top);
    QString name;
    // The item exists before any listing has come in. Null is passed for the details that are not
    // wanted.
    ASSERT_TRUE(CameraDirectoryTree::getInfoForItem(top, nullptr, &name, nullptr));
    EXPECT_EQ(name, "/");

    tree.updateModelFromStandardItem(camera.root);
    // The two files and the entry without flags are left out, and the folders keep the order of
    // the model.
    EXPECT_EQ(childTexts(top), (QStringList{"DCIM", "luts", "locked"}));
    EXPECT_EQ(childTexts(tree.itemForPath("/luts")), QStringList{"old"});
    QTreeWidgetItem* dcim = tree.itemForPath("/DCIM");
    ASSERT_TRUE(dcim);
    // 37 is 32 + 4 + 1 in Qt's item flags: enabled, draggable and selectable. The drop flag, 8, is
    // not set although DCIM is writable.
    EXPECT_EQ(int(dcim->flags()), 37);
    // DCIM has no children in the model, yet it shows the expand indicator.
    EXPECT_EQ(dcim->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    EXPECT_EQ(tree.itemForPath("/clip.K7Q"), nullptr);
    // Paths are matched with regard to case.
    EXPECT_EQ(tree.itemForPath("/dcim"), nullptr);

    // A press selects quietly and reports the path, also when the item is already selected.
    QSignalSpy selected(&tree, &CameraDirectoryTree::directoryTreeItemSelected);
    QSignalSpy selection(&tree, &QTreeWidget::itemSelectionChanged);
    tree.onItemPressed(tree.itemForPath("/luts/old"), 0);
    tree.onItemPressed(tree.itemForPath("/luts/old"), 0);
    ASSERT_EQ(selected.count(), 2);
    EXPECT_EQ(selected[1][0].toString(), "/luts/old");
    // The item did become selected, as the next check shows, but the widget's own selection signal
    // stayed silent.
    EXPECT_EQ(selection.count(), 0);
    EXPECT_EQ(tree.selectedDirectoryPath(), "/luts/old");
    EXPECT_TRUE(tree.itemForPath("/luts")->isExpanded());

    // Rebuilding a folder whose tree item is missing changes nothing and says so.
    CapturedLog log;
    QStandardItem orphan("x");
    orphan.setData(7, CameraFileFlagsRole);
    orphan.setData("/nowhere", CameraFilePathRole);
    tree.updateModelFromStandardItem(&orphan);
    EXPECT_TRUE(log.contains("There is no tree widget item with path \"/nowhere\""));
    EXPECT_EQ(childTexts(top).size(), 3);

    // Losing the connection empties the tree below "/" and clears the selection; the top item
    // itself stays, so the pointer to it may still be used.
    tree.updateConnectionStatus(false);
    EXPECT_EQ(top->childCount(), 0);
    EXPECT_EQ(tree.selectedDirectoryPath(), "");
}

TEST(CameraFileBrowser, ItemsCarryTheirPermissions)
{
    CameraModel camera;
    CameraFileBrowser browser(nullptr);
    EXPECT_EQ(browser.getViewMode(), CAMERA_FILE_BROWSER_VIEW_MODE_ICON);
    browser.updateModelFromStandardItem(camera.root);
    // Each view has a model of its own, filled from the same source item, so both are checked.
    auto* icons = qobject_cast<QStandardItemModel*>(browser.iconView()->model());
    auto* table = qobject_cast<QStandardItemModel*>(browser.tableView()->model());
    ASSERT_EQ(icons->rowCount(), 6);
    ASSERT_EQ(table->rowCount(), 6);
    EXPECT_EQ(table->headerData(0, Qt::Horizontal).toString(), "Filename");
    EXPECT_EQ(table->headerData(1, Qt::Horizontal).toString(), "Permissions");

    struct Row
    {
        const char* name;
        const char* permissions;
        bool tableEnabled, draggable, tableDrop, iconEnabled, iconDrop;
    };
    // Reading makes an entry draggable and enables it in the table; a drop needs a folder that is
    // writable. The views differ for "locked", flags 5: it cannot be read, so the table disables
    // it, while the icon view keeps it enabled as a folder that takes drops.
    const Row rows[] = {
        {"DCIM", "Directory / Read / Write", true, true, true, true, true},
        {"luts", "Directory / Read", true, true, false, true, false},
        {"locked", "Directory / Write", false, false, true, true, true},
        {"clip.K7Q", "Read / Write", true, true, false, true, false},
        {"secret.bin", "Write", false, false, false, false, false},
        {"odd", "", false, false, false, false, false},
    };
    for (int r = 0; r < 6; ++r) {
        SCOPED_TRACE(rows[r].name);
        QStandardItem* name = table->item(r, 0);
        QStandardItem* permissions = table->item(r, 1);
        QStandardItem* icon = icons->item(r, 0);
        EXPECT_EQ(name->text(), rows[r].name);
        EXPECT_EQ(permissions->text(), rows[r].permissions);
        // The second column carries the path too, so a click there can be traced to its entry just
        // as well.
        EXPECT_EQ(permissions->data(CameraFilePathRole).toString(), QString("/") + rows[r].name);
        EXPECT_EQ(name->toolTip(), rows[r].name);
        EXPECT_EQ(name->isEnabled(), rows[r].tableEnabled);
        EXPECT_EQ(name->isDragEnabled(), rows[r].draggable);
        EXPECT_EQ(name->isDropEnabled(), rows[r].tableDrop);
        EXPECT_FALSE(name->isEditable());
        EXPECT_EQ(icon->isEnabled(), rows[r].iconEnabled);
        EXPECT_EQ(icon->isDragEnabled(), rows[r].draggable);
        EXPECT_EQ(icon->isDropEnabled(), rows[r].iconDrop);
    }

    browser.updateConnectionStatus(false);
    EXPECT_EQ(icons->rowCount(), 0);
    EXPECT_EQ(table->rowCount(), 0);
}

TEST(CameraFileBrowser, SelectionsStayInStepAndActivationFollowsTheShownView)
{
    CameraModel camera;
    CameraFileBrowser browser(nullptr);
    browser.resize(600, 400);
    browser.show();
    browser.updateModelFromStandardItem(camera.root);
    QSignalSpy status(&browser, &CameraFileBrowser::modelStatusUpdated);
    QSignalSpy activated(&browser, &CameraFileBrowser::directoryActivated);

    QAbstractItemModel* icons = browser.iconView()->model();
    // Rows 1 and 3 are luts and clip.K7Q. They are picked in two steps, so the last status must
    // report 2 selected of 6.
    browser.iconView()->selectionModel()->select(icons->index(1, 0), QItemSelectionModel::Select);
    browser.iconView()->selectionModel()->select(icons->index(3, 0), QItemSelectionModel::Select);
    ASSERT_FALSE(status.isEmpty());
    EXPECT_EQ(status.last()[0].toInt(), 2);
    EXPECT_EQ(status.last()[1].toInt(), 6);
    QList<const QStandardItem*> picked = browser.selectedItems();
    ASSERT_EQ(picked.size(), 2);
    EXPECT_EQ(picked[1]->data(CameraFilePathRole).toString(), "/clip.K7Q");

    // The table took the selection over: shown, it reports and hands out the same rows.
    browser.setViewMode(CAMERA_FILE_BROWSER_VIEW_MODE_TABLE);
    EXPECT_EQ(browser.currentIndex(), 1);
    // Sends the status again on request, so the values read next come from the table and not from
    // the earlier icon selection.
    browser.sendModelStatusUpdate();
    EXPECT_EQ(status.last()[0].toInt(), 2);
    picked = browser.selectedItems();
    ASSERT_EQ(picked.size(), 2);
    EXPECT_EQ(picked[0]->text(), "luts");

    QAbstractItemModel* table = browser.tableView()->model();
    // Replaces the two rows taken over from the icons with row 0 in full. The icon view must
    // follow, which shows that selections pass in this direction as well.
    browser.tableView()->selectionModel()->select(
        table->index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    EXPECT_EQ(browser.iconView()->selectionModel()->selectedIndexes().size(), 1);
    // value(0) yields an invalid index with row -1 if the list is empty, so a failure is reported
    // without reading out of range.
    EXPECT_EQ(browser.iconView()->selectionModel()->selectedIndexes().value(0).row(), 0);

    // Only the shown view's activations go out; files are not activated.
    browser.iconView()->onActivated(icons->index(0, 0));
    browser.tableView()->onActivated(table->index(3, 0));
    // Column 1 of a folder row activates it like column 0. Of the three calls this is the only one
    // that counts: the first came from the hidden view, the second was a file.
    browser.tableView()->onActivated(table->index(0, 1));
    ASSERT_EQ(activated.count(), 1);
    EXPECT_EQ(activated[0][0].toString(), "/DCIM");

    // Modes other than icons and table are refused.
    browser.setViewMode(CAMERA_FILE_BROWSER_VIEW_MODE_NONE);
    EXPECT_EQ(browser.getViewMode(), CAMERA_FILE_BROWSER_VIEW_MODE_TABLE);
}

TEST(CameraFileDrops, OnlyLocalPathSourcesAreTaken)
{
    ensureApplication();
    FakeBrowserView local;
    CameraDirectoryTree tree(nullptr);
    CameraFileBrowser browser(nullptr);
    // The plain widget is returned itself, whereas the camera's tree and both browser views give
    // null, as does a null widget.
    EXPECT_EQ(CameraFileDrops::localSource(&local), &local);
    EXPECT_EQ(CameraFileDrops::localSource(&tree), nullptr);
    EXPECT_EQ(CameraFileDrops::localSource(browser.iconView()), nullptr);
    EXPECT_EQ(CameraFileDrops::localSource(browser.tableView()), nullptr);
    EXPECT_EQ(CameraFileDrops::localSource(nullptr), nullptr);
}

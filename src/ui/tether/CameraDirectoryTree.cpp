/*
 * Shows the camera's folders as a tree under a fixed "/" item and reports the folder the user
 * presses or drops files on. Each item carries its flags, path and name in data roles, and the
 * path is the key by which other code finds, selects, expands or refreshes an item. Branches are
 * filled from a standard item model one subtree at a time: the old children are deleted, then the
 * model's are copied in. Selecting from code stays silent, while a press emits
 * directoryTreeItemSelected.
 */
#include "ui/tether/CameraDirectoryTree.h"
#include "ui/tether/CameraFilesPathSource.h"

#include "ui/tether/CameraFileDrops.h"
#include "ui/tether/CameraFileItems.h"
#include "ui/tether/CameraFilesWidget.h"
#include "core/Logger.h"

#include <QDropEvent>
#include <QStandardItem>

CameraDirectoryTree::CameraDirectoryTree(QWidget* parent) : QTreeWidget(parent)
{
    addTopLevelItem(newItem(QStringLiteral("/"), 3, QStringLiteral("/"), QStringLiteral("/")));
    setHeaderHidden(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragDropMode(QAbstractItemView::DragDrop);
    connect(this, &QTreeWidget::itemPressed, this, &CameraDirectoryTree::onItemPressed);
}

QTreeWidgetItem* CameraDirectoryTree::newItem(const QString& text, int flags, const QString& path,
                                              const QString& name)
{
    auto* item = new QTreeWidgetItem(QStringList{text});
    item->setData(0, CameraFileFlagsRole, flags);
    item->setData(0, CameraFilePathRole, path);
    item->setData(0, CameraFileNameRole, name);
    // Keeps the expand arrow on a folder that has no children yet, since they are added by a later
    // update.
    item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    // 37 is 32 + 4 + 1: enabled, drag enabled and selectable. Drops are handled by the widget's
    // own event handlers below, not through an item flag.
    item->setFlags(Qt::ItemFlags(37));
    return item;
}

// Callers pass null for the values they do not need. False means the outputs are not to be used.
bool CameraDirectoryTree::getInfoForItem(const QTreeWidgetItem* item, QString* path, QString* name, int* flags)
{
    if (!item) {
        Logger::Instance().log(8, "ERROR: Unable to get info for NULL tree widget item");
        return false;
    }
    return CameraFileItems::readInfo(item->data(0, CameraFileFlagsRole), item->data(0, CameraFilePathRole),
                                     item->data(0, CameraFileNameRole), path, name, flags,
                                     "ERROR: Unable to get permission info for tree widget item");
}

QString CameraDirectoryTree::selectedDirectoryPath() const
{
    QList<QTreeWidgetItem*> const selected = selectedItems();
    QString path;
    if (selected.isEmpty() || !getInfoForItem(selected.first(), &path, nullptr, nullptr))
        return QString();
    return path;
}

// Replaces everything below the item with the same path and leaves other branches alone. The new
// children are fresh items, so expansion and selection inside the old subtree are gone. A path not
// yet in the tree is logged and changes nothing.
void CameraDirectoryTree::updateModelFromStandardItem(const QStandardItem* item)
{
    if (!item) {
        Logger::Instance().log(8, "ERROR: Unable to update camera directory tree model from NULL standard item");
        return;
    }
    QString path;
    CameraFilesWidget::getInfoForItem(item, &path, nullptr, nullptr);
    QTreeWidgetItem* treeItem = itemForPath(path);
    if (!treeItem) {
        Logger::Instance().log(8,
                               "ERROR: Unable to update the directory tree from standard item. There is no tree "
                               "widget item with path \"%s\"",
                               path.toUtf8().constData());
        return;
    }
    removeItems(treeItem);
    createChildItemFromStandardItem(treeItem, item);
}

// Depth-first search that returns the first match, or null. `start` itself is not compared, only
// what lies below it; null starts at the invisible root, so "/" can be found too.
QTreeWidgetItem* CameraDirectoryTree::itemForPath(const QString& path, const QTreeWidgetItem* start) const
{
    if (!start) {
        start = invisibleRootItem();
        if (!start) {
            Logger::Instance().log(8,
                                   "ERROR: Camera directory tree model root item is NULL. Unable to get item for "
                                   "path \"%s\"",
                                   path.toUtf8().constData());
            return nullptr;
        }
    }
    for (int i = 0; i < start->childCount(); ++i) {
        QTreeWidgetItem* child = start->child(i);
        if (child->data(0, CameraFilePathRole).toString() == path)
            return child;
        if (QTreeWidgetItem* found = itemForPath(path, child))
            return found;
    }
    return nullptr;
}

// Empties an item but keeps the item itself; null means the "/" item.
void CameraDirectoryTree::removeItems(QTreeWidgetItem* item) const
{
    if (!item) {
        item = topLevelItem(0);
        if (!item) {
            Logger::Instance().log(8, "ERROR: Camera directory tree model root item is NULL or not configured "
                                      "correctly. Unable to remove items");
            return;
        }
    }
    while (item->childCount() > 0) {
        QTreeWidgetItem* child = item->child(0);
        removeItems(child);
        // takeChild() only detaches the child, so it has to be deleted here. Taking index 0 each
        // time suits a list that shrinks until it is empty.
        delete item->takeChild(0);
    }
}

void CameraDirectoryTree::createChildItemFromStandardItem(QTreeWidgetItem* treeItem, const QStandardItem* modelItem)
{
    if (!treeItem || !modelItem)
        return;
    for (int r = 0; r < modelItem->rowCount(); ++r) {
        const QStandardItem* child = modelItem->child(r);
        QString path, name;
        int flags = 0;
        // Only children with the lowest flag bit set are copied: flags 3 pass, flags 2 are skipped
        // together with all below them.
        if (!CameraFilesWidget::getInfoForItem(child, &path, &name, &flags) || !(flags & 1))
            continue;
        QTreeWidgetItem* folder = newItem(child->text(), flags, path, name);
        treeItem->addChild(folder);
        createChildItemFromStandardItem(folder, child);
    }
}

void CameraDirectoryTree::updateConnectionStatus(bool connected)
{
    if (connected)
        return;
    // "/" survives a disconnect, as later updates need it to hang their folders on. Deselecting it
    // makes selectedDirectoryPath() return an empty string.
    removeItems(nullptr);
    if (QTreeWidgetItem* root = topLevelItem(0))
        root->setSelected(false);
}

void CameraDirectoryTree::selectItem(const QString& path)
{
    // An unknown path gives null, which the overload logs and ignores.
    selectItem(itemForPath(path));
}

void CameraDirectoryTree::selectItem(QTreeWidgetItem* item)
{
    if (!item) {
        Logger::Instance().log(8, "ERROR: Unable to select NULL tree widget item");
        return;
    }
    if (!item->isSelected()) {
        // Signals are blocked so that listeners do not take this change for one by the user; the
        // earlier blocked state is put back rather than plain false.
        bool const blocked = blockSignals(true);
        for (QTreeWidgetItem* other : selectedItems())
            other->setSelected(false);
        item->setSelected(true);
        blockSignals(blocked);
    }
    // Ancestors are expanded before the visibility test, because an item in a collapsed branch has
    // no rectangle to test or scroll to.
    for (QTreeWidgetItem* parent = item->parent(); parent; parent = parent->parent())
        parent->setExpanded(true);
    if (!visualItemRect(item).intersects(viewport()->rect()))
        scrollToItem(item, QAbstractItemView::PositionAtCenter);
}

void CameraDirectoryTree::setItemExpanded(const QString& path)
{
    if (QTreeWidgetItem* item = itemForPath(path))
        item->setExpanded(true);
}

void CameraDirectoryTree::onItemPressed(QTreeWidgetItem* item, int)
{
    selectItem(item);
    QString path;
    if (item && getInfoForItem(item, &path, nullptr, nullptr))
        emit directoryTreeItemSelected(path);
}

void CameraDirectoryTree::dragEnterEvent(QDragEnterEvent* event)
{
    // The result is not needed until the drop. The base class handler is not called, so takeDrop()
    // alone deals with the event.
    CameraFileDrops::takeDrop(event);
}

void CameraDirectoryTree::dragMoveEvent(QDragMoveEvent* event)
{
    CameraFileDrops::takeDrop(event);
}

void CameraDirectoryTree::dropEvent(QDropEvent* event)
{
    // A null source emits nothing.
    if (const CameraFilesPathSource* source = CameraFileDrops::takeDrop(event))
        emit dropEventFromPathSourceOccurred(source);
}

/*
 * Shows the contents of one camera folder as a grid of icons. Each update throws the old items
 * away and copies the folder item's children into the view's own model, where their flags decide
 * what can be opened, dragged or dropped on. Activating a directory only emits its path, and a
 * drop only emits its source, so navigating and copying are left to whoever connects to these
 * signals.
 */
#include "camera/tether/CameraFileBrowserIconView.h"

#include "camera/tether/CameraFileDrops.h"
#include "camera/tether/CameraFileItemRoles.h"
#include "camera/tether/CameraFilesWidget.h"
#include "core/Logger.h"

#include <QDropEvent>
#include <QItemSelectionModel>
#include <QSet>
#include <QStandardItemModel>

CameraFileBrowserIconView::CameraFileBrowserIconView(QWidget* parent) : QListView(parent)
{
    setViewMode(QListView::IconMode);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setResizeMode(QListView::Adjust);
    setDragDropMode(QAbstractItemView::DragDrop);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setSpacing(10);
    setGridSize(QSize(95, 95));
    setIconSize(QSize(50, 50));
    m_model = new QStandardItemModel(this);
    setModel(m_model);
    connect(this, &QAbstractItemView::activated, this, &CameraFileBrowserIconView::onActivated);
}

void CameraFileBrowserIconView::removeItems() const
{
    m_model->removeRows(0, m_model->rowCount());
}

void CameraFileBrowserIconView::updateModelFromStandardItem(const QStandardItem* item)
{
    // Cleared before the null check, so a null item leaves the view empty instead of still showing
    // the previous folder.
    removeItems();
    if (!item) {
        Logger::Instance().log(8, "ERROR: Unable to update camera file browser icon view model from NULL standard item");
        return;
    }
    for (int r = 0; r < item->rowCount(); ++r) {
        const QStandardItem* child = item->child(r);
        QString path, name;
        int flags = 0;
        if (!CameraFilesWidget::getInfoForItem(child, &path, &name, &flags))
            continue;
        auto* shown = new QStandardItem(child->text());
        shown->setData(flags, CameraFileFlagsRole);
        shown->setData(path, CameraFilePathRole);
        shown->setData(name, CameraFileNameRole);
        shown->setEditable(false);
        shown->setToolTip(name);
        // With flags 3, a readable directory that is not writable, the item can be dragged and
        // opened but takes no drops; with flags 0 a file is disabled and cannot be dragged.
        bool const readable = flags & 2;
        if (flags & 1) {
            shown->setIcon(QIcon(QStringLiteral(":/images/file_browser/folder")));
            shown->setDropEnabled(flags & 4);
            // Directories stay enabled even without the readable bit, so they can still be
            // activated.
            shown->setEnabled(true);
        } else {
            shown->setIcon(QIcon(QStringLiteral(":/images/file_browser/file")));
            shown->setDropEnabled(false);
            shown->setEnabled(readable);
        }
        shown->setDragEnabled(readable);
        m_model->appendRow(shown);
    }
}

// Rows are matched by number alone, so both views must list the same folder in the same order. The
// set folds several selected cells of one table row into a single entry.
void CameraFileBrowserIconView::selectItemsFromTableViewSelectionModel(const QItemSelectionModel* selection)
{
    if (!selection || !selectionModel())
        return;
    QSet<int> rows;
    for (const QModelIndex& index : selection->selectedIndexes())
        rows.insert(index.row());
    selectionModel()->clearSelection();
    for (int r = 0; r < m_model->rowCount(); ++r)
        if (rows.contains(r))
            selectionModel()->select(m_model->index(r, 0), QItemSelectionModel::Select);
}

void CameraFileBrowserIconView::onActivated(const QModelIndex& index)
{
    QString path;
    int flags = 0;
    const QStandardItem* item = m_model->item(index.row(), 0);
    if (item && CameraFilesWidget::getInfoForItem(item, &path, nullptr, &flags) && (flags & 1))
        emit directoryActivated(path);
}

void CameraFileBrowserIconView::dragEnterEvent(QDragEnterEvent* event)
{
    CameraFileDrops::acceptLocalDrag(event);
}

void CameraFileBrowserIconView::dragMoveEvent(QDragMoveEvent* event)
{
    CameraFileDrops::acceptLocalDrag(event);
}

void CameraFileBrowserIconView::dropEvent(QDropEvent* event)
{
    if (const CameraFilesPathSource* source = CameraFileDrops::localSource(event->source())) {
        emit dropEventFromPathSourceOccurred(source);
        event->acceptProposedAction();
        return;
    }
    event->ignore();
}

#include "ui/tether/CameraFileBrowserIconView.h"
#include "ui/tether/CameraFilesPathSource.h"

#include "ui/tether/CameraFileDrops.h"
#include "ui/tether/CameraFileItems.h"
#include "ui/tether/CameraFilesWidget.h"
#include "core/Logger.h"

#include <QDropEvent>
#include <QItemSelectionModel>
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
        bool const readable = flags & 2;
        if (flags & 1) {
            shown->setIcon(QIcon(QStringLiteral(":/images/file_browser/folder")));
            shown->setDropEnabled(flags & 4);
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

void CameraFileBrowserIconView::selectItemsFromTableViewSelectionModel(const QItemSelectionModel* selection)
{
    CameraFileItems::selectSameRows(selectionModel(), selection);
}

void CameraFileBrowserIconView::onActivated(const QModelIndex& index)
{
    QString const path = CameraFileItems::directoryPathAt(m_model, index);
    if (!path.isEmpty())
        emit directoryActivated(path);
}

void CameraFileBrowserIconView::dragEnterEvent(QDragEnterEvent* event)
{
    CameraFileDrops::takeDrop(event);
}

void CameraFileBrowserIconView::dragMoveEvent(QDragMoveEvent* event)
{
    CameraFileDrops::takeDrop(event);
}

void CameraFileBrowserIconView::dropEvent(QDropEvent* event)
{
    if (const CameraFilesPathSource* source = CameraFileDrops::takeDrop(event))
        emit dropEventFromPathSourceOccurred(source);
}

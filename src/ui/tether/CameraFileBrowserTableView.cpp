#include "ui/tether/CameraFileBrowserTableView.h"
#include "ui/tether/CameraFilesPathSource.h"

#include "ui/tether/CameraFileDrops.h"
#include "ui/tether/CameraFileItems.h"
#include "ui/tether/CameraFilesWidget.h"
#include "core/Logger.h"

#include <QDropEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QStandardItemModel>

CameraFileBrowserTableView::CameraFileBrowserTableView(QWidget* parent) : QTableView(parent)
{
    setShowGrid(false);
    setCornerButtonEnabled(false);
    setAlternatingRowColors(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setLineWidth(0);
    setMidLineWidth(0);
    setIconSize(QSize(0, 0));
    setDragDropMode(QAbstractItemView::DragDrop);
    verticalHeader()->hide();
    m_model = new QStandardItemModel(0, 2, this);
    m_model->setHorizontalHeaderItem(0, new QStandardItem(QStringLiteral("Filename")));
    m_model->setHorizontalHeaderItem(1, new QStandardItem(QStringLiteral("Permissions")));
    setModel(m_model);
    setColumnWidth(0, 370);
    setColumnWidth(1, 145);
    connect(this, &QAbstractItemView::activated, this, &CameraFileBrowserTableView::onActivated);
}

void CameraFileBrowserTableView::removeItems() const
{
    m_model->removeRows(0, m_model->rowCount());
}

void CameraFileBrowserTableView::updateModelFromStandardItem(const QStandardItem* item)
{
    removeItems();
    if (!item) {
        Logger::Instance().log(8,
                               "ERROR: Unable to update camera file browser table view model from NULL standard item");
        return;
    }
    m_model->setRowCount(item->rowCount());
    for (int i = 0; i < item->rowCount(); ++i) {
        const QStandardItem* child = item->child(i);
        QString path, name;
        int flags = 0;
        if (!CameraFilesWidget::getInfoForItem(child, &path, &name, &flags))
            continue;
        QString permissions;
        if (flags & 1)
            permissions = QStringLiteral("Directory");
        for (auto [bit, word] : {std::pair<int, const char*>{2, "Read"}, {4, "Write"}}) {
            if (!(flags & bit))
                continue;
            if (!permissions.isEmpty())
                permissions += QStringLiteral(" / ");
            permissions += QLatin1String(word);
        }
        bool const readable = flags & 2;
        for (int j = 0; j < m_model->columnCount(); ++j) {
            auto* shown = new QStandardItem(j == 0 ? child->text() : permissions);
            shown->setData(flags, CameraFileFlagsRole);
            shown->setData(path, CameraFilePathRole);
            shown->setData(name, CameraFileNameRole);
            shown->setEditable(false);
            shown->setToolTip(name);
            shown->setDropEnabled((flags & 5) == 5);
            shown->setDragEnabled(readable);
            shown->setEnabled(readable);
            m_model->setItem(i, j, shown);
        }
    }
}

void CameraFileBrowserTableView::selectItemsFromIconViewSelectionModel(const QItemSelectionModel* selection)
{
    CameraFileItems::selectSameRows(selectionModel(), selection);
}

void CameraFileBrowserTableView::onActivated(const QModelIndex& index)
{
    QString const path = CameraFileItems::directoryPathAt(m_model, index);
    if (!path.isEmpty())
        emit directoryActivated(path);
}

void CameraFileBrowserTableView::dragEnterEvent(QDragEnterEvent* event)
{
    CameraFileDrops::takeDrop(event);
}

void CameraFileBrowserTableView::dragMoveEvent(QDragMoveEvent* event)
{
    CameraFileDrops::takeDrop(event);
}

void CameraFileBrowserTableView::dropEvent(QDropEvent* event)
{
    if (const CameraFilesPathSource* source = CameraFileDrops::takeDrop(event))
        emit dropEventFromPathSourceOccurred(source);
}

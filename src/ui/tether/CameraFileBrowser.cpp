#include "ui/tether/CameraFileBrowser.h"
#include "ui/tether/CameraFilesPathSource.h"

#include "ui/tether/CameraFileBrowserIconView.h"
#include "ui/tether/CameraFileBrowserTableView.h"
#include "ui/tether/CameraFileItems.h"
#include "core/Logger.h"

#include <QItemSelectionModel>
#include <QStandardItemModel>

CameraFileBrowser::CameraFileBrowser(QWidget* parent) : QStackedWidget(parent)
{
    m_iconView = new CameraFileBrowserIconView(this);
    m_tableView = new CameraFileBrowserTableView(this);
    addWidget(m_iconView);
    addWidget(m_tableView);
    setViewMode(CAMERA_FILE_BROWSER_VIEW_MODE_ICON);

    connect(m_iconView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CameraFileBrowser::onIconViewSelectionChanged);
    connect(m_iconView, &CameraFileBrowserIconView::directoryActivated, this,
            &CameraFileBrowser::onIconViewDirectoryActivated);
    connect(m_iconView, &CameraFileBrowserIconView::dropEventFromPathSourceOccurred, this,
            &CameraFileBrowser::dropEventFromPathSourceOccurred);
    connect(m_tableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CameraFileBrowser::onTableViewSelectionChanged);
    connect(m_tableView, &CameraFileBrowserTableView::directoryActivated, this,
            &CameraFileBrowser::onTableViewDirectoryActivated);
    connect(m_tableView, &CameraFileBrowserTableView::dropEventFromPathSourceOccurred, this,
            &CameraFileBrowser::dropEventFromPathSourceOccurred);
}

void CameraFileBrowser::setViewMode(camera_file_browser_view_mode_t mode)
{
    if (mode != CAMERA_FILE_BROWSER_VIEW_MODE_ICON && mode != CAMERA_FILE_BROWSER_VIEW_MODE_TABLE)
        return;
    if (mode == m_viewMode)
        return;
    m_viewMode = mode;
    setCurrentIndex(int(mode));
}

void CameraFileBrowser::updateModelFromStandardItem(const QStandardItem* item) const
{
    m_iconView->updateModelFromStandardItem(item);
    m_tableView->updateModelFromStandardItem(item);
}

QAbstractItemView* CameraFileBrowser::currentView() const
{
    if (m_viewMode == CAMERA_FILE_BROWSER_VIEW_MODE_ICON)
        return m_iconView;
    if (m_viewMode == CAMERA_FILE_BROWSER_VIEW_MODE_TABLE)
        return m_tableView;
    return nullptr;
}

QList<const QStandardItem*> CameraFileBrowser::selectedItems() const
{
    QList<const QStandardItem*> items;
    QAbstractItemView* view = currentView();
    if (!view) {
        Logger::Instance().log(
            8, "ERROR: Unable to return camera file browser selected items. The current view mode is invalid.");
        return items;
    }
    auto* model = qobject_cast<QStandardItemModel*>(view->model());
    if (!model || !view->selectionModel()) {
        Logger::Instance().log(8, "ERROR: Unable to return camera file browser selected items. The model is NULL.");
        return items;
    }
    for (int row : CameraFileItems::selectedRows(view->selectionModel()))
        if (const QStandardItem* item = model->item(row, 0))
            items.append(item);
    return items;
}

void CameraFileBrowser::updateConnectionStatus(bool connected)
{
    if (connected)
        return;
    m_iconView->removeItems();
    m_tableView->removeItems();
}

void CameraFileBrowser::sendModelStatusUpdate()
{
    QAbstractItemView* view = currentView();
    if (!view || !view->model() || !view->selectionModel()) {
        Logger::Instance().log(8, "ERROR: Unable to send file browser model status update");
        return;
    }
    emit modelStatusUpdated(int(CameraFileItems::selectedRows(view->selectionModel()).size()), view->model()->rowCount());
}

void CameraFileBrowser::onIconViewSelectionChanged()
{
    if (m_viewMode != CAMERA_FILE_BROWSER_VIEW_MODE_ICON)
        return;
    m_tableView->selectItemsFromIconViewSelectionModel(m_iconView->selectionModel());
    sendModelStatusUpdate();
}

void CameraFileBrowser::onTableViewSelectionChanged()
{
    if (m_viewMode != CAMERA_FILE_BROWSER_VIEW_MODE_TABLE)
        return;
    m_iconView->selectItemsFromTableViewSelectionModel(m_tableView->selectionModel());
    sendModelStatusUpdate();
}

void CameraFileBrowser::onIconViewDirectoryActivated(const QString& fullPath)
{
    if (m_viewMode == CAMERA_FILE_BROWSER_VIEW_MODE_ICON)
        emit directoryActivated(fullPath);
}

void CameraFileBrowser::onTableViewDirectoryActivated(const QString& fullPath)
{
    if (m_viewMode == CAMERA_FILE_BROWSER_VIEW_MODE_TABLE)
        emit directoryActivated(fullPath);
}

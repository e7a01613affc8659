#pragma once
// The content of one camera folder as icons (page 0) or as a table (page 1). It keeps the two views'
// selections in step and reports item counts.
#include <QList>
#include <QStackedWidget>

class CameraFileBrowserIconView;
class CameraFileBrowserTableView;
class CameraFilesPathSource;
class QAbstractItemView;
class QStandardItem;

enum camera_file_browser_view_mode_t
{
    CAMERA_FILE_BROWSER_VIEW_MODE_ICON = 0,
    CAMERA_FILE_BROWSER_VIEW_MODE_TABLE = 1,
    CAMERA_FILE_BROWSER_VIEW_MODE_NONE = 2
};

class CameraFileBrowser : public QStackedWidget
{
    Q_OBJECT
public:
    explicit CameraFileBrowser(QWidget* parent);

    void setViewMode(camera_file_browser_view_mode_t mode);
    camera_file_browser_view_mode_t getViewMode() const { return m_viewMode; }
    void updateModelFromStandardItem(const QStandardItem* item) const;
    QList<const QStandardItem*> selectedItems() const;
    void updateConnectionStatus(bool connected);
    void sendModelStatusUpdate();

    CameraFileBrowserIconView* iconView() const { return m_iconView; }
    CameraFileBrowserTableView* tableView() const { return m_tableView; }

signals:
    void modelStatusUpdated(int selectionCount, int totalCount);
    void directoryActivated(const QString& fullPath);
    void dropEventFromPathSourceOccurred(const CameraFilesPathSource* source);

public slots:
    void onIconViewSelectionChanged();
    void onIconViewDirectoryActivated(const QString& fullPath);
    void onTableViewSelectionChanged();
    void onTableViewDirectoryActivated(const QString& fullPath);

private:
    QAbstractItemView* currentView() const;

    camera_file_browser_view_mode_t m_viewMode = CAMERA_FILE_BROWSER_VIEW_MODE_NONE;
    CameraFileBrowserIconView* m_iconView = nullptr;
    CameraFileBrowserTableView* m_tableView = nullptr;
};

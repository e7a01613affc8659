#pragma once
// The folders and files on one connected camera's media: it walks the camera's tree by KFTP listings,
// shows it in a folder tree and a file view under a toolbar with a back/forward history, sends local files
// dropped on it to fixed camera folders, fetches camera items dropped on a local folder, and shows the
// session's transfer queue.
#include "ui/tether/CameraFileBrowser.h"
#include "ui/tether/CameraFileMetaTypes.h"
#include "ui/tether/CameraFilesToolbar.h"

#include <QFileInfo>
#include <QList>
#include <QMap>
#include <QString>
#include <QWidget>

#include <boost/shared_ptr.hpp>
#include <boost/signals2/connection.hpp>

#include <memory>
#include <vector>

namespace K7QStreamServer {
class Camera;
}
class CameraDirectoryTree;
class CameraFilesPathSource;
class FileTransfersWidget;
struct CameraControlLink;
class QProgressBar;
class QStackedWidget;
class QStandardItem;
class QStandardItemModel;

class CameraFilesWidget : public QWidget
{
    Q_OBJECT
public:
    struct file_transfer_info
    {
        QString localFilePath;
        QString camFilePath;
        bool fileExists = false;
        // A folder holds the file's place at its destination: it is named to the user and not moved.
        bool folderInTheWay = false;
    };

    CameraFilesWidget(boost::shared_ptr<K7QStreamServer::Camera> camera, QWidget* parent);
    ~CameraFilesWidget() override;

    static bool getInfoForItem(const QStandardItem* item, QString* path, QString* name, int* flags);

    CameraFilesToolbar* toolbar() const { return m_toolbar; }
    CameraDirectoryTree* directoryTree() const { return m_directoryTree; }
    CameraFileBrowser* fileBrowser() const { return m_fileBrowser; }
    FileTransfersWidget* transfersWidget() const { return m_transfersWidget; }
    QStackedWidget* stackedWidget() const { return m_stackedWidget; }
    QProgressBar* progressBar() const { return m_progressBar; }
    const QStandardItemModel* model() const { return m_model.get(); }
    QList<QString> navigationHistory() const { return m_navigationHistory; }
    int navigationPosition() const { return m_navigationPosition; }

signals:
    void camConnectionStateChanged(bool connected);
    void camKFTPTransferStatusUpdated(const K7QStreamServer::kftp_transfer_status_info_t& transferStatusInfo);
    void camKFTPAbortStatusUpdated(const QString& uuid, const QString& camFilePath, kftp_error_t error,
                                   kftp_type_t type);
    void camKFTPDeleteStatusUpdated(const QString& uuid, const QString& camFilePath, kftp_error_t error);
    void camKFTPListUpdated(const QString& uuid, const QString& camDirectoryPath, const QString& mvnListString,
                            kftp_error_t error);
    void camKFTPTransferQueueUpdated(const QList<K7QStreamServer::generic_file_transfer_info_t>& transferQueue);
    void camKFTPTransferStateUpdated(const K7QStreamServer::generic_file_transfer_info_t& transfer);

public slots:
    void onCamConnectionStateChanged(bool connected);
    void onCamKFTPTransferStatusUpdated(const K7QStreamServer::kftp_transfer_status_info_t& transferStatusInfo);
    void onCamKFTPAbortStatusUpdated(const QString& uuid, const QString& camFilePath, kftp_error_t error,
                                     kftp_type_t type);
    void onCamKFTPDeleteStatusUpdated(const QString& uuid, const QString& camFilePath, kftp_error_t error);
    void onCamKFTPListUpdated(const QString& uuid, const QString& camDirectoryPath, const QString& mvnListString,
                              kftp_error_t error);
    void onCamKFTPTransferQueueUpdated(const QList<K7QStreamServer::generic_file_transfer_info_t>& transferQueue);
    void onCamKFTPTransferStateUpdated(const K7QStreamServer::generic_file_transfer_info_t& transfer);
    void onDirectoryTreeItemSelected(const QString& fullPath);
    void onFileBrowserDirectoryActivated(const QString& fullPath);
    void onViewModeToggled(camera_files_toolbar_view_mode_t viewMode);
    void onTransferCancellationRequested(const K7QStreamServer::generic_file_transfer_info_t& transfer);
    void onClearTransferQueueRequested();
    void onNavigateUp();
    void onNavigateBack();
    void onNavigateForward();
    void onDropEventFromPathSourceOccurred(const CameraFilesPathSource* source);
    void onDropEventFromCameraDirectoryTreeOccurred(CameraDirectoryTree* cameraDirectoryTree,
                                                    const QString& destinationDirectory);
    void onDropEventFromCameraFileBrowserOccurred(CameraFileBrowser* cameraFileBrowser,
                                                  const QString& destinationDirectory);
    void onRefreshCurrentDirectory();

private:
    void connectSession();
    void createChildItem(QStandardItem* parent, const QString& name, int flags, const QString& path);
    QStandardItem* itemForPath(const QString& path, const QStandardItem* start) const;
    void removeItems(QStandardItem* item) const;
    void getKFTPList(const QString& path, bool newTraversal);
    void validateNavigationStack();
    void pushItemOnNavigationStack(const QString& path);
    void navigateToIndex(int index);
    void populateFilesToSend(const QList<QFileInfo>& files);
    void addFileToSend(const QFileInfo& info);
    void requestFileConflictLists();
    // Sends the pending files the answer to the overwrite question keeps (see filesToMove).
    void sendPendingFiles(int answer);
    void populateFilesToRetrieve(const QStandardItem* item, const QString& destination);
    void addFileToRetrieve(const QString& camFilePath, const QString& localFilePath);
    void retrievePendingFiles();
    // Fetches the camera items of these paths, with all they hold, into the local folder.
    void retrieveCameraPaths(const QStringList& cameraPaths, const QString& destinationDirectory);
    static void getFileConflictNotificationText(int count, const QString& location, QString& title, QString& text);
    // What to do with the `count` files whose names are taken at the `location`: 1 overwrite them, 2 skip
    // them, 0 move nothing.
    int askAboutExistingFiles(int count, const QString& location);
    // The pending files the answer keeps.
    QList<file_transfer_info> filesToMove(int answer) const;
    // Names each file left out of a send or fetch and why ("camera" or "computer" is the destination), at
    // once, where the user looks.
    void tellFilesLeftOut(const QString& location, int total);
    void createLayout();
    void refreshFolderOf(const QString& camFilePath);
    // Once the queue has ended, a retrieval of it that did not complete is named to the user at once.
    void reportRetrievalsEndedShort();
    QStandardItem* cameraRoot() const;

    boost::shared_ptr<K7QStreamServer::Camera> m_camera;
    CameraFilesToolbar* m_toolbar = nullptr;
    CameraDirectoryTree* m_directoryTree = nullptr;
    CameraFileBrowser* m_fileBrowser = nullptr;
    FileTransfersWidget* m_transfersWidget = nullptr;
    QStackedWidget* m_stackedWidget = nullptr;
    QProgressBar* m_progressBar = nullptr;
    std::unique_ptr<QStandardItemModel> m_model;
    QMap<QString, bool> m_listTraversalEntries;
    QString m_traversalRoot;
    QList<QString> m_navigationHistory;
    int m_navigationPosition = -1;
    QList<file_transfer_info> m_pendingFiles;
    QMap<QString, bool> m_conflictCheckFolders;
    // The local folder a fetch was dropped on; no fetched file may land outside it.
    QString m_retrieveFolder;
    // The files of the current send or fetch that are left out, each "name: why".
    QStringList m_filesLeftOut;
    // The camera folders of the current walk whose listing failed, each "path: why"; named when it ends.
    QStringList m_unreadFolders;
    // The records of the session's queue already looked at for a retrieval that ended short.
    int m_transfersAccounted = 0;

    std::shared_ptr<CameraControlLink> m_link;
    std::vector<boost::signals2::connection> m_sessionConnections;
};

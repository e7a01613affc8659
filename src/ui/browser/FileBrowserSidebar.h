#pragma once

#include "camera/stream/CameraBrowser.h"

#include <QStringList>
#include <QWidget>

class AccordionPanel;
class AccordionScrollPane;
class BrowserSidebarCamerasWidget;
class BrowserSidebarDevicesWidget;
class BrowserSidebarFoldersWidget;
class CameraController;
class DirectoryBrowserWidget;
class PanelStateTracker;
namespace K7QStreamServer {
class StreamServer;
}

// The sidebar beside the file browser: an accordion of the Cameras, Devices, Folders and Directory
// sections, whose choices tell the browser which folder to show. The sections' open or collapsed states
// live in the preferences folder's "Layout/BrowserSidebar.ini".
class FileBrowserSidebar : public QWidget
{
    Q_OBJECT
public:
    FileBrowserSidebar(CameraController* cameraController, K7QStreamServer::StreamServer* streamServer,
                       QWidget* parent = nullptr,
                       K7QStreamServer::CameraBrowser::InterfaceLister interfaces =
                           &K7QStreamServer::CameraBrowser::systemInterfaces,
                       QString const& mountTable = QStringLiteral("/proc/self/mounts"));

    // Transfers of camera items dropped onto the folder tree go to the camera files panel.
    void addFileRequestConnection(QObject* cameraFilesWidget);
    QString rootPath() const { return m_rootPath; }

    BrowserSidebarDevicesWidget* devices() const { return m_devices; }
    BrowserSidebarFoldersWidget* folders() const { return m_folders; }
    BrowserSidebarCamerasWidget* cameras() const { return m_cameras; }
    DirectoryBrowserWidget* directory() const { return m_directory; }
    AccordionPanel* directoryPanel() const { return m_directoryPanel; }
    AccordionPanel* camerasPanel() const { return m_camerasPanel; }
    AccordionScrollPane* pane() const { return m_pane; }
    PanelStateTracker* tracker() const { return m_tracker; }

signals:
    void folderSelected(QString const& path);
    void openFilesInBinRequested(QString const& binName, QStringList const& paths);
    void generateQTWrappersRequested(QStringList const& paths);
    void clearBrowserWindowRequested();

public slots:
    void setRootPath(QString const& path);
    void onDeviceSelected(QString const& path);
    void onFolderSelected(QString const& path);
    void onDirectoryChanged(QString const& path);
    void onCurrentFolderChanged(QString const& name);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    AccordionPanel* section(QString const& title, QString const& symbolicName, QWidget* body);

    PanelStateTracker* m_tracker;
    BrowserSidebarDevicesWidget* m_devices;
    BrowserSidebarFoldersWidget* m_folders;
    DirectoryBrowserWidget* m_directory;
    BrowserSidebarCamerasWidget* m_cameras;
    AccordionPanel* m_directoryPanel = nullptr;
    AccordionPanel* m_camerasPanel = nullptr;
    AccordionScrollPane* m_pane;
    QString m_rootPath;
};

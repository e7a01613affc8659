#pragma once

#include "ui/tether/CameraFilesPathSource.h"
#include "ui/browser/TreeViewWithoutScrollbars.h"

#include <QStringList>

#include <boost/shared_ptr.hpp>

class LinkOnlyFileSystemModel;
namespace K7QStreamServer {
class Camera;
}

// The folder tree of the browser sidebar: the folders below a root, a click chooses the folder the browser
// shows. It takes camera folders and files dropped from the camera panels as transfer requests.
class DirectoryBrowserWidget : public TreeViewWithoutScrollbars, public CameraFilesPathSource
{
    Q_OBJECT
public:
    DirectoryBrowserWidget(boost::shared_ptr<K7QStreamServer::Camera> const& camera,
                           QWidget* parent = nullptr);

    void setCurrentFolder(QString const& path);
    // What a drag from here onto the camera files panel carries.
    Kind pathSourceKind() const override { return DirectoryTree; }
    QStringList selectedSourcePaths() const override;
    QString getCurrentFolder() const;
    LinkOnlyFileSystemModel* fileSystemModel() const { return m_model; }
    // Drags from the camera folder tree and the camera file views are taken, all others refused.
    static bool acceptsDragFrom(QObject const* source);
    // A folder's name as a title shows it; the root has none and is titled by its path.
    static QString folderTitle(QString const& path);
    // A drop at the position (viewport coordinates): the transfer request for the folder under it. False
    // when the source is refused.
    bool dropFrom(QObject* source, QPointF const& position);

signals:
    void directoryChanged(QString const& path);
    void requestStopVideoPlayer();
    void addToFavoritesRequested(QString const& path);
    void openFolderInBrowserTabRequested(QString const& path);
    void openFolderInBinTabRequested(QString const& name, QStringList const& files);
    void currentFolderChanged(QString const& text);
    void generateQTWrappersRequested(QStringList const& paths);
    // The camera folder tree, or the camera file browser holding the dragged file view, and the folder.
    void dropEventFromCameraDirectoryTreeOccurred(QWidget* tree, QString const& folder);
    void dropEventFromCameraFileBrowserOccurred(QWidget* browser, QString const& folder);

public slots:
    void setRootPath(QString const& path);
    void connectModel();
    void disconnectModel();
    void dirSelected(QModelIndex const& current, QModelIndex const& previous);
    void dirSelected(QModelIndex const& index);
    void contextShowInFolder();
    void contextAddToFavorites();
    void contextOpenInBin();
    void contextOpenFolderAndSubfolders();
    void contextOpenInBin(int depth);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    boost::shared_ptr<K7QStreamServer::Camera> m_camera;
    LinkOnlyFileSystemModel* m_model = nullptr;
};

#pragma once

#include "ui/tether/CameraFilesPathSource.h"
#include "ui/bins/BinThumbnailScrub.h"
#include "ui/browser/FileBrowserView.h"
#include "ui/browser/model/BrowserThumbnailView.h"

#include <QStringList>

class FileBrowserContextMenu;
class FileBrowserTableModel;
class QAbstractProxyModel;

// The browser's thumbnail grid: zoomable icons, Alt-drag scrubbing of a thumbnail, Return or a double
// click to open an item, Backspace or Delete to delete, and drops of files from the camera's file panel.
class FileBrowserIconView : public BrowserThumbnailView, public FileBrowserView, public CameraFilesPathSource
{
    Q_OBJECT
public:
    FileBrowserIconView(FileBrowserTableModel* model, QAbstractProxyModel* proxy,
                        FileBrowserContextMenu* menu, QWidget* parent = nullptr);

    void zoom(int zoom);
    int getZoom() const { return m_zoom; }

    QList<boost::shared_ptr<TOVA::LazyClip>> getSelectedClips() const override;
    void setDirectory(QString const& path) override;
    QString getDirectory() const override { return m_directory; }
    void refreshSelectedClips() override;
    void onSwitchedTo() override;

    QStringList getSortedClips() const;
    void removeSelectedClips();
    void selectAllClips() { selectAll(); }
    void selectNone() { clearSelection(); }
    QString pathForIndex(QModelIndex const& index) const;
    // What a drag from here onto the camera files panel carries.
    Kind pathSourceKind() const override { return FileView; }
    QStringList selectedSourcePaths() const override;
    void onEnterKeyPressedEvent() { emit doubleClicked(currentIndex()); }

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void clipDoubleClicked(QString const& path);
    // The camera folder tree, or the camera file browser holding the dragged view; and this view's folder.
    void dropEventFromCameraDirectoryTreeOccurred(QWidget* tree, QString const& directory);
    void dropEventFromCameraFileBrowserOccurred(QWidget* browser, QString const& directory);

public slots:
    void onDoubleClicked(QModelIndex const& index);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // The widget the drag came from; a test stands in for a drag the platform runs.
    virtual QObject* dragSourceOf(QDropEvent const* event) const;

private:
    FileBrowserTableModel* m_model;
    QAbstractProxyModel* m_proxy;
    int m_zoom = 0;
    FileBrowserContextMenu* m_menu;
    bool m_menuOpen = false;
    BinThumbnailScrub m_scrub;
    QString m_directory;
};

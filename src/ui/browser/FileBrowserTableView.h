#pragma once

#include "ui/tether/CameraFilesPathSource.h"
#include "ui/browser/FileBrowserView.h"

#include <QStringList>
#include <QTableView>

class FileBrowserContextMenu;
class FileBrowserTableModel;
class QAbstractProxyModel;
class QTimer;

// The list form of a browser tab: one row per item with the model's enabled columns, a header menu to
// choose them, debounced selected and total counts, Return or a double click to open a row, and drops of
// camera folders and files.
class FileBrowserTableView : public QTableView, public FileBrowserView, public CameraFilesPathSource
{
    Q_OBJECT
public:
    FileBrowserTableView(FileBrowserTableModel* model, QAbstractProxyModel* proxy,
                         FileBrowserContextMenu* menu, QWidget* parent = nullptr);

    QList<boost::shared_ptr<TOVA::LazyClip>> getSelectedClips() const override;
    void setDirectory(QString const& path) override;
    QString getDirectory() const override { return m_directory; }
    void refreshSelectedClips() override;
    void onSwitchedTo() override;

    void setClips(QStringList const& paths);
    QStringList getSortedClips() const;
    void selectClips(QStringList const& paths);
    void removeSelectedClips();
    QString pathForIndex(QModelIndex const& index) const;
    // What a drag from here onto the camera files panel carries.
    Kind pathSourceKind() const override { return FileView; }
    QStringList selectedSourcePaths() const override;
    void updateColumnVisibility();
    QStringList getVisibleColumns() const;
    void setVisibleColumns(QStringList const& names);
    void onEnterKeyPressedEvent();

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void clipDoubleClicked(QString const& path);
    void itemCountChanged(int selected, int total);
    void tableColumnVisiblityChanged(QStringList const& names);
    void dropEventFromCameraDirectoryTreeOccurred(QWidget* tree, QString const& directory);
    void dropEventFromCameraFileBrowserOccurred(QWidget* browser, QString const& directory);

public slots:
    void updateStatusText();
    void doUpdateStatusText();
    void editColumns();
    void onSortIndicatorChanged(int, Qt::SortOrder) { viewport()->update(); }
    void onRowsInserted(QModelIndex const&, int, int) { updateStatusText(); }
    void onRowsRemoved(QModelIndex const&, int, int) { updateStatusText(); }

protected slots:
    void selectionChanged(QItemSelection const& selected, QItemSelection const& deselected) override;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // The widget the drag came from; a test stands in for a drag the platform runs.
    virtual QObject* dragSourceOf(QDropEvent const* event) const;

private:
    void openRow(QModelIndex const& index);

    QString m_directory;
    FileBrowserTableModel* m_model;
    QAbstractProxyModel* m_proxy;
    FileBrowserContextMenu* m_menu;
    bool m_menuOpen = false;
    QTimer* m_statusTimer = nullptr;
};

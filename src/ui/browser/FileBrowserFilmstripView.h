#pragma once

#include "ui/browser/model/BrowserThumbnailView.h"

#include <QList>

#include <boost/shared_ptr.hpp>

class FileBrowserContextMenu;
class FileBrowserSortTableModel;
class FileBrowserTableModel;
class QItemSelectionModel;

namespace TOVA {
class Clip;
} // namespace TOVA

// The one-row strip of the active browser tab's items, shown apart from the browser. A press opens an
// item at once: a clip goes to the viewer, a folder becomes the browser's folder. It shares the tab's
// selection and context menu, and is inert until it is given a model.
class FileBrowserFilmstripView : public BrowserThumbnailView
{
    Q_OBJECT
public:
    explicit FileBrowserFilmstripView(QWidget* parent = nullptr);

    FileBrowserTableModel* activeModel() const { return m_model; }

signals:
    void openClipsInViewerRequested(QList<boost::shared_ptr<TOVA::Clip>> const& clips);
    void folderSelected(QString path);

public slots:
    void setActiveModel(FileBrowserTableModel* model, FileBrowserSortTableModel* sortModel,
                        QItemSelectionModel* selection, FileBrowserContextMenu* menu);
    void onPressed(QModelIndex const& index);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    FileBrowserTableModel* m_model = nullptr;
    FileBrowserSortTableModel* m_sortModel = nullptr;
    FileBrowserContextMenu* m_menu = nullptr;
    bool m_menuOpen = false;
    // The press being handled, which `pressed` does not carry.
    Qt::MouseButtons m_pressButtons = Qt::NoButton;
    Qt::KeyboardModifiers m_pressModifiers = Qt::NoModifier;
};

/*
 * Turns presses on the strip into signals. mousePressEvent() records the buttons and modifiers,
 * the base class emits pressed while handling the same event, and onPressed() reads that record to
 * choose between opening a clip and announcing a folder. setActiveModel() supplies the models,
 * selection and menu, and without both models presses and menu requests do nothing.
 */
#include "ui/browser/FileBrowserFilmstripView.h"

#include "clip/kinds/FolderClip.h"
#include "clip/kinds/LazyClip.h"
#include "ui/browser/FileBrowserContextMenu.h"
#include "ui/browser/FileBrowserSortTableModel.h"
#include "ui/browser/FileBrowserTableModel.h"
#include "ui/widgets/model/LazyClipGuiLoader.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

FileBrowserFilmstripView::FileBrowserFilmstripView(QWidget* parent) : BrowserThumbnailView(parent)
{
    // Items fill a column from the top and then wrap into a new column to the right, so the
    // content grows sideways.
    setFlow(QListView::TopToBottom);
    setWrapping(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setGridSize(QSize(-1, -1));
    connect(this, &QAbstractItemView::pressed, this, &FileBrowserFilmstripView::onPressed);
}

void FileBrowserFilmstripView::setActiveModel(FileBrowserTableModel* model, FileBrowserSortTableModel* sortModel,
                                              QItemSelectionModel* selection, FileBrowserContextMenu* menu)
{
    m_model = model;
    m_sortModel = sortModel;
    m_menu = menu;
    // The model goes in first: setModel() gives the view a new selection model, and Qt accepts a
    // shared selection only if it belongs to the view's current model.
    if (sortModel)
        setModel(sortModel);
    if (selection)
        setSelectionModel(selection);
}

void FileBrowserFilmstripView::onPressed(QModelIndex const& index)
{
    // Ctrl-click extends the selection and opens nothing.
    if (!(m_pressButtons & Qt::LeftButton) || (m_pressModifiers & Qt::ControlModifier) || !m_model || !m_sortModel ||
        !index.isValid())
        return;
    QModelIndex const source = m_sortModel->mapToSource(index);
    boost::shared_ptr<TOVA::LazyClip> const clip = source.isValid() ? m_model->getLazyClip(source.row()) : nullptr;
    if (!clip)
        return;
    if (clip->isFolderClip()) {
        if (boost::shared_ptr<TOVA::FolderClip> const folder = clip->toFolderClip())
            emit folderSelected(folder->getFolderPath());
        // Returns even when the folder cast gives null, so a folder never reaches the clip loader.
        return;
    }
    QList<boost::shared_ptr<TOVA::Clip>> const loaded = LazyClipGuiLoader::loadClips({clip});
    if (!loaded.isEmpty())
        emit openClipsInViewerRequested(loaded);
}

void FileBrowserFilmstripView::mousePressEvent(QMouseEvent* event)
{
    m_pressButtons = event->buttons() | event->button();
    m_pressModifiers = event->modifiers();
    BrowserThumbnailView::mousePressEvent(event);
    // Cleared after the base class returns, so an onPressed() call outside a mouse press sees no
    // left button and does nothing.
    m_pressButtons = Qt::NoButton;
    m_pressModifiers = Qt::NoModifier;
}

void FileBrowserFilmstripView::wheelEvent(QWheelEvent* event)
{
    // The vertical bar is switched off, so the wheel drives the horizontal one.
    QApplication::sendEvent(horizontalScrollBar(), event);
}

void FileBrowserFilmstripView::contextMenuEvent(QContextMenuEvent* event)
{
    if (m_menuOpen || !m_menu || !m_model || !m_sortModel)
        return;
    // exec() is modal and events still arrive while it runs; the flag stops a second menu from
    // opening on top.
    m_menuOpen = true;
    bool const hasSelection = selectionModel() && selectionModel()->hasSelection();
    QModelIndex const at = indexAt(event->pos());
    QModelIndex const source = at.isValid() ? m_sortModel->mapToSource(at) : QModelIndex();
    m_menu->exec(hasSelection, m_model->getClip(source));
    m_menuOpen = false;
}

/*
 * Shows a proxied clip model as a grid of thumbnails. View indexes belong to the proxy, so lookups
 * of clips and paths pass the proxy along or map to a source row first. Viewport events go through
 * eventFilter() and the scrubber before they reach the mouse handlers, which leave scrub events
 * alone. Double clicks and the Return callback both end in onDoubleClicked(), while drags and
 * drops are judged by FileBrowserCameraDrops.
 */
#include "ui/browser/FileBrowserIconView.h"

#include "clip/kinds/LazyClip.h"
#include "ui/browser/FileBrowserCameraDrops.h"
#include "ui/browser/FileBrowserContextMenu.h"
#include "ui/browser/FileBrowserTableModel.h"
#include "ui/browser/model/BrowserIconItemDelegate.h"

#include <QAbstractProxyModel>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>

FileBrowserIconView::FileBrowserIconView(FileBrowserTableModel* model, QAbstractProxyModel* proxy,
                                         FileBrowserContextMenu* menu, QWidget* parent)
    : BrowserThumbnailView(parent), m_model(model), m_proxy(proxy), m_menu(menu)
{
    // Mouse events are delivered to the viewport, not to the view itself, so the scrubber has to
    // watch it there.
    viewport()->installEventFilter(this);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setItemDelegate(new BrowserIconItemDelegate(this));
    setMovement(QListView::Free);
    layOutInBatches();
    setModel(proxy);
    connect(this, &QAbstractItemView::doubleClicked, this, &FileBrowserIconView::onDoubleClicked);
    zoom(0);
}

// The value is an offset from the base sizes, not a step, so repeating a call changes nothing. For
// example, 40 gives icons of 180 by 120 in cells of 200 by 160; the margin stays 20 by 40 at any
// zoom. It must stay above -80, or the icon height is no longer positive.
void FileBrowserIconView::zoom(int zoom)
{
    m_zoom = zoom;
    setIconSize(QSize(140 + zoom, 80 + zoom));
    setGridSize(QSize(160 + zoom, 120 + zoom));
}

QList<boost::shared_ptr<TOVA::LazyClip>> FileBrowserIconView::getSelectedClips() const
{
    if (!m_model || !selectionModel())
        return {};
    return m_model->clipsOfViewIndexes(selectionModel()->selectedIndexes(), m_proxy);
}

// The rows belong to the previous folder, so they are cleared even if the same path is set again.
// m_directory also serves as the folder for drops that land on no folder icon.
void FileBrowserIconView::setDirectory(QString const& path)
{
    m_directory = path;
    if (m_model)
        m_model->removeAllClips();
}

void FileBrowserIconView::refreshSelectedClips()
{
    if (m_model && selectionModel())
        m_model->refreshViewIndexes(selectionModel()->selectedIndexes(), m_proxy);
}

void FileBrowserIconView::onSwitchedTo()
{
    if (m_model)
        m_model->setThumbnailsEnabled(true);
}

// Walks the proxy's rows, so the paths come in the order shown and leave out filtered rows. With
// source rows a, b, c sorted in descending order, the result is c, b, a.
QStringList FileBrowserIconView::getSortedClips() const
{
    QStringList paths;
    if (!m_model || !m_proxy)
        return paths;
    for (int row = 0; row < m_proxy->rowCount(rootIndex()); ++row) {
        QModelIndex const source = m_proxy->mapToSource(m_proxy->index(row, 0, rootIndex()));
        if (source.isValid())
            paths.append(m_model->getClipPath(source.row()));
    }
    return paths;
}

void FileBrowserIconView::removeSelectedClips()
{
    // The list is a copy, so removing clips may change the selection during the loop. It is empty
    // when there is no model, which is why m_model needs no check of its own here.
    for (auto const& clip : getSelectedClips())
        m_model->removeClip(clip);
}

QString FileBrowserIconView::pathForIndex(QModelIndex const& index) const
{
    return m_model ? m_model->pathOfViewIndex(index, m_proxy) : QString();
}

void FileBrowserIconView::onDoubleClicked(QModelIndex const& index)
{
    QString const path = pathForIndex(index);
    if (!path.isEmpty())
        emit clipDoubleClicked(path);
}

bool FileBrowserIconView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == viewport()) {
        // The scrubber's result decides whether the viewport still gets the event: true stops it
        // here. The callback receives the item and offset to show.
        return m_scrub.viewportEvent(event, *this, m_proxy, [this](QModelIndex const& item, int offset) {
            if (m_model)
                m_model->scrubThumbnail(item, offset);
        });
    }
    return BrowserThumbnailView::eventFilter(watched, event);
}

// Scrub events are kept from the base class in the press, move and release handlers alike;
// otherwise a scrub would also select items or start a drag.
void FileBrowserIconView::mousePressEvent(QMouseEvent* event)
{
    if (!BinThumbnailScrub::isScrubEvent(*event))
        BrowserThumbnailView::mousePressEvent(event);
}

void FileBrowserIconView::mouseMoveEvent(QMouseEvent* event)
{
    if (!BinThumbnailScrub::isScrubEvent(*event))
        BrowserThumbnailView::mouseMoveEvent(event);
}

void FileBrowserIconView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!BinThumbnailScrub::isScrubEvent(*event))
        BrowserThumbnailView::mouseReleaseEvent(event);
}

void FileBrowserIconView::keyPressEvent(QKeyEvent* event)
{
    // The constructor asks for layout in batches, so a key can arrive before all items are placed,
    // and arrow keys move by item positions.
    completeLayout();
    if (!FileBrowserContextMenu::handleViewKey(m_menu, *event, [this] { onEnterKeyPressedEvent(); }))
        BrowserThumbnailView::keyPressEvent(event);
}

void FileBrowserIconView::contextMenuEvent(QContextMenuEvent* event)
{
    FileBrowserContextMenu::execFor(m_menu, m_model, m_proxy, indexAt(event->pos()),
                                    !getSelectedClips().isEmpty(), m_menuOpen);
}

void FileBrowserIconView::dragEnterEvent(QDragEnterEvent* event)
{
    FileBrowserCameraDrops::acceptOrIgnore(event, dragSourceOf(event));
}

void FileBrowserIconView::dragMoveEvent(QDragMoveEvent* event)
{
    // The same test runs on every move, and the base class is not called, so the item view's own
    // drop rules never decide.
    FileBrowserCameraDrops::acceptOrIgnore(event, dragSourceOf(event));
}

void FileBrowserIconView::dropEvent(QDropEvent* event)
{
    // A folder's icon takes the drop into that folder.
    FileBrowserCameraDrops::drop(
        this, event, dragSourceOf(event),
        FileBrowserCameraDrops::dropFolder(pathForIndex(indexAt(event->pos())), m_directory));
}

QObject* FileBrowserIconView::dragSourceOf(QDropEvent const* event) const
{
    // Qt returns null here when the drag began in another application.
    return event->source();
}

QStringList FileBrowserIconView::selectedSourcePaths() const
{
    return FileBrowserCameraDrops::selectedPaths(selectionModel(),
                                                 [this](QModelIndex const& index) { return pathForIndex(index); });
}

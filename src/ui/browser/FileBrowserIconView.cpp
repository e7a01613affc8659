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

namespace {

// The distinct source rows of view indexes, in the order they first occur.
QList<int> sourceRows(QModelIndexList const& indexes, QAbstractProxyModel const* proxy)
{
    QList<int> rows;
    for (QModelIndex const& index : indexes) {
        QModelIndex const source = proxy ? proxy->mapToSource(index) : QModelIndex();
        if (source.isValid() && !rows.contains(source.row()))
            rows.append(source.row());
    }
    return rows;
}

} // namespace

FileBrowserIconView::FileBrowserIconView(FileBrowserTableModel* model, QAbstractProxyModel* proxy,
                                         FileBrowserContextMenu* menu, QWidget* parent)
    : BrowserThumbnailView(parent), m_model(model), m_proxy(proxy), m_menu(menu)
{
    viewport()->installEventFilter(this);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setItemDelegate(new BrowserIconItemDelegate(this));
    setMovement(QListView::Free);
    setModel(proxy);
    connect(this, &QAbstractItemView::doubleClicked, this, &FileBrowserIconView::onDoubleClicked);
    zoom(0);
}

void FileBrowserIconView::zoom(int zoom)
{
    m_zoom = zoom;
    setIconSize(QSize(140 + zoom, 80 + zoom));
    setGridSize(QSize(160 + zoom, 120 + zoom));
}

QList<boost::shared_ptr<TOVA::LazyClip>> FileBrowserIconView::getSelectedClips() const
{
    QList<boost::shared_ptr<TOVA::LazyClip>> clips;
    if (!m_model || !selectionModel())
        return clips;
    for (int row : sourceRows(selectionModel()->selectedIndexes(), m_proxy)) {
        if (auto const clip = m_model->getLazyClip(row))
            clips.append(clip);
    }
    return clips;
}

void FileBrowserIconView::setDirectory(QString const& path)
{
    m_directory = path;
    if (m_model)
        m_model->removeAllClips();
}

void FileBrowserIconView::refreshSelectedClips()
{
    if (!m_model || !m_proxy || !selectionModel())
        return;
    for (QModelIndex const& index : selectionModel()->selectedIndexes()) {
        QModelIndex const source = m_proxy->mapToSource(index);
        if (source.isValid())
            m_model->refreshClip(source);
    }
}

void FileBrowserIconView::onSwitchedTo()
{
    if (m_model)
        m_model->setThumbnailsEnabled(true);
}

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
    for (auto const& clip : getSelectedClips())
        m_model->removeClip(clip);
}

QString FileBrowserIconView::pathForIndex(QModelIndex const& index) const
{
    if (!m_model || !m_proxy || !index.isValid())
        return {};
    QModelIndex const source = m_proxy->mapToSource(index);
    return source.isValid() ? m_model->getClipPath(source.row()) : QString();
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
        return m_scrub.viewportEvent(event, *this, m_proxy, [this](QModelIndex const& item, int offset) {
            if (m_model)
                m_model->scrubThumbnail(item, offset);
        });
    }
    return BrowserThumbnailView::eventFilter(watched, event);
}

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
    switch (event->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        if (m_menu)
            m_menu->triggerDelete();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        onEnterKeyPressedEvent();
        return;
    default:
        BrowserThumbnailView::keyPressEvent(event);
    }
}

void FileBrowserIconView::contextMenuEvent(QContextMenuEvent* event)
{
    if (m_menuOpen || !m_menu)
        return;
    m_menuOpen = true;
    bool const hasSelection = !getSelectedClips().isEmpty();
    QModelIndex const at = indexAt(event->pos());
    QModelIndex const source = at.isValid() && m_proxy ? m_proxy->mapToSource(at) : QModelIndex();
    m_menu->exec(hasSelection, m_model ? m_model->getClip(source) : nullptr);
    m_menuOpen = false;
}

void FileBrowserIconView::dragEnterEvent(QDragEnterEvent* event)
{
    if (FileBrowserCameraDrops::sourceOf(dragSourceOf(event)) != FileBrowserCameraDrops::Source::None)
        event->acceptProposedAction();
    else
        event->ignore();
}

void FileBrowserIconView::dragMoveEvent(QDragMoveEvent* event)
{
    if (FileBrowserCameraDrops::sourceOf(dragSourceOf(event)) != FileBrowserCameraDrops::Source::None)
        event->acceptProposedAction();
    else
        event->ignore();
}

void FileBrowserIconView::dropEvent(QDropEvent* event)
{
    QWidget* const widget = FileBrowserCameraDrops::signalledWidget(dragSourceOf(event));
    switch (FileBrowserCameraDrops::sourceOf(dragSourceOf(event))) {
    case FileBrowserCameraDrops::Source::DirectoryTree:
        emit dropEventFromCameraDirectoryTreeOccurred(widget, m_directory);
        break;
    case FileBrowserCameraDrops::Source::FileView:
        emit dropEventFromCameraFileBrowserOccurred(widget, m_directory);
        break;
    case FileBrowserCameraDrops::Source::None:
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

QObject* FileBrowserIconView::dragSourceOf(QDropEvent const* event) const
{
    return event->source();
}

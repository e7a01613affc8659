/*
 * Draws the rows of a FileBrowserTableModel through a proxy that sits between the two. Every index
 * the view handles belongs to the proxy, so it is mapped, here or by the model's view-index
 * methods, before a row of the model is read. Selection and row changes restart one short timer,
 * whose end emits the selected and total counts. Return and a double click both end in openRow,
 * and drags and drops go to FileBrowserCameraDrops instead of the table's own handling. Which
 * columns show is kept in the model's column objects and copied to the header by
 * updateColumnVisibility.
 */
#include "ui/browser/FileBrowserTableView.h"

#include "clip/kinds/LazyClip.h"
#include "ui/bins/BrowserTableColumnsDialog.h"
#include "ui/browser/FileBrowserCameraDrops.h"
#include "ui/browser/FileBrowserContextMenu.h"
#include "ui/browser/FileBrowserTableColumns.h"
#include "ui/browser/FileBrowserTableModel.h"
#include "ui/widgets/TovaMenu.h"
#include "ui/widgets/TovaNoFocusItemDelegate.h"

#include <QAbstractProxyModel>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QSet>
#include <QTimer>

FileBrowserTableView::FileBrowserTableView(FileBrowserTableModel* model, QAbstractProxyModel* proxy,
                                           FileBrowserContextMenu* menu, QWidget* parent)
    : QTableView(parent), m_model(model), m_proxy(proxy), m_menu(menu)
{
    setShowGrid(false);
    setCornerButtonEnabled(false);
    setAlternatingRowColors(true);
    setItemDelegate(new TovaNoFocusItemDelegate(this));
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAutoFillBackground(true);
    setFrameShadow(QFrame::Plain);
    setLineWidth(0);
    setMidLineWidth(0);
    setFrameShape(QFrame::NoFrame);
    // A 0 by 0 size is valid to Qt and so replaces the style's default icon size, leaving the
    // decoration no room.
    setIconSize(QSize(0, 0));
    setDragDropMode(QAbstractItemView::DragDrop);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDefaultDropAction(Qt::CopyAction);
    verticalHeader()->hide();
    // Set before sorting is enabled below, because setSortingEnabled(true) sorts at once by
    // whatever section and order the indicator holds.
    horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
    connect(horizontalHeader(), &QHeaderView::sortIndicatorChanged, this,
            &FileBrowserTableView::onSortIndicatorChanged);
    horizontalHeader()->installEventFilter(this);
    // Must come before the column calls below: the header has no sections to hide or size until a
    // model is set.
    setModel(proxy);
    setSortingEnabled(true);
    updateColumnVisibility();
    if (proxy) {
        connect(proxy, &QAbstractItemModel::rowsInserted, this, &FileBrowserTableView::onRowsInserted);
        connect(proxy, &QAbstractItemModel::rowsRemoved, this, &FileBrowserTableView::onRowsRemoved);
    }
    // The counts go out only when the timer fires in the event loop, so a slot connected right
    // after construction still gets them.
    updateStatusText();
    setColumnWidth(0, 180);
}

QList<boost::shared_ptr<TOVA::LazyClip>> FileBrowserTableView::getSelectedClips() const
{
    if (!m_model || !selectionModel())
        return {};
    // The selection holds one index per cell, and the model reduces them to distinct rows: two
    // selected rows of six columns give twelve indexes but two clips.
    return m_model->clipsOfViewIndexes(selectionModel()->selectedIndexes(), m_proxy);
}

// Only notes the folder and empties the list; whoever calls it fills the rows afterwards. The
// noted path also serves drops, as the folder on show.
void FileBrowserTableView::setDirectory(QString const& path)
{
    m_directory = path;
    if (m_model)
        m_model->removeAllClips();
}

void FileBrowserTableView::refreshSelectedClips()
{
    if (m_model && selectionModel())
        m_model->refreshViewIndexes(selectionModel()->selectedIndexes(), m_proxy);
}

void FileBrowserTableView::onSwitchedTo()
{
    // The switch lives in the model, so it holds for every view over that model until one turns it
    // on again.
    if (m_model)
        m_model->setThumbnailsEnabled(false);
}

void FileBrowserTableView::setClips(QStringList const& paths)
{
    if (m_model)
        m_model->setClips(paths);
    scheduleDelayedItemsLayout();
}

QStringList FileBrowserTableView::getSortedClips() const
{
    QStringList paths;
    if (!m_model || !m_proxy)
        return paths;
    // Walking the proxy gives the order and filtering on screen, while getClipPath counts rows in
    // the model. If the proxy's row 0 shows the model's row 4, the path of row 4 comes first.
    for (int row = 0; row < m_proxy->rowCount(); ++row) {
        QModelIndex const source = m_proxy->mapToSource(m_proxy->index(row, 0));
        paths.append(m_model->getClipPath(source.row()));
    }
    return paths;
}

void FileBrowserTableView::selectClips(QStringList const& paths)
{
    if (!m_model || !m_proxy || !selectionModel())
        return;
    // Rows a proxy has yet to fetch are missing from rowCount and could not be selected, so they
    // are all brought in first.
    while (m_proxy->canFetchMore(QModelIndex()))
        m_proxy->fetchMore(QModelIndex());
    QSet<QString> const wanted(paths.begin(), paths.end());
    QItemSelection selection;
    for (int row = 0; row < m_proxy->rowCount(); ++row) {
        QModelIndex const index = m_proxy->index(row, 0);
        QModelIndex const source = m_proxy->mapToSource(index);
        if (source.isValid() && wanted.contains(m_model->getClipPath(source.row())))
            selection.select(index, m_proxy->index(row, m_proxy->columnCount() - 1));
    }
    // One call replaces the old selection as a whole. Paths without a visible row are passed over,
    // and if none match, the selection ends up empty.
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void FileBrowserTableView::removeSelectedClips()
{
    // The clips are gathered as shared pointers before the first removal, so rows shifting
    // underneath do no harm. Without a model the list is empty and m_model is not touched.
    for (auto const& clip : getSelectedClips())
        m_model->removeClip(clip);
    scheduleDelayedItemsLayout();
}

QString FileBrowserTableView::pathForIndex(QModelIndex const& index) const
{
    return m_model ? m_model->pathOfViewIndex(index, m_proxy) : QString();
}

void FileBrowserTableView::updateColumnVisibility()
{
    if (!m_model)
        return;
    auto const columns = m_model->getColumns()->getAll();
    // The position in the column list serves as the header's logical section, so both must keep
    // the same order; dragging a section elsewhere does not change its logical number.
    for (int column = 0; column < columns.size(); ++column)
        horizontalHeader()->setSectionHidden(column, !columns.at(column)->isEnabled());
}

QStringList FileBrowserTableView::getVisibleColumns() const
{
    QStringList names;
    if (!m_model)
        return names;
    // Names come in the model's column order, whatever order the header shows them in.
    for (auto const& column : m_model->getColumns()->getAll()) {
        if (column->isEnabled())
            names.append(column->name());
    }
    return names;
}

void FileBrowserTableView::setVisibleColumns(QStringList const& names)
{
    // An empty list leaves the columns as they are instead of hiding them all.
    if (names.isEmpty() || !m_model)
        return;
    BrowserTableColumnsDialog::enableColumnsByName(m_model->getColumns()->getAll(), names);
    updateColumnVisibility();
}

void FileBrowserTableView::openRow(QModelIndex const& index)
{
    QString const path = pathForIndex(index);
    if (!path.isEmpty())
        emit clipDoubleClicked(path);
}

void FileBrowserTableView::onEnterKeyPressedEvent()
{
    // Opens the current row alone, even when several are selected.
    openRow(currentIndex());
}

void FileBrowserTableView::updateStatusText()
{
    if (!m_statusTimer) {
        m_statusTimer = new QTimer(this);
        m_statusTimer->setSingleShot(true);
        m_statusTimer->setInterval(150);
        connect(m_statusTimer, &QTimer::timeout, this, &FileBrowserTableView::doUpdateStatusText);
    }
    // Starting a running timer begins its wait anew, so a burst gives one update: changes at 0,
    // 100 and 200 ms emit once, at 350 ms.
    m_statusTimer->start();
}

void FileBrowserTableView::doUpdateStatusText()
{
    int const total = m_proxy ? m_proxy->rowCount() : 0;
    // Counts rows, not cells. The total above is the proxy's, so rows it filters out are not in
    // it.
    int const selected = selectionModel() ? int(selectionModel()->selectedRows(0).size()) : 0;
    emit itemCountChanged(selected, total);
}

void FileBrowserTableView::editColumns()
{
    if (!m_model)
        return;
    BrowserTableColumnsDialog dialog(m_model->getColumns(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    updateColumnVisibility();
    emit tableColumnVisiblityChanged(getVisibleColumns());
}

void FileBrowserTableView::selectionChanged(QItemSelection const& selected, QItemSelection const& deselected)
{
    updateStatusText();
    QTableView::selectionChanged(selected, deselected);
}

bool FileBrowserTableView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == horizontalHeader() && event->type() == QEvent::ContextMenu) {
        auto* const request = static_cast<QContextMenuEvent*>(event);
        TovaMenu menu;
        menu.addAction(QStringLiteral("Edit Columns..."), this, &FileBrowserTableView::editColumns);
        menu.exec(request->globalPos());
        // The event ends here, so the header does not handle it too.
        return true;
    }
    return QTableView::eventFilter(watched, event);
}

void FileBrowserTableView::contextMenuEvent(QContextMenuEvent* event)
{
    FileBrowserContextMenu::execFor(m_menu, m_model, m_proxy, indexAt(event->pos()),
                                    selectionModel() && selectionModel()->hasSelection(), m_menuOpen);
}

void FileBrowserTableView::keyPressEvent(QKeyEvent* event)
{
    if (!FileBrowserContextMenu::handleViewKey(m_menu, *event, [this] { onEnterKeyPressedEvent(); }))
        QTableView::keyPressEvent(event);
}

void FileBrowserTableView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The base handler is not called, so a double click starts no cell editing and emits none of
    // the table's own doubleClicked or activated signals.
    openRow(indexAt(event->pos()));
}

void FileBrowserTableView::dragEnterEvent(QDragEnterEvent* event)
{
    FileBrowserCameraDrops::acceptOrIgnore(event, dragSourceOf(event));
}

void FileBrowserTableView::dragMoveEvent(QDragMoveEvent* event)
{
    FileBrowserCameraDrops::acceptOrIgnore(event, dragSourceOf(event));
}

void FileBrowserTableView::dropEvent(QDropEvent* event)
{
    // A folder's row takes the drop into that folder.
    FileBrowserCameraDrops::drop(
        this, event, dragSourceOf(event),
        FileBrowserCameraDrops::dropFolder(pathForIndex(indexAt(event->pos())), m_directory));
}

QObject* FileBrowserTableView::dragSourceOf(QDropEvent const* event) const
{
    // Null when the drag began in another application.
    return event->source();
}

QStringList FileBrowserTableView::selectedSourcePaths() const
{
    return FileBrowserCameraDrops::selectedPaths(selectionModel(),
                                                 [this](QModelIndex const& index) { return pathForIndex(index); });
}

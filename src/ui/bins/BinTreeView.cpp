/*
 * Shows one bin's clips as a sortable table and keeps its columns, selection and expansion in step
 * with the model. Rows come from the proxy, so indexes are mapped to the source before the model
 * sees them and back when the model asks for something. Column visibility starts in the enabled
 * flags of the model's columns; updateColumnVisibility() carries them to the header and the root
 * clip's view settings. Bin keys leave as signals, and the header's context menu is caught by an
 * event filter.
 */
#include "ui/bins/BinTreeView.h"

#include "clip/kinds/BinClip.h"
#include "ui/bins/BinContextMenu.h"
#include "ui/bins/BinItemToolTip.h"
#include "ui/bins/BrowserTableColumnsDialog.h"
#include "ui/bins/model/BinTableColumns.h"
#include "ui/bins/model/BinTreeColorItemDelegate.h"
#include "ui/bins/model/BinTreeModel.h"
#include "ui/bins/model/BrowserTableColumn.h"
#include "ui/widgets/StarRatingWidget.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QAbstractProxyModel>
#include <QByteArray>
#include <QAction>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>

BinTreeView::BinTreeView(BinTreeModel* model, QAbstractProxyModel* proxy, BinContextMenu* menu,
                         QWidget* parent)
    : TovaTreeView(parent), m_model(model), m_proxy(proxy), m_menu(menu)
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setIndentation(15);
    setUniformRowHeights(true);
    // The delegate works with proxy indexes, whereas the model knows only its own, hence the
    // mapping. The pointers are tested at each call because the lambda lives as long as the
    // delegate.
    setItemDelegate(new BinTreeColorItemDelegate(this, [this](QModelIndex const& at) {
        return m_model && m_proxy && m_model->displayWaitsForClip(m_proxy->mapToSource(at));
    }));
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setAutoFillBackground(true);
    setFrameShape(QFrame::NoFrame);
    setFrameShadow(QFrame::Plain);
    setLineWidth(0);
    setMidLineWidth(0);
    setIconSize(QSize(0, 0));
    setDragDropMode(QAbstractItemView::DragDrop);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(false);

    // setSortingEnabled(true) further down sorts at once by whatever the indicator shows, so this
    // makes the first order ascending by column 0.
    header()->setSortIndicator(0, Qt::AscendingOrder);
    connect(header(), &QHeaderView::sortIndicatorChanged, this, &BinTreeView::onSortIndicatorChanged);
    header()->installEventFilter(this);

    m_editColumns = new QAction(tr("Edit Columns..."), this);
    connect(m_editColumns, &QAction::triggered, this, &BinTreeView::editColumns);

    // Styled before the rows come: a style change lays out every row again.
    showImportBackground(true);
    setModel(proxy);
    new BinItemToolTip(this);
    setSortingEnabled(true);
    setColumnWidth(0, 180);
    widenToCaptions();
    if (m_model) {
        // Delegates are set by position, so an entry's place in the full column list has to equal
        // its model column. A view does not own its delegates; the parent given here deletes them.
        QList<boost::shared_ptr<BrowserTableColumn>> const columns = m_model->getColumns()->getAll();
        for (int i = 0; i < columns.size(); ++i)
            if (columns[i] && columns[i]->entryType() == 5)
                setItemDelegateForColumn(i, new StarRatingDelegate(this));
        connect(m_model, &BinTreeModel::expandRequested, this, &BinTreeView::onExpandRequested);
    }
    connect(this, &QTreeView::expanded, this, &BinTreeView::onExpanded);
    connect(this, &QTreeView::collapsed, this, &BinTreeView::onCollapsed);
    connect(this, &QAbstractItemView::clicked, this, &BinTreeView::onClicked);

    zoom(0);
}

void BinTreeView::widenToCaptions()
{
    // A column starts at least as wide as its caption, so that no header shows cut at first.
    header()->ensurePolished();
    // Column 0 is left out because it has its own starting width. Sections are only ever widened
    // here, so one that is already wide enough keeps its size.
    for (int i = 1; i < header()->count(); ++i)
        if (int const needed = header()->sectionSizeHint(i); header()->sectionSize(i) < needed)
            header()->resizeSection(i, needed);
}

void BinTreeView::zoom(int step)
{
    // The step is absolute, not added to the last one, and the icon keeps its 2:1 shape: step 0
    // gives 100 x 50, step 25 gives 150 x 75.
    m_zoom = step;
    setIconSize(QSize(100 + 2 * step, 50 + step));
}

void BinTreeView::showImportBackground(bool const& show)
{
    m_importBackground = show;
    QString const style = BinView::importBackgroundStyle(QStringLiteral("BinTreeView"), show);
    if (style != styleSheet())
        setStyleSheet(style);
}

void BinTreeView::setModeBinTreeView(ModeSettings const&)
{
    // Hands the stored flag back in, so an unchanged style sheet is not set a second time.
    showImportBackground(m_importBackground);
}

void BinTreeView::onExpanded(QModelIndex const& index)
{
    if (m_model && m_proxy)
        m_model->onExpanded(m_proxy->mapToSource(index));
}

void BinTreeView::onCollapsed(QModelIndex const& index)
{
    if (m_model && m_proxy)
        m_model->onCollapsed(m_proxy->mapToSource(index));
}

void BinTreeView::onExpandRequested(QModelIndex const& sourceIndex)
{
    // If the row was closed, expand() emits expanded(), and the model hears of it through
    // onExpanded(). An index that maps to an invalid one is ignored by expand().
    if (m_proxy)
        expand(m_proxy->mapFromSource(sourceIndex));
}

void BinTreeView::onSortIndicatorChanged(int, Qt::SortOrder)
{
    viewport()->update();
}

void BinTreeView::selectClips(QList<boost::shared_ptr<TOVA::LazyClip>> const& clips)
{
    if (!m_model || !m_proxy)
        return;
    // Looks only at the rows directly under the view's root. They are gathered first and selected
    // in one call, so listeners are not told row by row. Clips without a row are passed over, and
    // an empty list just clears the selection.
    QItemSelection chosen;
    QModelIndex const top = rootIndex();
    for (int row = 0; row < m_proxy->rowCount(top); ++row) {
        QModelIndex const at = m_proxy->index(row, 0, top);
        if (clips.contains(m_model->getClip(m_proxy->mapToSource(at))))
            chosen.select(at, at.sibling(row, m_proxy->columnCount(top) - 1));
    }
    selectionModel()->clearSelection();
    selectionModel()->select(chosen, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

int BinTreeView::getNumSelectedClips() const
{
    // Counts rows, not cells: selectedRows() gives one index for each fully selected row.
    return selectionModel() ? selectionModel()->selectedRows(0).size() : 0;
}

void BinTreeView::onEnterKeyPressedEvent()
{
    emit doubleClicked(currentIndex());
}

QStringList BinTreeView::getVisibleColumns(bool restricted) const
{
    QStringList names;
    if (!m_model)
        return names;
    boost::shared_ptr<BinTableColumns> const table =
        restricted ? m_model->getColumnsRestricted() : m_model->getColumnsNonRestricted();
    for (boost::shared_ptr<BrowserTableColumn> const& column : table->getAll())
        if (column && column->isEnabled())
            names << column->name();
    return names;
}

void BinTreeView::setVisibleColumns(bool restricted, QStringList const& names)
{
    // An empty list, which getVisibleColumns() also returns without a model, changes nothing. A
    // list that matches no column is different: enableColumnsByName() then enables them all.
    if (names.isEmpty() || !m_model)
        return;
    boost::shared_ptr<BinTableColumns> const table =
        restricted ? m_model->getColumnsRestricted() : m_model->getColumnsNonRestricted();
    BrowserTableColumnsDialog::enableColumnsByName(table->getAll(), names);
    updateColumnVisibility(restricted);
}

// Brings the header and the root clip's settings in line with the enabled flags;
// setVisibleColumns() and editColumns() call it once they have changed those flags.
void BinTreeView::updateColumnVisibility(bool restricted)
{
    if (!m_model)
        return;
    // The reset forgets every width: the columns the user keeps keep theirs (Name its first 180 px).
    QByteArray const widths = header()->saveState();
    header()->setModel(m_model);
    header()->reset();
    // The saved state also holds which sections were hidden, so it must be restored before the
    // loop below hides and shows them by the flags.
    if (!header()->restoreState(widths))
        widenToCaptions();
    boost::shared_ptr<BinTableColumns> const table =
        restricted ? m_model->getColumnsRestricted() : m_model->getColumnsNonRestricted();
    // The header always shows the full table; the restricted flags decide the sections of their positions.
    for (int i = 0; i < table->size(); ++i)
        if (boost::shared_ptr<BrowserTableColumn> const column = table->get(i))
            header()->setSectionHidden(i, !column->isEnabled());
    if (BinTreeModel::BinClipPtr const root = m_model->getRoot()) {
        if (restricted)
            root->viewSettings().restrictedTableColumns = getVisibleColumns(true);
        else
            root->viewSettings().tableColumns = getVisibleColumns(false);
    }
}

bool BinTreeView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == header() && event->type() == QEvent::ContextMenu) {
        showHeaderContextMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }
    return TovaTreeView::eventFilter(watched, event);
}

void BinTreeView::showHeaderContextMenu(QPoint const& globalPos)
{
    // popup() returns at once, so the menu lives on the heap and deletes itself when closed. The
    // action belongs to the view and is there for the next menu.
    TovaMenu* menu = TovaWidgetFactory::newMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(m_editColumns);
    menu->popup(globalPos);
}

void BinTreeView::editColumns()
{
    if (!m_model)
        return;
    BrowserTableColumnsDialog dialog(m_model->getColumns());
    // By the time exec() returns, the dialog's accept() has written the boxes into the columns, so
    // only the header and settings are left to update.
    if (dialog.exec() == QDialog::Accepted)
        updateColumnVisibility(false);
}

void BinTreeView::toggleColumn(QAction* action)
{
    if (!action || !action->isCheckable() || !m_model)
        return;
    // The action's data is the column's position in the full table, which serves as the header
    // section too.
    int const number = action->data().toInt();
    if (boost::shared_ptr<BrowserTableColumn> const column = m_model->getColumns()->get(number))
        column->setEnabled(action->isChecked());
    header()->setSectionHidden(number, !action->isChecked());
}

void BinTreeView::keyPressEvent(QKeyEvent* event)
{
    // A key that became a request is not passed to the base class, so the tree does not act on it
    // as well.
    if (!emitBinKeyRequest(*this, *event, m_proxy))
        TovaTreeView::keyPressEvent(event);
}

void BinTreeView::contextMenuEvent(QContextMenuEvent* event)
{
    BinContextMenu::execFor(m_menu, m_model, m_proxy, indexAt(event->pos()), getNumSelectedClips(),
                            m_menuOpen);
}

/*
 * Shows markers as a grid of pictures, each with a caption strip and rating stars, and lets the
 * user step through, zoom and sort them. An item stands for a whole row: the delegate reads
 * caption and rating from the row's other columns. The view announces its row count when a model
 * is set and after each reset, insertion or removal. Sorting is left to the marker tool, reached
 * through the owner.
 */
#include "ui/tools/markers/MarkerThumbnailView.h"

#include "ui/bins/model/BinSortByDialog.h"
#include "ui/tools/markers/MarkerListModel.h"
#include "ui/tools/markers/MarkerWidget.h"
#include "ui/tools/markers/MarkerWidgetView.h"
#include "ui/widgets/StarRatingWidget.h"
#include "ui/widgets/TovaMenu.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <boost/make_shared.hpp>

MarkerThumbnailViewBrowserTableColumns const& MarkerThumbnailViewBrowserTableColumns::instance()
{
    static MarkerThumbnailViewBrowserTableColumns const columns;
    return columns;
}

// The names stand in the order of the column getters in MarkerListModel, so a position doubles as
// a model column: "Clip Frame" at 2 matches getClipFrameNumberColumn. Change both together.
MarkerThumbnailViewBrowserTableColumns::MarkerThumbnailViewBrowserTableColumns()
{
    for (char const* name :
         {"Marker Name", "Timeline Frame", "Clip Frame", "Rating", "Types", "Comment", "Clip Name"})
        m_columns << boost::make_shared<MarkerThumbnailViewBrowserTableColumn>(QString::fromLatin1(name));
}

// A position outside the list, such as -1 or 7, gives a null pointer.
boost::shared_ptr<BrowserTableColumn> MarkerThumbnailViewBrowserTableColumns::get(int position) const
{
    return position >= 0 && position < m_columns.size() ? m_columns.at(position)
                                                        : boost::shared_ptr<BrowserTableColumn>();
}

MarkerThumbnailItemDelegate::MarkerThumbnailItemDelegate(QObject* parent)
    : FlexibleItemDelegate(parent), m_stars(boost::make_shared<StarRatingPainter>())
{
    setCheckboxEnabled(false);
    // drawExtra places its strip with the same CaptionHeight, so the room kept here and the strip
    // drawn there stay equal.
    setExtraSize(QSize(0, CaptionHeight));
}

void MarkerThumbnailItemDelegate::drawExtra(QPainter* painter, QStyleOptionViewItem const& option,
                                            QModelIndex const& index, QRect const&, QRect const& decorationRect,
                                            QRect const&) const
{
    // This is the model the view shows, possibly a proxy, so the row number is valid only in it
    // and the other columns must be read from it too.
    QAbstractItemModel const* model = index.model();
    if (!model)
        return;
    int const row = index.row();
    // Types "Note" at clip frame 120 read "Note (120)".
    QString const caption = model->index(row, MarkerListModel::getTypesColumn()).data().toString() +
                            QStringLiteral(" (") +
                            model->index(row, MarkerListModel::getClipFrameNumberColumn()).data().toString() +
                            QStringLiteral(")");
    bool const selected = option.state & QStyle::State_Selected;
    QRect const strip(0, option.rect.height() - CaptionHeight, option.rect.width(), CaptionHeight);

    painter->save();
    painter->translate(option.rect.topLeft());
    if (option.showDecorationSelected && selected) {
        // Disabled is tested before inactive, so an item that is both gets the disabled colours.
        QPalette::ColorGroup const group = !(option.state & QStyle::State_Enabled) ? QPalette::Disabled
                                           : !(option.state & QStyle::State_Active) ? QPalette::Inactive
                                                                                     : QPalette::Active;
        painter->fillRect(strip, option.palette.brush(group, QPalette::Highlight));
    } else {
        QVariant const background = index.data(Qt::BackgroundRole);
        if (background.canConvert<QBrush>())
            painter->fillRect(strip, background.value<QBrush>());
    }
    if (selected) {
        painter->setPen(QColor(255, 150, 0, 175));
        QRect bounds;
        // This first drawing serves to learn the text's bounds. The box then covers it, 5 pixels
        // wider on each side, and the second drawing puts the text back on top.
        painter->drawText(strip, Qt::AlignCenter, caption, &bounds);
        painter->fillRect(bounds.adjusted(-5, 0, 5, 0), QColor(90, 90, 90, 125));
        painter->drawText(strip, Qt::AlignCenter, caption);
    } else {
        painter->setPen(QColor(165, 165, 165, 175));
        painter->drawText(strip, Qt::AlignCenter, caption);
    }
    // The stars are placed by decorationRect, which is not relative to the item's corner, so the
    // translation has to be undone first.
    painter->restore();

    int const rating = model->index(row, MarkerListModel::getRatingColumn()).data().toInt();
    // bottom() is the last row inside the rectangle, hence the + 1: with a bottom of 99 and a
    // caption height of 20 the stars cover rows 80 to 99.
    QRect const stars(decorationRect.left(), decorationRect.bottom() - CaptionHeight + 1, decorationRect.width(),
                      CaptionHeight);
    m_stars->paint(*painter, stars, rating, 5, 10, true);
}

MarkerThumbnailView::MarkerThumbnailView(MarkerWidgetView* owner, QWidget* parent)
    : QListView(parent), m_owner(owner)
{
    // Items fill a column downwards and then wrap to the right, so the grid overflows sideways.
    // The hidden vertical scroll bar and wheelEvent rely on this.
    setFlow(QListView::TopToBottom);
    setWrapping(true);
    setSpacing(20);
    setViewMode(QListView::IconMode);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setGridSize(QSize());
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setEditTriggers(QAbstractItemView::SelectedClicked);
    setItemDelegate(new MarkerThumbnailItemDelegate(this));
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setContextMenuPolicy(Qt::DefaultContextMenu);
}

void MarkerThumbnailView::setModel(QAbstractItemModel* model)
{
    QListView::setModel(model);
    if (!model)
        return;
    connect(model, &QAbstractItemModel::modelReset, this, &MarkerThumbnailView::onModelReset);
    connect(model, &QAbstractItemModel::rowsInserted, this, &MarkerThumbnailView::onRowsInserted);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &MarkerThumbnailView::onRowsRemoved);
    // Rows already in the model send no insert signal, so the first count is announced here.
    announceCount();
}

void MarkerThumbnailView::announceCount()
{
    emit countChanged(model() ? model()->rowCount() : 0);
}

void MarkerThumbnailView::onModelReset()
{
    announceCount();
}

void MarkerThumbnailView::onRowsInserted(QModelIndex const&, int, int)
{
    announceCount();
}

void MarkerThumbnailView::onRowsRemoved(QModelIndex const&, int, int)
{
    announceCount();
}

void MarkerThumbnailView::zoom(int value)
{
    // Twice as wide as high, the shape of the handler's 256 by 128 pixmap: 30 gives 60 by 30.
    setIconSize(QSize(2 * value, value));
}

void MarkerThumbnailView::wheelEvent(QWheelEvent* event)
{
    // A plain wheel turn scrolls the grid sideways, the direction in which it overflows.
    QApplication::sendEvent(horizontalScrollBar(), event);
}

// Starts from the current item, else the first selected row, else row 0. A step past an end lands
// on the opposite end, whatever its size: with 5 rows, +1 from row 4 gives row 0 and -1 from row 0
// gives row 4.
void MarkerThumbnailView::moveToAdjacent(int step)
{
    QAbstractItemModel* const m = model();
    if (!m || m->rowCount() == 0)
        return;
    int start = 0;
    if (currentIndex().isValid()) {
        start = currentIndex().row();
    } else if (selectionModel()) {
        QModelIndexList const rows = selectionModel()->selectedRows();
        if (!rows.isEmpty())
            start = rows.first().row();
    }
    QModelIndex target = m->index(start + step, 0);
    if (!target.isValid())
        target = m->index(step < 0 ? m->rowCount() - 1 : 0, 0);
    setCurrentIndex(target);
    // setCurrentIndex does not send clicked, so it is emitted here for listeners to treat the step
    // like a mouse click.
    emit clicked(target);
}

void MarkerThumbnailView::contextMenuEvent(QContextMenuEvent* event)
{
    // exec runs its own event loop, so another context menu event can arrive before it returns;
    // the flag drops it.
    if (m_menuOpen)
        return;
    m_menuOpen = true;
    TovaMenu* menu = TovaWidgetFactory::newMenu();
    menu->addAction(tr("Sort By..."), this, &MarkerThumbnailView::sortBy);
    menu->exec(event->globalPos());
    delete menu;
    m_menuOpen = false;
}

void MarkerThumbnailView::sortBy()
{
    MarkerWidget* const tool = m_owner ? m_owner->tool() : nullptr;
    if (!tool)
        return;
    // The tool keeps the sort order, not the view: the dialog opens on the tool's present column
    // and direction, and a cancelled dialog changes nothing.
    QPair<int, Qt::SortOrder> const current = tool->getMarkerThumbnailSortOrder();
    BinSortByDialog dialog(current.first, current.second,
                           MarkerThumbnailViewBrowserTableColumns::instance().getAll());
    if (dialog.exec() == QDialog::Accepted)
        tool->setMarkerThumbnailSortOrder(dialog.getSortColumn(), dialog.getSortOrder());
}

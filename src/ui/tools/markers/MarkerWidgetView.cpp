/*
 * Lays out the marker table, creates the thumbnail grid beside it without adding it to the layout,
 * and passes clicks, keys and selection changes of both on as signals of one widget. setModel
 * comes first: it gives both views their models, puts a key filter on each and connects the
 * selection models. Open and rating keys of either view end in one shared signal, while delete
 * keeps a signal per view. The select methods cut the selection signal while they work, so a
 * selection set by code is not reported like a user's.
 */
#include "ui/tools/markers/MarkerWidgetView.h"

#include "ui/tools/markers/MarkerListView.h"
#include "ui/tools/markers/MarkerThumbnailView.h"

#include <QKeyEvent>
#include <QShortcutEvent>
#include <QVBoxLayout>

// A true answer stops the event before the view sees it; false lets the view handle it as usual.
bool MarkerWidgetEventFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_widget)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress:
        return onKeyEvent(static_cast<QKeyEvent*>(event), true);
    case QEvent::ShortcutOverride:
        // Qt sends ShortcutOverride ahead of a matching shortcut. Accepting it makes the key
        // arrive as a plain KeyPress, which the case above then acts on. Hence act is false here:
        // with true, one press of Delete would ask for the deletion twice.
        if (onKeyEvent(static_cast<QKeyEvent*>(event), false)) {
            event->accept();
            return true;
        }
        return false;
    case QEvent::Shortcut:
        return onShortcutEvent(static_cast<QShortcutEvent*>(event));
    default:
        return false;
    }
}

bool MarkerWidgetEventFilter::onKeyEvent(QKeyEvent* event, bool act)
{
    if (event->modifiers() != Qt::NoModifier)
        return false;
    return onKeyPress(event->key(), event->text(), act);
}

// Emits nothing and just swallows a shortcut that consists of one handled key. A modifier is part
// of the number in keys[0], so Ctrl+3 lies outside the digit range and passes, as does a sequence
// of two keys.
bool MarkerWidgetEventFilter::onShortcutEvent(QShortcutEvent* event)
{
    QKeySequence const& keys = event->key();
    if (keys.count() != 1)
        return false;
    int const key = keys[0];
    return (key >= Qt::Key_0 && key <= Qt::Key_5) || key == Qt::Key_Backspace || key == Qt::Key_Return ||
           key == Qt::Key_Enter || key == Qt::Key_Delete;
}

// Answers whether the key is handled. With act false it is a mere question and no signal goes out.
bool MarkerWidgetEventFilter::onKeyPress(int key, QString const& text, bool act)
{
    if (key >= Qt::Key_0 && key <= Qt::Key_5) {
        if (act)
            emit ratingRequested(text.toInt());
        return true;
    }
    if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
        if (act)
            emit deleteRequested();
        return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (act)
            emit openRequested();
        return true;
    }
    return false;
}

MarkerWidgetView::MarkerWidgetView(MarkerWidget* tool, QWidget* parent)
    : QWidget(parent), m_tool(tool), m_list(new MarkerListView), m_thumbnails(new MarkerThumbnailView(this))
{
    auto* layout = new QVBoxLayout(this);
    // The table was made without a parent; adding it to the layout makes this widget its parent
    // and so its owner.
    layout->addWidget(m_list);
}

MarkerWidgetView::~MarkerWidgetView()
{
    // A grid with a parent is deleted by that parent, be it this widget or another. One that was
    // taken out and left without a parent has no other owner here, and the QPointer is null if it
    // is already gone.
    if (m_thumbnails && !m_thumbnails->parent())
        delete m_thumbnails.data();
}

MarkerThumbnailView* MarkerWidgetView::thumbnailView() const
{
    return m_thumbnails.data();
}

void MarkerWidgetView::setModel(QAbstractItemModel* listModel, QAbstractItemModel* thumbnailModel)
{
    // One filter per view, since a filter watches a single widget and its delete request must tell
    // which view it came from. The filters belong to this widget.
    auto filterFor = [this](QAbstractItemView* view) {
        auto* filter = new MarkerWidgetEventFilter(this);
        connect(filter, &MarkerWidgetEventFilter::ratingRequested, this, &MarkerWidgetView::ratingRequested);
        connect(filter, &MarkerWidgetEventFilter::openRequested, this, &MarkerWidgetView::openRequested);
        filter->setWidget(view);
        view->installEventFilter(filter);
        return filter;
    };
    m_list->setModel(listModel);
    MarkerWidgetEventFilter* listFilter = filterFor(m_list);
    connect(m_list, &QAbstractItemView::clicked, this, &MarkerWidgetView::clickedMarkerList);
    connect(m_list, &QAbstractItemView::doubleClicked, this, &MarkerWidgetView::doubleClickedMarkerList);
    connect(listFilter, &MarkerWidgetEventFilter::deleteRequested, this, &MarkerWidgetView::deleteRequestedList);

    m_thumbnails->setModel(thumbnailModel);
    MarkerWidgetEventFilter* thumbnailFilter = filterFor(m_thumbnails);
    connect(m_thumbnails, &QAbstractItemView::clicked, this, &MarkerWidgetView::clickedMarkerThumbnail);
    connect(m_thumbnails, &QAbstractItemView::doubleClicked, this, &MarkerWidgetView::doubleClickedMarkerThumbnail);
    connect(thumbnailFilter, &MarkerWidgetEventFilter::deleteRequested, this,
            &MarkerWidgetView::deleteRequestedThumbnail);

    // Must follow the setModel calls above: a view gets a new selection model along with its
    // model, and a connection to an earlier one would hear nothing of it.
    connectListSelection();
    connectThumbnailSelection();

    connect(m_thumbnails, &MarkerThumbnailView::snapshotSelectedMarkersRequested, this,
            &MarkerWidgetView::snapshotMarkersRequestedThumbnail);
    connect(m_thumbnails, &MarkerThumbnailView::exportSnapshotSelectedMarkersRequested, this,
            &MarkerWidgetView::exportSnapshotMarkersRequestedThumbnail);
    connect(m_thumbnails, &MarkerThumbnailView::addMarkerRequested, this, &MarkerWidgetView::addMarkerRequested);
    connect(m_thumbnails, &MarkerThumbnailView::removeSelectedMarkersRequested, this,
            &MarkerWidgetView::removeSelectedMarkersRequested);
}

QItemSelectionModel* MarkerWidgetView::selectionModelList() const
{
    return m_list->selectionModel();
}

QItemSelectionModel* MarkerWidgetView::selectionModelThumbnail() const
{
    return m_thumbnails ? m_thumbnails->selectionModel() : nullptr;
}

void MarkerWidgetView::connectListSelection()
{
    // Before a model is set there is no selection model and nothing happens. UniqueConnection
    // makes a repeated call harmless: a change is still reported once.
    if (QItemSelectionModel* s = selectionModelList())
        connect(s, &QItemSelectionModel::selectionChanged, this, &MarkerWidgetView::selectionChangedList,
                Qt::UniqueConnection);
}

void MarkerWidgetView::disconnectListSelection()
{
    if (QItemSelectionModel* s = selectionModelList())
        disconnect(s, &QItemSelectionModel::selectionChanged, this, &MarkerWidgetView::selectionChangedList);
}

void MarkerWidgetView::connectThumbnailSelection()
{
    if (QItemSelectionModel* s = selectionModelThumbnail())
        connect(s, &QItemSelectionModel::selectionChanged, this, &MarkerWidgetView::selectionChangedThumbnail,
                Qt::UniqueConnection);
}

void MarkerWidgetView::disconnectThumbnailSelection()
{
    if (QItemSelectionModel* s = selectionModelThumbnail())
        disconnect(s, &QItemSelectionModel::selectionChanged, this, &MarkerWidgetView::selectionChangedThumbnail);
}

void MarkerWidgetView::select(QItemSelectionModel* selection, QList<QModelIndex> const& indexes)
{
    if (!selection)
        return;
    // An empty list, or one of invalid indexes, therefore leaves nothing selected. The clearing
    // and each added index can emit selectionChanged, so replacing one item by three can give four
    // signals.
    selection->clearSelection();
    for (QModelIndex const& index : indexes)
        if (index.isValid())
            selection->select(index, QItemSelectionModel::Select);
}

void MarkerWidgetView::selectListItems(QList<QModelIndex> const& indexes)
{
    // Only the relay to this widget is cut; the view itself still hears the change and repaints.
    // The relay is connected afterwards even if it was off before the call.
    disconnectListSelection();
    select(selectionModelList(), indexes);
    connectListSelection();
}

void MarkerWidgetView::selectThumbnailItems(QList<QModelIndex> const& indexes)
{
    disconnectThumbnailSelection();
    select(selectionModelThumbnail(), indexes);
    connectThumbnailSelection();
}

int MarkerWidgetView::getSortColumnList() const
{
    return m_list->getSortColumn();
}

Qt::SortOrder MarkerWidgetView::getSortOrderList() const
{
    return m_list->getSortOrder();
}

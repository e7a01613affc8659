/*
 * Shows a bin's thumbnails as a sideways strip and passes what the user does on to others.
 * setActiveModel points it at a bin's models, root, selection and menu, and until then the methods
 * that need them do nothing or return 0. Root indexes come in as source indexes and are mapped
 * through the sort model, while indexes from the view are mapped back before the bin model is
 * asked. Keys become signals of the shared context menu, and double clicks become open requests.
 * The toolbar drives the icon size through its zoom signal.
 */
#include "ui/bins/BinFilmstripView.h"

#include "clip/kinds/LazyClip.h"
#include "timeline/SequenceClip.h"
#include "ui/bins/BinContextMenu.h"
#include "ui/bins/BinItemToolTip.h"
#include "ui/bins/BinView.h"
#include "ui/bins/model/BinTreeModel.h"
#include "ui/bins/model/BinTreeSortModel.h"
#include "ui/browser/model/BrowserIconItemDelegate.h"
#include "ui/widgets/TovaSlider.h"
#include "ui/widgets/TovaWidgetFactory.h"
#include "ui/widgets/model/LazyClipGuiLoader.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QScrollBar>

BinFilmstripView::BinFilmstripView(QWidget* parent) : BrowserThumbnailView(parent)
{
    // Items stack into columns, so the strip grows sideways.
    setFlow(QListView::TopToBottom);
    setWrapping(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDropIndicatorShown(true);
    setDragEnabled(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setItemDelegate(new BrowserIconItemDelegate(this));
    viewport()->installEventFilter(this);
    new BinItemToolTip(this);
    connect(this, &QAbstractItemView::doubleClicked, this, &BinFilmstripView::onDoubleClicked);
    // An empty size turns the fixed grid off, so each item takes the size its delegate asks for.
    setGridSize(QSize());
}

void BinFilmstripView::setActiveModel(BinTreeModel* model, BinTreeSortModel* sortModel,
                                      QModelIndex const& root, QItemSelectionModel* selection,
                                      BinContextMenu* menu)
{
    // Cuts the old model off first, or its big changes would go on switching this view's updates
    // off and on.
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    m_sortModel = sortModel;
    m_menu = menu;
    // The order matters: setModel() gives the view a fresh selection model and resets the root, so
    // the shared selection and the root must come after it. The selection must also belong to this
    // same sort model, or Qt refuses it.
    if (sortModel)
        setModel(sortModel);
    if (selection)
        setSelectionModel(selection);
    if (sortModel)
        setRootIndex(sortModel->mapFromSource(root));
    if (model) {
        connect(model, &BinTreeModel::aboutToPerformBigChange, this,
                &BinFilmstripView::onAboutToPerformBigChange);
        connect(model, &BinTreeModel::bigChangePerformed, this, &BinFilmstripView::onBigChangePerformed);
    }
}

void BinFilmstripView::setModelRoot(QModelIndex const& binIndex)
{
    if (m_sortModel)
        setRootIndex(m_sortModel->mapFromSource(binIndex));
}

void BinFilmstripView::zoom(int zoom)
{
    // Icons are twice as wide as high: zoom 100 gives 200 by 100 pixels, zoom 30 gives 60 by 30.
    setIconSize(QSize(2 * zoom, zoom));
}

void BinFilmstripView::setFilterFlags(int const& flags)
{
    if (m_sortModel)
        m_sortModel->setFilterFlags(flags);
}

int BinFilmstripView::getFilterFlags() const
{
    return m_sortModel ? m_sortModel->getFilterFlags() : 0;
}

int BinFilmstripView::getNumSelectedClips() const
{
    if (!selectionModel() || !m_sortModel)
        return 0;
    int count = 0;
    // Counts one per selected row, whatever its number of columns, and leaves out rows that have
    // no source item.
    for (QModelIndex const& row : selectionModel()->selectedRows())
        count += m_sortModel->mapToSource(row).isValid() ? 1 : 0;
    return count;
}

void BinFilmstripView::onDoubleClicked(QModelIndex const& index)
{
    if (!m_sortModel || !m_model || !index.isValid() || !index.model())
        return;
    // A double click on an item the model marks as editable opens nothing.
    if (index.flags() & Qt::ItemIsEditable)
        return;
    QModelIndex const source = m_sortModel->mapToSource(index);
    if (!source.isValid())
        return;
    BinTreeModel::LazyClipPtr const clip = m_model->getClip(source);
    if (!clip)
        return;
    if (clip->isBinClip()) {
        emit openBinRequested(source);
    } else if (clip->isSequenceClip()) {
        // A clip that reports itself as a sequence but converts to null emits nothing.
        if (boost::shared_ptr<TOVA::SequenceClip> const sequence = clip->toSequenceClip())
            emit openSequenceRequested(source, sequence->getSequence());
    } else {
        // The viewer request carries loaded clips, so the lazy one is loaded first. If loading
        // yields none, no request goes out.
        QList<boost::shared_ptr<TOVA::Clip>> const loaded = LazyClipGuiLoader::loadClips({clip});
        if (!loaded.isEmpty())
            emit openClipsInViewerRequested(loaded);
    }
}

void BinFilmstripView::emitContextMenuSignal(char const* signal)
{
    if (!m_menu)
        return;
    // Joined to the menu's signal for this one emit. Within one thread the handlers have finished
    // when emit returns, so the link can be cut at once; left in place, the next key would send
    // this request as well.
    connect(this, SIGNAL(privateSignal()), m_menu, signal);
    emit privateSignal();
    disconnect(this, SIGNAL(privateSignal()), m_menu, signal);
}

void BinFilmstripView::emitContextMenuSignalInt(char const* signal, int value)
{
    if (!m_menu)
        return;
    connect(this, SIGNAL(privateSignalInt(int)), m_menu, signal);
    emit privateSignalInt(value);
    disconnect(this, SIGNAL(privateSignalInt(int)), m_menu, signal);
}

void BinFilmstripView::keyPressEvent(QKeyEvent* event)
{
    BinView::Key const key = BinView::keyOf(*event);
    switch (key.kind) {
    case BinView::Key::Rating:
        emitContextMenuSignalInt(SIGNAL(ratingRequested(int)), key.rating);
        return;
    case BinView::Key::Delete:
        emitContextMenuSignal(SIGNAL(deleteRequested()));
        return;
    case BinView::Key::Open:
        emitContextMenuSignal(SIGNAL(openInPlayerRequested()));
        return;
    case BinView::Key::Rename:
        emitContextMenuSignal(SIGNAL(renameRequested()));
        return;
    case BinView::Key::Other:
        break;
    }
    // Arrow keys and others without a bin meaning keep their usual effect in the list.
    BrowserThumbnailView::keyPressEvent(event);
}

void BinFilmstripView::contextMenuEvent(QContextMenuEvent* event)
{
    BinContextMenu::execFor(m_menu, m_model, m_sortModel, indexAt(event->pos()), getNumSelectedClips(),
                            m_menuOpen);
}

void BinFilmstripView::wheelEvent(QWheelEvent* event)
{
    // The strip scrolls sideways only, so an ordinary vertical wheel turn is given to the
    // horizontal bar.
    QApplication::sendEvent(horizontalScrollBar(), event);
}

bool BinFilmstripView::eventFilter(QObject* watched, QEvent* event)
{
    // A true result from the scrub helper stops the event before the viewport gets it.
    if (watched == viewport())
        return m_scrub.viewportEvent(event, *this, m_model, m_sortModel);
    return BrowserThumbnailView::eventFilter(watched, event);
}

void BinFilmstripView::mousePressEvent(QMouseEvent* event)
{
    // Scrub events are held back from the base class in press, move and release alike, so a scrub
    // does not also select or drag items.
    if (!BinThumbnailScrub::isScrubEvent(*event))
        BrowserThumbnailView::mousePressEvent(event);
}

void BinFilmstripView::mouseMoveEvent(QMouseEvent* event)
{
    if (!BinThumbnailScrub::isScrubEvent(*event))
        BrowserThumbnailView::mouseMoveEvent(event);
}

void BinFilmstripView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!BinThumbnailScrub::isScrubEvent(*event))
        BrowserThumbnailView::mouseReleaseEvent(event);
}

BinFilmstripToolbar::BinFilmstripToolbar(QWidget* view, QWidget* parent)
    : QWidget(parent), m_slider(TovaWidgetFactory::newShortSlider())
{
    m_slider->setRange(30, 100);
    connect(m_slider, &QSlider::valueChanged, this, &BinFilmstripToolbar::onSliderMoved);
    m_slider->setValue(100);
    // Connected after setValue(), so the slider's first change does not reach the view; the emit
    // at the end sends it the starting 100. The slot is found by name, which lets any widget with
    // a zoom(int) slot serve as the view.
    if (view)
        connect(this, SIGNAL(zoomRequested(int)), view, SLOT(zoom(int)));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch();
    layout->addWidget(m_slider);
    layout->addSpacing(10);
    emit zoomRequested(100);
}

void BinFilmstripToolbar::setSliderValue(int value)
{
    // Qt clamps the value to the range, so 10 becomes 30. A real change goes on through
    // onSliderMoved to zoomRequested, an unchanged value emits nothing.
    m_slider->setValue(value);
}

/*
 * Shows a bin's items as a grid of thumbnails over a proxy of the bin model. The constructor sets
 * delegate, batching and style before the model, so rows arrive in a view that is already set up.
 * Key presses are offered to emitBinKeyRequest first and right clicks go to
 * BinContextMenu::execFor. Mouse events meet the viewport filter, which feeds the scrub helper,
 * before the mouse handlers see them.
 */
#include "ui/bins/BinIconView.h"

#include "ui/bins/BinContextMenu.h"
#include "ui/bins/BinItemToolTip.h"
#include "ui/bins/model/BinTreeModel.h"
#include "ui/browser/model/BrowserIconItemDelegate.h"
#include "ui/viewer/ModeSettings.h"

#include <QAbstractProxyModel>
#include <QContextMenuEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>

BinIconView::BinIconView(BinTreeModel* model, QAbstractProxyModel* proxy, BinContextMenu* menu,
                         QWidget* parent)
    : BrowserThumbnailView(parent), m_model(model), m_proxy(proxy), m_menu(menu)
{
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    viewport()->installEventFilter(this);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDropIndicatorShown(true);
    setItemDelegate(new BrowserIconItemDelegate(this));
    layOutInBatches();
    // Styled before the rows come: a style change lays out every row again.
    showImportBackground(true);
    setModel(proxy);
    new BinItemToolTip(this);
    connect(this, &QAbstractItemView::clicked, this, &BinIconView::onClicked);
    if (m_model) {
        // Many row changes in a row repaint once.
        connect(m_model, &BinTreeModel::aboutToPerformBigChange, this,
                &BinIconView::onAboutToPerformBigChange);
        connect(m_model, &BinTreeModel::bigChangePerformed, this, &BinIconView::onBigChangePerformed);
    }
    zoom(0);
}

void BinIconView::zoom(int zoom)
{
    m_zoom = zoom;
    // Zoom is added in pixels, so the room around an icon stays 20 by 40: zoom 0 gives icons of
    // 140 by 80 in cells of 160 by 120, zoom 60 gives 200 by 140 in 220 by 180.
    setIconSize(QSize(140 + zoom, 80 + zoom));
    setGridSize(QSize(160 + zoom, 120 + zoom));
}

void BinIconView::showImportBackground(bool const& show)
{
    m_importBackground = show;
    QString const style = BinView::importBackgroundStyle(QStringLiteral("BinIconView"), show);
    // An unchanged sheet is not set again, which spares the new layout.
    if (style != styleSheet())
        setStyleSheet(style);
}

void BinIconView::setModeBinIconView(ModeSettings const& mode)
{
    m_mode = int(mode);
    showImportBackground(m_importBackground);
    // A single row that does not wrap can only grow sideways, so the two scroll bars swap their
    // policies with it.
    bool const oneRow = m_mode == ModeStillsColor;
    setWrapping(!oneRow);
    setHorizontalScrollBarPolicy(oneRow ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(oneRow ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
}

void BinIconView::onEnterKeyPressedEvent()
{
    // Takes the mouse's path, so whatever is connected to doubleClicked serves this key too. With
    // no current item the index sent is invalid.
    emit doubleClicked(currentIndex());
}

int BinIconView::getNumSelectedClips() const
{
    return selectionModel() ? int(selectionModel()->selectedRows().size()) : 0;
}

void BinIconView::keyPressEvent(QKeyEvent* event)
{
    completeLayout();
    // A true result means the key became a request, and the base class must not act on it a second
    // time.
    if (!emitBinKeyRequest(*this, *event, m_proxy))
        BrowserThumbnailView::keyPressEvent(event);
}

void BinIconView::contextMenuEvent(QContextMenuEvent* event)
{
    BinContextMenu::execFor(m_menu, m_model, m_proxy, indexAt(event->pos()), getNumSelectedClips(),
                            m_menuOpen);
}

bool BinIconView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == viewport())
        return m_scrub.viewportEvent(event, *this, m_model, m_proxy);
    return BrowserThumbnailView::eventFilter(watched, event);
}

void BinIconView::mousePressEvent(QMouseEvent* event)
{
    // Press, move and release are filtered by the same test, so the base class does not start
    // selecting or dragging during a scrub.
    if (!BinThumbnailScrub::isScrubEvent(*event))
        BrowserThumbnailView::mousePressEvent(event);
}

void BinIconView::mouseMoveEvent(QMouseEvent* event)
{
    if (!BinThumbnailScrub::isScrubEvent(*event))
        BrowserThumbnailView::mouseMoveEvent(event);
}

void BinIconView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!BinThumbnailScrub::isScrubEvent(*event))
        BrowserThumbnailView::mouseReleaseEvent(event);
}

/*
 * Lets the user scroll, select, drag and collapse the rows of a still sequence, and turns a
 * finished drag into a move command on the transaction's clip. Two row numbers run through the
 * code: a display row counts what is drawn, a collapsed pack being one, while an item row is the
 * key in m_items. The selection is the half-open range of item rows from m_first to m_last, empty
 * when the two are equal. Scrolling and resizing just note which rows to load; a timer pass then
 * makes their scene items and requests thumbnails.
 */
#include "ui/stills/View.h"

#include "ui/stills/Editor.h"
#include "ui/stills/Layout.h"
#include "ui/stills/ScrollBar.h"

#include <QApplication>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>

#include <boost/thread/lock_guard.hpp>

#include <algorithm>
#include <cmath>

namespace plx::still_sequence {

namespace {

constexpr int minX = -294;
// Where a thumbnail rests; a drag can take it up to 50 further left, to minX.
constexpr int itemX = -244;

// Shared by every view, as the keyboard's acceleration is.
int g_step = 1;
// Direction of the last arrow key: turning round sets the step back to 1.
bool g_lastDown = true;

} // namespace

View::View(TOVA::StillSequenceClip* clip, Transaction transaction, ThumbnailItemMap& items,
           Layout* const& layout, QGraphicsScene* scene, Editor* editor)
    : QGraphicsView(scene, editor), m_clip(clip), m_transaction(std::move(transaction)), m_items(items),
      m_layout(layout), m_editor(editor)
{
    setVerticalScrollBar(new ScrollBar(this));
    m_loadTimer.setInterval(20);
    connect(&m_loadTimer, &QTimer::timeout, this, &View::onLoadThumbnailsInView);
}

ThumbnailItem* View::itemAt(int row) const
{
    auto const& byRow = m_items.get<ByRow>();
    auto const it = byRow.find(row);
    return it == byRow.end() ? nullptr : *it;
}

int View::displayRowAt(QPointF const& scenePos) const
{
    // The cast cuts towards zero: with a pitch of 100, y 250 is row 2 and y -50 is still row 0.
    return int(scenePos.y() / pitch());
}

QPoint View::boundedPos(int x, int y) const
{
    return {std::clamp(x, minX, m_thumbnailW), std::max(y, 0)};
}

std::pair<int, int> View::rowsInView() const
{
    double top = mapToScene(0, 0).y();
    double const bottom = mapToScene(viewport()->width(), viewport()->height()).y();
    if (top < 0)
        top = 0;
    // Clamped before the cast, since a negative count would become a huge unsigned one.
    unsigned const rows = unsigned(std::max(m_editor->calcRowsInHeight(), 0));
    unsigned first = unsigned(std::floor(top / pitch()));
    // One past the last row touched. With a pitch of 100, a top of 250 and a bottom of 730 give 2
    // and 8, that is rows 2 to 7; with just 6 rows the end becomes 6.
    unsigned last = bottom < 0 ? 0u : unsigned(std::floor(bottom / pitch())) + 1;
    first = std::min(first, rows);
    last = std::min(last, rows);
    return {int(first), int(last)};
}

std::pair<int, int> View::itemsInView() const
{
    auto const [first, last] = rowsInView();
    return {mapOntoItemMapRow(first), mapOntoItemMapRow(last)};
}

// Walks from the top, since each collapsed pack above shifts the result. With a collapsed pack of
// 5 at row 2, display rows 0 to 3 map to item rows 0, 1, 2 and 7. This relies on dense row
// numbers. A display row past the end gives the item count, for which itemAt returns null.
int View::mapOntoItemMapRow(int displayRow) const
{
    auto const& byRow = m_items.get<ByRow>();
    int s = 0;
    auto it = byRow.begin();
    for (int step = 0; step < displayRow && it != byRow.end(); ++step) {
        ThumbnailItem* const item = *it;
        if (item->isPack() && !item->isExpanded()) {
            // At least 1, so that a pack of size 0 cannot stall the walk.
            s += std::max(item->blockSize(), 1);
            it = byRow.find(s);
        } else {
            s += 1;
            ++it;
        }
    }
    return s;
}

bool View::isItemInView(ThumbnailItem* item) const
{
    if (!item || !item->qgItem())
        return false;
    auto const [first, last] = rowsInView();
    int const row = int(std::floor(item->qgItem()->y() / pitch()));
    return first < row && row < last;
}

// Tells whether a row lies behind the head of a pack, and how far. For a pack of 5 at row 10, row
// 12 gives true and 2, while row 10, the head itself, gives false. The early break depends on the
// index being ordered by row.
std::pair<bool, int> View::isInPack(int itemRow) const
{
    for (ThumbnailItem* const item : m_items.get<ByRow>()) {
        int const p = item->m_row;
        if (p >= itemRow)
            break;
        if (item->isPack() && itemRow < p + item->blockSize())
            return {true, itemRow - p};
    }
    return {false, 0};
}

void View::setBoundPos(int x, int y, ThumbnailItem* item, bool animate)
{
    QPoint const p = boundedPos(x, y);
    item->setPos(p.x(), p.y(), animate);
}

QPointF View::calcDragPoint() const
{
    return mapToScene(QPoint(m_mouseX, m_mouseY)) - QPointF(m_thumbnailW / 2.0, m_thumbnailH / 2.0);
}

void View::updateSelectedItemPos()
{
    // Without a selection nothing follows the pointer. Otherwise the selected rows all go to the
    // same spot, centred on the pointer as far as boundedPos allows.
    if (m_first == m_last)
        return;
    QPointF const s = mapToScene(QPoint(m_mouseX, m_mouseY));
    QPoint const p = boundedPos(int(s.x() - m_thumbnailW / 2.0), int(s.y() - m_thumbnailH / 2.0));
    for (int row = m_first; row < m_last; ++row)
        if (ThumbnailItem* const item = itemAt(row))
            item->setPos(p.x(), p.y(), false);
}

void View::updateBackground()
{
    auto const [first, last] = rowsInView();
    m_editor->drawRowBackgrounds(first, last);
    m_editor->drawRowLabels(first, last);
}

void View::updateThumbnailHeight(int h)
{
    m_thumbnailW = 2 * h;
    m_thumbnailH = h;
    if (m_layout)
        m_layout->layout(0, 2 * h, h, 0, int(m_items.size()), 0);
    auto const [first, last] = itemsInView();
    for (int row = first; row < last; ++row)
        if (ThumbnailItem* const item = itemAt(row); item && item->isVisible())
            item->setSize(2 * h, h);
    // Expanded packs are resized even out of view. A collapsed pack is stepped over together with
    // the rows it hides; other rows get their size when a load pass reaches them.
    auto const& byRow = m_items.get<ByRow>();
    for (auto it = byRow.begin(); it != byRow.end();) {
        ThumbnailItem* const item = *it;
        if (item->isPack() && !item->isExpanded()) {
            it = byRow.find(item->m_row + std::max(item->blockSize(), 1));
            continue;
        }
        if (item->isPack())
            item->setSize(2 * h, h);
        ++it;
    }
}

void View::loadThumbnailsInView()
{
    auto const [first, last] = rowsInView();
    m_loadDisplayRow = first;
    m_loadItemRow = mapOntoItemMapRow(first);
    m_loadEndRow = mapOntoItemMapRow(last);
    // A running timer is left alone: restarting it on each scroll step would put the pass off for
    // as long as the scrolling goes on. The pass uses the range noted last.
    if (!m_loadTimer.isActive())
        m_loadTimer.start();
}

// Has to be called before an item is deleted, because the next load pass dereferences all pointers
// in m_lastPass.
void View::forgetItem(ThumbnailItem* item)
{
    m_lastPass.erase(std::remove(m_lastPass.begin(), m_lastPass.end(), item), m_lastPass.end());
}

void View::onLoadThumbnailsInView()
{
    QGraphicsScene* const sc = scene();
    // Takes out what the last pass added, and the loop below puts back what is still in view.
    // After rows 2 to 7, a pass over rows 4 to 9 leaves 2 and 3 out of the scene. Selected items
    // and packs stay in.
    for (ThumbnailItem* const item : m_lastPass)
        if (item->qgItem() && item->qgItem()->scene() && !item->isSelected() && !item->isPack())
            sc->removeItem(item->qgItem());
    m_lastPass.clear();
    while (m_loadItemRow < m_loadEndRow) {
        ThumbnailItem* const item = itemAt(m_loadItemRow);
        if (!item) {
            ++m_loadItemRow;
            ++m_loadDisplayRow;
            continue;
        }
        if (item->qgItem()) {
            if (!item->qgItem()->scene()) {
                sc->addItem(item->qgItem());
                m_lastPass.push_back(item);
            }
            item->setSize(m_thumbnailW, m_thumbnailH);
        } else {
            item->initBlack(m_thumbnailW, m_thumbnailH);
            m_lastPass.push_back(item);
            item->initTextItem();
            // Placed by display row, not item row, so that rows below a collapsed pack close up.
            // At a pitch of 100, display row 4 lands at y 403.
            setBoundPos(itemX, m_loadDisplayRow * pitch() + 3, item, false);
            // A selected row that gets its scene items in the middle of a drag is hidden at once,
            // like the selected rows behind the first.
            if (m_first <= m_loadItemRow && m_loadItemRow < m_last) {
                item->setIsSelected(true);
                item->setVisible(false);
            }
        }
        if (!item->loaded())
            m_editor->loadThumbnail(m_loadItemRow);
        // The two counters part here: past a collapsed pack of 5 at item row 2, the item row goes
        // to 7 and the display row to 3.
        m_loadItemRow += item->isPack() && !item->isExpanded() ? std::max(item->blockSize(), 1) : 1;
        ++m_loadDisplayRow;
    }
    // Makes the repeating timer fire once per request.
    m_loadTimer.stop();
}

bool View::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        mousePressEvent(static_cast<QMouseEvent*>(event));
        return true;
    case QEvent::MouseButtonRelease:
        mouseReleaseEvent(static_cast<QMouseEvent*>(event));
        return true;
    default:
        return QGraphicsView::event(event);
    }
}

void View::mousePressEvent(QMouseEvent* event)
{
    QPoint const p = event->localPos().toPoint();
    QPointF const scenePos = mapToScene(p);
    // The plus and minus signs are tested before the button, so a click on one toggles its pack
    // and neither selects a row nor opens the menu.
    for (QGraphicsItem* const under : scene()->items(scenePos)) {
        if (!dynamic_cast<PlusMinusItem*>(under))
            continue;
        for (ThumbnailItem* const item : m_items.get<ByRow>()) {
            if (item->plusMinusItem() != under)
                continue;
            if (item->isExpanded()) {
                item->setExpanded(false);
                m_editor->updateSceneRect();
                loadThumbnailsInView();
            } else {
                item->setExpanded(true);
                m_editor->updateSceneRect();
            }
            m_editor->layout();
            return;
        }
    }
    int const displayRow = displayRowAt(scenePos);
    int const row = mapOntoItemMapRow(displayRow);
    if (event->button() == Qt::RightButton) {
        // The display row is what the editor highlights; the menu acts on the item row under the pointer,
        // which differs from it below a collapsed pack.
        m_editor->setSelectedRow(displayRow, false);
        if (m_editor->selectedRow() < 0)
            return;
        m_menuTargetRow = row;
        QPoint const g = mapToGlobal(p + QPoint(10, 10));
        QRect const available = QApplication::primaryScreen()->availableGeometry();
        QMenu* const menu = m_editor->menu();
        QSize const size = menu->sizeHint();
        // Shifts the menu back when it would run over the right or bottom edge: at x 1810 on a
        // 1920 wide screen, a menu 200 wide opens at 1720.
        menu->move(std::min(g.x(), available.width() - size.width()),
                   std::min(g.y(), available.height() - size.height()));
        m_editor->showMenu();
        return;
    }
    if (event->button() != Qt::LeftButton || row < 0)
        return;
    // With a selection in place, just a Shift press may extend it; a plain press leaves it as it
    // is.
    if (m_first != m_last && !(event->modifiers() & Qt::ShiftModifier))
        return;
    ThumbnailItem* const item = itemAt(row);
    if (!item || !item->qgItem())
        return;
    updateSelectedRange(item);
    drawSelectionBoxes();
    m_editor->startRenderTimer();
}

// Starts the selection with one row, or a whole pack, or stretches it to take in the row pressed.
// From rows 4 to 5, a Shift press on row 9 gives 4 to 9, and one on row 2 gives 2 to 5.
void View::updateSelectedRange(ThumbnailItem* item)
{
    int const r = item->m_row;
    if (m_first == m_last) {
        item->qgItem()->setZValue(2.0);
        m_first = r;
        m_last = r + 1;
        if (item->isPack())
            m_last = std::max(m_last, r + item->blockSize());
    } else {
        m_first = std::min(m_first, r);
        m_last = r < m_last ? m_last : r + 1;
        // A pack at the end brings its members: with a pack of 5 at row 9, m_last goes from 10 to
        // 14, so rows 9 to 13 are in.
        if (ThumbnailItem* const tail = itemAt(m_last - 1); tail && tail->isPack())
            m_last = std::max(m_last, m_last + tail->blockSize() - 1);
    }
    m_last = std::min(m_last, int(m_items.size()));
    for (int row = m_first; row < m_last; ++row) {
        ThumbnailItem* const selected = itemAt(row);
        if (!selected)
            continue;
        selected->setIsSelected(true);
        // The first row stays visible and stands for the whole selection during the drag.
        if (row != m_first)
            selected->setVisible(false);
    }
}

void View::drawSelectionBoxes()
{
    for (int row = m_first; row < m_last; ++row) {
        ThumbnailItem* const item = itemAt(row);
        if (!item)
            continue;
        // Each Shift press runs this again over rows that already have a border, which they keep.
        if (!item->borderItem())
            item->createBorderItem(QPen(QColor(255, 255, 255, 120)), QBrush(QColor(120, 120, 120, 50)));
        item->resizePackRectItem(300);
    }
}

void View::mouseMoveEvent(QMouseEvent* event)
{
    QPoint const p = event->localPos().toPoint();
    m_mouseX = p.x();
    m_mouseY = p.y();
    m_editor->setSelectedRow(displayRowAt(mapToScene(p)), false);
    // While Shift is held the range is still being picked, so the thumbnails stay put. The pointer
    // position is stored above all the same, for gatherSelectedItems to use when Shift is let go.
    if (event->modifiers() & Qt::ShiftModifier)
        return;
    updateSelectedItemPos();
    event->accept();
    viewport()->update();
}

void View::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || (event->modifiers() & Qt::ShiftModifier))
        return;
    if (m_first == m_last)
        return;
    // Copied because clearSelection sets both to 0. The editor's selected row also has to be set
    // before buildMoveCmd, which reads the drop row from it.
    int const first = m_first;
    int const last = m_last;
    QPoint const p = event->localPos().toPoint();
    m_editor->setSelectedRow(displayRowAt(mapToScene(p)), false);
    clearSelection();
    TOVA::MoveCmd const cmd = buildMoveCmd(first, last);
    if (m_transaction && m_transaction->clip) {
        // The loader decodes under the same lock, so it never sees the map half moved.
        boost::lock_guard<boost::mutex> lock(m_editor->mutex());
        m_transaction->clip->applyCmd(cmd);
        m_transaction->modified = true;
    }
}

TOVA::MoveCmd View::buildMoveCmd(int first, int last) const
{
    // A range that begins or ends inside a pack would split it, so the command names the range's
    // own start as its target.
    if (isInPack(first).first || isInPack(last).first)
        return {first, last, first};
    int const s = mapOntoItemMapRow(m_editor->selectedRow());
    int target = first < s && s < last ? first : s;
    if (ThumbnailItem* const item = itemAt(target); item && !item->isPack()) {
        auto const [inPack, offset] = isInPack(target);
        // A drop on a member of a pack counts as a drop on its head: row 12 in a pack at row 10
        // becomes 10.
        if (inPack)
            target -= offset;
    }
    int const n = last - first;
    // Moving down, the rows behind the range close up by n, and the range lands after the target
    // row. Moving rows 2 and 3 to row 7 gives 7 + 1 - 2 = 6, so they end up as 6 and 7. When the
    // target is a pack, its last row is used, which puts the range behind the whole pack.
    if (target > first) {
        if (ThumbnailItem* const item = itemAt(target); item && item->isPack())
            target += item->blockSize() - 1;
        target = target + 1 - n;
    }
    int const count = int(m_items.size());
    // A drop below the last row maps to the item count: with 10 items and n = 2, target 10 becomes
    // 9 and is then cut to 8.
    if (target + n > count)
        target = count - n;
    return {first, last, target};
}

void View::clearSelection()
{
    for (int row = m_first; row < m_last; ++row) {
        ThumbnailItem* const item = itemAt(row);
        if (!item)
            continue;
        item->setVisible(true);
        item->setIsSelected(false);
        item->resizePackRectItem(300);
        item->deleteBorderItem();
        if (row == m_first && item->qgItem())
            item->qgItem()->setZValue(0.0);
    }
    // Reset after the loop, which needs the range to undo the hiding and the borders.
    m_first = 0;
    m_last = 0;
    m_editor->stopRenderTimer();
}

void View::keyPressEvent(QKeyEvent* event)
{
    // Some letters differ from common habit: Ctrl+C cuts, Ctrl+P pastes and Ctrl+K deletes. Other
    // Ctrl keys fall through to the arrow handling.
    if (event->modifiers() & Qt::ControlModifier) {
        switch (event->key()) {
        case Qt::Key_C:
            m_editor->onCutAction();
            return;
        case Qt::Key_D:
            m_editor->onDestroyPack();
            return;
        case Qt::Key_E:
            m_editor->onExpand();
            return;
        case Qt::Key_I:
            m_editor->onInsertAction();
            return;
        case Qt::Key_K:
            m_editor->onDeleteAction();
            return;
        case Qt::Key_P:
            m_editor->onPasteAction();
            return;
        case Qt::Key_R:
            m_editor->onReverseAction();
            return;
        case Qt::Key_S:
            m_editor->onShowInFolderAction();
            return;
        case Qt::Key_W:
            m_editor->onCondense();
            return;
        default:
            break;
        }
    }
    bool const shift = event->modifiers() & Qt::ShiftModifier;
    if (!shift)
        g_step = 1;
    if (event->key() == Qt::Key_Down) {
        if (!g_lastDown)
            g_step = 1;
        m_editor->setSelectedRow(m_editor->selectedRow() + g_step, true);
        g_lastDown = true;
    } else if (event->key() == Qt::Key_Up) {
        if (g_lastDown)
            g_step = 1;
        m_editor->setSelectedRow(m_editor->selectedRow() - g_step, true);
        g_lastDown = false;
    }
    // The step grows with each key press that gets here with Shift held. From row 10 with a step
    // of 2, three presses of Down ask for rows 12, 15 and 19. The next press without Shift starts
    // again at 1.
    if (shift)
        ++g_step;
}

void View::keyReleaseEvent(QKeyEvent* event)
{
    // Letting go of Shift ends the picking of rows, and the selection then gathers at the pointer.
    // With no selection, or with Shift still down, the event is left to the parent.
    if (m_first == m_last || (event->modifiers() & Qt::ShiftModifier)) {
        event->ignore();
        return;
    }
    gatherSelectedItems();
}

void View::gatherSelectedItems()
{
    QPointF const s = mapToScene(QPoint(m_mouseX, m_mouseY));
    QPoint const p = boundedPos(int(s.x() - m_thumbnailW / 2.0), int(s.y() - m_thumbnailH / 2.0));
    for (int row = m_first; row < m_last; ++row) {
        ThumbnailItem* const item = itemAt(row);
        if (!item)
            continue;
        if (row != m_first)
            item->setVisible(false);
        // Animated, unlike the moves that follow the pointer, because the rows may come from far
        // apart.
        item->setPos(p.x(), p.y(), true);
    }
}

void View::scrollContentsBy(int dx, int dy)
{
    // Must come first: the calls below map view positions to the scene, which depends on the new
    // scroll offset. The selected rows are moved as well, since the scene slides under a resting
    // pointer.
    QGraphicsView::scrollContentsBy(dx, dy);
    updateSelectedItemPos();
    updateBackground();
    loadThumbnailsInView();
}

void View::resizeEvent(QResizeEvent* event)
{
    QGraphicsView::resizeEvent(event);
    // A taller view shows more rows: they need their backgrounds, labels and thumbnails.
    updateBackground();
    loadThumbnailsInView();
}

} // namespace plx::still_sequence

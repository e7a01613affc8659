/*
 * Draws one row of a still sequence in a graphics scene: a pixmap with a caption and, for packs, a
 * count, a plus or minus sign and a frame. The pixmap item is the parent of all the others, so
 * moving, hiding or restacking it carries them along. It does not exist until initBlack() or
 * ensurePixmapItem() runs; before that, setters such as setText() and setZValue() just record
 * their value. Sizes and places of the other parts are worked out from the pixmap's bounds, so the
 * pixmap has to be resized first. deleteQGItem() takes everything down again.
 */
#include "ui/stills/ThumbnailItem.h"

#include "ui/stills/Layout.h"

#include <QBrush>
#include <QEasingCurve>
#include <QGraphicsItemAnimation>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QPainter>
#include <QPropertyAnimation>
#include <QTimeLine>

#include <algorithm>

namespace plx::still_sequence {

PlusMinusItem::PlusMinusItem(QRectF const& rect, QGraphicsItem* parentItem, QObject* parent)
    : QObject(parent), QGraphicsRectItem(rect, parentItem), m_font(QStringLiteral("Courier"), 18)
{
}

void PlusMinusItem::paint(QPainter* painter, QStyleOptionGraphicsItem const*, QWidget*)
{
    m_pen.setColor(m_expanded ? QColor(255, 255, 0, 255) : QColor(255, 0, 0, 255));
    painter->setPen(m_pen);
    painter->setFont(m_font);
    // drawText takes the text's baseline, not its top. In the 14 by 14 rectangle used below, the
    // minus is drawn at (2, 11) and the plus at (2, 12).
    QRectF const r = rect();
    if (m_expanded)
        painter->drawText(int(r.width() * 0.5 - 5), int(r.height() * 0.5 + 4), QStringLiteral("-"));
    else
        painter->drawText(int(r.width() * 0.5 - 5), int(r.height() * 0.5 + 5), QStringLiteral("+"));
}

// The QObject base is what lets a QPropertyAnimation drive the rectangle, as resizePackRectItem()
// does through the "geometry" property.
AnimRect::AnimRect(QRectF const& rect, QGraphicsItem* parentItem, QObject* parent)
    : QObject(parent), QGraphicsRectItem(rect, parentItem)
{
}

void AnimRect::paint(QPainter* painter, QStyleOptionGraphicsItem const*, QWidget*)
{
    painter->setPen(pen());
    painter->setBrush(brush());
    // AbsoluteSize keeps the corner radius at 3 units however large the rectangle grows, instead
    // of a percentage of its size.
    painter->drawRoundedRect(rect(), 3, 3, Qt::AbsoluteSize);
}

ThumbnailItem::ThumbnailItem(int row, QGraphicsScene* scene, Queue& deleteQ, Layout* const& layout,
                             QFont* captionFont, QString caption)
    : m_row(row), m_scene(scene), m_deleteQ(deleteQ), m_layout(layout), m_captionFont(captionFont),
      m_caption(std::move(caption))
{
    // The result is dropped on purpose: the call creates the shared pixmap along with the first
    // item. Nothing is added to the scene yet.
    blackPixmap();
}

// Leaves the delete queue first, so the queue keeps no pointer to a dead item. A QGraphicsScene
// deletes its remaining items when it is destroyed, so this object must go, or deleteQGItem() must
// run, before the scene does.
ThumbnailItem::~ThumbnailItem()
{
    m_deleteQ.erase(this);
    deleteQGItem();
}

QPixmap const& ThumbnailItem::blackPixmap()
{
    // Outlives every item and the application object, so it is never freed.
    static QPixmap* const black = [] {
        auto* p = new QPixmap(1, 1);
        p->fill(QColor(0, 0, 0, 255));
        return p;
    }();
    return *black;
}

int ThumbnailItem::captionOffset(int h)
{
    if (h > 29)
        return 6;
    // Shorter rows pull the caption up: a height of 22 gives -10 / 20 * 6 = -3. A height of 29
    // gives -0.9, which truncates to 0.
    return int((h - 32) / 20.0 * 6);
}

void ThumbnailItem::initBlack(int w, int h)
{
    if (m_pixmapItem)
        return;
    // A thumbnail that arrived before the row was shown is kept, not painted over.
    QPixmap const& source = m_fullsize.isNull() ? blackPixmap() : m_fullsize;
    m_pixmapItem = m_scene->addPixmap(source.scaled(w, h, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    m_pixmapItem->setZValue(m_z);
    // Neither the time line nor the animation gets a parent, so deleteQGItem() has to free both.
    m_timeLine = new QTimeLine(300);
    m_timeLine->setFrameRange(0, 20);
    m_timeLine->setEasingCurve(QEasingCurve::InOutCubic);
    m_animation = new QGraphicsItemAnimation;
    m_animation->setItem(m_pixmapItem);
    m_animation->setTimeLine(m_timeLine);
}

// Lets pack decorations be built before the row has been shown, on a placeholder of 60 by 30. The
// caption is made as well, because createPackRectItem() refuses to work without it.
void ThumbnailItem::ensurePixmapItem()
{
    if (m_pixmapItem)
        return;
    initBlack(60, 30);
    setText(m_caption);
}

void ThumbnailItem::initTextItem()
{
    setText(m_caption);
}

void ThumbnailItem::setText(QString const& text)
{
    m_caption = text;
    if (!m_pixmapItem)
        return;
    // The text item is replaced, not edited, so the font and position are set anew with each text.
    delete m_textItem;
    m_textItem = nullptr;
    QRectF const bounds = m_pixmapItem->boundingRect();
    m_textItem = m_scene->addText(text, m_captionFont ? *m_captionFont : QFont());
    m_textItem->setDefaultTextColor(QColor(255, 255, 255, 255));
    m_textItem->setParentItem(m_pixmapItem);
    m_textItem->setPos(int(bounds.width()), captionOffset(int(bounds.height())));
}

void ThumbnailItem::setSize(int w, int h)
{
    if (!m_pixmapItem)
        return;
    // Scaling starts from the full-size pixmap, not from the one on show, so repeated zooming does
    // not add up losses.
    QPixmap const& source = m_fullsize.isNull() ? blackPixmap() : m_fullsize;
    m_pixmapItem->setPixmap(source.scaled(w, h, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    if (m_textItem)
        m_textItem->setPos(w, captionOffset(h));
    if (m_packTextItem)
        updatePackTextItem();
    if (m_plusMinusItem)
        updatePlusMinusItem();
    if (m_packRectItem)
        m_packRectItem->setRect(buildPackRect());
}

void ThumbnailItem::setLoadedThumbnail(QPixmap const& pixmap, int w, int h)
{
    // Stored even when there is no pixmap item yet; initBlack() picks it up later.
    m_fullsize = pixmap;
    setSize(w, h);
}

void ThumbnailItem::clearThumbnail(int w, int h)
{
    m_fullsize = blackPixmap();
    setSize(w, h);
    m_loaded = false;
}

void ThumbnailItem::setPos(int x, int y, bool animate)
{
    if (!m_pixmapItem || !m_timeLine || !m_animation)
        return;
    m_positioned = true;
    // Stopped before the positions are compared: a running animation would go on moving the item
    // away from its new target.
    m_timeLine->stop();
    QPointF const target(x, y);
    if (m_pixmapItem->pos() == target)
        return;
    if (animate && m_pixmapItem->scene()) {
        m_animation->clear();
        // Starts from where the item is now, so a move that was interrupted halfway continues from
        // there without a jump.
        m_animation->setPosAt(0.0, m_pixmapItem->pos());
        m_animation->setPosAt(1.0, target);
        m_timeLine->start();
    } else {
        m_pixmapItem->setPos(target);
    }
}

void ThumbnailItem::setBlockSize(int n)
{
    m_blockSize = n;
    // Call setIsPack(true) before this: on its own it draws nothing, and a size set earlier is
    // just stored.
    if (n >= 2 && m_pack) {
        // The count goes first because it creates the pixmap item and caption if the pixmap item
        // is missing, and the rectangle needs both.
        updatePackTextItem();
        updatePlusMinusItem();
        createPackRectItem(QPen(QColor(0, 255, 0, 120)), QBrush(QColor(0, 255, 0, 20)));
    }
}

void ThumbnailItem::setIsPack(bool pack)
{
    m_pack = pack;
    if (pack)
        return;
    if (m_packTextItem) {
        if (m_packTextItem->scene())
            m_packTextItem->scene()->removeItem(m_packTextItem);
        // The pointers are reset to null because the update methods test them to decide whether to
        // build a new item.
        delete m_packTextItem;
        m_packTextItem = nullptr;
    }
    if (m_plusMinusItem) {
        if (m_plusMinusItem->scene())
            m_plusMinusItem->scene()->removeItem(m_plusMinusItem);
        delete m_plusMinusItem;
        m_plusMinusItem = nullptr;
    }
    deletePackRectItem();
    m_expanded = false;
}

void ThumbnailItem::setExpanded(bool expanded)
{
    if (m_blockSize < 2)
        return;
    m_expanded = expanded;
    updatePlusMinusItem();
    resizePackRectItem(300);
}

QRectF ThumbnailItem::buildPackRect() const
{
    // An expanded, unselected pack of 4 at row 10 passes 10 and 14 to the layout; collapsed or
    // selected, it passes 10 and 11.
    int const n = m_selected ? 1 : (m_expanded ? m_blockSize : 1);
    if (!m_layout || !m_pixmapItem)
        return {};
    QRectF const bounds = m_pixmapItem->boundingRect();
    return m_layout->boundingRect(int(bounds.width()), int(bounds.height()), m_row, m_row + n);
}

AnimRect* ThumbnailItem::createPackRectItem(QPen const& pen, QBrush const& brush)
{
    if (!m_pixmapItem || !m_textItem || m_blockSize < 2)
        return nullptr;
    // An existing rectangle is resized and returned; the pen and brush passed in are then ignored.
    if (m_packRectItem) {
        resizePackRectItem(300);
        return m_packRectItem;
    }
    m_packRectItem = new AnimRect(buildPackRect());
    m_packRectItem->setPen(pen);
    m_packRectItem->setBrush(brush);
    m_packRectItem->setParentItem(m_pixmapItem);
    m_packRectItem->setZValue(-1);
    // Children are normally painted over their parent, and a negative z value orders an item just
    // among its siblings when set without this flag. Here the fill must lie behind the thumbnail.
    m_packRectItem->setFlag(QGraphicsItem::ItemStacksBehindParent);
    return m_packRectItem;
}

void ThumbnailItem::resizePackRectItem(int ms)
{
    if (!m_packRectItem)
        return;
    if (ms == 0) {
        m_packRectItem->setRect(buildPackRect());
        return;
    }
    if (!m_packRectAnimation)
        m_packRectAnimation = new QPropertyAnimation(m_packRectItem, "geometry");
    // Stopped first, so the new run starts from the rectangle as it is now, even halfway through
    // an earlier change.
    m_packRectAnimation->stop();
    m_packRectAnimation->setDuration(ms);
    m_packRectAnimation->setStartValue(m_packRectItem->rect());
    m_packRectAnimation->setEndValue(buildPackRect());
    m_packRectAnimation->start();
}

void ThumbnailItem::deletePackRectItem()
{
    // The animation targets the rectangle, so it goes first.
    delete m_packRectAnimation;
    m_packRectAnimation = nullptr;
    delete m_packRectItem;
    m_packRectItem = nullptr;
}

void ThumbnailItem::updatePackTextItem()
{
    static QFont const font(QStringLiteral("Courier"), 16);
    QString const text = QString::number(m_blockSize);
    if (m_packTextItem) {
        m_packTextItem->setPlainText(text);
    } else {
        ensurePixmapItem();
        m_packTextItem = m_scene->addText(text, font);
        m_packTextItem->setDefaultTextColor(QColor(0, 255, 0, 200));
        m_packTextItem->setParentItem(m_pixmapItem);
    }
    QRectF const bounds = m_pixmapItem->boundingRect();
    double const W = bounds.width();
    double const H = bounds.height();
    // The scale is 1 at a width of 60. Larger numbers are made more transparent: at 120, s is 2
    // and alpha 127; at 240, 255 / 4 = 63 is raised to 120.
    double const s = W / 60;
    int const alpha = std::clamp(int(255 / s), 120, 255);
    m_packTextItem->setDefaultTextColor(QColor(0, 255, 0, alpha));
    m_packTextItem->setScale(s);
    QRectF const textBounds = m_packTextItem->boundingRect();
    // boundingRect() ignores the item's own scale, so the size is multiplied by s before centring.
    // Bounds 20 wide at W = 120 give tw = 40 and x = 60 - 20 = 40.
    int const tw = int(textBounds.width() * s);
    int const th = int(textBounds.height() * s);
    m_packTextItem->setPos(int(W * 0.5 - tw / 2), int(0.5 * H - th / 2));
}

void ThumbnailItem::updatePlusMinusItem()
{
    if (!m_plusMinusItem) {
        ensurePixmapItem();
        m_plusMinusItem = new PlusMinusItem(QRectF(0, 0, 14, 14), nullptr, nullptr);
        m_plusMinusItem->setFlag(QGraphicsItem::ItemIsSelectable);
        m_plusMinusItem->setParentItem(m_pixmapItem);
    }
    m_plusMinusItem->setExpanded(m_expanded ? 1 : 0);
    m_plusMinusItem->update();
    QRectF const bounds = m_pixmapItem->boundingRect();
    float const W = float(bounds.width());
    float const H = float(bounds.height());
    float const s = std::min(W / 60.0f, 0.8f);
    QRectF const sign = m_plusMinusItem->boundingRect();
    // Keeps the sign near the top left corner at any size. With W = 60 and a sign 15 wide, 6 - 15
    // * 0.8 / 2 = 0 is raised to 0.5; with W = 100 the result 4 is lowered to 2.
    float const x = std::clamp(W / 10 - float(sign.width()) * s / 2, 0.5f, 2.0f);
    float const y = std::clamp(H * 0.25f - float(sign.height()) * s / 2, 0.5f, 2.0f);
    m_plusMinusItem->setPos(x, y);
}

QGraphicsRectItem* ThumbnailItem::createBorderItem(QPen const& pen, QBrush const& brush)
{
    if (!m_pixmapItem || !m_textItem)
        return nullptr;
    // An existing border is returned as it is, with its old size, pen and brush. Call
    // deleteBorderItem() first to get one that fits a new caption or size.
    if (m_borderItem)
        return m_borderItem;
    int const captionW = int(m_textItem->boundingRect().width());
    QRectF const bounds = m_pixmapItem->boundingRect();
    m_borderItem =
        m_scene->addRect(-3, -2, captionW + int(bounds.width()) + 6, int(bounds.height()) + 4, pen, brush);
    m_borderItem->setParentItem(m_pixmapItem);
    return m_borderItem;
}

void ThumbnailItem::deleteBorderItem()
{
    delete m_borderItem;
    m_borderItem = nullptr;
}

void ThumbnailItem::setVisible(bool visible)
{
    if (m_pixmapItem)
        m_pixmapItem->setVisible(visible);
}

bool ThumbnailItem::isVisible() const
{
    return m_pixmapItem && m_pixmapItem->isVisible();
}

void ThumbnailItem::setZValue(int z)
{
    // Kept so that initBlack() can apply it to a pixmap item made later.
    m_z = z;
    if (m_pixmapItem)
        m_pixmapItem->setZValue(z);
}

void ThumbnailItem::deleteQGItem()
{
    // The other parts are created only once the pixmap item exists, so without it there is nothing
    // to free.
    if (!m_pixmapItem)
        return;
    delete m_timeLine;
    m_timeLine = nullptr;
    delete m_animation;
    m_animation = nullptr;
    delete m_packRectAnimation;
    m_packRectAnimation = nullptr;
    // Children go before the pixmap item: deleting a QGraphicsItem deletes its children, which
    // would leave these pointers dangling and free them twice.
    delete m_borderItem;
    m_borderItem = nullptr;
    delete m_plusMinusItem;
    m_plusMinusItem = nullptr;
    delete m_packTextItem;
    m_packTextItem = nullptr;
    delete m_packRectItem;
    m_packRectItem = nullptr;
    if (m_textItem && m_textItem->scene())
        m_textItem->scene()->removeItem(m_textItem);
    delete m_textItem;
    m_textItem = nullptr;
    if (m_pixmapItem->scene())
        m_pixmapItem->scene()->removeItem(m_pixmapItem);
    delete m_pixmapItem;
    // The caption, full-size pixmap and z value are kept, so a later initBlack() and
    // initTextItem() can rebuild the row.
    m_pixmapItem = nullptr;
}

} // namespace plx::still_sequence

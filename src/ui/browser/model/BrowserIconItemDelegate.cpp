/*
 * Draws one icon-view item, adding to what FlexibleItemDelegate paints. paint skips items the view
 * does not need and fixes the name's place before handing over to the base class. drawExtra adds
 * the facts band, group strips, stars and badge, in that order, so that later parts lie over
 * earlier ones. The helpers read their values from the model through roleOf and keep nothing
 * between items.
 */
#include "ui/browser/model/BrowserIconItemDelegate.h"

#include "ui/browser/model/BrowserThumbnailView.h"
#include "ui/widgets/StarRatingWidget.h"

#include <QAbstractItemModel>
#include <QBrush>
#include <QFontMetrics>
#include <QPainter>

#include <boost/make_shared.hpp>

namespace {

QVariant roleOf(QModelIndex const& index, int role)
{
    // An index without a model gives an invalid variant, which the callers read as 0, false or an
    // empty text.
    return index.model() ? index.model()->data(index, role) : QVariant();
}

// The background role's brush, when it holds something a brush can be made of.
bool backgroundBrush(QModelIndex const& index, QBrush* brush)
{
    QVariant const value = roleOf(index, Qt::BackgroundRole);
    if (!value.isValid() || !value.canConvert<QBrush>())
        return false;
    *brush = value.value<QBrush>();
    return true;
}

} // namespace

BrowserIconItemDelegate::BrowserIconItemDelegate(QObject* parent)
    : FlexibleItemDelegate(parent), m_starPainter(boost::make_shared<StarRatingPainter>())
{
    // The 15 is the height of the facts band that drawTextBand lays along the item's bottom edge;
    // the two must change together.
    setExtraSize(QSize(5, 15));
}

BrowserIconItemDelegate::~BrowserIconItemDelegate() = default;

void BrowserIconItemDelegate::paint(QPainter* painter, QStyleOptionViewItem const& option,
                                    QModelIndex const& index) const
{
    // The view paints every item in the bounding rectangle of what it repaints; one outside would be drawn
    // only to be clipped away.
    auto const* const view = qobject_cast<BrowserThumbnailView const*>(option.widget);
    // In any other widget the cast gives null and the item is painted unconditionally.
    if (view && !view->paintsItemAt(option.rect))
        return;
    // The name sits right under its picture, however tall the picture is within the icon size.
    QStyleOptionViewItem placed(option);
    placed.displayAlignment = (option.displayAlignment & Qt::AlignHorizontal_Mask) | Qt::AlignTop;
    FlexibleItemDelegate::paint(painter, placed, index);
}

QRect BrowserIconItemDelegate::decorationHintRect(QStyleOptionViewItem const& option,
                                                  QModelIndex const&) const
{
    // A thumbnail keeps its clip's shape within the icon size: room for the tallest, so that a 16:9
    // picture does not push the name down into the facts band.
    return QRect(QPoint(0, 0), option.decorationSize);
}

void BrowserIconItemDelegate::drawExtra(QPainter* painter, QStyleOptionViewItem const& option,
                                        QModelIndex const& index, QRect const&, QRect const& decorationRect,
                                        QRect const& textRect) const
{
    painter->save();
    drawTextBand(painter, option, index);
    drawGroupStrips(painter, option, index, decorationRect, textRect);
    // QRect corners are inclusive: with a bottom of 119 the stars take rows 105 to 119, 15 pixels
    // high.
    QRect const stars(QPoint(decorationRect.left(), decorationRect.bottom() - 14),
                      decorationRect.bottomRight());
    m_starPainter->paint(*painter, stars, roleOf(index, RatingRole).toInt(), 5, 10, true);
    drawBadge(painter, index, decorationRect);
    painter->restore();
}

void BrowserIconItemDelegate::drawTextBand(QPainter* painter, QStyleOptionViewItem const& option,
                                           QModelIndex const& index) const
{
    QString text = roleOf(index, IconMetadataRole).toString();
    QString const duration = roleOf(index, DurationTextRole).toString();
    if (!duration.isEmpty())
        text += QStringLiteral("   ") + duration;
    if (text.isEmpty())
        return;

    QRect const inner = option.rect.adjusted(5, 0, -5, 0);
    QRect const band(inner.left(), inner.top() + inner.height() - 15, inner.width(), 15);
    bool const selected = option.state & QStyle::State_Selected;
    QBrush brush;
    // The selection colour wins over the item's background brush, and its palette group follows
    // whether the item is enabled and active.
    if (selected && option.showDecorationSelected) {
        QPalette::ColorGroup group = QPalette::Disabled;
        if (option.state & QStyle::State_Enabled)
            group = (option.state & QStyle::State_Active) ? QPalette::Active : QPalette::Inactive;
        painter->fillRect(band, option.palette.brush(group, QPalette::Highlight));
    } else if (backgroundBrush(index, &brush)) {
        painter->fillRect(band, brush);
    }

    QString const shown = elidedText(text, painter->fontMetrics(), painter->font(), band.width());
    if (!selected) {
        painter->setPen(QColor(165, 165, 165, 175));
        painter->drawText(band, Qt::AlignCenter, shown);
        return;
    }
    painter->setPen(QColor(255, 150, 0, 175));
    QRect bounds;
    // This pass is needed for the bounds of the elided text; the half-transparent plate then
    // covers it, so the text is drawn again on top.
    painter->drawText(band, Qt::AlignCenter, shown, &bounds);
    painter->fillRect(bounds.adjusted(-5, 0, 5, 0), QColor(90, 90, 90, 125));
    painter->drawText(band, Qt::AlignCenter, shown);
}

void BrowserIconItemDelegate::drawGroupStrips(QPainter* painter, QStyleOptionViewItem const& option,
                                              QModelIndex const& index, QRect const& decorationRect,
                                              QRect const& textRect) const
{
    QBrush brush;
    if (!backgroundBrush(index, &brush))
        return;
    bool const first = roleOf(index, FirstInGroupRole).toBool();
    bool const last = roleOf(index, LastInGroupRole).toBool();
    bool const middle = !first && !last && roleOf(index, InGroupRole).toBool();
    // The strips start beside the wider of picture and name, so neither is painted over.
    QRect const wider = decorationRect.width() > textRect.width() ? decorationRect : textRect;
    QRect const item = option.rect;
    // The -1 and +1 keep the content's own columns out; when the content fills the item's width
    // the rectangle has width 0 and nothing is drawn.
    QRect const left(QPoint(item.left(), item.top()), QPoint(wider.left() - 1, item.bottom()));
    QRect const right(QPoint(wider.right() + 1, item.top()), QPoint(item.right(), item.bottom()));
    // In a group of three the first item fills its right side, the middle one both and the last
    // its left, which joins them; a group of one is first and last at once and gets no strip.
    if ((first && !last) || middle)
        painter->fillRect(right, brush);
    if ((last && !first) || middle)
        painter->fillRect(left, brush);
}

void BrowserIconItemDelegate::drawBadge(QPainter* painter, QModelIndex const& index,
                                        QRect const& decorationRect) const
{
    int const count = roleOf(index, StillMarkerCountRole).toInt();
    QString const position = roleOf(index, BadgeTextRole).toString();
    QString text;
    bool outline = false;
    // A still count takes precedence over the position text and alone gets an outline; a negative
    // count shows no badge, even with a position set.
    if (count > 0) {
        text = QString::number(count);
        outline = true;
    } else if (count == 0 && !position.isEmpty()) {
        text = position;
    } else {
        return;
    }
    painter->save();
    painter->setPen(Qt::black);
    QFont font = painter->font();
    font.setPixelSize(15);
    painter->setFont(font);
    // The 5 pixel shift makes room for the plate's margin: text measured from left + 5, widened by
    // 5, puts the plate's edge flush with the picture.
    QRect const badge(QPoint(decorationRect.left() + 5, decorationRect.top()),
                      QPoint(decorationRect.right() + 5, decorationRect.top() + 14));
    QRect bounds;
    painter->drawText(badge, Qt::AlignLeft, text, &bounds);
    QRect const back = bounds.adjusted(-5, 0, 5, 0);
    painter->fillRect(back, QColor(206, 206, 206, 175));
    if (outline)
        painter->drawRect(back);
    painter->drawText(badge, Qt::AlignLeft, text);
    painter->restore();
}

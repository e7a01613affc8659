#pragma once

#include "ui/widgets/FlexibleItemDelegate.h"

#include <boost/shared_ptr.hpp>

class StarRatingPainter;

// Paints the icon views' items: the thumbnail and name, then a band of clip facts below, the rating stars
// on the thumbnail, a still-count or position badge at its top left, and the strips that join the
// stills of one expanded camera-still group. Every value comes from the model's roles.
class BrowserIconItemDelegate : public FlexibleItemDelegate
{
    Q_OBJECT
public:
    enum Role
    {
        IconMetadataRole = Qt::UserRole + 1,
        RatingRole = Qt::UserRole + 3,
        StillMarkerCountRole = Qt::UserRole + 4,
        InGroupRole = Qt::UserRole + 5,
        FirstInGroupRole = Qt::UserRole + 6,
        LastInGroupRole = Qt::UserRole + 7,
        BadgeTextRole = Qt::UserRole + 8,
        DurationTextRole = Qt::UserRole + 9,
    };

    explicit BrowserIconItemDelegate(QObject* parent = nullptr);
    ~BrowserIconItemDelegate() override;

    // Leaves out an item the view's paint does not cover.
    void paint(QPainter* painter, QStyleOptionViewItem const& option,
               QModelIndex const& index) const override;

protected:
    void drawExtra(QPainter* painter, QStyleOptionViewItem const& option, QModelIndex const& index,
                   QRect const& checkRect, QRect const& decorationRect, QRect const& textRect) const override;
    // The icon size: asking the thumbnail would start its render for every item the view lays out, on
    // screen or not.
    QRect decorationHintRect(QStyleOptionViewItem const& option, QModelIndex const& index) const override;

private:
    void drawTextBand(QPainter* painter, QStyleOptionViewItem const& option, QModelIndex const& index) const;
    void drawGroupStrips(QPainter* painter, QStyleOptionViewItem const& option, QModelIndex const& index,
                         QRect const& decorationRect, QRect const& textRect) const;
    void drawBadge(QPainter* painter, QModelIndex const& index, QRect const& decorationRect) const;

    boost::shared_ptr<StarRatingPainter> m_starPainter;
};

#pragma once

#include "ui/widgets/FlexibleItemDelegate.h"

#include <boost/shared_ptr.hpp>

class StarRatingPainter;

// The stills strip's thumbnails with the still's star rating along the bottom of the picture.
class StillFilmstripItemDelegate : public FlexibleItemDelegate
{
    Q_OBJECT
public:
    explicit StillFilmstripItemDelegate(QObject* parent = nullptr);

    // The 15 rows above and including the picture's last row.
    static QRect starBand(QRect const& decorationRect);

protected:
    void drawExtra(QPainter* painter, QStyleOptionViewItem const& option, QModelIndex const& index,
                   QRect const& checkRect, QRect const& decorationRect, QRect const& textRect) const override;

private:
    boost::shared_ptr<StarRatingPainter> m_starPainter;
};

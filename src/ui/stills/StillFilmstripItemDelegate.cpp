/*
 * Adds a star rating to the thumbnails the base delegate draws, reading the rating from the model
 * by role at paint time and the caption through the text role set in the constructor.
 */
#include "ui/stills/StillFilmstripItemDelegate.h"

#include "ui/widgets/StarRatingWidget.h"

#include <boost/make_shared.hpp>

namespace {

constexpr int RatingRole = 259;
constexpr int StillCaptionRole = 258;

} // namespace

StillFilmstripItemDelegate::StillFilmstripItemDelegate(QObject* parent)
    : FlexibleItemDelegate(parent), m_starPainter(boost::make_shared<StarRatingPainter>())
{
    setTextRole(StillCaptionRole);
}

QRect StillFilmstripItemDelegate::starBand(QRect const& decorationRect)
{
    // QRect's bottom() is its last row: a picture at top 0 with height 100 gets rows 85 to 99.
    return QRect(QPoint(decorationRect.left(), decorationRect.bottom() - 14),
                 QPoint(decorationRect.right(), decorationRect.bottom()));
}

void StillFilmstripItemDelegate::drawExtra(QPainter* painter, QStyleOptionViewItem const&,
                                           QModelIndex const& index, QRect const&,
                                           QRect const& decorationRect, QRect const&) const
{
    int const rating = index.model() ? index.data(RatingRole).toInt() : 0;
    m_starPainter->paint(*painter, starBand(decorationRect), rating, 5, 10, true);
}

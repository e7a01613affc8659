/*
 * Draws star ratings and lets the user choose one. A single painter class holds the star's outline
 * in units of one star and serves both the item delegate and the editable widget. The widget keeps
 * two counts: the committed one and the one shown, which follows the pointer, is committed by a
 * button release and falls back when the pointer leaves.
 */
#include "ui/widgets/StarRatingWidget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTransform>

#include <cmath>

StarRatingPainter::StarRatingPainter()
{
    // About 144 degrees, two fifths of a turn, so each edge skips a corner and five of them draw a
    // star that crosses itself.
    double const step = 0.8 * 3.14;
    for (int k = 0; k < 5; ++k) {
        m_star << QPointF(0.5 + 0.5 * std::cos(step * k), 0.5 + 0.5 * std::sin(step * k));
    }
    QTransform transform;
    // Later calls on a QTransform apply to the points first: the star is shifted down, then
    // turned.
    transform.rotate(-17);
    transform.translate(0, 0.2);
    m_star = transform.map(m_star);
}

void StarRatingPainter::paint(QPainter& painter, QRect const& rect, int rating, int starCount, int starSize,
                              bool readOnly) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setClipRect(rect, Qt::ReplaceClip);
    // Centres the row vertically: in a rectangle 30 high from top 0, stars of 20 start at (29 - 20
    // - 0 + 1) / 2 = 5.
    painter.translate(rect.left(), rect.top() + (rect.bottom() - starSize - rect.top() + 1) / 2);
    painter.scale(starSize, starSize);
    QColor const filled(255, 128, 0);
    QColor const empty(80, 80, 80, 120);
    for (int i = 0; i < starCount; ++i) {
        if (i < rating) {
            painter.setBrush(filled);
            // Winding fill also colours the middle, which the default odd-even rule would leave
            // open where the edges cross.
            painter.drawPolygon(m_star, Qt::WindingFill);
        } else if (!readOnly) {
            painter.setBrush(empty);
            painter.drawPolygon(m_star, Qt::WindingFill);
        }
        // The painter is scaled, so one unit is a whole star's width.
        painter.translate(1, 0);
    }
    painter.restore();
}

QSize StarRatingPainter::sizeHint(int starCount, int starSize) const
{
    return {static_cast<int>(std::lround(static_cast<double>(starCount) * starSize)),
            static_cast<int>(std::lround(static_cast<double>(starSize)))};
}

StarRatingDelegate::StarRatingDelegate(QWidget* parent) : QStyledItemDelegate(parent) {}

void StarRatingDelegate::paint(QPainter* painter, QStyleOptionViewItem const& option,
                               QModelIndex const& index) const
{
    if (option.state & QStyle::State_Selected) {
        painter->fillRect(option.rect, option.palette.highlight());
    }
    m_painter.paint(*painter, option.rect, index.data(Qt::DisplayRole).toInt(), 5, 10, true);
}

QSize StarRatingDelegate::sizeHint(QStyleOptionViewItem const&, QModelIndex const&) const
{
    // Matches the five stars of 10 pixels that paint draws.
    return {50, 10};
}

StarRatingWidget::StarRatingWidget(QWidget* parent) : QWidget(parent)
{
    // Without tracking, moves arrive only while a button is held and hovering would show nothing.
    setAttribute(Qt::WA_MouseTracking);
}

void StarRatingWidget::setStarCount(int count)
{
    m_starCount = count;
    // Both counts change together, or the next leaveEvent or release would act on a stale one. No
    // signal is emitted.
    m_shownCount = count;
    update();
}

int StarRatingWidget::starAtPosition(int x)
{
    if (m_maxStarCount <= 0) {
        return -1;
    }
    int const starWidth = sizeHint().width() / m_maxStarCount;
    if (starWidth <= 0) {
        return -1;
    }
    // With five stars of 20 pixels, x = 45 gives index 2 and so star 3, while x = 100 gives index
    // 5 and so -1.
    int const index = x / starWidth;
    if (index < 0) {
        return -1;
    }
    return index < m_maxStarCount ? index + 1 : -1;
}

QSize StarRatingWidget::sizeHint() const
{
    return m_painter.sizeHint(m_maxStarCount, 20);
}

void StarRatingWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_painter.paint(painter, QRect(0, 0, width(), height()), m_shownCount, m_maxStarCount, 20, m_readOnly);
}

void StarRatingWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (m_readOnly) {
        return;
    }
    int const star = starAtPosition(static_cast<int>(std::lround(event->localPos().x())));
    // Off the stars, the last rating shown stays until the pointer leaves the widget.
    if (star < 0) {
        return;
    }
    if (star != m_shownCount) {
        m_shownCount = star;
        update();
    }
}

void StarRatingWidget::mouseReleaseEvent(QMouseEvent*)
{
    if (m_readOnly) {
        return;
    }
    // Commits what hovering last showed, and emits even if the rating is the same as before.
    m_starCount = m_shownCount;
    emit starCountChangedByUser(m_starCount);
}

void StarRatingWidget::leaveEvent(QEvent*)
{
    if (m_readOnly) {
        return;
    }
    if (m_shownCount != m_starCount) {
        m_shownCount = m_starCount;
        update();
    }
}

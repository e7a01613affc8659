#pragma once

#include <QPolygonF>
#include <QStyledItemDelegate>
#include <QWidget>

// Draws a rating as a row of stars, each filling one square of the star size.
class StarRatingPainter
{
public:
    StarRatingPainter();
    // Read-only rows show only the filled stars; editable rows show every slot.
    void paint(QPainter& painter, QRect const& rect, int rating, int starCount, int starSize,
               bool readOnly) const;
    QSize sizeHint(int starCount, int starSize) const;
    QPolygonF const& star() const { return m_star; }

private:
    QPolygonF m_star;
};

// The rating column of the bins and the marker list: five read-only 10-pixel stars from the display role.
class StarRatingDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit StarRatingDelegate(QWidget* parent = nullptr);
    void paint(QPainter* painter, QStyleOptionViewItem const& option,
               QModelIndex const& index) const override;
    QSize sizeHint(QStyleOptionViewItem const& option, QModelIndex const& index) const override;

private:
    StarRatingPainter m_painter;
};

// The control with which the user sets a rating: hovering shows the rating under the pointer, a button
// release commits it.
class StarRatingWidget : public QWidget
{
    Q_OBJECT
public:
    explicit StarRatingWidget(QWidget* parent = nullptr);

    void setStarCount(int count);
    int starCount() const { return m_starCount; }
    int shownCount() const { return m_shownCount; }
    void setMaxStarCount(int count) { m_maxStarCount = count; }
    int maxStarCount() const { return m_maxStarCount; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool isReadOnly() const { return m_readOnly; }
    // The 1-based star under a horizontal position, or -1.
    int starAtPosition(int x);
    QSize sizeHint() const override;

signals:
    void starCountChangedByUser(int count);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    int m_starCount = 0;
    int m_shownCount = 0;
    int m_maxStarCount = 5;
    StarRatingPainter m_painter;
    bool m_readOnly = false;
};

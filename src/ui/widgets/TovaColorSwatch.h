/*
 * Holds one colour, which a slot replaces and painting reads.
 */
#pragma once

#include <QColor>
#include <QFrame>

// A painted colour square without outline.
class TovaColorSwatch : public QFrame
{
    Q_OBJECT
public:
    TovaColorSwatch(QSize const& size, QWidget* parent = nullptr);
    explicit TovaColorSwatch(QWidget* parent = nullptr);
    QColor getColor() const { return m_color; }

public slots:
    void setColor(QColor const& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // White at alpha 127 of 255, about half transparent, until setColor is called.
    QColor m_color{255, 255, 255, 127};
};

/*
 * Fills the whole button with its colour and, on a click, lets the user pick another one,
 * transparency included.
 */
#include "ui/widgets/TovaColorButton.h"

#include <QColorDialog>
#include <QPainter>

TovaColorButton::TovaColorButton(QWidget* parent) : QAbstractButton(parent)
{
    connect(this, &QAbstractButton::clicked, this, &TovaColorButton::showColorDialog);
}

QSize TovaColorButton::sizeHint() const
{
    return {100, 15};
}

void TovaColorButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // A disabled button shows a dotted fill.
    painter.fillRect(0, 0, width(), height(),
                     QBrush(m_color, isEnabled() ? Qt::SolidPattern : Qt::Dense2Pattern));
}

void TovaColorButton::showColorDialog()
{
    QColor const chosen = QColorDialog::getColor(m_color, this, QString(), QColorDialog::ShowAlphaChannel);
    // Cancelling gives an invalid colour, and the current one stays.
    if (chosen.isValid()) {
        m_color = chosen;
    }
}

/*
 * Paints a combo box whose text is cut to the room it has, and tells choices by the user apart
 * from changes made in code. The base signal activated leads to onValueChangedByUser(), which
 * compares the chosen value with m_lastValue. setValue() writes the same field, so a value set in
 * code is the baseline for the next comparison.
 */
#include "ui/widgets/TovaDropDown.h"

#include "ui/widgets/TovaTextMetrics.h"

#include <QMouseEvent>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QWheelEvent>

#include <algorithm>

namespace {

// What the style keeps between the edit field's edges and the text it draws there.
int const TextMargin = 4;

} // namespace

TovaDropDown::TovaDropDown(QWidget* parent) : QComboBox(parent)
{
    connect(this, QOverload<int>::of(&QComboBox::activated), this, &TovaDropDown::onValueChangedByUser);
}

void TovaDropDown::setValue(int index)
{
    m_lastValue = itemData(index, Qt::UserRole).toInt();
    setCurrentIndex(index);
}

QSize TovaDropDown::sizeHint() const
{
    QSize hint = QComboBox::sizeHint();
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.rect = QRect(QPoint(0, 0), hint);
    QRect const field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    int widest = 0;
    for (int i = 0; i < count(); ++i) {
        int width = TovaTextMetrics::size(font(), itemText(i), devicePixelRatioF()).width();
        if (!itemIcon(i).isNull())
            width += iconSize().width() + TextMargin;
        widest = std::max(widest, width);
    }
    // The hint grows only when the field is too narrow: with a field of 80 and a widest item of
    // 90, it gains 90 + 4 - 80 = 14.
    hint.rwidth() += std::max(0, widest + TextMargin - field.width());
    return hint;
}

QString TovaDropDown::shownText() const
{
    QStyleOptionComboBox option;
    initStyleOption(&option);
    QRect const field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    int room = field.width() - TextMargin;
    if (!option.currentIcon.isNull())
        room -= option.iconSize.width() + TextMargin;
    return fontMetrics().elidedText(option.currentText, Qt::ElideRight, std::max(0, room));
}

// As the base paints, with the text it has room for.
void TovaDropDown::paintEvent(QPaintEvent* event)
{
    // An editable box shows its text in a line edit, and a box without a current item has no item
    // text to cut.
    if (currentIndex() < 0 || isEditable()) {
        QComboBox::paintEvent(event);
        return;
    }
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    option.currentText = shownText();
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

void TovaDropDown::mousePressEvent(QMouseEvent* event)
{
    if (event->modifiers() & Qt::AltModifier) {
        emit optionClicked();
        event->accept();
        return;
    }
    QComboBox::mousePressEvent(event);
}

void TovaDropDown::wheelEvent(QWheelEvent* event)
{
    // An ignored event goes on to the parent widget, so a surrounding scroll area can still
    // scroll.
    event->ignore();
}

void TovaDropDown::onValueChangedByUser(int index)
{
    int const value = itemData(index, Qt::UserRole).toInt();
    // Choosing the current item again still gets here; going from 2 to 5 also emits valueDelta()
    // and valueDelta(2, 5).
    emit intValueChanged(value);
    if (value != m_lastValue) {
        int const old = m_lastValue;
        emit valueDelta();
        emit valueDelta(old, value);
        m_lastValue = value;
    }
}

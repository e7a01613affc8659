#include "ui/widgets/TovaDropDown.h"

#include <QMouseEvent>
#include <QWheelEvent>

TovaDropDown::TovaDropDown(QWidget* parent) : QComboBox(parent)
{
    connect(this, QOverload<int>::of(&QComboBox::activated), this, &TovaDropDown::onValueChangedByUser);
}

void TovaDropDown::setValue(int index)
{
    m_lastValue = itemData(index, Qt::UserRole).toInt();
    setCurrentIndex(index);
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
    event->ignore();
}

void TovaDropDown::onValueChangedByUser(int index)
{
    int const value = itemData(index, Qt::UserRole).toInt();
    emit intValueChanged(value);
    if (value != m_lastValue) {
        int const old = m_lastValue;
        emit valueDelta();
        emit valueDelta(old, value);
        m_lastValue = value;
    }
}

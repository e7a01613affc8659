/*
 * Keeps a slider and a text box showing the same number, with the slider as the one that is read
 * and set.
 */
#include "ui/export/settings/SettingsNumberControl.h"

#include "ui/widgets/TovaSlider.h"
#include "ui/widgets/TovaSpinBox.h"

#include <QHBoxLayout>

SettingsNumberControl::SettingsNumberControl(int minimum, int maximum, int value, QWidget* parent)
    : QWidget(parent), m_slider(new TovaSliderFlat(this, true)), m_textBox(new TovaTextBox(this))
{
    m_slider->setOrientation(Qt::Horizontal);
    // Ranges are set before values, since a value is clamped to the range in force.
    m_slider->setRange(minimum, maximum);
    m_textBox->setRange(minimum, maximum);
    m_slider->setValue(value);
    m_textBox->setValue(value);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_slider, 1);
    row->addWidget(m_textBox);
    // The two connections do not loop: a 5 on the slider sets the box, which sets the slider to 5
    // again, and an unchanged value emits nothing.
    connect(m_slider, &QSlider::valueChanged, m_textBox, &QSpinBox::setValue);
    connect(m_textBox, QOverload<int>::of(&QSpinBox::valueChanged), m_slider, &QSlider::setValue);
}

int SettingsNumberControl::value() const
{
    return m_slider->value();
}

void SettingsNumberControl::setValue(int value)
{
    m_slider->setValue(value);
}

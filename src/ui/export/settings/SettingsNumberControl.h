#pragma once

#include <QWidget>

class TovaSliderFlat;
class TovaTextBox;

// A flat slider beside a text box, one range, each driving the other.
class SettingsNumberControl : public QWidget
{
    Q_OBJECT
public:
    SettingsNumberControl(int minimum, int maximum, int value, QWidget* parent = nullptr);

    int value() const;
    // Clamped to the range.
    void setValue(int value);

    TovaSliderFlat* slider() const { return m_slider; }
    TovaTextBox* textBox() const { return m_textBox; }

private:
    TovaSliderFlat* m_slider;
    TovaTextBox* m_textBox;
};

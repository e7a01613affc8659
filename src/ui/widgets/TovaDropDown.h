#pragma once

#include <QComboBox>

// The drop-down of integer settings: each item carries its value in the first user role. Only choices
// the user makes report a change; the wheel never changes the choice.
class TovaDropDown : public QComboBox
{
    Q_OBJECT
public:
    explicit TovaDropDown(QWidget* parent = nullptr);

signals:
    void optionClicked();
    void valueDelta();
    void valueDelta(int oldValue, int newValue);
    void intValueChanged(int value);

public slots:
    // Takes an item index, not a value; emits nothing.
    void setValue(int index);

public:
    // Wide enough for its longest item in the style's font and padding: the base hint leaves some cut.
    QSize sizeHint() const override;
    // The current item's text as the closed box shows it: cut at the right with an ellipsis when a
    // crowded row leaves the box less room than the text needs.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private slots:
    void onValueChangedByUser(int index);

private:
    int m_lastValue = 0;
};

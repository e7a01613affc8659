#pragma once

#include <QSlider>

class TovaSliderEventFilter;

// The horizontal slider of the panels. Made with the ignore-unfocused-wheel flag it passes the wheel on
// to its parent until it has focus. Alt-click reports optionClicked() and moves nothing.
class TovaSlider : public QSlider
{
    Q_OBJECT
public:
    explicit TovaSlider(QWidget* parent = nullptr, bool ignoreUnfocusedWheel = false);
    ~TovaSlider() override;

    void setIgnoreUnfocusedWheel(bool ignore);
    bool shouldIgnoreUnfocusedWheel() const { return m_ignoreUnfocusedWheel; }
    // Kept for callers that pass a real range; it has no effect.
    void setDoubleRange(double minimum, double maximum);

signals:
    void optionClicked();
    void wheelMoved(int valueBeforeStep);
    void mousePress(QMouseEvent* event);
    void mouseRelease(QMouseEvent* event);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool m_ignoreUnfocusedWheel = false;
    TovaSliderEventFilter* m_wheelFilter = nullptr;
};

// Holds wheel events back from an unfocused slider (the focus policy records focus).
class TovaSliderEventFilter : public QObject
{
    Q_OBJECT
public:
    explicit TovaSliderEventFilter(TovaSlider* slider);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TovaSlider* m_slider;
};

// The styled kinds differ only by class name, which the application style sheet selects on.
class TovaSliderRed : public TovaSlider
{
    Q_OBJECT
public:
    explicit TovaSliderRed(QWidget* parent = nullptr, bool ignoreUnfocusedWheel = false)
        : TovaSlider(parent, ignoreUnfocusedWheel)
    {
    }
};

class TovaSliderGreen : public TovaSlider
{
    Q_OBJECT
public:
    explicit TovaSliderGreen(QWidget* parent = nullptr, bool ignoreUnfocusedWheel = false)
        : TovaSlider(parent, ignoreUnfocusedWheel)
    {
    }
};

class TovaSliderBlue : public TovaSlider
{
    Q_OBJECT
public:
    explicit TovaSliderBlue(QWidget* parent = nullptr, bool ignoreUnfocusedWheel = false)
        : TovaSlider(parent, ignoreUnfocusedWheel)
    {
    }
};

class TovaSliderLeft : public TovaSlider
{
    Q_OBJECT
public:
    explicit TovaSliderLeft(QWidget* parent = nullptr, bool ignoreUnfocusedWheel = false)
        : TovaSlider(parent, ignoreUnfocusedWheel)
    {
    }
};

class TovaSliderRight : public TovaSlider
{
    Q_OBJECT
public:
    explicit TovaSliderRight(QWidget* parent = nullptr, bool ignoreUnfocusedWheel = false)
        : TovaSlider(parent, ignoreUnfocusedWheel)
    {
    }
};

class TovaSliderKelvin : public TovaSlider
{
    Q_OBJECT
public:
    explicit TovaSliderKelvin(QWidget* parent = nullptr, bool ignoreUnfocusedWheel = false)
        : TovaSlider(parent, ignoreUnfocusedWheel)
    {
    }
};

class TovaSliderTint : public TovaSlider
{
    Q_OBJECT
public:
    explicit TovaSliderTint(QWidget* parent = nullptr, bool ignoreUnfocusedWheel = false)
        : TovaSlider(parent, ignoreUnfocusedWheel)
    {
    }
};

class TovaSliderGrey : public TovaSlider
{
    Q_OBJECT
public:
    explicit TovaSliderGrey(QWidget* parent = nullptr, bool ignoreUnfocusedWheel = false)
        : TovaSlider(parent, ignoreUnfocusedWheel)
    {
    }
};

class TovaSliderFlat : public TovaSlider
{
    Q_OBJECT
public:
    explicit TovaSliderFlat(QWidget* parent = nullptr, bool ignoreUnfocusedWheel = false)
        : TovaSlider(parent, ignoreUnfocusedWheel)
    {
    }
};

class TovaSliderShort : public TovaSlider
{
    Q_OBJECT
public:
    explicit TovaSliderShort(QWidget* parent = nullptr, bool ignoreUnfocusedWheel = false)
        : TovaSlider(parent, ignoreUnfocusedWheel)
    {
    }
};

namespace SliderTypes {

enum SliderType
{
    Red = 0,
    Green = 1,
    Blue = 2,
    Left = 3,
    Right = 4,
    Kelvin = 5,
    Tint = 6,
    Grey = 7,
    Flat = 8,
    Short = 9,
};

} // namespace SliderTypes

class SliderFactory
{
public:
    // Null for a value outside the kinds.
    static TovaSlider* create(SliderTypes::SliderType type, QWidget* parent, bool ignoreUnfocusedWheel);
};

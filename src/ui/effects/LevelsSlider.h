#pragma once

#include <QList>
#include <QWidget>

// What the input and output level sliders share: handles at positions 0 to 255, picking the closest
// one, and the press, drag and release of a handle. The subclass clamps and reports a moved handle.
class LevelsSlider : public QWidget
{
    Q_OBJECT
public:
    explicit LevelsSlider(QList<int> const& positions, QWidget* parent = nullptr);

    QList<int> positions() const { return m_positions; }
    int currentHandle() const { return m_currentHandle; }
    // The closest handle to the slider unit; on a tie the earlier one.
    int getClosestHandleIndex(double unit) const;

signals:
    void sliderPressed(int handle);
    void sliderReleased(int handle);
    void optionClicked();

protected:
    // The handle follows the unit (already within 0 to 255): clamp, report, store trunc(unit).
    virtual void moveHandle(int handle, double unit) = 0;
    double unitAt(double x) const;
    void setPosition(int handle, int position);

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

    QList<int> m_positions;

private:
    void follow(double unit);

    int m_currentHandle = -1;
    double m_pressUnit = 0;
    int m_pressY = 0;
    bool m_pressed = false;
    bool m_dragging = false;
};

// Input black, gamma and white; black < gamma < white always.
class LevelsInputSlider : public LevelsSlider
{
    Q_OBJECT
public:
    explicit LevelsInputSlider(QWidget* parent = nullptr);

    // The gamma box's integer i = trunc(250 ln g) from a slider position, and back (-1 outside 0 to 255).
    static int gammaIntegerFromPosition(double position);
    static int positionFromGammaInteger(int integer);

public slots:
    void setInputBlack(int value);
    void setInputWhite(int value);
    // The gamma box's integer.
    void setInputGamma(int integer);

signals:
    void inputBlackChanged(int position);
    void inputWhiteChanged(int position);
    void inputGammaChanged(int integer);
    void inputPositionsUpdated(QList<int> const& positions);

protected:
    void moveHandle(int handle, double unit) override;
    void paintEvent(QPaintEvent* event) override;
};

// Output black and white, in any order, over a black-to-white gradient.
class LevelsOutputSlider : public LevelsSlider
{
    Q_OBJECT
public:
    explicit LevelsOutputSlider(QWidget* parent = nullptr);

public slots:
    void setOutputBlack(int value);
    void setOutputWhite(int value);

signals:
    void outputBlackChanged(int position);
    void outputWhiteChanged(int position);

protected:
    void moveHandle(int handle, double unit) override;
    void paintEvent(QPaintEvent* event) override;
};

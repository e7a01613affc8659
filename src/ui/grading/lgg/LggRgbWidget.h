#pragma once

#include <QTimer>
#include <QVector>
#include <QWidget>

class GridLayoutRowCollapser;
class LggSectionDivider;
class LggSliderWidget;
class QGridLayout;

// One lift, gamma or gain section: the Global bias slider, red, green and blue sliders and the section
// head. A wheel's triple goes to the controller live and, 500 ms after the last change, as one delta from
// the previous triple, which follows every value the section shows.
class LggRgbWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int WheelDeltaDelayMs = 500;

    LggRgbWidget(QString const& title, QWidget* host, QWidget* parent = nullptr);

    int addToLayout(QGridLayout* layout, int row);
    void initialize(float r, float g, float b);
    LggSliderWidget* getBiasSlider() const { return m_bias; }
    LggSliderWidget* red() const { return m_red; }
    LggSliderWidget* green() const { return m_green; }
    LggSliderWidget* blue() const { return m_blue; }
    LggSectionDivider* divider() const { return m_divider; }
    GridLayoutRowCollapser* collapser() const;
    QVector<float> previousTriple() const { return m_previous; }
    void setupResetLayout(QObject* owner, char const* metaSignal, char const* defaultSignal);
    void connectTo(QObject* controller, char const* redValue, char const* greenValue, char const* blueValue,
                   char const* redDelta, char const* greenDelta, char const* blueDelta, char const* setRed,
                   char const* setGreen, char const* setBlue, char const* setTriple, char const* limits,
                   char const* resetRed, char const* resetGreen, char const* resetBlue);

signals:
    void rgbChanged(float r, float g, float b);
    void rgbFromWheelChanged(float r, float g, float b);
    void rgbDelta(QVector<float> oldValue, QVector<float> newValue);

public slots:
    void setRgb(float r, float g, float b);
    void updateRgbWidgets(float r, float g, float b);
    void setRgbComponent(float value);
    void onChangeTimeout();

private slots:
    void followShownTriple();

private:
    QVector<float> currentRgb() const;

    LggSliderWidget* m_bias;
    LggSliderWidget* m_red;
    LggSliderWidget* m_green;
    LggSliderWidget* m_blue;
    LggSectionDivider* m_divider;
    QTimer m_changeTimer;
    QVector<float> m_previous{0.0f, 0.0f, 0.0f};
};

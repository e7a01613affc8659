#pragma once

#include "ui/lut/CdlConversions.h"

#include <QList>
#include <QTimer>
#include <QVector>
#include <QWidget>

class CdlSliderWidget;
class GridLayoutRowCollapser;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class TovaPushButton;

// The heading of one CDL section: label, collapse button and the two reset buttons. Never shown itself.
class CdlSectionDivider : public QWidget
{
    Q_OBJECT
public:
    CdlSectionDivider(QString const& label, QWidget* host, QWidget* parent = nullptr);

    void setupResetLayout(QObject* receiver, char const* metaMember, char const* defaultMember);
    int addToLayout(QGridLayout* layout, int row, int column);
    void setEnabled(bool enabled);
    GridLayoutRowCollapser* collapser() const { return m_collapser; }
    TovaPushButton* metaButton() const { return m_metaButton; }
    TovaPushButton* defaultButton() const { return m_defaultButton; }
    QLabel* label() const { return m_label; }

private:
    GridLayoutRowCollapser* m_collapser = nullptr;
    TovaPushButton* m_metaButton = nullptr;
    TovaPushButton* m_defaultButton = nullptr;
    QLabel* m_label;
    QWidget* m_host;
    QHBoxLayout* m_resetLayout = nullptr;
};

// One power, slope or offset section: a Global level slider and red, green and blue sliders.
class CdlRgbWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int WheelDeltaDelayMs = 500;

    CdlRgbWidget(QString const& name, Cdl::CdlType type, QWidget* host, bool inverted, QWidget* parent = nullptr);

    void initialize(float r, float g, float b);
    int addToLayout(QGridLayout* layout, int row);
    void connectTo(QObject* model, char const* redChanged, char const* greenChanged, char const* blueChanged,
                   char const* redDelta, char const* greenDelta, char const* blueDelta, char const* setRed,
                   char const* setGreen, char const* setBlue, char const* limits, char const* resetRed,
                   char const* resetGreen, char const* resetBlue);
    // Each channel's field takes at least this range; the sliders keep theirs.
    void setFieldRange(float minimum, float maximum);
    CdlSliderWidget* getBiasSlider() const { return m_global; }
    CdlSliderWidget* red() const { return m_red; }
    CdlSliderWidget* green() const { return m_green; }
    CdlSliderWidget* blue() const { return m_blue; }
    CdlSectionDivider* divider() const { return m_divider; }
    GridLayoutRowCollapser* getCollapser() const;
    QVector<float> storedRgb() const { return m_stored; }
    // Whether a wheel change waits for its step.
    bool hasPendingStep() const { return m_timer.isActive(); }
    void setEnabled(bool enabled);

signals:
    void rgbChanged(float r, float g, float b);
    void rgbFromWheelChanged(float r, float g, float b);
    void rgbDelta(QVector<float> oldValue, QVector<float> newValue);

public slots:
    void setRgb(float r, float g, float b);
    void updateRgbWidgets(float r, float g, float b);
    void setRgbComponent(float value);
    void onChangeTimeout();
    // A wheel change still waiting for its step makes it now.
    void endPendingStep();

protected:
    // A section of another kind of triple: upright sliders, its Global value shown.
    CdlRgbWidget(QString const& name, QWidget* host, QWidget* parent);
    QVector<float> currentRgb() const;

private slots:
    void followShownTriple();
    // The sliders took the limits' default.
    void followLimits();

private:
    CdlSliderWidget* m_global;
    CdlSliderWidget* m_red;
    CdlSliderWidget* m_green;
    CdlSliderWidget* m_blue;
    CdlSectionDivider* m_divider;
    Cdl::CdlType m_type;
    bool m_inverted;
    QTimer m_timer;
    QVector<float> m_stored{0.0f, 0.0f, 0.0f};
    // What the section shows, each channel as it was given.
    QVector<float> m_shown{0.0f, 0.0f, 0.0f};
};

// The CDL saturation section.
class CdlSatWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CdlSatWidget(QWidget* host, QWidget* parent = nullptr);

    int addToLayout(QGridLayout* layout, int row);
    void initialize(float value);
    void connectTo(QObject* model, char const* changedMember, char const* deltaMember, char const* setMember,
                   char const* limitsMember, char const* resetMember);
    CdlSliderWidget* slider() const { return m_slider; }
    CdlSectionDivider* divider() const { return m_divider; }

private:
    CdlSliderWidget* m_slider;
    CdlSectionDivider* m_divider;
};

// The slider view of the current look's CDL; the wheels reach the grading model through it.
class CdlSliders : public QWidget
{
    Q_OBJECT
public:
    explicit CdlSliders(QWidget* parent = nullptr);

    void connectTo(QObject* model, QObject* wheels);
    QList<CdlSliderWidget*> getBiasSliders() const;
    void setEnabled(bool enabled);
    CdlRgbWidget* offset() const { return m_offset; }
    CdlRgbWidget* power() const { return m_power; }
    CdlRgbWidget* slope() const { return m_slope; }
    CdlSatWidget* saturation() const { return m_saturation; }

signals:
    void resetSaturationToMeta();
    void resetSaturationToDefault();
    void resetOffsetToMeta();
    void resetOffsetToDefault();
    void resetPowerToMeta();
    void resetPowerToDefault();
    void resetSlopeToMeta();
    void resetSlopeToDefault();

public slots:
    void onSlopeChanged(float r, float g, float b);
    void onOffsetChanged(float r, float g, float b);
    void onPowerChanged(float r, float g, float b);
    void onSaturationChanged(float value);
    void onCollapserHiddenChanged(bool hidden);

private:
    CdlSatWidget* m_saturation;
    CdlRgbWidget* m_offset;
    CdlRgbWidget* m_power;
    CdlRgbWidget* m_slope;
};

/*
 * Declares the curve panel and the preset tables behind its preset buttons. The panel holds a
 * CurveWidget and repeats that widget's editing, change and delta signals with the same
 * signatures, so a listener can deal with the panel alone. Curves come in through loadPreset() and
 * the setCurve() slots, while the reset signals go out with the curve type they are meant for. The
 * tables are one shared object reached through CurvePresetTables::instance(), so a change made
 * there is not private to one panel.
 */
#pragma once

#include "grading/CurveFamily.h"

#include <QPointF>
#include <QStringList>
#include <QTimer>
#include <QVector>
#include <QWidget>

// Pointers are all this header needs of these types, so a caller that uses the result of
// getCurveWidget() has to include CurveWidget.h itself.
class CurveWidget;
class PLXActionEvent;
class QButtonGroup;
class QPushButton;

// The process-wide curve presets: four fixed ones and three user presets kept in the preferences. Every
// curve tool reads and writes the same tables, so a preset saved in one tool applies in all.
struct CurvePresetTables
{
    static constexpr int PresetCount = 7;
    // Indexes count from zero: 0 to 3 are the fixed presets and 4 to 6 the user ones, which gives
    // 4 + 3 = 7.
    static constexpr int FirstUserPreset = 4;

    QStringList preset_text;
    QVector<QVector<QPointF>> luma_presets;
    QVector<QVector<QPointF>> red_presets;
    QVector<QVector<QPointF>> green_presets;
    QVector<QVector<QPointF>> blue_presets;
    QVector<QPointF> linear_preset;
    // Ten values are what CurveWidget::setDefaultCurve() reads: five points, each as x and then y.
    double default_curve[10];

    static CurvePresetTables& instance();
    void rebuild();
    // Returns by value, which matters because CurveWidget::setCurveFamily() rescales the family it
    // is given in place; the caller's copy changes and the tables do not.
    ClipLookTypes::CurveFamily family(int index) const;
    void store(int index, ClipLookTypes::CurveFamily const& curves);
    void loadPresetsFromPreferences();
    void savePresetToPreferences(int index) const;
};

// The curve panel: the curve widget, the luma/red/green/blue mode buttons and seven preset buttons, of
// which P1 … P3 save the shown curves when held for two seconds.
class CurveToolWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int HoldMs = 2000;

    explicit CurveToolWidget(QWidget* parent = nullptr);

    CurveWidget* getCurveWidget() const { return m_curveWidget; }
    ClipLookTypes::CurveType selectedCurveType() const { return m_selectedType; }
    // An index outside the list gives a null pointer, as QList::value() does, so the caller has to
    // test the result.
    QPushButton* presetButton(int index) const { return m_presetButtons.value(index); }
    QButtonGroup* modeGroup() const { return m_modeGroup; }

signals:
    void editingStarted();
    void editingFinished();
    void curveChanged(ClipLookTypes::CurveType type, QVector<QPointF> points);
    void curveDelta(QString const& text, ClipLookTypes::CurveType type, QVector<QPointF> before,
                    QVector<QPointF> after);
    void curveFamilyDelta(QString const& text, ClipLookTypes::CurveFamily before,
                          ClipLookTypes::CurveFamily after);
    void inputsChanged(float shadows, float darks, float midtones, float lights, float highlights);
    void outputsChanged(float shadows, float darks, float midtones, float lights, float highlights);
    // The private slots of the same names take no argument, so the type sent here has to come from
    // the panel's own state: onResetDarksToMeta() pairs with resetDarksToMeta(type).
    void resetHighlightsOutputToMeta(ClipLookTypes::CurveType type);
    void resetLightsOutputToMeta(ClipLookTypes::CurveType type);
    void resetMidtonesOutputToMeta(ClipLookTypes::CurveType type);
    void resetDarksOutputToMeta(ClipLookTypes::CurveType type);
    void resetShadowsOutputToMeta(ClipLookTypes::CurveType type);
    void resetHighlightsInputToMeta(ClipLookTypes::CurveType type);
    void resetLightsInputToMeta(ClipLookTypes::CurveType type);
    void resetMidtonesInputToMeta(ClipLookTypes::CurveType type);
    void resetDarksInputToMeta(ClipLookTypes::CurveType type);
    void resetShadowsInputToMeta(ClipLookTypes::CurveType type);
    void resetHighlightsToMeta(ClipLookTypes::CurveType type);
    void resetLightsToMeta(ClipLookTypes::CurveType type);
    void resetMidtonesToMeta(ClipLookTypes::CurveType type);
    void resetDarksToMeta(ClipLookTypes::CurveType type);
    void resetShadowsToMeta(ClipLookTypes::CurveType type);
    void resetHighlightsToDefault(ClipLookTypes::CurveType type);
    void resetLightsToDefault(ClipLookTypes::CurveType type);
    void resetMidtonesToDefault(ClipLookTypes::CurveType type);
    void resetDarksToDefault(ClipLookTypes::CurveType type);
    void resetShadowsToDefault(ClipLookTypes::CurveType type);

public slots:
    void loadPreset(int index);
    void savePreset(int index);
    // The float pointer carries no length, so the caller answers for the array being long enough.
    // With three overloads, a connect() by member pointer has to pick one, for instance with
    // qOverload.
    void setCurve(const float* values);
    void setCurve(ClipLookTypes::CurveType type, const float* values);
    void setCurve(ClipLookTypes::CurveType type, QVector<QPointF> points);
    void plxActionEventOccurred(PLXActionEvent* event);

private slots:
    void pressPresetButton(QWidget* button);
    void releasePresetButton(int index);
    void timerStopped();
    void onModeComboChanged(int type);
    void onResetHighlightsOutputToMeta();
    void onResetLightsOutputToMeta();
    void onResetMidtonesOutputToMeta();
    void onResetDarksOutputToMeta();
    void onResetShadowsOutputToMeta();
    void onResetHighlightsInputToMeta();
    void onResetLightsInputToMeta();
    void onResetMidtonesInputToMeta();
    void onResetDarksInputToMeta();
    void onResetShadowsInputToMeta();
    void onResetHighlightsToMeta();
    void onResetLightsToMeta();
    void onResetMidtonesToMeta();
    void onResetDarksToMeta();
    void onResetShadowsToMeta();
    void onResetHighlightsToDefault();
    void onResetLightsToDefault();
    void onResetMidtonesToDefault();
    void onResetDarksToDefault();
    void onResetShadowsToDefault();

private:
    ClipLookTypes::CurveFamily currentCurves() const;
    void moveZonePoint(int index, double step, bool alongX);
    void clickModeButton(int offset);

    CurveWidget* m_curveWidget;
    QButtonGroup* m_modeGroup;
    QList<QPushButton*> m_presetButtons;
    // Starts on luma, as CurveWidget's active type does, so the two agree before the first mode
    // change.
    ClipLookTypes::CurveType m_selectedType = ClipLookTypes::CurveLuma;
    QTimer* m_holdTimer;
    QWidget* m_pressedButton = nullptr;
    bool m_holdElapsed = false;
};

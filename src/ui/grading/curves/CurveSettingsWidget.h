/*
 * Declares a panel that holds one input and one output control per curve point in parallel arrays
 * indexed by Point. It is usable in two steps: construction creates the controls, and connectTo()
 * attaches them to a curve widget and a controller. The reset signals carry no curve type; the
 * receiver has to know which curve is meant.
 */
#pragma once

#include <QWidget>

#include <array>

class CurveCorrectionControl;
class CurveWidget;
class GridLayoutRowCollapser;

// The numeric face of the curve widget: each point's input and output as a slider with a spin box, in a
// foldable section per point with its reset buttons.
class CurveSettingsWidget : public QWidget
{
    Q_OBJECT
public:
    // Highlights first, as the rows run.
    enum Point
    {
        Highlights = 0,
        Lights,
        Midtones,
        Darks,
        Shadows,
        // Size of the arrays, not a point: the accessors below index without a check, so it must
        // not be passed to them.
        PointCount
    };

    explicit CurveSettingsWidget(QWidget* parent = nullptr);

    void connectTo(QObject* controller, CurveWidget* curveWidget);
    CurveCorrectionControl* inputControl(Point point) const { return m_inputs[point]; }
    CurveCorrectionControl* outputControl(Point point) const { return m_outputs[point]; }
    GridLayoutRowCollapser* collapser(Point point) const { return m_collapsers[point]; }

signals:
    // These names are assembled from strings in the source file, so a rename here has to be
    // matched there.
    void resetHighlightsOutputToMeta();
    void resetLightsOutputToMeta();
    void resetMidtonesOutputToMeta();
    void resetDarksOutputToMeta();
    void resetShadowsOutputToMeta();
    void resetHighlightsInputToMeta();
    void resetLightsInputToMeta();
    void resetMidtonesInputToMeta();
    void resetDarksInputToMeta();
    void resetShadowsInputToMeta();
    void resetHighlightsToMeta();
    void resetLightsToMeta();
    void resetMidtonesToMeta();
    void resetDarksToMeta();
    void resetShadowsToMeta();
    void resetHighlightsToDefault();
    void resetLightsToDefault();
    void resetMidtonesToDefault();
    void resetDarksToDefault();
    void resetShadowsToDefault();
    void editingStarted();
    void editingFinished();

public slots:
    // Arguments run from shadows to highlights, the reverse of the Point order.
    void setOutputs(float shadows, float darks, float midtones, float lights, float highlights);
    void setInputs(float shadows, float darks, float midtones, float lights, float highlights);

private slots:
    void onHighlightsOutputOptionClick();
    void onLightsOutputOptionClick();
    void onMidtonesOutputOptionClick();
    void onDarksOutputOptionClick();
    void onShadowsOutputOptionClick();
    void onHighlightsInputOptionClick();
    void onLightsInputOptionClick();
    void onMidtonesInputOptionClick();
    void onDarksInputOptionClick();
    void onShadowsInputOptionClick();

private:
    void setControls(std::array<CurveCorrectionControl*, PointCount> const& controls,
                     std::array<float, PointCount> const& values);

    std::array<CurveCorrectionControl*, PointCount> m_inputs{};
    std::array<CurveCorrectionControl*, PointCount> m_outputs{};
    std::array<GridLayoutRowCollapser*, PointCount> m_collapsers{};
    // Null until connectTo(); not owned, so it has to outlive the use of the setters above.
    CurveWidget* m_curveWidget = nullptr;
};

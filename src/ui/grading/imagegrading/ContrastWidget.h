/*
 * Declares a widget that stands between a slider and a colour model: signals carry the user's
 * edits and resets out, slots bring the model's value and limits in.
 */
#pragma once

#include <QWidget>

class GridLayoutRowCollapser;
class TovaCorrectionControl;

// The contrast control of the image grading panel, in its own foldable row with reset buttons.
class ContrastWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ContrastWidget(QWidget* parent = nullptr);

    void connectTo(QObject* colourModel);
    // The control becomes a child of this widget through its layout, so callers must not delete
    // it.
    TovaCorrectionControl* control() const { return m_control; }
    GridLayoutRowCollapser* collapser() const { return m_collapser; }

signals:
    void resetContrastToMeta();
    void resetContrastToDefault();
    void contrastChanged(float value);
    void onContrastDelta(double oldValue, double newValue);

public slots:
    void setContrast(float value);
    void setContrastLimits(float minimum, float maximum, float value);
    void onCollapserHiddenChanged(bool hidden);

private:
    TovaCorrectionControl* m_control;
    GridLayoutRowCollapser* m_collapser;
};

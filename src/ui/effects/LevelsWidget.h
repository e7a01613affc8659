#pragma once

#include <QList>
#include <QWidget>

#include <array>
#include <vector>

class LevelsInputSlider;
class LevelsOutputSlider;
class TovaDoubleSpinBox;

// The two level sliders and five number boxes as one list of five values (input black, gamma, white,
// output black, white): live values while the user drags or types, and one old/new pair per gesture.
class LevelsWidget : public QWidget
{
    Q_OBJECT
public:
    enum Index
    {
        InputBlack,
        InputGamma,
        InputWhite,
        OutputBlack,
        OutputWhite,
        Count
    };

    explicit LevelsWidget(QWidget* parent = nullptr);

    std::vector<float> getValue() const;
    LevelsInputSlider* inputSlider() const { return m_input; }
    LevelsOutputSlider* outputSlider() const { return m_output; }
    TovaDoubleSpinBox* box(Index index) const { return m_boxes[index]; }

public slots:
    // Shows the values without reporting an edit.
    void setValue(std::vector<float> const& values);

signals:
    void editingStarted();
    void editingFinished();
    void inputPositionsUpdated(QList<int> const& positions);
    void levelsValueChanged(std::vector<float> const& values);
    void levelsValueDelta(std::vector<float> const& oldValues, std::vector<float> const& newValues);
    void resetLevels();

private slots:
    void onInputSliderPressed(int handle);
    void onInputSliderReleased(int handle);
    void onOutputSliderPressed(int handle);
    void onOutputSliderReleased(int handle);

private:
    void wireBox(Index index);
    // The slider handle of the value, from the box's integer.
    void setHandle(Index index, int integer);
    void onSliderPressed(Index index);
    void onSliderReleased(Index index);
    void onBoxFinished(Index index);
    void onBoxWheel(Index index, int integer);
    void onBoxDelta(Index index, double oldValue, double newValue);

    LevelsInputSlider* m_input;
    LevelsOutputSlider* m_output;
    std::array<TovaDoubleSpinBox*, Count> m_boxes{};
    // While shown values are set: a box set one by one would hand the effect a mix of two clips' values.
    bool m_showing = false;
};

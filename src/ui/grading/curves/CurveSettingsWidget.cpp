/*
 * Builds a panel of ten numeric controls, an input and an output for five curve points, and wires
 * it between a curve widget and a controller. The constructor lays out the rows and the tab order;
 * connectTo() then links controls and curve in both directions, passes resets and editing signals
 * to the controller and seeds the identity curve. Signal and slot names are put together from one
 * table of point names, so those names are part of the wiring. Values arriving through setInputs()
 * and setOutputs() reach the curve by way of the controls, with the curve's own signals blocked
 * meanwhile.
 */
#include "ui/grading/curves/CurveSettingsWidget.h"

#include "ui/grading/curves/CurveCorrectionControl.h"
#include "ui/grading/curves/CurveWidget.h"
#include "ui/widgets/GridLayoutRowCollapser.h"
#include "ui/widgets/TovaDoubleSpinBox.h"
#include "ui/widgets/TovaPushButton.h"
#include "ui/widgets/TovaResetButtons.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QByteArray>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cctype>

namespace {

// Per point, highlights first: its name and the slider kind of both its controls.
struct CurveSettingsPoint
{
    char const* name;
    SliderTypes::SliderType slider;
};

// Indexed by CurveSettingsWidget::Point, so the order must follow that enum. The names are more
// than captions: string connections look them up at run time, and a name without a matching signal
// or slot gives a Qt warning and no connection, not a compile error.
CurveSettingsPoint const CurveSettingsPoints[CurveSettingsWidget::PointCount] = {
    {"Highlights", SliderTypes::Right}, {"Lights", SliderTypes::Right}, {"Midtones", SliderTypes::Flat},
    {"Darks", SliderTypes::Left},       {"Shadows", SliderTypes::Left},
};

// Qt's string form of a signal or slot member ("2name()" / "1name(int)").
QByteArray curveSettingsMember(char code, QByteArray const& name, char const* arguments = "()")
{
    // The leading digit is what SIGNAL() and SLOT() prepend: '2' marks a signal, '1' a slot. Code
    // '2' with "resetDarksToMeta" gives "2resetDarksToMeta()".
    return QByteArray(1, code) + name + arguments;
}

} // namespace

CurveSettingsWidget::CurveSettingsWidget(QWidget* parent) : QWidget(parent)
{
    for (int p = 0; p < PointCount; ++p) {
        // Created without a parent; they get one when the filled grid joins this widget's layout
        // below.
        m_inputs[p] = new CurveCorrectionControl(CurveSettingsPoints[p].slider, false, nullptr);
        m_outputs[p] = new CurveCorrectionControl(CurveSettingsPoints[p].slider, false, nullptr);
    }
    auto* const grid = new QGridLayout;
    grid->setSpacing(2);
    grid->setVerticalSpacing(0);
    for (int p = 0; p < PointCount; ++p) {
        QByteArray const name(CurveSettingsPoints[p].name);
        QByteArray const meta = curveSettingsMember('2', "reset" + name + "ToMeta");
        QByteArray const def = curveSettingsMember('2', "reset" + name + "ToDefault");
        QHBoxLayout* const resetRow =
            TovaResetButtons::createSeparatorLayout(this, meta.constData(), def.constData(), 270);
        resetRow->addStretch(1);
        QLabel* const label = TovaWidgetFactory::newLabel(QString::fromLatin1(name));
        // Four grid rows per point: Midtones (p = 2) has its label in row 8, the fold button and
        // reset buttons in row 9, the input in row 10 and the output in row 11.
        int const r = 4 * p;
        m_collapsers[p] = new GridLayoutRowCollapser(grid, this, this, 0);
        TovaCollapseButton* const button = TovaWidgetFactory::newCollapseButtonRD();
        button->setChecked(false);
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, SIGNAL(toggled(bool)), m_collapsers[p], SLOT(collapse(bool)));
        grid->addWidget(label, r, 1);
        grid->addWidget(button, r + 1, 0);
        grid->addLayout(resetRow, r + 1, 1, 1, 3);
        grid->addWidget(m_inputs[p], r + 2, 1, 1, 2);
        grid->addWidget(m_outputs[p], r + 3, 1, 1, 2);
        // Just the two control rows are tracked for folding; the label, the fold button and the
        // resets are left out of it.
        m_collapsers[p]->trackRow(r + 2);
        m_collapsers[p]->trackRow(r + 3);
    }
    grid->setColumnStretch(4, 1);
    auto* const layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(grid);
    layout->addStretch(1);

    // Tab runs input, output, then the next point. This has to follow the layout code, since
    // setTabOrder() needs both widgets in the same window.
    QWidget* previous = nullptr;
    for (int p = 0; p < PointCount; ++p) {
        for (CurveCorrectionControl* control : {m_inputs[p], m_outputs[p]}) {
            if (previous)
                setTabOrder(previous, control->getSpinBox());
            previous = control->getSpinBox();
        }
    }
    // Closes the ring: after the Shadows output comes the Highlights input again.
    setTabOrder(previous, m_inputs[0]->getSpinBox());

    for (int p = 0; p < PointCount; ++p) {
        QByteArray const name(CurveSettingsPoints[p].name);
        // The slot name is built per point and side, for example onDarksInputOptionClick(), so a
        // renamed slot also needs its table entry or suffix changed.
        connect(m_inputs[p], SIGNAL(optionClicked()), this,
                curveSettingsMember('1', "on" + name + "InputOptionClick").constData());
        connect(m_outputs[p], SIGNAL(optionClicked()), this,
                curveSettingsMember('1', "on" + name + "OutputOptionClick").constData());
        for (CurveCorrectionControl* control : {m_inputs[p], m_outputs[p]}) {
            connect(control, SIGNAL(editingStarted()), this, SIGNAL(editingStarted()));
            connect(control, SIGNAL(editingFinished()), this, SIGNAL(editingFinished()));
            control->setRanges(0, 1000, 0.0, 1.0, 0.001, 1000.0, 3);
        }
    }
}

// Meant to be called once per pair: Qt keeps duplicate connections, so a repeated call would
// deliver the same signal twice. The controller must offer the signals and slots named below, as
// they are looked up by name.
void CurveSettingsWidget::connectTo(QObject* controller, CurveWidget* curveWidget)
{
    m_curveWidget = curveWidget;
    connect(controller, SIGNAL(inputsChanged(float, float, float, float, float)), this,
            SLOT(setInputs(float, float, float, float, float)));
    connect(controller, SIGNAL(outputsChanged(float, float, float, float, float)), this,
            SLOT(setOutputs(float, float, float, float, float)));
    // Four kinds times five points link twenty reset signals; "Darks" + "InputToMeta" joins
    // resetDarksInputToMeta() to the controller's onResetDarksInputToMeta().
    for (char const* kind : {"OutputToMeta", "InputToMeta", "ToMeta", "ToDefault"}) {
        for (int p = 0; p < PointCount; ++p) {
            QByteArray const name = QByteArray(CurveSettingsPoints[p].name) + kind;
            connect(this, curveSettingsMember('2', "reset" + name).constData(), controller,
                    curveSettingsMember('1', "onReset" + name).constData());
        }
    }
    connect(this, SIGNAL(editingStarted()), controller, SIGNAL(editingStarted()));
    connect(this, SIGNAL(editingFinished()), controller, SIGNAL(editingFinished()));
    for (char const* side : {"Output", "Input"}) {
        bool const output = QByteArray(side) == "Output";
        for (int p = 0; p < PointCount; ++p) {
            QByteArray const name = QByteArray(CurveSettingsPoints[p].name) + side;
            QByteArray lower = name;
            // Signals start with a small letter, setters do not: DarksInput gives
            // darksInputChanged(int) and setDarksInput(int). The cast to unsigned char is there
            // because tolower() is undefined for negative values.
            lower[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(lower[0])));
            CurveCorrectionControl* const control = output ? m_outputs[p] : m_inputs[p];
            connect(control, SIGNAL(valueChanged(int)), curveWidget,
                    curveSettingsMember('1', "set" + name, "(int)").constData());
            connect(curveWidget, curveSettingsMember('2', lower + "Changed", "(int)").constData(), control,
                    SLOT(setValue(int)));
            // A typed value's step is made when its field reports it (Return, leaving the field, a save, another
            // clip shown), on the curves it was typed on, as every field's step is.
            connect(control, &TovaCorrectionControl::valueDelta, curveWidget, &CurveWidget::endPendingChange);
        }
    }
    // In the order of the controls, highlights first. Seeding comes after the connections above,
    // so the values also travel through valueChanged(int) to the curve widget's setters.
    std::array<float, PointCount> const identity = {1.0f, 0.75f, 0.5f, 0.25f, 0.0f};
    {
        // Blocks what the curve widget emits, not what it receives: its slots still run, but
        // neither the controls nor other listeners hear of the change.
        QSignalBlocker const block(curveWidget);
        curveWidget->setBlockUpdate(true);
        setControls(m_outputs, identity);
        curveWidget->setBlockUpdate(false);
    }
    {
        QSignalBlocker const block(curveWidget);
        curveWidget->setBlockUpdate(true);
        setControls(m_inputs, identity);
        curveWidget->setBlockUpdate(false);
    }
}

// Both arrays run highlights first. A control's signals are delivered during setValue(), so
// callers that need the curve widget quiet must block it before this call.
void CurveSettingsWidget::setControls(std::array<CurveCorrectionControl*, PointCount> const& controls,
                                      std::array<float, PointCount> const& values)
{
    for (int p = 0; p < PointCount; ++p)
        controls[p]->setValue(values[p]);
}

void CurveSettingsWidget::setOutputs(float shadows, float darks, float midtones, float lights,
                                     float highlights)
{
    // Before connectTo() there is no curve widget to quieten, so just the controls are set.
    if (!m_curveWidget) {
        setControls(m_outputs, {highlights, lights, midtones, darks, shadows});
        return;
    }
    QSignalBlocker const block(m_curveWidget);
    m_curveWidget->setBlockUpdate(true);
    // The parameters run from shadows up and the controls from highlights down, hence the reversed
    // list.
    setControls(m_outputs, {highlights, lights, midtones, darks, shadows});
    // Released while the blocker is still in scope, so signals this call might cause are swallowed
    // too. The blocker then restores the earlier blocking state, which keeps nested blocking by a
    // caller intact.
    m_curveWidget->setBlockUpdate(false);
}

// The input counterpart of setOutputs(), with the same reversal and the same blocking.
void CurveSettingsWidget::setInputs(float shadows, float darks, float midtones, float lights,
                                    float highlights)
{
    if (!m_curveWidget) {
        setControls(m_inputs, {highlights, lights, midtones, darks, shadows});
        return;
    }
    QSignalBlocker const block(m_curveWidget);
    m_curveWidget->setBlockUpdate(true);
    setControls(m_inputs, {highlights, lights, midtones, darks, shadows});
    m_curveWidget->setBlockUpdate(false);
}

// The ten option-click slots translate a control's optionClicked(), which carries no arguments,
// into the signal that names its point and side. They are connected by name in the constructor,
// and connectTo() passes their signals on to the controller.
void CurveSettingsWidget::onHighlightsOutputOptionClick()
{
    emit resetHighlightsOutputToMeta();
}

void CurveSettingsWidget::onLightsOutputOptionClick()
{
    emit resetLightsOutputToMeta();
}

void CurveSettingsWidget::onMidtonesOutputOptionClick()
{
    emit resetMidtonesOutputToMeta();
}

void CurveSettingsWidget::onDarksOutputOptionClick()
{
    emit resetDarksOutputToMeta();
}

void CurveSettingsWidget::onShadowsOutputOptionClick()
{
    emit resetShadowsOutputToMeta();
}

// The input side of the same translation; the signal resets one coordinate, while the reset row's
// signals name the whole point.
void CurveSettingsWidget::onHighlightsInputOptionClick()
{
    emit resetHighlightsInputToMeta();
}

void CurveSettingsWidget::onLightsInputOptionClick()
{
    emit resetLightsInputToMeta();
}

void CurveSettingsWidget::onMidtonesInputOptionClick()
{
    emit resetMidtonesInputToMeta();
}

void CurveSettingsWidget::onDarksInputOptionClick()
{
    emit resetDarksInputToMeta();
}

void CurveSettingsWidget::onShadowsInputOptionClick()
{
    emit resetShadowsInputToMeta();
}

/*
 * Creates the widgets of one control's row and puts them in a grid. The analog and button
 * constructors differ in whether they ask createCommonWidgets for a sensitivity control; the
 * shared code then tests that pointer instead of the row's type. The widgets are made in the
 * constructor and placed by a later addToLayout call.
 */
#include "ui/surfaces/TangentControlLine.h"

#include "ui/surfaces/UnusedActionListModel.h"
#include "ui/widgets/TovaCorrectionControl.h"
#include "ui/widgets/TovaDoubleSpinBox.h"
#include "ui/widgets/TovaDropDown.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

namespace ZarnUiDevice {

TangentControlLine::TangentControlLine(QByteArray controlName, InputPreferencesUi::UnusedActionListModel* model,
                                       QObject* parent)
    : ControlLine(model, parent), m_controlName(std::move(controlName))
{
}

TangentControlLine::~TangentControlLine()
{
    delete sensitivityControl;
}

void TangentControlLine::setEnabled(bool enabled)
{
    // The casts give both entries one type, which the braced list needs.
    for (QWidget* widget : {static_cast<QWidget*>(assignmentBox), static_cast<QWidget*>(allPagesBox)})
        widget->setEnabled(enabled);
    if (sensitivityControl) {
        sensitivityControl->getSlider()->setEnabled(enabled);
        sensitivityControl->getSpinBox()->setEnabled(enabled);
    }
}

void TangentControlLine::createCommonWidgets(QString const& text, bool withSensitivity)
{
    nameLabel = TovaWidgetFactory::newLabel(text);
    assignmentBox = TovaWidgetFactory::newComboBox();
    assignmentBox->setModel(actionModel);
    if (withSensitivity) {
        sensitivityControl = new TovaCorrectionControl(SliderTypes::Flat, true);
        // The test looks for Ball in the control name, so Ball0_Dial gets the 10000 top as well as
        // the ball axes, while Display0_Encoder_A gets 1000.
        double const top = m_controlName.contains("Ball") ? 10000.0 : 1000.0;
        sensitivityControl->setRanges(1, int(top), 1.0, top, 100.0, 1.0, 0);
    }
    allPagesBox = new QCheckBox;
    // Connected last, when all the widgets of the row exist.
    connectSignals();
}

void TangentControlLine::placeWidgets(QGridLayout* layout, int row)
{
    layout->addWidget(nameLabel, row, 0);
    layout->addWidget(assignmentBox, row, 1);
    // A button row leaves column 2 empty, and its check box still lines up with the others in
    // column 3.
    if (sensitivityControl)
        layout->addLayout(getSensitivityLayout(), row, 2);
    layout->addWidget(allPagesBox, row, 3);
}

TangentAnalogLine::TangentAnalogLine(QString const& text, QByteArray controlName,
                                     InputPreferencesUi::UnusedActionListModel* model, QObject* parent)
    : TangentControlLine(std::move(controlName), model, parent)
{
    createCommonWidgets(text, true);
}

void TangentAnalogLine::addToLayout(QGridLayout* layout, int row)
{
    placeWidgets(layout, row);
}

TangentButtonLine::TangentButtonLine(QString const& text, QByteArray controlName,
                                     InputPreferencesUi::UnusedActionListModel* model, QObject* parent)
    : TangentControlLine(std::move(controlName), model, parent)
{
    createCommonWidgets(text, false);
}

void TangentButtonLine::addToLayout(QGridLayout* layout, int row)
{
    placeWidgets(layout, row);
}

} // namespace ZarnUiDevice

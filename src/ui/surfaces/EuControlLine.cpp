/*
 * Builds the rows of the EuCon page and puts them into a grid. A row's constructor creates the
 * label, the action drop-down, the All Pages box and, for a positive range, a sensitivity control;
 * addToLayout() places them later, so the widgets exist before they have a grid. Analog and switch
 * rows share this code and differ in the range they pass, which is 0 for switches.
 */
#include "ui/surfaces/EuControlLine.h"

#include "ui/surfaces/UnusedActionListModel.h"
#include "ui/widgets/TovaCorrectionControl.h"
#include "ui/widgets/TovaDoubleSpinBox.h"
#include "ui/widgets/TovaDropDown.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

namespace ZarnUiDevice {

EuControlLine::EuControlLine(int control, InputPreferencesUi::UnusedActionListModel* model, QObject* parent)
    : ControlLine(model, parent), m_control(control)
{
}

EuControlLine::~EuControlLine()
{
    // Null in a row without a sensitivity range, where the delete does nothing.
    delete sensitivityControl;
}

void EuControlLine::setEnabled(bool enabled)
{
    // The casts give both elements one type; a braced list of two different pointer types would
    // not compile here.
    for (QWidget* widget : {static_cast<QWidget*>(assignmentBox), static_cast<QWidget*>(allPagesBox)})
        widget->setEnabled(enabled);
    if (sensitivityControl) {
        sensitivityControl->getSlider()->setEnabled(enabled);
        sensitivityControl->getSpinBox()->setEnabled(enabled);
    }
}

void EuControlLine::createWidgets(QString const& text, int sensitivityTop)
{
    nameLabel = TovaWidgetFactory::newLabel(text);
    assignmentBox = TovaWidgetFactory::newComboBox();
    assignmentBox->setModel(actionModel);
    if (sensitivityTop > 0) {
        sensitivityControl = new TovaCorrectionControl(SliderTypes::Flat, false);
        // The lowest value is 1; the highest is 1000 for knobs and wheels and 10000 for balls, as
        // their constructors pass it.
        sensitivityControl->setRanges(1, sensitivityTop, 1.0, double(sensitivityTop), 100.0, 1.0, 0);
    }
    allPagesBox = new QCheckBox;
    connectSignals();
}

// The All Pages box takes column 3 behind a sensitivity control and column 2 without one, which
// puts it under the third heading of addButtonHeader() in switch rows.
void EuControlLine::placeWidgets(QGridLayout* layout, int row)
{
    layout->addWidget(nameLabel, row, 0);
    layout->addWidget(assignmentBox, row, 1);
    if (sensitivityControl) {
        layout->addLayout(getSensitivityLayout(), row, 2);
        layout->addWidget(allPagesBox, row, 3);
    } else {
        layout->addWidget(allPagesBox, row, 2);
    }
}

EuAnalogLine::EuAnalogLine(int control, QString const& text, int sensitivityTop,
                           InputPreferencesUi::UnusedActionListModel* model, QObject* parent)
    : EuControlLine(control, model, parent)
{
    createWidgets(text, sensitivityTop);
}

void EuAnalogLine::addToLayout(QGridLayout* layout, int row)
{
    placeWidgets(layout, row);
}

EuSwitchLine::EuSwitchLine(int control, QString const& text, InputPreferencesUi::UnusedActionListModel* model,
                           QObject* parent)
    : EuControlLine(control, model, parent)
{
    createWidgets(text, 0);
}

void EuSwitchLine::addToLayout(QGridLayout* layout, int row)
{
    placeWidgets(layout, row);
}

void addButtonHeader(QString const& title, QGridLayout* layout)
{
    layout->addWidget(TovaWidgetFactory::newLabel(title), 0, 0, 1, 4, Qt::AlignHCenter);
    char const* const columns[] = {"Control Name", "Assignment", "All Pages"};
    for (int column = 0; column < 3; ++column)
        layout->addWidget(TovaWidgetFactory::newLabel(QObject::tr(columns[column])), 1, column);
}

} // namespace ZarnUiDevice

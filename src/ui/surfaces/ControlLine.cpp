/*
 * Implements what the row kinds share: wiring widget signals to slots, and moving an action id, a
 * sensitivity and the all-pages flag between callers and widgets. A row keeps no copy of these
 * values; the widgets are the state, so a subclass has to create them before the setters, getters
 * or connectSignals are of use. Two free functions supply the table of reset actions and the
 * heading of a control table.
 */
#include "ui/surfaces/ControlLine.h"

#include "surfaces/PLXActionEventHandler.h"
#include "ui/widgets/TovaCorrectionControl.h"
#include "ui/widgets/TovaDoubleSpinBox.h"
#include "ui/widgets/TovaSlider.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

namespace ZarnUiDevice {

ControlLine::ControlLine(InputPreferencesUi::UnusedActionListModel* model, QObject* parent)
    : QObject(parent), actionModel(model)
{
}

// The string-based connect looks the slots up by name at run time, since this class does not
// declare them. Widgets that are still null are skipped, so one created after this call stays
// unconnected.
void ControlLine::connectSignals()
{
    if (assignmentBox)
        connect(assignmentBox, SIGNAL(currentIndexChanged(int)), this, SLOT(emitAssignmentChanged()));
    if (sensitivityControl)
        connect(sensitivityControl, SIGNAL(valueChanged(float)), this, SLOT(emitSensitivityChanged()));
    if (allPagesBox)
        connect(allPagesBox, SIGNAL(stateChanged(int)), this, SLOT(emitAllPagesChanged()));
}

QHBoxLayout* ControlLine::getSensitivityLayout() const
{
    auto* const layout = new QHBoxLayout;
    layout->addWidget(sensitivityControl->getSlider());
    layout->addWidget(sensitivityControl->getSpinBox());
    return layout;
}

void ControlLine::setCurrentAction(int actionId)
{
    for (int row = 0; row < assignmentBox->count(); ++row) {
        // The scan does not stop at a match, so the last row wins if an id is listed twice.
        if (assignmentBox->itemData(row, Qt::EditRole).toInt() == actionId)
            assignmentBox->setCurrentIndex(row);
    }
}

void ControlLine::setSensitivity(float value)
{
    if (sensitivityControl)
        sensitivityControl->setValue(value);
}

void ControlLine::setAllPages(bool allPages)
{
    allPagesBox->setChecked(allPages);
}

int ControlLine::getActionId() const
{
    int const row = assignmentBox->currentIndex();
    return row < 0 ? -1 : assignmentBox->itemData(row, Qt::EditRole).toInt();
}

float ControlLine::getSensitivity() const
{
    return float(sensitivityControl->value());
}

bool ControlLine::getAllPages() const
{
    return allPagesBox->isChecked();
}

QMap<int, int> colourResetActions()
{
    static char const* const resettable[] = {
        "Color_Kelvin",   "Color_Tint",       "Color_ISO",      "Color_Quarn",      "Color_Shadow",
        "Color_HLQ",      "Color_Saturation", "Color_Contrast", "Color_Brightness", "Color_Exposure",
        "Color_Exposure_Adjust", "Color_Red", "Color_Green",    "Color_Blue",       "Color_Sharpness",
        "Color_Denoise",  "Color_Detail",
    };
    PLXActionEventHandler::Instance(); // the ids exist once the registry has been made
    QMap<int, int> partners;
    // Color_Tint, for example, maps the id of PLXActionEvent_Color_Tint to the id of
    // PLXActionEvent_Color_Tint_Reset.
    for (char const* action : resettable) {
        QString const name = QStringLiteral("PLXActionEvent_") + QLatin1String(action);
        partners.insert(PLXActionEventHandler::GetActionEventIDFromName(name),
                        PLXActionEventHandler::GetActionEventIDFromName(name + QStringLiteral("_Reset")));
    }
    return partners;
}

void addHeader(QString const& title, QGridLayout* layout)
{
    // With the heading in grid rows 0 and 1, control rows start at 2.
    layout->addWidget(TovaWidgetFactory::newLabel(title), 0, 0, 1, 4, Qt::AlignHCenter);
    char const* const columns[] = {"Control Name", "Assignment", "Sensitivity", "All Pages"};
    for (int column = 0; column < 4; ++column)
        layout->addWidget(TovaWidgetFactory::newLabel(QObject::tr(columns[column])), 1, column);
}

} // namespace ZarnUiDevice

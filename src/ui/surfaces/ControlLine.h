#pragma once

#include <QMap>
#include <QObject>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class TovaCorrectionControl;

namespace InputPreferencesUi {
class UnusedActionListModel;
}

namespace ZarnUiDevice {

// One row of a surface page's control table: the control's name, its action drop-down, a sensitivity
// control for analog controls and the all-pages flag. Row kinds create the widgets, place them in the
// page's grid (which then owns them) and declare the slots emitAssignmentChanged(),
// emitSensitivityChanged() and emitAllPagesChanged() that connectSignals wires by name.
class ControlLine : public QObject
{
    Q_OBJECT
public:
    ControlLine(InputPreferencesUi::UnusedActionListModel* model, QObject* parent = nullptr);

    virtual void addToLayout(QGridLayout* layout, int row) = 0;

    void connectSignals();
    // The slider, then the spin box; the caller owns the layout.
    QHBoxLayout* getSensitivityLayout() const;

    // Selects the row of the action; an action the drop-down does not list leaves it as it is.
    void setCurrentAction(int actionId);
    void setSensitivity(float value);
    void setAllPages(bool allPages);
    // -1 when the drop-down has no current row.
    int getActionId() const;
    float getSensitivity() const;
    bool getAllPages() const;

protected:
    QLabel* nameLabel = nullptr;
    QComboBox* assignmentBox = nullptr;
    TovaCorrectionControl* sensitivityControl = nullptr;
    QCheckBox* allPagesBox = nullptr;
    InputPreferencesUi::UnusedActionListModel* actionModel; // not owned
};

// The colour actions whose push-button partner on a page is their reset action, by id: each action's id to
// the id of the action named like it with "_Reset" after it.
QMap<int, int> colourResetActions();

// Rows 0 and 1 of a control table: the title across four columns, then the column names.
void addHeader(QString const& title, QGridLayout* layout);

} // namespace ZarnUiDevice

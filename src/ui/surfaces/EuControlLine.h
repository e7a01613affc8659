#pragma once

#include "ui/surfaces/ControlLine.h"

namespace ZarnUiDevice {

// A row of the EuCon page: one control by its number (the knob 0 to 5, or the control id).
class EuControlLine : public ControlLine
{
    Q_OBJECT
public:
    EuControlLine(int control, InputPreferencesUi::UnusedActionListModel* model, QObject* parent = nullptr);
    // The page's grid owns the widgets; only the sensitivity control's frame is left to the row.
    ~EuControlLine() override;

    int control() const { return m_control; }
    void setEnabled(bool enabled);

signals:
    void assignmentChanged(ZarnUiDevice::EuControlLine* line);
    void sensitivityChanged(ZarnUiDevice::EuControlLine* line);
    void allPagesChanged(ZarnUiDevice::EuControlLine* line);

public slots:
    void emitAssignmentChanged() { emit assignmentChanged(this); }
    void emitSensitivityChanged() { emit sensitivityChanged(this); }
    void emitAllPagesChanged() { emit allPagesChanged(this); }

protected:
    // Without a range the row has no sensitivity control.
    void createWidgets(QString const& text, int sensitivityTop);
    void placeWidgets(QGridLayout* layout, int row);

private:
    int m_control;
};

class EuAnalogLine : public EuControlLine
{
    Q_OBJECT
public:
    EuAnalogLine(int control, QString const& text, int sensitivityTop, InputPreferencesUi::UnusedActionListModel* model,
                 QObject* parent = nullptr);
    void addToLayout(QGridLayout* layout, int row) override;
};

class EuSwitchLine : public EuControlLine
{
    Q_OBJECT
public:
    EuSwitchLine(int control, QString const& text, InputPreferencesUi::UnusedActionListModel* model,
                 QObject* parent = nullptr);
    void addToLayout(QGridLayout* layout, int row) override;
};

class EuKnobLine : public EuAnalogLine
{
    Q_OBJECT
public:
    EuKnobLine(int control, QString const& text, InputPreferencesUi::UnusedActionListModel* model, QObject* parent)
        : EuAnalogLine(control, text, 1000, model, parent)
    {
    }
};

class EuWheelLine : public EuAnalogLine
{
    Q_OBJECT
public:
    EuWheelLine(int control, QString const& text, InputPreferencesUi::UnusedActionListModel* model, QObject* parent)
        : EuAnalogLine(control, text, 1000, model, parent)
    {
    }
};

class EuBallLine : public EuAnalogLine
{
    Q_OBJECT
public:
    EuBallLine(int control, QString const& text, InputPreferencesUi::UnusedActionListModel* model, QObject* parent)
        : EuAnalogLine(control, text, 10000, model, parent)
    {
    }
};

class EuButtonLine : public EuSwitchLine
{
    Q_OBJECT
public:
    using EuSwitchLine::EuSwitchLine;
};

class EuKnobButtonLine : public EuSwitchLine
{
    Q_OBJECT
public:
    using EuSwitchLine::EuSwitchLine;
};

// Rows 0 and 1 of the switch table: the title, then "Control Name", "Assignment" and "All Pages".
void addButtonHeader(QString const& title, QGridLayout* layout);

} // namespace ZarnUiDevice

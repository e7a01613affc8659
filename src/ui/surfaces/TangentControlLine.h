#pragma once

#include "ui/surfaces/ControlLine.h"

#include <QByteArray>

namespace ZarnUiDevice {

// A row of the Tangent page: one panel control by its name.
class TangentControlLine : public ControlLine
{
    Q_OBJECT
public:
    TangentControlLine(QByteArray controlName, InputPreferencesUi::UnusedActionListModel* model,
                       QObject* parent = nullptr);
    // The page's grid owns the widgets; only the sensitivity control's frame is left to the row.
    ~TangentControlLine() override;

    QByteArray const& controlName() const { return m_controlName; }
    void setEnabled(bool enabled);

signals:
    void assignmentChanged(ZarnUiDevice::TangentControlLine* line);
    void sensitivityChanged(ZarnUiDevice::TangentControlLine* line);
    void allPagesChanged(ZarnUiDevice::TangentControlLine* line);

public slots:
    void emitAssignmentChanged() { emit assignmentChanged(this); }
    void emitSensitivityChanged() { emit sensitivityChanged(this); }
    void emitAllPagesChanged() { emit allPagesChanged(this); }

protected:
    void createCommonWidgets(QString const& text, bool withSensitivity);
    // Label, drop-down, sensitivity (when there is one) and check box in columns 0 to 3.
    void placeWidgets(QGridLayout* layout, int row);

private:
    QByteArray m_controlName;
};

// An encoder, dial or trackball axis: with a sensitivity, 1-10000 on trackballs and 1-1000 elsewhere.
class TangentAnalogLine : public TangentControlLine
{
    Q_OBJECT
public:
    TangentAnalogLine(QString const& text, QByteArray controlName, InputPreferencesUi::UnusedActionListModel* model,
                      QObject* parent = nullptr);
    void addToLayout(QGridLayout* layout, int row) override;
};

class TangentButtonLine : public TangentControlLine
{
    Q_OBJECT
public:
    TangentButtonLine(QString const& text, QByteArray controlName, InputPreferencesUi::UnusedActionListModel* model,
                      QObject* parent = nullptr);
    void addToLayout(QGridLayout* layout, int row) override;
};

} // namespace ZarnUiDevice

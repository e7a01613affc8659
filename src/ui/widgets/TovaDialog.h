#pragma once

#include <QDialog>

// The base of the system's dialogs: never without a parent (the application widget stands in for a
// null one) and able to fix itself at its natural size.
class TovaDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TovaDialog(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    // Adjusts to the contents and fixes that size; called once, after the layout is built.
    void setFixedSize();

protected:
    void showEvent(QShowEvent* event) override;
};

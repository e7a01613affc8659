#pragma once

#include "ui/widgets/ScrollingProgressDialog.h"

#include <QPointer>
#include <QProgressDialog>

// The system's progress dialogs: the application widget as parent when none is given, and the house
// Cancel button whatever cancel text is passed.
class TovaProgressDialog : public QProgressDialog
{
    Q_OBJECT
public:
    explicit TovaProgressDialog(QWidget* parent = nullptr);
    TovaProgressDialog(QString const& labelText, QString const& cancelButtonText, int minimum, int maximum,
                       QWidget* parent = nullptr);
    ~TovaProgressDialog() override;

    // Hidden while it has the keyboard, it hands the keyboard back to the window that had it at the show.
    void setVisible(bool visible) override;

private:
    QPointer<QWidget> mKeyboardWindow;
};

class TovaScrollingProgressDialog : public ScrollingProgressDialog
{
    Q_OBJECT
public:
    explicit TovaScrollingProgressDialog(QWidget* parent = nullptr);
    TovaScrollingProgressDialog(QString const& labelText, QString const& cancelButtonText, int minimum,
                                int maximum, QWidget* parent = nullptr);
};

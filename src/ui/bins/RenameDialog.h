#pragma once

#include "ui/widgets/TovaDialog.h"

class QLabel;
class QLineEdit;
class QPushButton;

// Renames a bin, sequence or clip; "Restore Default" puts the default name back into the field.
class RenameDialog : public TovaDialog
{
    Q_OBJECT
public:
    RenameDialog(QString const& title, QString const& current, QString const& defaultName,
                 QWidget* parent = nullptr);
    // Modal; returns the field's text also when cancelled, with `accepted` telling which.
    static QString getName(QString const& title, QString const& current, QString const& defaultName,
                           bool& accepted, QWidget* parent = nullptr);
    QString value() const;

public slots:
    void restoreDefaultFilename();

private:
    QLabel* m_current;
    QLineEdit* m_name;
    QString m_defaultName;
    QPushButton* m_restore;
};

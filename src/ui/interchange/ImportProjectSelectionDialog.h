#pragma once

#include "ui/widgets/TovaDialog.h"

#include <QStringList>

class QAbstractButton;
class QListWidget;

// The choice of one project of a Final Cut X document, the first one current.
class ImportProjectSelectionDialog : public TovaDialog
{
    Q_OBJECT

public:
    explicit ImportProjectSelectionDialog(QStringList const& names);

    // The current row's text, empty when there is none.
    QString getSelectedProject() const;

private:
    QListWidget* m_list = nullptr;
    QAbstractButton* m_ok = nullptr;
};

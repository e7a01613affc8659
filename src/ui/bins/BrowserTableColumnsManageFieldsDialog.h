#pragma once

#include "ui/widgets/TovaDialog.h"

#include <QStringList>

class QContextMenuEvent;
class QKeyEvent;
class QListWidget;

// Renames saved field sets in place and deletes them; nothing is written until OK.
class BrowserTableColumnsManageFieldsDialog : public TovaDialog
{
    Q_OBJECT
public:
    explicit BrowserTableColumnsManageFieldsDialog(QWidget* parent = nullptr);

    void accept() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool keyPressHandler(QKeyEvent* event);
    void contextMenuHandler(QContextMenuEvent* event);
    QListWidget* list() const { return m_list; }

public slots:
    void onDelete();

private:
    QListWidget* m_list;
    QStringList m_deleted;
};

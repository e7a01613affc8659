#pragma once

#include <QDialog>
#include <QList>

class QAction;
class QTableWidget;

// The quick-help dialog: the shortcuts of the application's named actions, then the keys no action
// carries. Escape, H or a mouse release closes it as accepted.
class HKeyWindow : public QDialog
{
    Q_OBJECT
public:
    // A null list gives only the fixed rows.
    HKeyWindow(QList<QAction*> const* actions, QWidget* parent = nullptr);

    void addKeyTableRow(QString const& key, QString const& description);
    QTableWidget* table() const { return m_table; }

    // The key column's text for a shortcut, or empty when the action is not listed.
    static QString keyTextFor(QAction const* action);

protected:
    bool event(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QTableWidget* m_table;
};

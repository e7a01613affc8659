#pragma once

#include "ui/widgets/TovaDialog.h"

#include <QList>
#include <QStringList>

#include <boost/shared_ptr.hpp>

class BrowserTableColumn;
class BrowserTableColumns;
class QAction;
class QCheckBox;
class QLineEdit;
class QMenu;

// Chooses which columns of a clip table are shown, and saves and loads named field sets, which any table
// can load by column name.
class BrowserTableColumnsDialog : public TovaDialog
{
    Q_OBJECT
public:
    BrowserTableColumnsDialog(boost::shared_ptr<BrowserTableColumns> const& columns, QWidget* parent = nullptr);

    // "FieldSets.ini" under the application settings; its folder is made on each call.
    static QString fieldSetsPath();
    // Enables exactly the named columns (exact names); when none is named, all, so a table never ends empty.
    static void enableColumnsByName(QList<boost::shared_ptr<BrowserTableColumn>> const& columns,
                                    QStringList const& names);

    QSize sizeHint() const override;
    void accept() override;
    void checkAll(bool checked);
    void showManageFieldsDialog();

    QList<QCheckBox*> checkBoxes() const { return m_boxes; }
    QLineEdit* searchField() const { return m_search; }
    QMenu* loadMenu() const { return m_loadMenu; }

public slots:
    void onSearchTextChanged(QString const& text);
    void checkAll() { checkAll(true); }
    void checkNone() { checkAll(false); }
    void onItemToggled(bool checked);
    void onAboutToShowLoadMenu();
    void onLoadMenuActionSelected(QAction* action);
    void onSaveClicked();

signals:
    void internalEnableOkButton(bool enabled);

private:
    boost::shared_ptr<BrowserTableColumns> m_columns;
    QList<QCheckBox*> m_boxes;
    QMenu* m_loadMenu;
    QAction* m_manageAction;
    QWidget* m_holder;
    QLineEdit* m_search;
};

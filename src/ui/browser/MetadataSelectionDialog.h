#pragma once

#include "ui/browser/MetadataRow.h"
#include "ui/widgets/TovaDialog.h"

#include <QFrame>
#include <QList>

class QCheckBox;

// One check box of the row check list, named after the row's label.
class SelectionRow : public QFrame
{
    Q_OBJECT
public:
    SelectionRow(MetadataRow const& row, QWidget* dialog);
    void setChecked(bool checked);
    QCheckBox* checkBox() const { return m_check; }

signals:
    void checkboxChanged(int index, bool checked);

public slots:
    void onCheckboxChanged(bool checked);

private:
    int m_index;
    QCheckBox* m_check;
};

// A check list over metadata rows; after it closes, getRows gives the rows with the boxes' states.
class MetadataSelectionDialog : public TovaDialog
{
    Q_OBJECT
public:
    explicit MetadataSelectionDialog(QList<MetadataRow> const& rows, QWidget* parent = nullptr);
    QList<MetadataRow> getRows() const { return m_rows; }
    QList<SelectionRow*> selectionRows() const { return m_selectionRows; }

public slots:
    void onVisibilityChanged(int index, bool visible);
    void onCheckAllClicked();
    void onUncheckAllClicked();

private:
    QList<MetadataRow> m_rows;
    QList<SelectionRow*> m_selectionRows;
};

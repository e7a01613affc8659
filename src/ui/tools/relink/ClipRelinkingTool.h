#pragma once

#include "interchange/EditEntry.h"
#include "project/RelinkItem.h"
#include "ui/widgets/TovaDialog.h"

class ClipRelinkingModel;
class QLabel;
class QTableView;

// The "Clip Relinker" dialog: a row per missing reference; OK writes the new paths, Cancel nothing.
class ClipRelinkingTool : public TovaDialog
{
    Q_OBJECT
public:
    explicit ClipRelinkingTool(QWidget* parent = nullptr);
    ~ClipRelinkingTool() override;

    ClipRelinkingModel* model() const { return m_model; }
    QTableView* table() const { return m_table; }
    QString lastChosenFile() const { return m_lastFile; }
    // The references the last load's OK gave a new path: none after Cancel.
    int writtenReferences() const { return m_written; }

public slots:
    void onProjectLoadFileMap(ZarnProject::RelinkItemList const& items);
    void onImportLoadEditEntries(import::EditEntryList* entries);
    void onTableDoubleClick(QModelIndex const& index);
    void onSearchClicked();
    void accept() override;

private:
    void showResultNotes();

    ClipRelinkingModel* m_model;
    QTableView* m_table;
    QLabel* m_help;
    QString m_lastFile;
    int m_written = 0;
};

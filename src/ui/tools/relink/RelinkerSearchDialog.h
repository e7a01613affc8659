#pragma once

#include "ui/widgets/TovaDialog.h"

#include <QStringList>

class QListView;
class QStringListModel;
class ZarnTovaPreferences;

// "Search for Clips": the folders the relinker searches, kept with the import preferences' raw-clip
// folders under one settings key.
class RelinkerSearchDialog : public TovaDialog
{
    Q_OBJECT
public:
    explicit RelinkerSearchDialog(QWidget* parent = nullptr);

    // The preferences whose import folders the dialog edits, the program's one list, which the next
    // import searches; without them (or once they are gone) the settings file's list.
    static void useImportPreferences(ZarnTovaPreferences* preferences);

    QStringList getSearchDirectories() const;
    void accept() override;
    void loadSettings();
    void saveSettings();

    QListView* listView() const { return m_view; }
    QStringListModel* listModel() const { return m_model; }

public slots:
    void onAddDir();
    void onRemoveDir();

private:
    QStringListModel* m_model;
    QListView* m_view;
};

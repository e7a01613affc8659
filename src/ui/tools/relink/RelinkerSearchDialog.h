#pragma once

#include "ui/widgets/TovaDialog.h"

#include <QStringList>

class QListView;
class QStringListModel;

// "Search for Clips": the folders the relinker searches, kept with the import preferences' raw-clip
// folders under one settings key.
class RelinkerSearchDialog : public TovaDialog
{
    Q_OBJECT
public:
    explicit RelinkerSearchDialog(QWidget* parent = nullptr);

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

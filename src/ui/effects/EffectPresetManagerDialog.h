#pragma once

#include "ui/widgets/TovaDialog.h"

#include <QString>

#include <boost/shared_ptr.hpp>

class EffectPresetDb;
class QListView;
class QStandardItemModel;

// "Manage Presets": renames and deletes the user presets of one effect kind, straight in their store.
class EffectPresetManagerDialog : public TovaDialog
{
    Q_OBJECT
public:
    explicit EffectPresetManagerDialog(QWidget* parent = nullptr);

    using TovaDialog::exec;
    // Lists the store's presets of the class id and runs the dialog; without any it is not shown.
    int exec(boost::shared_ptr<EffectPresetDb> const& store, QString const& classId);
    void addPreset(QString const& name, int rowId);

    int presetCount() const;
    QListView* listView() const { return m_list; }

public slots:
    void deleteSelected();
    void renameSelected();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    // The list takes Backspace for its key search; the delete keys reach the dialog through this.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static bool isDeleteKey(int key);

    QStandardItemModel* m_model;
    QListView* m_list;
    bool m_menuOpen = false;
    boost::shared_ptr<EffectPresetDb> m_store;
};

#pragma once

#include "ui/presets/PresetTreeView.h"

#include <vector>

// The export presets' view: several items can be selected and deleted at once.
class PresetTreeViewExport : public PresetTreeView
{
    Q_OBJECT
public:
    explicit PresetTreeViewExport(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;

public slots:
    void toggleColumn() override;
    void showHeaderContextMenu() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void fitColumns();

    std::vector<QMetaObject::Connection> m_fitConnections;
};

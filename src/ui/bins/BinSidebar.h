#pragma once

#include <QWidget>

class BinSparseTreeView;

// Hosts the bins-only tree in the media browser's side area.
class BinSidebar : public QWidget
{
    Q_OBJECT
public:
    explicit BinSidebar(BinSparseTreeView* tree, QWidget* parent = nullptr);
};

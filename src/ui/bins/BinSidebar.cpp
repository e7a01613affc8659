/*
 * Lays the tree out 5 pixels below the top and makes it the sidebar's child.
 */
#include "ui/bins/BinSidebar.h"

#include "ui/bins/BinSparseTreeView.h"

#include <QVBoxLayout>

BinSidebar::BinSidebar(BinSparseTreeView* tree, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 5, 0, 0);
    layout->addWidget(tree);
}

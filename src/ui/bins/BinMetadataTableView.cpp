#include "ui/bins/BinMetadataTableView.h"

#include <QHeaderView>

BinMetadataTableView::BinMetadataTableView(QWidget* parent) : QTableView(parent)
{
    setShowGrid(false);
    setCornerButtonEnabled(false);
    setAlternatingRowColors(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setAutoFillBackground(true);
    setFrameShape(QFrame::NoFrame);
    setFrameShadow(QFrame::Plain);
    setLineWidth(0);
    setMidLineWidth(0);
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->hide();
}

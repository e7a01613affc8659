#pragma once

#include <QTableView>

// The frameless, gridless two-column table of the bin metadata window.
class BinMetadataTableView : public QTableView
{
    Q_OBJECT
public:
    explicit BinMetadataTableView(QWidget* parent = nullptr);
};

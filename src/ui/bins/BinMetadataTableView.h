#pragma once

#include <QTableView>

// The frameless, gridless two-column table of the bin metadata window. A value cut to the column's width
// shows its whole text as a tool tip.
class BinMetadataTableView : public QTableView
{
    Q_OBJECT
public:
    explicit BinMetadataTableView(QWidget* parent = nullptr);

protected:
    bool viewportEvent(QEvent* event) override;
};

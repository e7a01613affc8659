#pragma once

#include <QList>
#include <QObject>

class QGridLayout;
class QWidget;

// Folds chosen rows of a grid away and shrinks or grows the widget that holds it by their height. A
// widget carrying the property "GridShowableMask" is shown again only under a matching show mask.
class GridLayoutRowCollapser : public QObject
{
    Q_OBJECT
public:
    GridLayoutRowCollapser(QGridLayout* grid, QWidget* host, QObject* parent = nullptr,
                           unsigned int showMask = 0);

    void trackRow(int row);
    // The host height that collapse() would set; with true it also measures the rows.
    int getHeight(bool collapsed);
    void setEnabled(bool enabled);

signals:
    void hiddenChanged(bool hidden);

public slots:
    void collapse(bool collapsed);

private:
    int measureRows() const;
    void setRowsVisible(bool visible);

    QList<int> m_rows;
    QWidget* m_host;
    QGridLayout* m_grid;
    int m_removedHeight = 0;
    bool m_collapsed = false;
    bool m_firstCall = true;
    unsigned int m_showMask;
};

#include "ui/widgets/GridLayoutRowCollapser.h"

#include <QGridLayout>
#include <QVariant>
#include <QWidget>

GridLayoutRowCollapser::GridLayoutRowCollapser(QGridLayout* grid, QWidget* host, QObject* parent,
                                               unsigned int showMask)
    : QObject(parent), m_host(host), m_grid(grid), m_showMask(showMask)
{
}

void GridLayoutRowCollapser::trackRow(int row)
{
    m_rows.append(row);
}

void GridLayoutRowCollapser::setEnabled(bool enabled)
{
    m_grid->setEnabled(enabled);
}

int GridLayoutRowCollapser::measureRows() const
{
    int total = 0;
    for (int row : m_rows) {
        int tallest = 0;
        for (int column = 0; column < m_grid->columnCount(); ++column) {
            tallest = qMax(tallest, m_grid->cellRect(row, column).height());
        }
        total += tallest;
    }
    return total;
}

int GridLayoutRowCollapser::getHeight(bool collapsed)
{
    if (collapsed) {
        m_removedHeight = measureRows();
        return m_host->height() - m_removedHeight;
    }
    return m_host->height() + m_removedHeight;
}

void GridLayoutRowCollapser::setRowsVisible(bool visible)
{
    for (int row : m_rows) {
        for (int column = 0; column < m_grid->columnCount(); ++column) {
            QLayoutItem* item = m_grid->itemAtPosition(row, column);
            QWidget* widget = item ? item->widget() : nullptr;
            if (!widget) {
                continue;
            }
            if (!visible) {
                widget->hide();
                continue;
            }
            QVariant const mask = widget->property("GridShowableMask");
            if (!mask.isValid() || (mask.toUInt() & m_showMask) != 0) {
                widget->show();
            }
        }
    }
}

void GridLayoutRowCollapser::collapse(bool collapsed)
{
    if (!m_firstCall && collapsed == m_collapsed) {
        return;
    }
    int const height = getHeight(collapsed);
    setRowsVisible(!collapsed);
    emit hiddenChanged(collapsed);
    m_host->resize(m_host->width(), height);
    m_firstCall = false;
    m_collapsed = collapsed;
}

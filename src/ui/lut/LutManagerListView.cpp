/*
 * Shows one LUT list whose height hint follows its row count, and reports changes of the current
 * row together with the list's id, so that one receiver can serve several lists.
 */
#include "ui/lut/LutManagerListView.h"

#include <QAbstractItemModel>
#include <QItemSelectionModel>

#include <algorithm>

namespace {
constexpr int MaxVisibleRows = 10;
constexpr int LeastHeight = 10;
} // namespace

LutManagerListView::LutManagerListView(int id, QWidget* parent) : QListView(parent), m_id(id) {}

void LutManagerListView::setModel(QAbstractItemModel* model)
{
    // The base call must come first: it creates the selection model connected below.
    QListView::setModel(model);
    m_model = model;
    if (QItemSelectionModel* selection = selectionModel()) {
        connect(selection, &QItemSelectionModel::currentChanged, this,
                [this](QModelIndex const& current, QModelIndex const& previous) {
                    emit currentLutChanged(m_id, current, previous);
                });
    }
}

int LutManagerListView::index() const
{
    QItemSelectionModel* selection = selectionModel();
    if (!selection) {
        return -1;
    }
    QModelIndexList const selected = selection->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

void LutManagerListView::collapse(bool collapsed)
{
    m_collapsed = collapsed;
    setVisible(!collapsed);
    // Makes the parent layout ask again for the size hint, which is zero high when collapsed.
    updateGeometry();
}

QSize LutManagerListView::sizeHint() const
{
    int const width = QAbstractScrollArea::sizeHint().width();
    if (m_collapsed) {
        return {width, 0};
    }
    int const rows = m_model ? std::min(m_model->rowCount(), MaxVisibleRows) : 0;
    int const rowHeight = rows > 0 ? sizeHintForRow(0) + 1 : 0;
    // With 18-pixel rows, 3 rows give 3 * 19 = 57 and 25 rows stop at 10 * 19 = 190. An empty list
    // gets LeastHeight.
    return {width, std::max(LeastHeight, rows * rowHeight)};
}

QSize LutManagerListView::minimumSizeHint() const
{
    return {QAbstractScrollArea::minimumSizeHint().width(), 20};
}

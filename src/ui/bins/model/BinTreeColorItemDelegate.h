#pragma once

#include <QStyledItemDelegate>

// Paints a selected cell in its item's label colour under a see-through selection highlight.
class BinTreeColorItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit BinTreeColorItemDelegate(QWidget* parent = nullptr);

    void paint(QPainter* painter, QStyleOptionViewItem const& option, QModelIndex const& index) const override;
};

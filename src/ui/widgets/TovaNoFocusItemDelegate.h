#pragma once

#include <QStyledItemDelegate>

// Draws items as the style does, without the focus rectangle.
class TovaNoFocusItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit TovaNoFocusItemDelegate(QObject* parent = nullptr);
    void paint(QPainter* painter, QStyleOptionViewItem const& option, QModelIndex const& index) const override;
};

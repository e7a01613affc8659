#pragma once

#include <QStyledItemDelegate>

#include <functional>

// Paints a selected cell in its item's label colour under a see-through selection highlight. A cell that
// `waitsForClip` is measured empty: sizing a row never loads a clip.
class BinTreeColorItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit BinTreeColorItemDelegate(QWidget* parent = nullptr,
                                      std::function<bool(QModelIndex const&)> waitsForClip = {});

    void paint(QPainter* painter, QStyleOptionViewItem const& option, QModelIndex const& index) const override;
    QSize sizeHint(QStyleOptionViewItem const& option, QModelIndex const& index) const override;

private:
    std::function<bool(QModelIndex const&)> m_waitsForClip;
};

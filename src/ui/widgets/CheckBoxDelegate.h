#pragma once

#include <QStyledItemDelegate>

// Draws a boolean cell as a centred check box and turns a click on the box, or Space or Select, into a
// signal with the row and the value it should get. The owner of the table decides what that means: the
// delegate never writes the model.
class CheckBoxDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit CheckBoxDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, QStyleOptionViewItem const& option,
               QModelIndex const& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, QStyleOptionViewItem const& option,
                     QModelIndex const& index) override;

    static QRect CheckBoxRect(QRect const& cell);

signals:
    void CheckboxCheckedSig(int row, bool checked);
};

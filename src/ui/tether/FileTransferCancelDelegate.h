#pragma once
// Draws a cancel button in the Action column of the transfers list and turns a press and release on the
// same row's button into a click.
#include <QStyledItemDelegate>

class FileTransferCancelDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit FileTransferCancelDelegate(QObject* parent);

    static constexpr int ActionColumn = 4;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

signals:
    void cancelButtonClicked(int row);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    QRect buttonRect(const QRect& cell) const;

    int m_buttonSize = 15;
    int m_pressedRow = -1;
};

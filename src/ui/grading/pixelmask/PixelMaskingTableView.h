#pragma once

#include <QTableView>

class CheckBoxDelegate;

// The list of masks: the Enabled column is a check box whose toggles leave as pixelMaskChecked.
class PixelMaskingTableView : public QTableView
{
    Q_OBJECT
public:
    explicit PixelMaskingTableView(QWidget* parent = nullptr);
    ~PixelMaskingTableView() override;

    void setModel(QAbstractItemModel* model) override;

signals:
    void pixelMaskChecked(int rowNum, bool isChecked);

private:
    CheckBoxDelegate* m_checkBoxDelegate; // owned here, without a QObject parent
};

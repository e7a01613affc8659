/*
 * Lists the masks with whole-row selection and hands column 1 to a check box delegate, whose
 * toggles leave as pixelMaskChecked.
 */
#include "ui/grading/pixelmask/PixelMaskingTableView.h"

#include "ui/widgets/CheckBoxDelegate.h"

#include <QHeaderView>

PixelMaskingTableView::PixelMaskingTableView(QWidget* parent)
    : QTableView(parent), m_checkBoxDelegate(new CheckBoxDelegate())
{
    setItemDelegateForColumn(1, m_checkBoxDelegate);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setShowGrid(false);
    setCornerButtonEnabled(false);
    setAlternatingRowColors(true);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setFrameShape(QFrame::NoFrame);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    verticalHeader()->hide();
    connect(m_checkBoxDelegate, &CheckBoxDelegate::CheckboxCheckedSig, this,
            &PixelMaskingTableView::pixelMaskChecked);
}

PixelMaskingTableView::~PixelMaskingTableView()
{
    // QTableView does not own its delegates, so this one is detached first; the view would
    // otherwise keep a pointer to a deleted object.
    setItemDelegateForColumn(1, nullptr);
    delete m_checkBoxDelegate;
}

void PixelMaskingTableView::setModel(QAbstractItemModel* model)
{
    QTableView::setModel(model);
    if (!model)
        return;
    // Set after the base call, since the header has sections to size only once there is a model.
    int const widths[] = {35, 70, 70, 70};
    for (int column = 0; column < 4; ++column)
        setColumnWidth(column, widths[column]);
}

#include "ui/browser/MetadataSelectionDialog.h"

#include "ui/widgets/TovaPushButton.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

SelectionRow::SelectionRow(MetadataRow const& row, QWidget* dialog)
    : QFrame(dialog), m_index(row.index),
      m_check(new QCheckBox(row.label ? row.label->text() : QString(), this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_check);
    layout->addStretch();
    m_check->setChecked(row.visible);
    connect(m_check, &QCheckBox::toggled, this, &SelectionRow::onCheckboxChanged);
}

void SelectionRow::setChecked(bool checked)
{
    m_check->setChecked(checked);
}

void SelectionRow::onCheckboxChanged(bool checked)
{
    emit checkboxChanged(m_index, checked);
}

MetadataSelectionDialog::MetadataSelectionDialog(QList<MetadataRow> const& rows, QWidget* parent)
    : TovaDialog(parent), m_rows(rows)
{
    auto* frame = new QFrame;
    auto* list = new QVBoxLayout(frame);
    for (MetadataRow const& row : m_rows) {
        auto* selection = new SelectionRow(row, frame);
        connect(selection, &SelectionRow::checkboxChanged, this,
                &MetadataSelectionDialog::onVisibilityChanged);
        list->addWidget(selection);
        m_selectionRows.append(selection);
    }
    auto* scroll = new QScrollArea(this);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->setWidget(frame);

    TovaPushButton* checkAll = TovaWidgetFactory::newPushButton(tr("Check All"), this);
    TovaPushButton* uncheckAll = TovaWidgetFactory::newPushButton(tr("Uncheck All"), this);
    for (TovaPushButton* button : {checkAll, uncheckAll})
        button->setMinimumSize(90, 28);
    connect(checkAll, &QAbstractButton::clicked, this, &MetadataSelectionDialog::onCheckAllClicked);
    connect(uncheckAll, &QAbstractButton::clicked, this, &MetadataSelectionDialog::onUncheckAllClicked);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(checkAll);
    buttons->addWidget(uncheckAll);
    buttons->addSpacing(10);
    buttons->addWidget(TovaWidgetFactory::newOkCancelConnectedButtonBox(this));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(scroll);
    layout->addLayout(buttons);
}

void MetadataSelectionDialog::onVisibilityChanged(int index, bool visible)
{
    if (index >= 0 && index < m_rows.size())
        m_rows[index].visible = visible;
}

void MetadataSelectionDialog::onCheckAllClicked()
{
    for (SelectionRow* row : m_selectionRows)
        row->setChecked(true);
}

void MetadataSelectionDialog::onUncheckAllClicked()
{
    for (SelectionRow* row : m_selectionRows)
        row->setChecked(false);
}

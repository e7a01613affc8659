/*
 * Shows a list of names with the first row preselected, and hands back the text of whichever row
 * is current when asked.
 */
#include "ui/interchange/ImportProjectSelectionDialog.h"

#include "ui/widgets/TovaWidgetFactory.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QVBoxLayout>

ImportProjectSelectionDialog::ImportProjectSelectionDialog(QStringList const& names) : TovaDialog(nullptr)
{
    setWindowTitle(tr("Select Project to Import"));
    m_list = new QListWidget(this);
    m_list->addItems(names);
    if (m_list->count() > 0)
        m_list->setCurrentRow(0);
    QDialogButtonBox* buttons = TovaWidgetFactory::newOkCancelConnectedButtonBox(this, this);
    m_ok = TovaWidgetFactory::getOkButton(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addWidget(buttons);
    setFixedSize();
}

QString ImportProjectSelectionDialog::getSelectedProject() const
{
    // An empty list has no current item, so the null case must yield an empty string rather than
    // be dereferenced.
    QListWidgetItem const* item = m_list->currentItem();
    return item ? item->text() : QString();
}

/*
 * Stacks the base dialog's search field, list and button box under the caller's text; the base
 * does the listing and the choosing.
 */
#include "ui/bins/model/ChooseBrowserMetadataFieldDialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QVBoxLayout>

ChooseBrowserMetadataFieldDialog::ChooseBrowserMetadataFieldDialog(
    QList<boost::shared_ptr<BrowserTableColumn>> const& columns, QString const& text, QWidget* parent)
    : BinColumnListDialog(columns, false, 0, parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(new QLabel(text, this));
    layout->addSpacing(5);
    layout->addWidget(searchField());
    layout->addWidget(listView());
    layout->addWidget(buttonBox());
    // Focus goes to the search field, so typing narrows the list at once.
    searchField()->setFocus();
}

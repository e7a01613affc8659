/*
 * Shows the provider's token names in a modal pick list; the caller runs exec and, once accepted,
 * asks for the selected name.
 */
#include "ui/export/settings/MetadataList.h"

#include "ui/widgets/TovaWidgetFactory.h"

#include <QDialogButtonBox>
#include <QListView>
#include <QStringListModel>
#include <QVBoxLayout>

MetadataList::MetadataList(MetadataProviderPtr provider, QWidget* parent)
    : TovaDialog(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_provider(std::move(provider))
{
    setWindowTitle(tr("Metadata List"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 5, 10, 10);

    m_view = new QListView(this);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setDragDropMode(QAbstractItemView::NoDragDrop);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Names come without delimiters, so the picked text can go straight to getTokenNumber. The
    // first one is dropped by position, which relies on the provider listing "(none)" first. A
    // null provider gives an empty list.
    QStringList names = m_provider ? m_provider->getAllTokenStrings(false) : QStringList();
    if (!names.isEmpty())
        names.removeFirst(); // "(none)" inserts nothing
    // setModel does not take ownership, so the view is made the model's parent.
    m_view->setModel(new QStringListModel(names, m_view));
    layout->addWidget(m_view);
    layout->addWidget(TovaWidgetFactory::newOkCancelConnectedButtonBox(this, this));
    setFixedSize();
}

QString MetadataList::getSelectedMetadataToken() const
{
    QModelIndex const current = m_view->currentIndex();
    return current.isValid() ? current.data(Qt::DisplayRole).toString() : QString();
}

#include "ui/bins/OLPFDialog.h"

#include "ui/widgets/TovaWidgetFactory.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

OLPFDialog::OLPFDialog(QMap<int, QByteArray> const& targets, QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags), m_targets(new QComboBox)
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Target OLPF:")));
    for (auto it = targets.cbegin(); it != targets.cend(); ++it)
        m_targets->addItem(QString::fromUtf8(it.value()), it.key());
    layout->addWidget(m_targets);
    layout->addWidget(TovaWidgetFactory::newOkCancelConnectedButtonBox(this));
}

int OLPFDialog::getSelectedOLPF() const
{
    return m_targets->currentData(Qt::UserRole).toInt();
}

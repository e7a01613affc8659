/*
 * Offers filter targets by name and yields the chosen code. askForFixJob runs the whole sequence:
 * check the clips, collect the targets they support, ask, and build the export job; a failed check
 * or a cancelled dialog ends it with an empty pointer.
 */
#include "ui/bins/OLPFDialog.h"

#include "export/jobs/OLPFFixer.h"
#include "ui/widgets/TovaErrorDialog.h"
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
    // The map iterates by ascending code, which sets the order of the list; the code travels as
    // item data.
    for (auto it = targets.cbegin(); it != targets.cend(); ++it)
        m_targets->addItem(QString::fromUtf8(it.value()), it.key());
    layout->addWidget(m_targets);
    layout->addWidget(TovaWidgetFactory::newOkCancelConnectedButtonBox(this));
}

int OLPFDialog::getSelectedOLPF() const
{
    // Without entries currentData is an invalid variant, which converts to 0.
    return m_targets->currentData(Qt::UserRole).toInt();
}

QString OLPFDialog::checkFailureText(int check)
{
    switch (check) {
    case OLPFFixer::EmptyList:
        return QStringLiteral("No Clips Selected");
    case OLPFFixer::NotRaw:
        return QStringLiteral("OLPF Fixing is only available for K7Q Clips");
    case OLPFFixer::NoTargets:
        return QStringLiteral("OLPF Fixing is not supported by one or more selected clips");
    case OLPFFixer::TargetCountDiffers:
        return QStringLiteral("Selected clips do not have matching OLPF targets.");
    default:
        return QStringLiteral("Unknown error fixing OLPF");
    }
}

boost::shared_ptr<ExportJobDescription> OLPFDialog::askForFixJob(QList<boost::shared_ptr<TOVA::Clip>> clips,
                                                                 QWidget* parent)
{
    // The check comes first, so the dialog opens only for a list reported as fixable.
    int const check = OLPFFixer::verifyClipList(clips);
    if (check != OLPFFixer::Fixable) {
        TovaErrorDialog errors(parent);
        errors.showMessage(checkFailureText(check));
        return {};
    }
    QMap<int, QByteArray> targets;
    // A code that occurs twice keeps its last name.
    for (auto const& [code, name] : OLPFFixer::getSupportedOlpfTargets(clips))
        targets.insert(code, QByteArray::fromStdString(name));
    OLPFDialog dialog(targets, parent);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return OLPFFixer::generateExportJob(clips, dialog.getSelectedOLPF());
}

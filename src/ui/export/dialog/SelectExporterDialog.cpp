#include "ui/export/dialog/SelectExporterDialog.h"

#include "ui/widgets/TovaWidgetFactory.h"

#include <QLineEdit>
#include <QVBoxLayout>

SelectExporterDialog::SelectExporterDialog(boost::shared_ptr<PluginManager> const& plugins, bool,
                                           QWidget* parent)
    : TovaDialog(parent), m_plugins(plugins), m_name(new QLineEdit(this))
{
    m_name->setObjectName(QStringLiteral("presetName"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_name);
    layout->addWidget(TovaWidgetFactory::newOkCancelConnectedButtonBox(this, this));
}

void SelectExporterDialog::setPreset(ExportPresetPtr const& preset, bool copyMode)
{
    m_preset = preset;
    QString const name = preset ? preset->name : QString();
    m_name->setText(copyMode ? name + QStringLiteral(" Copy") : name);
}

void SelectExporterDialog::getPreset(ExportPreset& preset) const
{
    if (m_preset && m_preset.get() != &preset)
        preset = *m_preset;
    if (!m_name->text().isEmpty())
        preset.name = m_name->text();
}

#include "ui/export/stills/StillsExporterWidget.h"

#include "core/TovaSettings.h"
#include "ui/export/panel/ExportToolWidget.h"

StillsExporterWidget::StillsExporterWidget(QWidget* parent) : QWidget(parent) {}

void StillsExporterWidget::connectTo(ExportToolWidget* tool)
{
    if (!tool)
        return;
    connect(this, &StillsExporterWidget::onStillsExport, tool, &ExportToolWidget::onStillsExport);
    connect(this, &StillsExporterWidget::saveStillsExportPresetToFile, tool,
            &ExportToolWidget::saveStillsExportPresetToFile);
    connect(this, &StillsExporterWidget::loadStillsExportPreset, tool,
            &ExportToolWidget::getStillsExportPresetFromFile);
    connect(this, &StillsExporterWidget::deleteStillsExportPreset, tool,
            &ExportToolWidget::deleteStillsExportPresetFromFile);
    connect(tool, &ExportToolWidget::returnStillsExportPresetFromFile, this,
            &StillsExporterWidget::setPresetFields);
    connect(tool, &ExportToolWidget::updateStillsExportPresetList, this, &StillsExporterWidget::setPresetList);
}

void StillsExporterWidget::setPresetFields(ExportPresetPtr preset)
{
    if (preset)
        m_preset = preset;
}

void StillsExporterWidget::setPresetList(QStringList const& names)
{
    m_names = names;
}

void StillsExporterWidget::loadInitialPreset()
{
    TovaSettings settings;
    settings.beginGroup(QStringLiteral("export_tool"));
    QString const name = settings.value(QStringLiteral("stills_preset/preset_name")).toString();
    settings.endGroup();
    if (m_names.count(name) == 1)
        emit loadStillsExportPreset(name);
}

void StillsExporterWidget::toggleShowAdvancedControls(bool show)
{
    m_advanced = show;
}

void StillsExporterWidget::savePresetNameSettings()
{
    if (!m_preset)
        return;
    TovaSettings settings;
    settings.beginGroup(QStringLiteral("export_tool"));
    settings.setValue(QStringLiteral("stills_preset/preset_name"), m_preset->name);
    settings.endGroup();
}

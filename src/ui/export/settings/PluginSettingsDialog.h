#pragma once

#include "ui/widgets/TovaDialog.h"

#include <memory>

class PluginManager;
class QMLWidget;

namespace ZARN {
class IExportProcessor;
} // namespace ZARN

// The settings of a plug-in output: the plug-in's own QML view, whose values become the format's exporter
// data. It holds one export processor of the plug-in while it lives.
class PluginSettingsDialog : public TovaDialog
{
    Q_OBJECT
public:
    // Sets failed when the plug-in gives no processor (not loaded, or being installed or removed).
    PluginSettingsDialog(bool& failed, std::shared_ptr<PluginManager> manager, QString const& displayName,
                         QString const& pluginId, QWidget* parent = nullptr);
    ~PluginSettingsDialog() override;

    void setExporterData(QString const& text);
    QString getExporterData() const { return m_exporterData; }

    QString pluginId() const { return m_pluginId; }
    bool hasSettingsView() const { return m_hasSettingsView; }
    QMLWidget* settingsView() const { return m_view; }

public slots:
    void accept() override;

private:
    std::shared_ptr<PluginManager> m_manager;
    QMLWidget* m_view = nullptr;
    ZARN::IExportProcessor* m_processor = nullptr;
    QString m_exporterData;
    QString m_pluginId;
    bool m_hasSettingsView = true;
};

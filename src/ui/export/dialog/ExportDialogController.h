#pragma once

#include <QMap>
#include <QObject>

#include <boost/shared_ptr.hpp>

class ExportPresetController;
class PluginManager;
class QAction;
class TovaExportSource;

// Opens the export dialog from the main window's export action; on acceptance saves the edited preset into
// its file and exports it to the chosen source.
class ExportDialogController : public QObject
{
    Q_OBJECT
public:
    ExportDialogController(boost::shared_ptr<PluginManager> const& plugins, QObject* parent = nullptr);

    void connectTo(QAction* exportAction, ExportPresetController* controller);
    // Replaces an earlier registration for the target.
    void addExportSource(TovaExportSource* source, int target) { m_sources.insert(target, source); }
    QMap<int, TovaExportSource*> sources() const { return m_sources; }

public slots:
    void showExportDialog();

private:
    ExportPresetController* m_controller = nullptr;
    QMap<int, TovaExportSource*> m_sources;
    boost::shared_ptr<PluginManager> m_plugins;
};

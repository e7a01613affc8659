#pragma once

#include <QMap>
#include <QObject>

#include <boost/shared_ptr.hpp>

class PluginManager;
class TovaExportSource;

// Opens the export dialog from the main window's export action; for now it keeps the sources that the
// dialog counts, by export target.
class ExportDialogController : public QObject
{
    Q_OBJECT
public:
    ExportDialogController(boost::shared_ptr<PluginManager> const& plugins, QObject* parent = nullptr);

    // Replaces an earlier registration for the target.
    void addExportSource(TovaExportSource* source, int target) { m_sources.insert(target, source); }
    QMap<int, TovaExportSource*> sources() const { return m_sources; }

private:
    boost::shared_ptr<PluginManager> m_plugins;
    QMap<int, TovaExportSource*> m_sources;
};

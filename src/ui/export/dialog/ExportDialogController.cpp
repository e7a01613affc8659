#include "ui/export/dialog/ExportDialogController.h"

ExportDialogController::ExportDialogController(boost::shared_ptr<PluginManager> const& plugins, QObject* parent)
    : QObject(parent), m_plugins(plugins)
{
}

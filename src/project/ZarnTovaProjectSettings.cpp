#include "project/ZarnTovaProjectSettings.h"

#include <QSettings>

namespace {
// The project settings name their own group; it is not among the shared preference keys.
QString const projectIoGroupName = QStringLiteral("project_io");
QString const recentProjectsKey = QStringLiteral("recent_projects");
} // namespace

ZarnTovaProjectSettings::ZarnTovaProjectSettings() = default;

void ZarnTovaProjectSettings::loadSettings(QSettings& settings)
{
    settings.beginGroup(projectIoGroupName);
    recentProjects = settings.value(recentProjectsKey).toStringList();
    settings.endGroup();
}

void ZarnTovaProjectSettings::saveSettings(QSettings& settings)
{
    settings.beginGroup(projectIoGroupName);
    settings.setValue(recentProjectsKey, recentProjects);
    settings.endGroup();
}

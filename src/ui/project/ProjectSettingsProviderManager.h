#pragma once

#include "project/ProjectSettingsProvider.h"

#include <QList>

class ZarnTovaProject;

namespace ZarnProject {

// The registered settings providers, called in the order they were added before every save and after
// every load.
class ProjectSettingsProviderManager
{
public:
    ProjectSettingsProviderManager();

    void addProvider(ProjectSettingsProviderPtr const& provider);
    // Creates the root's settings record when it has none, then lets every provider write into it.
    void onAboutToSave(boost::shared_ptr<ZarnTovaProject> const& project);
    // Lets every provider restore itself from the root's settings record, when there is one.
    void onLoaded(boost::shared_ptr<ZarnTovaProject> const& project);

private:
    QList<ProjectSettingsProviderPtr> m_providers;
};

} // namespace ZarnProject

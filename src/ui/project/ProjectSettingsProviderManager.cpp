/*
 * Runs the registered settings providers over the settings record held by the project's root bin.
 * onAboutToSave collects their state into the record and onLoaded hands the record back to them. A
 * project without a model or a root is passed over in both directions.
 */
#include "ui/project/ProjectSettingsProviderManager.h"

#include "clip/kinds/BinClip.h"
#include "project/ProjectSettings.h"
#include "ui/project/ZarnTovaProject.h"
#include "ui/bins/model/BinTreeModel.h"

namespace ZarnProject {

ProjectSettingsProviderManager::ProjectSettingsProviderManager() = default;

void ProjectSettingsProviderManager::addProvider(ProjectSettingsProviderPtr const& provider)
{
    if (provider)
        m_providers.append(provider);
}

void ProjectSettingsProviderManager::onAboutToSave(boost::shared_ptr<ZarnTovaProject> const& project)
{
    BinTreeModel* model = project ? project->getModel() : nullptr;
    auto const root = model ? model->getRoot() : boost::shared_ptr<TOVA::BinClip>();
    if (!root)
        return;
    ProjectSettingsPtr settings = root->getProjectSettings();
    if (!settings) {
        // The new record is attached to the root before the providers fill it, so what they write
        // goes with the project.
        settings.reset(new ProjectSettings);
        root->setProjectSettings(settings);
    }
    // The loop runs over a copy of the list, so a provider that registers another one while it is
    // called cannot invalidate the iteration; the new one takes part from the next call.
    QList<ProjectSettingsProviderPtr> const providers = m_providers;
    for (ProjectSettingsProviderPtr const& provider : providers)
        provider->updateSettings(*settings);
}

void ProjectSettingsProviderManager::onLoaded(boost::shared_ptr<ZarnTovaProject> const& project)
{
    BinTreeModel* model = project ? project->getModel() : nullptr;
    auto const root = model ? model->getRoot() : boost::shared_ptr<TOVA::BinClip>();
    if (!root)
        return;
    ProjectSettingsPtr const settings = root->getProjectSettings();
    if (!settings)
        return;
    QList<ProjectSettingsProviderPtr> const providers = m_providers;
    for (ProjectSettingsProviderPtr const& provider : providers)
        provider->updateFromSettings(*settings, project);
}

} // namespace ZarnProject

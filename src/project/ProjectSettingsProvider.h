#pragma once

#include <boost/shared_ptr.hpp>

class ZarnTovaProject;

namespace ZarnProject {

class ProjectSettings;

// A part of the application that keeps its own state in the project's settings record: written before a
// save, restored after a load.
class ProjectSettingsProvider
{
public:
    virtual ~ProjectSettingsProvider() = default;
    virtual void updateSettings(ProjectSettings& settings) = 0;
    virtual void updateFromSettings(ProjectSettings const& settings,
                                    boost::shared_ptr<ZarnTovaProject> const& project) = 0;
};

typedef boost::shared_ptr<ProjectSettingsProvider> ProjectSettingsProviderPtr;

} // namespace ZarnProject

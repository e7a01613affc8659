#pragma once

#include <boost/shared_ptr.hpp>

class QSettings;

// Whether projects are autosaved and how many minutes apart.
class ProjectAutoSaveSettings
{
public:
    static constexpr int DefaultSaveInterval = 30;

    ProjectAutoSaveSettings();

    void loadSettings(QSettings& settings);
    void saveSettings(QSettings& settings);

    bool enabled = false;
    int saveInterval = DefaultSaveInterval;
};

typedef boost::shared_ptr<ProjectAutoSaveSettings> ProjectAutoSaveSettingsPtr;

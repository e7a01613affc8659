#pragma once

#include <QStringList>

#include <boost/shared_ptr.hpp>

class QSettings;

// The recently used project files, newest first, kept in the preferences store.
class ZarnTovaProjectSettings
{
public:
    ZarnTovaProjectSettings();

    void loadSettings(QSettings& settings);
    void saveSettings(QSettings& settings);

    QStringList recentProjects;
};

typedef boost::shared_ptr<ZarnTovaProjectSettings> ZarnTovaProjectSettingsPtr;

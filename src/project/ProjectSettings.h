#pragma once

#include "project/KeyStore.h"

#include <QString>
#include <QStringList>

#include <boost/shared_ptr.hpp>

namespace ZarnProject {

// The project-wide settings that hang on the root bin and are written into the root index.
class ProjectSettings
{
public:
    struct TimelineViewSettings
    {
        QString activeSequenceId;
        QStringList openSequenceIds;
    };

    TimelineViewSettings timelineView;
    int colorScienceVersion = 0;
    int timelineVersion = 0;
    int sequenceCounter = 0;
    int binCounter = 0;
    // Groups of "project_settings" this version does not know (written by a newer one).
    QStringList unsupportedSettings;
    KeyStore keyStore;
};

typedef boost::shared_ptr<ProjectSettings> ProjectSettingsPtr;

} // namespace ZarnProject

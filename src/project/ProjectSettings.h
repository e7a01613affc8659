#pragma once

#include <QString>
#include <QStringList>

namespace ZarnProject {

// Stand-in until the project bundles are built: the project-wide settings that hang on the root bin, as
// far as the bins read them. A new record is empty, every number 0.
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
    QStringList unsupportedSettings;
};

} // namespace ZarnProject

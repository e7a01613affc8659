#pragma once

#include "project/ProjectSettingsProvider.h"

#include <QString>

class BinTreeModel;
class TovaSequenceSource;

namespace ZarnProject {

class ProjectSettingsProviderFactory
{
public:
    // Keeps which sequences are open as timeline tabs, and the current one, in the project settings.
    class TimelineViewProvider : public ProjectSettingsProvider
    {
    public:
        explicit TimelineViewProvider(TovaSequenceSource* source);
        void updateSettings(ProjectSettings& settings) override;
        void updateFromSettings(ProjectSettings const& settings,
                                boost::shared_ptr<ZarnTovaProject> const& project) override;

    private:
        void openSequence(QString const& id, BinTreeModel& model, int timelineVersion);

        TovaSequenceSource* m_source;
    };

    static ProjectSettingsProviderPtr makeTimelineViewProvider(TovaSequenceSource* source);
};

} // namespace ZarnProject

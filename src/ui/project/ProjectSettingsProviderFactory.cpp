/*
 * Carries the open timeline tabs between the window and the project settings, as ids of sequences.
 * updateSettings writes the ids of the current and the open timelines into the settings;
 * updateFromSettings looks each id up in the project's bin model and asks the sequence source to
 * open what it finds. The source is borrowed, and without one both directions do nothing.
 */
#include "ui/project/ProjectSettingsProviderFactory.h"

#include "core/Logger.h"
#include "project/ProjectSettings.h"
#include "project/TovaSequenceSource.h"
#include "timeline/SequenceClip.h"
#include "timeline/TimeLine_Core.h"
#include "ui/bins/model/BinTreeModel.h"
#include "ui/project/ZarnTovaProject.h"

namespace ZarnProject {

ProjectSettingsProviderFactory::TimelineViewProvider::TimelineViewProvider(TovaSequenceSource* source)
    : m_source(source)
{
}

void ProjectSettingsProviderFactory::TimelineViewProvider::updateSettings(ProjectSettings& settings)
{
    Logger::Instance().log(11, "TimelineViewProvider::updateSettings()");
    if (!m_source)
        return;
    // Both fields are emptied before they are filled, so with no current timeline the id stays
    // empty rather than naming the one of an earlier save.
    settings.timelineView.activeSequenceId.clear();
    boost::shared_ptr<TIMELINE::TimeLine_Core> const current = m_source->getTimeLine();
    if (current)
        settings.timelineView.activeSequenceId = current->getId();
    settings.timelineView.openSequenceIds.clear();
    for (boost::shared_ptr<TIMELINE::TimeLine_Core> const& timeline : m_source->getSequences()) {
        if (timeline)
            settings.timelineView.openSequenceIds.append(timeline->getId());
    }
}

void ProjectSettingsProviderFactory::TimelineViewProvider::updateFromSettings(
    ProjectSettings const& settings, boost::shared_ptr<ZarnTovaProject> const& project)
{
    Logger::Instance().log(11, "TimelineViewProvider::updateFromSettings()");
    // The ids mean something only against the bins of the loaded project, so the model must
    // already hold its root here.
    BinTreeModel* model = project ? project->getModel() : nullptr;
    if (!m_source || !model)
        return;
    for (QString const& id : settings.timelineView.openSequenceIds)
        openSequence(id, *model, settings.timelineVersion);
    // The active sequence comes last, after the other tabs, and is usually asked for a second time
    // because it is also among the open ones.
    openSequence(settings.timelineView.activeSequenceId, *model, settings.timelineVersion);
}

void ProjectSettingsProviderFactory::TimelineViewProvider::openSequence(QString const& id,
                                                                        BinTreeModel& model,
                                                                        int timelineVersion)
{
    Logger::Instance().log(11, "TimelineViewProvider::openSequence(%s)", id.toLocal8Bit().constData());
    // An empty id, or one whose sequence is no longer in the bins, gives an invalid index and is
    // passed over without a message. The remaining ids are still opened.
    QModelIndex const index = id.isEmpty() ? QModelIndex() : model.getIndexById(id);
    if (!index.isValid())
        return;
    Logger::Instance().log(11, "1. TimelineViewProvider::openSequence()");
    boost::shared_ptr<TOVA::SequenceClip> const sequence = model.getSequenceItem(index);
    if (!sequence)
        return;
    Logger::Instance().log(11, "2. TimelineViewProvider::openSequence()");
    boost::shared_ptr<TIMELINE::TimeLine_Core> const timeline = sequence->getSequence();
    if (!timeline)
        return;
    Logger::Instance().log(11, "3.TimelineViewProvider::openSequence()");
    m_source->openSequence(index, timeline, timelineVersion);
}

ProjectSettingsProviderPtr
ProjectSettingsProviderFactory::makeTimelineViewProvider(TovaSequenceSource* source)
{
    return ProjectSettingsProviderPtr(new TimelineViewProvider(source));
}

} // namespace ZarnProject

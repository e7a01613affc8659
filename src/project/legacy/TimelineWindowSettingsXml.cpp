/*
 * Reads and writes which sequence the timeline window of a legacy project shows. Loading takes an
 * entry name from the document, looks it up among the sequences already loaded, and stores the id
 * of the one found in the root bin's project settings. The timelines must therefore be loaded
 * first.
 */
#include "project/legacy/TimelineWindowSettingsXml.h"

#include "clip/kinds/BinClip.h"
#include "clip/kinds/LazyClip.h"
#include "core/Logger.h"
#include "project/ProjectSettings.h"
#include "project/legacy/TypedValueXml.h"
#include "project/legacy/XmlHelpers.h"
#include "timeline/TimeLine_Core.h"

#include <QDomDocument>

namespace TimelineWindowSettingsXml {

boost::shared_ptr<TimelineWindowSettings>
load(QDomDocument const& document, boost::shared_ptr<TOVA::LazyClip> const& binRoot,
     QMap<QString, boost::shared_ptr<TIMELINE::TimeLine_Core>> const& timelines)
{
    boost::shared_ptr<TimelineWindowSettings> settings(new TimelineWindowSettings);
    const QDomElement widgets =
        XmlHelpers::firstElementOf(document.documentElement(), QStringLiteral("Widgets"));
    // No check is needed between these steps: a look-up below a null element gives a null element,
    // and the loop then has nothing to visit.
    const QDomElement control = XmlHelpers::firstElementOf(widgets, QStringLiteral("TimelineCtrl"));
    const QDomElement values = XmlHelpers::firstElementOf(control, QStringLiteral("Settings"));
    for (QDomElement const& child : XmlHelpers::toElements(values.childNodes())) {
        if (child.tagName() == QLatin1String("CurrentTimeline"))
            settings->setTimelineId(child.attribute(QStringLiteral("ref")));
    }
    const boost::shared_ptr<TOVA::BinClip> bin =
        binRoot ? binRoot->toBinClip() : boost::shared_ptr<TOVA::BinClip>();
    // Without a root bin there is nowhere to store the view state, but the name read from the file
    // is still handed back.
    if (!bin)
        return settings;
    ZarnProject::ProjectSettingsPtr project = bin->getProjectSettings();
    if (!project) {
        project.reset(new ZarnProject::ProjectSettings);
        bin->setProjectSettings(project);
    }
    // The file refers to a sequence by its entry name, the key of the map, while the project
    // settings want the sequence's own id. An unknown name leaves the view state as it was.
    const auto timeline = timelines.constFind(settings->getTimelineId());
    if (timeline != timelines.constEnd() && *timeline) {
        const QString id = (*timeline)->getId();
        Logger::Instance().log(Logger::LevelVerbose, "Setting timeline id to %s",
                               id.toLocal8Bit().constData());
        project->timelineView.activeSequenceId = id;
        project->timelineView.openSequenceIds = QStringList{id};
    }
    return settings;
}

void save(QDomDocument& document, QDomElement& parent, boost::shared_ptr<TimelineWindowSettings> settings)
{
    if (!settings)
        return;
    QDomElement control = document.createElement(QStringLiteral("TimelineCtrl"));
    QDomElement values = document.createElement(QStringLiteral("Settings"));
    // The reference holds the entry name, so it has to match the "name" written for that sequence
    // in the "Timelines" section.
    values.appendChild(TypedValueXml::createReferenceElement(document, QStringLiteral("CurrentTimeline"),
                                                             QStringLiteral("timeline_reference"),
                                                             settings->getTimelineId()));
    control.appendChild(values);
    parent.appendChild(control);
}

} // namespace TimelineWindowSettingsXml

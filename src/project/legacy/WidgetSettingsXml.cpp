/*
 * Wraps the timeline window's element in a "Widgets" section and adds it to the document.
 */
#include "project/legacy/WidgetSettingsXml.h"

#include "project/legacy/TimelineWindowSettingsXml.h"

#include <QDomDocument>

namespace WidgetSettingsXml {

void save(QDomDocument& document, boost::shared_ptr<TimelineWindowSettings> settings)
{
    // Checked here as well, or an empty section would be appended.
    if (!settings)
        return;
    QDomElement widgets = document.createElement(QStringLiteral("Widgets"));
    TimelineWindowSettingsXml::save(document, widgets, settings);
    document.documentElement().appendChild(widgets);
}

} // namespace WidgetSettingsXml

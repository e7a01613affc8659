#pragma once

#include "project/legacy/TimelineWindowSettings.h"

#include <boost/shared_ptr.hpp>

class QDomDocument;

// The "Widgets" section of a legacy project: the state of its windows.
namespace WidgetSettingsXml {

// Appends the section with the timeline window's element; nothing for an empty pointer.
void save(QDomDocument& document, boost::shared_ptr<TimelineWindowSettings> settings);

} // namespace WidgetSettingsXml

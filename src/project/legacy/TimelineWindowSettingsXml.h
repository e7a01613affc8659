#pragma once

#include "project/legacy/TimelineWindowSettings.h"

#include <QMap>
#include <QString>

#include <boost/shared_ptr.hpp>

class QDomDocument;
class QDomElement;

namespace TIMELINE {
class TimeLine_Core;
} // namespace TIMELINE

namespace TOVA {
class LazyClip;
} // namespace TOVA

// The "TimelineCtrl" element of a legacy project's "Widgets" section.
namespace TimelineWindowSettingsXml {

// Never empty. The root bin gets project settings when it has none; a current sequence found in the map
// becomes their active sequence and the only open one.
boost::shared_ptr<TimelineWindowSettings>
load(QDomDocument const& document, boost::shared_ptr<TOVA::LazyClip> const& binRoot,
     QMap<QString, boost::shared_ptr<TIMELINE::TimeLine_Core>> const& timelines);

// Appends "TimelineCtrl" to the parent; nothing for an empty pointer.
void save(QDomDocument& document, QDomElement& parent, boost::shared_ptr<TimelineWindowSettings> settings);

} // namespace TimelineWindowSettingsXml

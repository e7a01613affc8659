#pragma once

#include "project/legacy/LegacyXmlMaps.h"

#include <QList>

class QDomElement;

// The "Tracks" of one legacy timeline.
namespace TimelineTrackXml {

// One slug list per "Track" below the element, in document order; an empty list for a track whose items
// all yield nothing.
QList<QList<boost::shared_ptr<TIMELINE::Slug>>> load(QDomElement const& tracks,
                                                     LegacyXml::ClipMap const& clips);

} // namespace TimelineTrackXml

#pragma once

#include "project/legacy/LegacyXmlMaps.h"

class QDomDocument;

// The "Timelines" section of a legacy project: the sequences, rebuilt from the clips section's clips.
namespace TimelineXml {

typedef boost::shared_ptr<TIMELINE::TimeLine_Core> TimelinePtr;

// Entry name to a new sequence, every track a video track. A stored id that can't name a folder of a
// project bundle, or that an earlier sequence already took, is replaced by a fresh one.
QMap<QString, TimelinePtr> load(QDomDocument const& document, LegacyXml::ClipMap const& clips);

// Appends the section; nothing for an empty map.
void save(QDomDocument& document, QMap<TimelinePtr, QString> const& timelines,
          LegacyXml::ClipIds const& clips);

} // namespace TimelineXml

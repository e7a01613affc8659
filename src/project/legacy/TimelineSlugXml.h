#pragma once

#include "project/legacy/LegacyXmlMaps.h"

class QDomElement;

// One "TrackItem" of a legacy timeline: a clip reference or a blank.
namespace TimelineSlugXml {

// A new slug, or an empty pointer when the item names no clip of the map, has another "type", or is a blank
// of no frames.
boost::shared_ptr<TIMELINE::Slug> load(QDomElement const& item, LegacyXml::ClipMap const& clips);

} // namespace TimelineSlugXml

#pragma once

#include <QMap>
#include <QString>

#include <boost/shared_ptr.hpp>

class QDomElement;

namespace TIMELINE {
class Slug;
} // namespace TIMELINE

namespace TOVA {
class Clip;
} // namespace TOVA

// One "TrackItem" of a legacy timeline: a clip reference or a blank.
namespace TimelineSlugXml {

// A new slug, or an empty pointer when the item names no clip of the map, has another "type", or is a blank
// of no frames.
boost::shared_ptr<TIMELINE::Slug> load(QDomElement const& item,
                                       QMap<QString, boost::shared_ptr<TOVA::Clip>> const& clips);

} // namespace TimelineSlugXml

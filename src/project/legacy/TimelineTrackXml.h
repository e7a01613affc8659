#pragma once

#include <QList>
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

// The "Tracks" of one legacy timeline.
namespace TimelineTrackXml {

// One slug list per "Track" below the element, in document order; an empty list for a track whose items
// all yield nothing.
QList<QList<boost::shared_ptr<TIMELINE::Slug>>>
load(QDomElement const& tracks, QMap<QString, boost::shared_ptr<TOVA::Clip>> const& clips);

} // namespace TimelineTrackXml

#pragma once

#include <QMap>
#include <QString>

#include <boost/shared_ptr.hpp>

namespace TIMELINE {
class Slug;
class TimeLine_Core;
} // namespace TIMELINE

namespace TOVA {
class Clip;
class LazyClip;
} // namespace TOVA

// The maps the sections of a legacy project hand each other: document id to object when loading, object
// to document id when saving.
namespace LegacyXml {

typedef QMap<QString, boost::shared_ptr<TOVA::Clip>> ClipMap;
typedef QMap<QString, boost::shared_ptr<TIMELINE::TimeLine_Core>> TimelineMap;
typedef QMap<boost::shared_ptr<TOVA::Clip>, QString> ClipIds;
typedef QMap<boost::shared_ptr<TIMELINE::TimeLine_Core>, QString> TimelineIds;

} // namespace LegacyXml

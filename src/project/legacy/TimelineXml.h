#pragma once

#include <QMap>
#include <QString>

#include <boost/shared_ptr.hpp>

class QDomDocument;

namespace TIMELINE {
class TimeLine_Core;
} // namespace TIMELINE

namespace TOVA {
class Clip;
} // namespace TOVA

// The "Timelines" section of a legacy project: the sequences, rebuilt from the clips section's clips.
namespace TimelineXml {

typedef boost::shared_ptr<TIMELINE::TimeLine_Core> TimelinePtr;

// Entry name to a new sequence, every track a video track. A stored id that can't name a folder of a
// project bundle, or that an earlier sequence already took, is replaced by a fresh one.
QMap<QString, TimelinePtr> load(QDomDocument const& document,
                                QMap<QString, boost::shared_ptr<TOVA::Clip>> const& clips);

// Appends the section; nothing for an empty map.
void save(QDomDocument& document, QMap<TimelinePtr, QString> const& timelines,
          QMap<boost::shared_ptr<TOVA::Clip>, QString> const& clips);

} // namespace TimelineXml

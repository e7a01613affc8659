/*
 * Collects the slugs of each track element into one list per track, leaving out items that yield
 * no slug.
 */
#include "project/legacy/TimelineTrackXml.h"

#include "project/legacy/TimelineSlugXml.h"
#include "project/legacy/XmlHelpers.h"

#include <QDomElement>

namespace TimelineTrackXml {

QList<QList<boost::shared_ptr<TIMELINE::Slug>>>
load(QDomElement const& tracks, QMap<QString, boost::shared_ptr<TOVA::Clip>> const& clips)
{
    QList<QList<boost::shared_ptr<TIMELINE::Slug>>> lists;
    for (QDomElement const& track :
         XmlHelpers::toElements(tracks.elementsByTagName(QStringLiteral("Track")))) {
        QList<boost::shared_ptr<TIMELINE::Slug>> slugs;
        for (QDomElement const& item :
             XmlHelpers::toElements(track.elementsByTagName(QStringLiteral("TrackItem")))) {
            if (auto slug = TimelineSlugXml::load(item, clips))
                slugs.append(slug);
        }
        // Appended even when empty, so that a list's index stays the track's index and later
        // tracks do not move up.
        lists.append(slugs);
    }
    return lists;
}

} // namespace TimelineTrackXml

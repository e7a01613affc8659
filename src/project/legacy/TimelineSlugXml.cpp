/*
 * Turns one track item element into a slug, choosing by its "type" between a blank, which takes
 * its length from the file, and a clip reference, which takes its range from the clip.
 */
#include "project/legacy/TimelineSlugXml.h"

#include "clip/Clip.h"
#include "project/legacy/TypedValueXml.h"
#include "project/legacy/XmlHelpers.h"
#include "timeline/Slug.h"

namespace TimelineSlugXml {

boost::shared_ptr<TIMELINE::Slug> load(QDomElement const& item,
                                       QMap<QString, boost::shared_ptr<TOVA::Clip>> const& clips)
{
    unsigned position = 0;
    unsigned duration = 0;
    for (QDomElement const& child : XmlHelpers::toElements(item.childNodes())) {
        if (child.tagName() == QLatin1String("Position"))
            position = TypedValueXml::readUnsigned(child);
        else if (child.tagName() == QLatin1String("Duration"))
            duration = TypedValueXml::readUnsigned(child);
    }
    const QString type = item.attribute(QStringLiteral("type"));
    if (type == QLatin1String("slug")) {
        // A blank of no frames has no last frame; it is left out.
        if (duration == 0)
            return boost::shared_ptr<TIMELINE::Slug>();
        // The last argument is the last frame itself, not one past it: a blank of 25 frames runs
        // from 0 to 24.
        return boost::shared_ptr<TIMELINE::Slug>(
            new TIMELINE::Slug(boost::shared_ptr<TOVA::Clip>(), position, 0, duration - 1));
    }
    if (type != QLatin1String("clip_reference"))
        return boost::shared_ptr<TIMELINE::Slug>();
    const boost::shared_ptr<TOVA::Clip> clip = clips.value(item.attribute(QStringLiteral("ref")));
    if (!clip)
        return boost::shared_ptr<TIMELINE::Slug>();
    // For a reference the range comes from the clip's own in and out points; the "Duration" read
    // above plays no part.
    const unsigned long in = static_cast<unsigned long>(clip->getIn());
    const unsigned long out = static_cast<unsigned long>(clip->getOut());
    // A clip that is not loaded still yields a slug with its position and range, but without the
    // clip, so its place on the track is held.
    return boost::shared_ptr<TIMELINE::Slug>(
        new TIMELINE::Slug(clip->is_loaded() ? clip : boost::shared_ptr<TOVA::Clip>(), position, in, out));
}

} // namespace TimelineSlugXml

/*
 * Rebuilds the sequences of a legacy project from its "Timelines" section and writes them back.
 * For each sequence, loading first gets the slug lists of the tracks, then fills a new timeline
 * with them and finally applies the stored id and name. The set of ids taken and the counter for
 * unnamed sequences are shared by all sequences of one load. Clips are linked by entry name, so
 * the clip map must be complete before loading.
 */
#include "project/legacy/TimelineXml.h"

#include "core/Logger.h"
#include "project/ProjectNames.h"
#include "project/legacy/TimelineTrackXml.h"
#include "project/legacy/TypedValueXml.h"
#include "project/legacy/XmlHelpers.h"
#include "timeline/Slug.h"
#include "timeline/TimeLine_Core.h"
#include "timeline/Track.h"

#include <QDomDocument>
#include <QSet>

namespace TimelineXml {

namespace {

// Ids become folder names when the project is saved as a bundle.
void setStoredId(TIMELINE::TimeLine_Core& timeline, QString const& id, QSet<QString>& usedIds)
{
    // Leaving early keeps the id the timeline already has, here as well as for a refused id below.
    if (id.isEmpty())
        return;
    // Of two sequences with the same stored id, the first in the document keeps it. Without this
    // check their bundle folders would share one name.
    if (!ZarnProject::isPlainName(id) || usedIds.contains(id)) {
        Logger::Instance().log(Logger::LevelWarning,
                               "Sequence id %s can't be kept, the sequence gets a new one",
                               id.toLocal8Bit().constData());
        return;
    }
    usedIds.insert(id);
    timeline.setId(id);
}

TimelinePtr loadTimeline(QDomElement const& element, QDomElement const& tracks,
                         QMap<QString, boost::shared_ptr<TOVA::Clip>> const& clips, int& unnamed,
                         QSet<QString>& usedIds)
{
    const QList<TIMELINE::SlugList> lists = TimelineTrackXml::load(tracks, clips);
    TimelinePtr timeline(new TIMELINE::TimeLine_Core(false));
    for (TIMELINE::SlugList const& slugs : lists) {
        // After the last video track: the stored order is kept (all tracks read back as video tracks).
        TIMELINE::TrackPtr track = timeline->AppendNewTrack(TIMELINE::TrackVideo, true);
        if (!slugs.isEmpty())
            track->Add(slugs, boost::shared_ptr<TIMELINE::TrackUndoState>());
    }
    QString name;
    const QDomElement metadata = XmlHelpers::firstElementOf(element, QStringLiteral("Metadata"));
    if (!metadata.isNull()) {
        const QDomElement id = XmlHelpers::firstElementOf(metadata, QStringLiteral("Id"));
        if (!id.isNull())
            setStoredId(*timeline, TypedValueXml::readString(id), usedIds);
        const QDomElement nameElement = XmlHelpers::firstElementOf(metadata, QStringLiteral("Name"));
        if (!nameElement.isNull())
            name = TypedValueXml::readString(nameElement);
    }
    // Covers missing metadata, a missing name and an empty one. Only sequences without a name
    // raise the counter: the first two become "Sequence 01" and "Sequence 02", whatever named ones
    // stand between them.
    if (name.isEmpty())
        name = QStringLiteral("Sequence %1").arg(++unnamed, 2, 10, QLatin1Char('0'));
    timeline->setName(name);
    return timeline;
}

QDomElement trackItem(QDomDocument& document, TIMELINE::Slug const& slug,
                      QMap<boost::shared_ptr<TOVA::Clip>, QString> const& clips)
{
    QDomElement item = document.createElement(QStringLiteral("TrackItem"));
    // The presence of a clip alone decides the type; a slug without one is written as a blank.
    if (const auto clip = slug.getClip()) {
        item.setAttribute(QStringLiteral("type"), QStringLiteral("clip_reference"));
        item.setAttribute(QStringLiteral("ref"), clips.value(clip));
    } else {
        item.setAttribute(QStringLiteral("type"), QStringLiteral("slug"));
    }
    item.appendChild(TypedValueXml::createElement(document, QStringLiteral("Position"), QStringLiteral("int"),
                                                  QString::number(quint64(slug.Start()))));
    // Written as a count of frames. Reading needs it for a blank, where 25 gives the frames 0 to
    // 24; for a reference the clip's in and out points are used instead.
    item.appendChild(TypedValueXml::createElement(document, QStringLiteral("Duration"), QStringLiteral("int"),
                                                  QString::number(quint64(slug.Duration()))));
    return item;
}

} // namespace

QMap<QString, TimelinePtr> load(QDomDocument const& document,
                                QMap<QString, boost::shared_ptr<TOVA::Clip>> const& clips)
{
    QMap<QString, TimelinePtr> timelines;
    const QDomElement section =
        XmlHelpers::firstElementOf(document.documentElement(), QStringLiteral("Timelines"));
    if (section.isNull())
        return timelines;
    int unnamed = 0;
    // Lives for one load, so ids are compared within this document only.
    QSet<QString> usedIds;
    for (QDomElement const& element :
         XmlHelpers::toElements(section.elementsByTagName(QStringLiteral("Timeline")))) {
        // Skipped before anything is built, so an entry without tracks uses up neither an id nor a
        // number for unnamed sequences.
        const QDomElement tracks = XmlHelpers::firstElementOf(element, QStringLiteral("Tracks"));
        if (tracks.isNull())
            continue;
        // When two entries have the same name the later one replaces the earlier, whose id and
        // number stay taken.
        timelines.insert(element.attribute(QStringLiteral("name")),
                         loadTimeline(element, tracks, clips, unnamed, usedIds));
    }
    return timelines;
}

void save(QDomDocument& document, QMap<TimelinePtr, QString> const& timelines,
          QMap<boost::shared_ptr<TOVA::Clip>, QString> const& clips)
{
    if (timelines.isEmpty())
        return;
    QDomElement section = document.createElement(QStringLiteral("Timelines"));
    // The map is ordered by pointer, not by name, so the order of the entries in the file can
    // change from one run to the next. Reading goes by the "name" attribute and does not depend on
    // it.
    for (auto it = timelines.constBegin(); it != timelines.constEnd(); ++it) {
        if (!it.key())
            continue;
        QDomElement element = document.createElement(QStringLiteral("Timeline"));
        element.setAttribute(QStringLiteral("name"), it.value());
        QDomElement metadata = document.createElement(QStringLiteral("Metadata"));
        metadata.appendChild(TypedValueXml::createElement(document, QStringLiteral("Id"),
                                                          QStringLiteral("uuid"), it.key()->getId()));
        metadata.appendChild(TypedValueXml::createElement(document, QStringLiteral("Name"),
                                                          QStringLiteral("string"), it.key()->getName()));
        QDomElement tracks = document.createElement(QStringLiteral("Tracks"));
        // Tracks without slugs are written as empty elements, which keeps the track count on
        // reading back.
        for (TIMELINE::TrackPtr const& track : it.key()->getTracks()) {
            QDomElement trackElement = document.createElement(QStringLiteral("Track"));
            for (TIMELINE::SlugPtr const& slug : track->getSlugs())
                trackElement.appendChild(trackItem(document, *slug, clips));
            tracks.appendChild(trackElement);
        }
        element.appendChild(metadata);
        element.appendChild(tracks);
        section.appendChild(element);
    }
    document.documentElement().appendChild(section);
}

} // namespace TimelineXml

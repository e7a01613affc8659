/*
 * Writes the edit itself: a sequence with its lanes, or the clips of a bin list, using the ids
 * that the resource pass stored in the formats, assets and assetStarts maps. writeSequence opens
 * the main spine, writeTimeline gives each track a lane, writeTrack turns the cuts into clips and
 * gaps laid end to end, and writeClip writes one clip with its media, rating, markers, keywords
 * and metadata. Lengths on a timeline count at the sequence's rate, places inside the media at the
 * clip's own rate. keyGroups has to run before the tracks are written, since the clips ask for
 * their group's key.
 */
#include "audio/ClipBaseAudio.h"
#include "clip/Clip.h"
#include "clip/ClipZarnInfo.h"
#include "clip/K7QMarker.h"
#include "clip/kinds/BinClip.h"
#include "clip/kinds/LazyClip.h"
#include "core/Logger.h"
#include "interchange/ExportDocumentFile.h"
#include "interchange/FcpXmlFileExporterPrivate.h"
#include "interchange/TrackCuts.h"
#include "time/TimeCode.h"
#include "timeline/Slug.h"
#include "timeline/SlugGroup.h"
#include "timeline/TimeLine_Core.h"
#include "timeline/Track.h"

#include <boost/rational.hpp>

#include <algorithm>
#include <vector>

namespace fileexport {

namespace {

// Compared in lowest terms, so 60000/2002 counts as 30000/1001.
bool isRate(TOVA::framerate_t const& rate, std::uint64_t numerator, std::uint64_t denominator)
{
    return reducedRate(rate.numerator, rate.denominator).is(numerator, denominator);
}

// Drop-frame is given for 29.97 alone; 59.94 and the whole rates are marked non-drop.
QString tcFormat(TOVA::framerate_t const& rate)
{
    return isRate(rate, 30000, 1001) ? QStringLiteral("DF") : QStringLiteral("NDF");
}

// A clip frame on the clip's own time, from its first frame's time code on: past midnight it goes on
// counting, as the asset's start and duration do, where its time code's label starts again at 0.
std::int64_t clipTimeFrame(TOVA::Clip const& clip, long frame)
{
    // At 24 frames per second a clip that starts at 23:59:59:00 has the first frame 2073576. Its
    // frame 48 gives 2073624, where the time code label would have gone back to 00:00:01:00, frame
    // 24.
    return std::int64_t(timecodeFrame(clip, 0)) + frame;
}

// The names of the bins around the entry, the innermost first. The root has no parent and ends the
// recursion without adding its name: a clip in "Day 1" inside "Scenes" below the root gives "Day
// 1, Scenes".
QStringList getKeywords(boost::shared_ptr<TOVA::LazyClip> const& entry)
{
    const boost::shared_ptr<TOVA::LazyClip> parent = entry->getParent();
    if (!parent)
        return QStringList();
    QStringList keywords;
    if (entry->isBinClip())
        keywords.append(entry->getName());
    keywords.append(getKeywords(parent));
    return keywords;
}

} // namespace

void FcpXmlFileExporter::Private::writeSequence(TimelinePtr const& timeline)
{
    const auto format = formats.find(timelineFormat(*timeline));
    // An empty timeline also ends here, because writeTimelineResource wrote no format for a rate
    // of 0. The project then stands without a sequence.
    if (format == formats.end()) {
        Logger::Instance().log(Logger::LevelWarning, "Format not found");
        return;
    }
    writer.writeStartElement(QStringLiteral("sequence"));
    writer.writeAttribute(QStringLiteral("format"), format->second);
    // Its first frame keeps the time code an imported list gave it; the spine's times count from there.
    const long recordStart = timeline->recordStart();
    const QString start =
        recordStart > 0 ? frameToTime(recordStart, timelineRates.of(*timeline)) : QStringLiteral("0s");
    writer.writeAttribute(QStringLiteral("tcStart"), start);
    writer.writeAttribute(QStringLiteral("tcFormat"), tcFormat(timelineRates.of(*timeline)));
    writer.writeStartElement(QStringLiteral("spine"));
    // The same start is passed on as the clip's offset. With a record start of 86400 at 24/1 both
    // say "86400/24s", so the clip lies at the spine's very beginning.
    writeTimeline(timeline, QStringList(), start);
    writer.writeEndElement();
    writer.writeEndElement();
}

void FcpXmlFileExporter::Private::writeTimeline(TimelinePtr const& timeline, QStringList const& keywords,
                                                QString const& offset)
{
    typedef boost::rational<long long> Rational;
    const TOVA::framerate_t rate = timelineRates.of(*timeline);
    // The numerator goes below the line here, and boost::rational throws on a zero denominator, so
    // 0 is replaced by 1.
    const Rational frameDuration(static_cast<long long>(rate.denominator),
                                 rate.numerator == 0 ? 1LL : static_cast<long long>(rate.numerator));
    Rational duration(0);
    const QList<boost::shared_ptr<TIMELINE::Track>> tracks = timeline->getTracks();
    // The longest track sets the length. The fraction comes out reduced, unlike that of
    // frameToTime: with tracks of 240 and 300 frames at 24000/1001, 300300/24000 is written as
    // "1001/80s".
    for (boost::shared_ptr<TIMELINE::Track> const& track : tracks) {
        const Rational length = Rational(static_cast<long long>(track->Total())) * frameDuration;
        if (length > duration)
            duration = length;
    }
    const QString durationText =
        QStringLiteral("%1/%2s").arg(duration.numerator()).arg(duration.denominator());
    writer.writeStartElement(QStringLiteral("clip"));
    writer.writeAttribute(QStringLiteral("name"), timeline->getName());
    writer.writeAttribute(QStringLiteral("offset"), offset);
    writer.writeAttribute(QStringLiteral("duration"), durationText);
    keyGroups(*timeline);
    // Tracks before this index are picture, those from it on are sound. The limit keeps the loops
    // inside the list when the timeline has no sound track at that index.
    const int videoCount = std::min(timeline->audioTrackIdx(), int(tracks.size()));
    // The main edit is lane 0; picture tracks below it, and then the sound tracks, take the lanes below.
    const int mainIndex = tracks.indexOf(timeline->mainTrack());
    // With three picture tracks and the main one at index 1, the loop gives index 2 lane -1, index
    // 1 lane 0 and index 0 lane 1. If the main track is not among the picture tracks, the last of
    // them takes lane 0.
    const int lane0 = mainIndex >= 0 && mainIndex < videoCount ? mainIndex : videoCount - 1;
    for (int k = videoCount - 1; k >= 0; --k) {
        writer.writeStartElement(QStringLiteral("spine"));
        writer.writeAttribute(QStringLiteral("lane"), QString::number(lane0 - k));
        writeTrack(tracks.at(k), timeline);
        writer.writeEndElement();
    }
    // Sound goes on below the lowest picture lane. In the same example that is 1 - 3 = -2, and the
    // next sound track gets -3, so no two tracks share a lane.
    int lane = std::min(-1, lane0 - videoCount);
    for (int i = videoCount; i < tracks.size(); ++i, --lane) {
        writer.writeStartElement(QStringLiteral("spine"));
        writer.writeAttribute(QStringLiteral("lane"), QString::number(lane));
        writeTrack(tracks.at(i), timeline);
        writer.writeEndElement();
    }
    writeKeywords(keywords, durationText);
    writer.writeEndElement();
}

void FcpXmlFileExporter::Private::writeTrack(boost::shared_ptr<TIMELINE::Track> const& track,
                                             TimelinePtr const& timeline)
{
    struct Item
    {
        SlugPtr slug; // none for a gap
        std::int64_t frames;
    };
    std::vector<Item> items;
    // The first frame not yet filled on this lane. A cut that starts later gets a gap before it:
    // after a cut of 100 frames from 0, one that starts at 120 is preceded by a gap of 20.
    std::int64_t position = 0;
    // A spine lays its items end to end: an overlap (a dissolve) would move every later clip.
    for (TrackCut const& cut : cutsOfTrack(*track, "FCPXML")) {
        // Left out, its place is a gap on the lane.
        if (soundLeftOut(*cut.slug, *timeline))
            continue;
        const std::int64_t start = std::int64_t(cut.slug->Start());
        if (start > position)
            items.push_back({SlugPtr(), start - position});
        items.push_back({cut.slug, cut.frames});
        position = start + cut.frames;
    }
    for (Item const& item : items) {
        if (item.slug)
            writeTimelineClip(item.slug, item.frames, timeline);
        else
            writeGap(item.frames, timeline);
    }
}

// A slug without a clip still takes up its frames. Written as a gap, it keeps the later items of
// the spine in place.
void FcpXmlFileExporter::Private::writeTimelineClip(SlugPtr const& slug, std::int64_t frames,
                                                    TimelinePtr const& timeline)
{
    if (const ClipPtr clip = slug->getClip())
        writeClip(clip, QStringList(), slug, timeline, frames);
    else
        writeGap(frames, timeline);
}

void FcpXmlFileExporter::Private::writeGap(std::int64_t frames, TimelinePtr const& timeline)
{
    writer.writeEmptyElement(QStringLiteral("gap"));
    writer.writeAttribute(QStringLiteral("duration"),
                          frameToTime(static_cast<long long>(frames), timelineRates.of(*timeline)));
}

// Here a clip has no slug and no timeline. writeClip then falls back on the clip's own rate and
// its in and out points, and names no group.
void FcpXmlFileExporter::Private::writeClipNode(LazyClipPtr const& entry)
{
    if (!entry)
        return;
    if (const boost::shared_ptr<TOVA::BinClip> bin = entry->toBinClip())
        writeBin(*bin);
    else if (const ClipPtr clip = entry->getClip())
        writeClip(clip, getKeywords(entry), SlugPtr(), TimelinePtr());
}

void FcpXmlFileExporter::Private::writeBin(TOVA::BinClip const& bin)
{
    for (LazyClipPtr const& child : bin.getContents())
        writeClipNode(child);
}

void FcpXmlFileExporter::Private::writeClip(ClipPtr const& clip, QStringList const& keywords,
                                            SlugPtr const& slug, TimelinePtr const& timeline,
                                            std::int64_t frames)
{
    const bool audio = clip->getClipType() == AudioClipType;
    // Sound may go on without a format, since none is made for it. It names one further down only
    // when something else in the document wrote the same key.
    const auto format = formats.find(clipFormat(*clip));
    if (!audio && format == formats.end()) {
        Logger::Instance().log(Logger::LevelWarning, "Format not found");
        return;
    }
    const TOVA::framerate_t clipRate = clip->frame_rate_ex();
    const TOVA::framerate_t sequenceRate = timeline ? timelineRates.of(*timeline) : clipRate;
    // An edit is as long as its place on the lane, counted in sequence frames. The length passed
    // in goes before the slug's own, as a following slug may cut it short. Without a slug the in
    // and out points are both included, hence the + 1: from 10 to 19 is 10 frames.
    const QString duration =
        slug ? frameToTime(static_cast<long long>(frames >= 0 ? frames : std::int64_t(slug->Duration())),
                           sequenceRate)
             : frameToTime(static_cast<long long>(clip->getOut() - clip->getIn() + 1), sequenceRate);
    writer.writeStartElement(QStringLiteral("clip"));
    writer.writeAttribute(QStringLiteral("name"), clip->name());
    // In the time of the medium, so the rate is the clip's and not the sequence's. Sound starts
    // from its asset's first frame, a picture from its own time code.
    writer.writeAttribute(QStringLiteral("start"),
                          audio ? frameToTime(mediaStart(clip) + clip->getIn(), clipRate)
                                : frameToTime(clipTimeFrame(*clip, clip->getIn()), clipRate));
    // Its time is counted from its non-drop time code at every rate, and shown so.
    writer.writeAttribute(QStringLiteral("tcFormat"), QStringLiteral("NDF"));
    writer.writeAttribute(QStringLiteral("duration"), duration);
    if (format != formats.end())
        writer.writeAttribute(QStringLiteral("format"), format->second);
    // One rate written two ways (24/1 and 24000/1000) is no rate to conform.
    const ReducedRate own = reducedRate(clipRate.numerator, clipRate.denominator);
    const ReducedRate sequenceOwn = reducedRate(sequenceRate.numerator, sequenceRate.denominator);
    // Has to wait until the clip's attributes are all written, for the first child element closes
    // the start tag. A rate of 0 on either side is not compared.
    if (version >= 13 && own.numerator != 0 && sequenceOwn.numerator != 0 &&
        (own.numerator != sequenceOwn.numerator || own.denominator != sequenceOwn.denominator))
        writeConformRate(*clip, clipRate, sequenceRate);
    writeVideoAudio(clip);
    writeRating(*clip, duration);
    // Only the markers within the frames the clip uses: on a timeline its in and the edit's length.
    const long last = slug ? clip->getIn() + long(frames >= 0 ? frames : std::int64_t(slug->Duration())) - 1
                           : clip->getOut();
    writeMarkers(*clip, clipRate, clip->getIn(), last);
    writeKeywords(keywords, duration);
    writeMetadata(*clip, slug ? groupKey(*slug) : QString());
    writer.writeEndElement();
}

// The first frame of the clip's asset, converted to the clip's rate when the two differ. It relies
// on assetStarts from the resource pass; a medium not found there falls back on the clip's own
// time code.
std::int64_t FcpXmlFileExporter::Private::mediaStart(ClipPtr const& clip) const
{
    // Sound of a camera file shares the picture's asset, whose start is the camera's time code; a sound
    // clip counts its own frames from 0. Counted at the sound clip's rate.
    const auto found = assetStarts.find(assetKey(clip));
    if (found == assetStarts.end())
        return timecodeFrame(*clip, 0);
    const TOVA::framerate_t own = clip->frame_rate_ex();
    const TOVA::framerate_t& asset = found->second.second;
    // Rates are compared crosswise, so 24/1 equals 24000/1000 without reducing either. A rate with
    // a zero part also returns the frame as it is, which keeps zero out of the division below.
    if (own.numerator == 0 || own.denominator == 0 || asset.numerator == 0 || asset.denominator == 0 ||
        (own.numerator * asset.denominator == asset.numerator * own.denominator))
        return found->second.first;
    // A start of 86400 counted at 24/1 becomes 86400 * 25 / 24 = 90000 for sound at 25/1. The
    // product is taken in 128 bits, as a frame number times two rate parts may outgrow 64, and the
    // division drops a remainder.
    const __int128 scaled = __int128(found->second.first) * own.numerator * asset.denominator;
    return std::int64_t(scaled / (__int128(asset.numerator) * own.denominator));
}

void FcpXmlFileExporter::Private::writeConformRate(TOVA::Clip const& clip, TOVA::framerate_t const& rate,
                                                    TOVA::framerate_t const& sequenceRate)
{
    QString source;
    if (isRate(rate, 24000, 1001))
        source = QStringLiteral("23.98");
    else if (isRate(rate, 30000, 1001))
        source = QStringLiteral("29.97");
    else if (isRate(rate, 60000, 1001))
        source = QStringLiteral("59.94");
    else {
        const ReducedRate reduced = reducedRate(rate.numerator, rate.denominator);
        // The whole rates are named by their number, so 25/1 gives "25". For a rate like 48/1 the
        // source stays empty, and the clip is written without the element.
        const std::uint64_t whole[] = {24, 25, 30, 50, 60};
        for (std::uint64_t value : whole) {
            if (reduced.is(value, 1))
                source = QString::number(value);
        }
    }
    if (source.isEmpty()) {
        // A rate the element cannot name: a reader would play the source in real time, not a frame a
        // sequence frame as the timeline does. The user is told.
        const QString note =
            QStringLiteral("%1 runs at %2 frames per second, which an FCP-X XML cannot conform to the "
                           "sequence's %3; another editor may play it at its own speed.")
                .arg(clip.name(), rateText(double(rate.numerator) / double(rate.denominator)),
                     rateText(double(sequenceRate.numerator) / double(sequenceRate.denominator)));
        // Two edits of one clip would give the same text; the user gets it once.
        if (!leftOut.contains(note))
            leftOut.append(note);
        return;
    }
    // Scaled: the timeline shows a source frame a sequence frame, and the clip's start and duration say so.
    writer.writeEmptyElement(QStringLiteral("conform-rate"));
    writer.writeAttribute(QStringLiteral("scaleEnabled"), QStringLiteral("1"));
    writer.writeAttribute(QStringLiteral("srcFrameRate"), source);
}

void FcpXmlFileExporter::Private::writeVideoAudio(ClipPtr const& clip)
{
    const auto asset = assets.find(assetKey(clip));
    if (asset == assets.end()) {
        Logger::Instance().log(Logger::LevelWarning, "Asset not found");
        return;
    }
    const TOVA::framerate_t rate = clip->frame_rate_ex();
    const bool audio = clip->getClipType() == AudioClipType;
    // The media's first frame, as in its asset: the clip's start less this is its in point.
    const QString start = frameToTime(audio ? mediaStart(clip) : timecodeFrame(*clip, 0), rate);
    // A QuickTime holds just the used part and its handles: in 100, out 199 and handles of 10 on
    // both sides make 199 + 10 - 100 + 10 + 1 = 120 frames. In the other modes the length is the
    // one the asset was given.
    const long long frames = useQuicktimes ? clip->getOut() + clip->getHandleOutSize() - clip->getIn() +
                                                 clip->getHandleInSize() + 1
                                           : offlineUses.frames(*clip);
    writer.writeEmptyElement(audio ? QStringLiteral("audio") : QStringLiteral("video"));
    writer.writeAttribute(QStringLiteral("start"), start);
    writer.writeAttribute(QStringLiteral("offset"), start);
    writer.writeAttribute(QStringLiteral("ref"), asset->second);
    writer.writeAttribute(QStringLiteral("duration"), frameToTime(frames, rate));
    if (audio) {
        // Every channel the sound plays, as "3, 4": a reader takes the list, not only its first.
        const boost::shared_ptr<ClipBaseAudio> base = clip->getBaseAudio();
        // Bit 0 stands for channel 1, so a mask of binary 1100 gives "3, 4". An empty mask writes
        // no channel list at all.
        const std::uint64_t mask = base ? base->getPlaybackAudioChannelMask() : clip->audio_channel_mask();
        QStringList channels;
        for (int channel = 0; channel < 64; ++channel)
            if ((mask >> channel) & 1u)
                channels << QString::number(channel + 1);
        if (!channels.isEmpty())
            writer.writeAttribute(QStringLiteral("srcCh"), channels.join(QStringLiteral(", ")));
    }
}

// Ratings of 1 and 2 become "reject", 4 and above "favorite". The others, 3 and 0 among them,
// write nothing.
void FcpXmlFileExporter::Private::writeRating(TOVA::Clip const& clip, QString const& duration)
{
    const int rating = clip.getRating();
    QString value;
    if (rating == 1 || rating == 2)
        value = QStringLiteral("reject");
    else if (rating >= 4)
        value = QStringLiteral("favorite");
    else
        return;
    writer.writeEmptyElement(QStringLiteral("rating"));
    writer.writeAttribute(QStringLiteral("start"), QStringLiteral("0s"));
    writer.writeAttribute(QStringLiteral("duration"), duration);
    writer.writeAttribute(QStringLiteral("value"), value);
}

void FcpXmlFileExporter::Private::writeMarkers(TOVA::Clip const& clip, TOVA::framerate_t const& rate,
                                               long first, long last)
{
    for (boost::shared_ptr<K7QMarker> const& marker : clip.getMarkers()) {
        // Both ends count. Marker frames are compared with the clip's in point directly, so first
        // and last must be clip frames and not time code frames.
        if (marker && marker->getFrameNumber() >= first && marker->getFrameNumber() <= last)
            writeMarker(clip, *marker, rate);
    }
}

void FcpXmlFileExporter::Private::writeMarker(TOVA::Clip const& clip, K7QMarker const& marker,
                                              TOVA::framerate_t const& rate)
{
    // The element takes a single text, so name and comment are joined as "Name - comment"; without
    // a comment the name stands alone.
    QString value = marker.getName();
    if (!marker.getComment().isEmpty())
        value += QStringLiteral(" - ") + marker.getComment();
    writer.writeEmptyElement(QStringLiteral("marker"));
    // In the clip's own time, which starts at its in point's time code as the clip's "start" does.
    writer.writeAttribute(QStringLiteral("start"),
                          frameToTime(clipTimeFrame(clip, long(marker.getFrameNumber())), rate));
    writer.writeAttribute(QStringLiteral("duration"), frameToTime(1, rate));
    writer.writeAttribute(QStringLiteral("value"), value);
}

void FcpXmlFileExporter::Private::writeKeywords(QStringList const& keywords, QString const& duration)
{
    // Edits on a timeline pass an empty list and so get no keyword element; the bin names come
    // from getKeywords for the clips of a bin list.
    if (keywords.isEmpty())
        return;
    writer.writeEmptyElement(QStringLiteral("keyword"));
    writer.writeAttribute(QStringLiteral("duration"), duration);
    writer.writeAttribute(QStringLiteral("value"), keywords.join(QStringLiteral(", ")));
}

void FcpXmlFileExporter::Private::keyGroups(TIMELINE::TimeLine_Core const& timeline)
{
    // A full count comes first, since the slugs of one group may lie on different tracks, and
    // while the first is met it is not yet known whether a second follows. A group with a single
    // slug gets no key.
    std::map<SlugGroup const*, int> members;
    for (boost::shared_ptr<TIMELINE::Track> const& track : timeline.getTracks())
        for (SlugPtr const& slug : track->getSortedSlugs())
            if (SlugGroup const* group = slug->getSlugGroup())
                ++members[group];
    // Numbered in the order the cut shows them, so that one cut writes one document.
    for (boost::shared_ptr<TIMELINE::Track> const& track : timeline.getTracks())
        for (SlugPtr const& slug : track->getSortedSlugs())
            if (SlugGroup const* group = slug->getSlugGroup())
                if (members[group] > 1 && !groupKeys.count(group))
                    groupKeys[group] = QString::number(groupKeys.size() + 1);
}

QString FcpXmlFileExporter::Private::groupKey(TIMELINE::Slug const& slug) const
{
    // A slug without a group asks for a null pointer. keyGroups never stores one, so the answer is
    // an empty text and no group is written.
    const auto found = groupKeys.find(slug.getSlugGroup());
    return found != groupKeys.end() ? found->second : QString();
}

void FcpXmlFileExporter::Private::writeMetadata(TOVA::Clip const& clip, QString const& group)
{
    static char const* const rows[][2] = {
        {"location", "com.apple.proapps.studio.metadataLocation"},
        {"scene", "com.apple.proapps.studio.scene"},
        {"take", "com.apple.proapps.studio.shot"},
    };
    // Stays in step with rows: an empty value is kept in the list and skipped when writing,
    // because the loop below takes the key from rows by the same index. Without info the list is
    // empty and at most the group is written.
    QStringList values;
    if (ClipZarnInfo const* info = clip.getZarnInfo())
        for (auto const& row : rows)
            values.append(info->getString(QString::fromLatin1(row[0])));
    // Joined, the values are empty only if all of them are. Together with an empty group this
    // means there is nothing to say, and no empty metadata element is left in the clip.
    if (values.join(QString()).isEmpty() && group.isEmpty())
        return;
    writer.writeStartElement(QStringLiteral("metadata"));
    if (!group.isEmpty()) {
        writer.writeEmptyElement(QStringLiteral("md"));
        writer.writeAttribute(QStringLiteral("key"), QString::fromLatin1(GroupMetadataKey));
        writer.writeAttribute(QStringLiteral("value"), group);
    }
    for (int i = 0; i < values.size(); ++i) {
        if (values.at(i).isEmpty())
            continue;
        writer.writeEmptyElement(QStringLiteral("md"));
        writer.writeAttribute(QStringLiteral("key"), QString::fromLatin1(rows[i][1]));
        writer.writeAttribute(QStringLiteral("value"), values.at(i));
    }
    writer.writeEndElement();
}

} // namespace fileexport

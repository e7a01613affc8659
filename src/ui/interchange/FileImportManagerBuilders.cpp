// The builders of the import manager: edit entries into clips, bins, timelines and export jobs.
#include "ui/interchange/FileImportManager.h"

#include "audio/ClipBaseAudio.h"
#include "clip/ClipFactory.h"
#include "clip/ClipMetadataStore.h"
#include "clip/ClipPath.h"
#include "clip/OfflineClipSource.h"
#include "clip/kinds/AudioClip.h"
#include "clip/kinds/BinClip.h"
#include "clip/kinds/K7QClip.h"
#include "clip/kinds/LazyClip.h"
#include "core/Logger.h"
#include "export/jobs/ExportClipListJobDescriptionConcrete.h"
#include "export/jobs/ExportPresetSource.h"
#include "interchange/ExportDocumentFile.h"
#include "prefs/ImportGuiSettings.h"
#include "time/FrameSampleRule.h"
#include "time/TimeCode.h"
#include "timeline/ClipAudioAccess.h"
#include "timeline/SequenceClip.h"
#include "timeline/Slug.h"
#include "timeline/SlugGroup.h"
#include "timeline/SlugGroupManager.h"
#include "timeline/TimeLine_Core.h"
#include "timeline/Track.h"

#include <QDir>
#include <QFileInfo>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numeric>
#include <set>

namespace {

QByteArray utf8(QString const& text)
{
    return text.toUtf8();
}

// A name that is not a path of its own is never opened: it would be read against the working folder.
bool openable(QString const& path)
{
    return !path.isEmpty() && !QFileInfo(path).isRelative();
}

// The frame number of a parsed time code, by the drop-frame rule when the edit's labels drop frames, and
// counting single frames above 30 frames per second when the list's labels do.
std::int64_t frameOf(TimeCode const& code, float rate, bool dropFrame, bool frameLabels = false)
{
    if (frameLabels && code.doubleRate)
        return code.getFrameLabelNum(rate, dropFrame);
    return dropFrame ? code.getDropFrameNum(rate) : code.getFrameNum(rate);
}

// Reads an edit's source label at `rate` as its list marks frame pairs above 30 frames per second.
bool readSourceLabel(TimeCode& code, float rate, QString const& label, bool swap,
                     import::EditEntry const& entry)
{
    return entry.displayPairMarks ? code.parse(rate, label, swap) : code.parseListLabel(rate, label, swap);
}

// The frame of an edit list's record label at `rate`; false when it does not parse.
bool labelFrame(QString const& label, float rate, bool dropFrame, bool frameLabels, std::int64_t& frame)
{
    TimeCode code;
    if (!code.parseListLabel(rate, label, false))
        return false;
    frame = frameOf(code, rate, dropFrame && TimeCode::isDropFrameRate(rate), frameLabels);
    return true;
}

// The frames of a day at `rate`, counted as labels of that kind count them.
std::int64_t dayFrames(float rate, bool dropFrame, bool frameLabels)
{
    std::int32_t const rounded = TimeCode::roundedRate(rate);
    TimeCode last;
    last.hours = 23;
    last.minutes = 59;
    last.seconds = 59;
    last.doubleRate = rounded > 30;
    bool const pairs = last.doubleRate && !frameLabels;
    last.frames = pairs ? rounded / 2 - 1 : rounded - 1;
    last.field = pairs ? 1 : 0;
    return frameOf(last, rate, dropFrame && TimeCode::isDropFrameRate(rate), frameLabels) + 1;
}

// The frame of an edit's record in (or out) at `rate`, a day on for each day its label lies past the list's
// first; false when the label does not parse.
bool recordFrame(import::EditEntry const& entry, bool out, float rate, std::int64_t& frame)
{
    if (!labelFrame(out ? entry.recordOutTimecode : entry.recordInTimecode, rate, entry.recordDropFrame,
                    entry.frameLabels, frame))
        return false;
    frame += (out ? entry.recordOutDay : entry.recordInDay) *
             dayFrames(rate, entry.recordDropFrame, entry.frameLabels);
    return true;
}

// Whether the edit's source out names the frame after it. An edit list that follows CMX 3600 writes it so;
// one that writes its source outs inclusive shows a source one frame shorter than its record. A value the
// user chose holds, then what the list's events of the record's rate tell (`listRule`): an event of another
// rate cannot tell, since its source frames need not match its record's. Without either, the event's own
// lengths decide; a list without record time codes (a log's End) counts exclusive until one is chosen, as
// the settings show it.
bool sourceOutExclusive(ImportGuiSettings const& s, import::EditEntry const& entry, std::int64_t sourceLength,
                        float rate, std::optional<bool> const& listRule = std::nullopt)
{
    if (s.tcSourceOutChosen)
        return s.tcSourceOut == 1;
    if (entry.recordInTimecode.isEmpty())
        return true;
    if (listRule)
        return *listRule;
    std::int64_t recordIn = 0;
    std::int64_t recordOut = 0;
    if (!recordFrame(entry, false, rate, recordIn) || !recordFrame(entry, true, rate, recordOut))
        return true;
    return sourceLength != recordOut - recordIn - 1;
}

// Whether an edit's source label drops frames at `rate`. Counted in frame pairs, a "." is the mark of the
// pair's second frame, not of drop-frame: the label's other separators say, or the list's mode.
bool sourceDropsFrames(import::EditEntry const& entry, QString const& label, float rate)
{
    if (!TimeCode::isDropFrameRate(rate))
        return false;
    if (TimeCode::roundedRate(rate) > 30 && !entry.frameLabels)
        return TimeCode::listLabelDropsFrames(label, true, entry.recordDropFrame);
    return entry.dropFrame;
}

// The length of an edit list's record, out less in; false without usable record labels.
bool recordFrames(import::EditEntry const& entry, float rate, std::int64_t& length)
{
    std::int64_t recordIn = 0;
    std::int64_t recordOut = 0;
    if (entry.recordInTimecode.isEmpty() || !recordFrame(entry, false, rate, recordIn) ||
        !recordFrame(entry, true, rate, recordOut) || recordOut < recordIn)
        return false;
    length = recordOut - recordIn;
    return true;
}

// The name an edit's offline clip stands under: its camera clip's, else the reel or clip name the list
// gives it.
QString offlineName(import::EditEntry const& entry)
{
    return entry.name.isEmpty() ? entry.listName : entry.name;
}

// Where an edit's offline clip stands: at the camera file the list names, so that the project finds it when
// it is back there; beside the list under the clip's name where the list names none, or names a path still
// open here for a file moved away from it.
QString offlinePath(import::EditEntry const& entry, QString const& listFile)
{
    QString const listed = entry.file ? QDir::cleanPath(entry.file->listPath) : QString();
    if (openable(listed) &&
        QFileInfo(listed).suffix().compare(QLatin1String("K7Q"), Qt::CaseInsensitive) == 0 &&
        !QFileInfo::exists(listed) && TOVA::K7QClip::registeredUseCount(listed) == 0)
        return listed;
    return QFileInfo(listFile).absoluteDir().filePath(offlineName(entry));
}

// "Event 002 (A001_C001_0101AB)" for a numbered edit, the clip's name alone otherwise.
QString eventName(import::EditEntry const& entry, QString const& clipName)
{
    QString const name = entry.name.isEmpty() ? clipName : entry.name;
    if (entry.editNumber < 0)
        return name;
    return QStringLiteral("Event %1 (%2)").arg(entry.editNumber, 3, 10, QLatin1Char('0')).arg(name);
}

// The clip's recorded start time code of the chosen kind, as a frame number; false when it does not parse.
// Its own text counts frame pairs above 30 frames per second, however the list's labels count.
bool clipStartFrame(TOVA::Clip const& clip, int timecodeKind, float rate, bool swap, std::int64_t& frame,
                    bool dropFrame = false)
{
    auto const metadata = clip.getMetadata();
    if (!metadata)
        return false;
    auto const key =
        timecodeKind == 1 ? ClipMetadata::EdgeTimecodeStart : ClipMetadata::AbsoluteTimecodeStart;
    TimeCode code;
    if (!code.parse(rate, metadata->getItem(key).value.toString(), swap))
        return false;
    frame = frameOf(code, rate, dropFrame);
    return true;
}

// The audio clip's name for one source channel: trailing take digits (and the underscores before them)
// give way to "_ch" and the channel.
QString channelName(QString name, std::int64_t sourceTrack)
{
    while (!name.isEmpty()) {
        QChar const last = name.back();
        if (last.isDigit()) {
            name.chop(1);
        } else if (last == QLatin1Char('_')) {
            while (name.endsWith(QLatin1Char('_')))
                name.chop(1);
            break;
        } else {
            break;
        }
    }
    return name + QStringLiteral("_ch") + QString::number(sourceTrack);
}

// Takes out of the rows, past their sizes before one picture's sound was made, and out of that picture's
// group, the sound of the channels not among `channels`.
void keepSoundChannels(std::uint64_t channels, std::vector<int> const& rowSizes,
                       QList<TIMELINE::SlugList>& rows, TIMELINE::SlugList& group)
{
    for (int i = 0; i < rows.size(); ++i) {
        TIMELINE::SlugList& row = rows[i];
        for (int k = int(row.size()) - 1; k >= (i < int(rowSizes.size()) ? rowSizes[size_t(i)] : 0); --k) {
            boost::shared_ptr<TOVA::Clip> const clip = row.at(k)->getClip();
            if (clip && (clip->audio_channel_mask() & channels) != 0)
                continue;
            group.removeAll(row.at(k));
            row.removeAt(k);
        }
    }
}

// The source channels an audio edit plays: those its list names, else its source track's.
unsigned long soundChannelMask(import::EditEntry const& entry)
{
    if (entry.soundChannels != 0)
        return (unsigned long)entry.soundChannels;
    return entry.sourceTrack > 0 && entry.sourceTrack <= 32 ? 1UL << (entry.sourceTrack - 1) : 1UL;
}

// The markers, id, rating and user metadata an edit gives its clip.
void applyEntryDetails(TOVA::Clip& clip, import::EditEntry const& entry)
{
    if (!entry.markers.isEmpty()) {
        clip.removeAllMarkers();
        for (auto const& marker : entry.markers)
            clip.addMarker(marker);
    }
    if (!entry.clipId.isEmpty())
        clip.setId(entry.clipId);
    if (entry.rating >= 0)
        clip.setRating(entry.rating);
    if (ClipZarnInfo* info = clip.getZarnInfo())
        info->merge(entry.info);
    // Offline, the clip keeps its file's time code and where the list says the file is.
    if (entry.file && !clip.is_loaded()) {
        if (OfflineClipSource::startTimecode(clip, true).isEmpty())
            OfflineClipSource::holdStartTimecode(clip, true,
                                                 entry.file->startTimecode.isEmpty()
                                                     ? entry.file->listStartTimecode
                                                     : entry.file->startTimecode);
        if (entry.file->listPath != clip.path())
            OfflineClipSource::holdListPath(clip, entry.file->listPath);
        OfflineClipSource::holdFrameSize(clip, entry.file->listFrameSize);
    }
}

// The source range an edit gives in clip frames, on a clip that keeps it (an offline one knows no length).
void holdSourceRange(TOVA::Clip& clip, import::EditEntry const& entry)
{
    long const in = long(std::max<std::int64_t>(0, entry.sourceIn));
    clip.setInAndOut(in, long(std::max<std::int64_t>(in, entry.sourceOut)));
}

// The frame rate of a list's rate as the timeline counts it: the NTSC rates as thousands over 1001.
// The lowest of the usual rates at which the edits' time code labels count: a list whose labels show frame
// 24 is no list of 24 frames a second. Where no clip of the list is there to give its rate, it counts so.
float lowestRateOfLabels(import::EditEntryList const& entries)
{
    int highest = -1;
    bool dropFrame = false;
    for (auto const& entry : entries) {
        if (!entry->useTimecodes)
            continue;
        dropFrame = dropFrame || entry->dropFrame || entry->recordDropFrame;
        for (QString const* label : {&entry->sourceInTimecode, &entry->sourceOutTimecode,
                                     &entry->recordInTimecode, &entry->recordOutTimecode}) {
            int const at =
                std::max({label->lastIndexOf(QLatin1Char(':')), label->lastIndexOf(QLatin1Char(';')),
                          label->lastIndexOf(QLatin1Char('.'))});
            bool ok = false;
            int const frames = at < 0 ? -1 : label->mid(at + 1).toInt(&ok, 10);
            if (ok)
                highest = std::max(highest, frames);
        }
    }
    if (highest < 24)
        return 24.0f;
    if (highest < 25)
        return 25.0f;
    if (highest < 30)
        return dropFrame ? 29.97f : 30.0f;
    if (highest < 50)
        return 50.0f;
    return dropFrame ? 59.94f : 60.0f;
}

TOVA::framerate_t listFrameRate(unsigned long numerator, unsigned long denominator, float rate)
{
    TOVA::framerate_t result;
    if (numerator == 0 || denominator == 0) {
        TIMELINE::FrameRate const fraction = TIMELINE::FrameRate::fromFloat(rate);
        numerator = fraction.num;
        denominator = fraction.den;
    }
    result.numerator = numerator;
    result.denominator = denominator;
    result.fps = double(numerator) / double(denominator);
    return result;
}

TOVA::framerate_t lowestTerms(std::uint64_t numerator, std::uint64_t denominator)
{
    std::uint64_t const divisor = std::gcd(numerator, denominator);
    return listFrameRate((unsigned long)(numerator / divisor), (unsigned long)(denominator / divisor), 0.0f);
}

bool sameRateValue(TOVA::framerate_t const& a, TOVA::framerate_t const& b)
{
    return a.numerator != 0 && a.denominator != 0 &&
           a.numerator * b.denominator == b.numerator * a.denominator;
}

boost::shared_ptr<TOVA::LazyClip> lazyOf(boost::shared_ptr<TOVA::Clip> const& clip, int line)
{
    return boost::make_shared<TOVA::LazyClip>(clip, 0, "FileImportManagerBuilders", line);
}

} // namespace

void FileImportManager::sendClipsToDestination(import::EditEntryProject const& project,
                                               import::Progress const& progress, bool useTimecodes)
{
    if (!project.root || project.root->items.isEmpty())
        return;
    boost::shared_ptr<import::EditEntryBinItem> item = project.root->items.first();
    if (auto bin = boost::dynamic_pointer_cast<import::EditEntryBin>(item))
        item = bin->items.value(0);
    auto sequence = boost::dynamic_pointer_cast<import::EditEntrySequence>(item);
    if (!sequence || sequence->tracks.isEmpty())
        return;
    // The clips sent to the bin or to export are those of the main edit.
    auto const main = sequence->mainEdit();
    m_listRecordRate = statedRecordRate(*sequence);

    switch (settings().destination) {
    case 1: {
        auto lazy = loadSequence(*sequence, progress, useTimecodes);
        if (!lazy || progress.checkCanceled())
            return;
        auto clip = boost::dynamic_pointer_cast<TOVA::SequenceClip>(lazy->getClip());
        if (clip)
            emit toTimeline(clip->getSequence());
        break;
    }
    case 0: {
        LazyClipList clips;
        for (auto const& clip : getClipListFromEditEntryMap(main->entries, progress, useTimecodes))
            clips.append(lazyOf(clip, __LINE__));
        if (!progress.checkCanceled())
            emit toActiveBin(clips);
        break;
    }
    case 2: {
        auto description = getExportJobDescriptionFromEditEntryMap(main->entries, progress, useTimecodes);
        if (!progress.checkCanceled())
            emit toExport(description);
        break;
    }
    default:
        break;
    }
}

void FileImportManager::sendClipsToBin(import::EditEntryProject const& project,
                                       import::Progress const& progress, bool useTimecodes)
{
    if (!project.root)
        return;
    auto lazy = loadBin(*project.root, progress, useTimecodes);
    if (!lazy || progress.checkCanceled())
        return;
    if (auto bin = boost::dynamic_pointer_cast<TOVA::BinClip>(lazy->getClip()))
        emit toActiveBin(bin->getContents());
}

boost::shared_ptr<TOVA::LazyClip>
FileImportManager::loadBin(import::EditEntryBin& bin, import::Progress const& progress, bool useTimecodes)
{
    auto binClip = boost::make_shared<TOVA::BinClip>(bin.name);
    binClip->setId(bin.id);
    auto lazy = lazyOf(binClip, __LINE__);
    for (auto const& item : bin.items) {
        if (progress.checkCanceled())
            return {};
        boost::shared_ptr<TOVA::LazyClip> child;
        if (auto sub = boost::dynamic_pointer_cast<import::EditEntryBin>(item)) {
            child = loadBin(*sub, progress, useTimecodes);
        } else if (auto clip = boost::dynamic_pointer_cast<import::EditEntryClip>(item)) {
            progress.valueInc();
            child = loadClip(*clip, useTimecodes);
        } else if (auto sequence = boost::dynamic_pointer_cast<import::EditEntrySequence>(item)) {
            child = loadSequence(*sequence, progress, useTimecodes);
        }
        if (child) {
            binClip->appendClip(child);
            child->setParent(lazy);
        }
    }
    return lazy;
}

boost::shared_ptr<TOVA::LazyClip> FileImportManager::loadClip(import::EditEntryClip& item, bool useTimecodes)
{
    if (!item.entry || item.entry->isSlug)
        return {};
    auto clip = buildClip(*item.entry, useTimecodes);
    return clip ? lazyOf(clip, __LINE__) : boost::shared_ptr<TOVA::LazyClip>();
}

boost::shared_ptr<TOVA::LazyClip> FileImportManager::loadSequence(import::EditEntrySequence& sequence,
                                                                  import::Progress const& progress,
                                                                  bool useTimecodes)
{
    auto timeline = boost::make_shared<TIMELINE::TimeLine_Core>(false);
    auto clip = boost::make_shared<TOVA::SequenceClip>(timeline);
    timeline->setId(sequence.id);
    timeline->setName(sequence.name);

    // A rate named in the settings holds over the one a list says its records count at.
    bool const overruled = sequence.recordsAtRate && settings().fps != 0;
    unsigned long const numerator = overruled ? 0 : static_cast<unsigned long>(sequence.rateNumerator);
    unsigned long const denominator = overruled ? 0 : static_cast<unsigned long>(sequence.rateDenominator);
    m_listRecordRate = statedRecordRate(sequence);
    int videoTracks = 0;
    m_slugsWithSound.clear();
    m_soundBlock = 0;
    m_weighedClips.clear();
    m_recordEntries.clear();
    m_sourceInsByName.clear();
    m_pictureRate = 0.0f;
    m_recordRate = 0.0f;
    m_recordStart = -1;
    m_recordDropFrame = false;
    m_timelineRate = TOVA::framerate_t();
    m_timelineRateOwn = numerator != 0 && denominator != 0;
    if (m_timelineRateOwn)
        m_timelineRate = lowestTerms(numerator, denominator);
    m_listSourceOutExclusive.reset();
    if (useTimecodes) {
        // Every track counts its record times from the list's first one.
        for (auto const& track : sequence.tracks)
            for (auto const& entry : track->entries) {
                if (!entry->recordInTimecode.isEmpty())
                    m_recordEntries.append(entry);
                if (!entry->isSlug && entry->useTimecodes && !offlineName(*entry).isEmpty())
                    m_sourceInsByName[offlineName(*entry)].append(entry->sourceInTimecode);
            }
    }
    auto const main = sequence.mainEdit();
    bool sound = false;
    for (bool const video : {true, false}) {
        bool any = false;
        int audioIndex = 0;
        for (auto const& track : sequence.tracks) {
            if (track->isVideo != video)
                continue;
            any = true;
            // An edit list's channel shares its track with the sound its picture events brought.
            TIMELINE::TrackPtr target;
            if (!video && useTimecodes)
                target = timeline->getTrack(static_cast<unsigned long>(videoTracks + audioIndex));
            if (!target)
                target = timeline->AppendNewTrack(video ? TIMELINE::TrackVideo : TIMELINE::TrackAudio, false);
            ++audioIndex;
            if (video)
                m_soundBlock = int(timeline->getTracks().size()) - 1;
            loadSequenceTrack(*target, *track, progress, useTimecodes, numerator, denominator,
                              sequence.linkGroups);
            if (track == main)
                timeline->setMainTrack(target);
        }
        if (video) {
            videoTracks = int(timeline->getTracks().size());
            if (!any)
                timeline->AppendNewTrack(TIMELINE::TrackVideo, false);
            // A sequence keeps its own rate, whatever its first clip runs at: written as a clip of that
            // rate writes it, so that the lists written of it name one format for both.
            if (m_timelineRateOwn) {
                for (auto const& clip : timeline->getAllClips())
                    if (clip && sameRateValue(clip->frame_rate_ex(), m_timelineRate)) {
                        m_timelineRate = clip->frame_rate_ex();
                        break;
                    }
                timeline->setOwnFrameRate(m_timelineRate);
            }
            timeline->setRecordStart(useTimecodes ? std::max(0L, m_recordStart) : long(sequence.recordStart));
            timeline->setRecordDropFrame(useTimecodes && m_recordDropFrame);
            sound = addEventSound(*timeline);
        } else if (!any && !sound) {
            timeline->AppendNewTrack(TIMELINE::TrackAudio, false);
        }
    }
    m_recordEntries.clear();
    m_weighedClips.clear();

    // Groups that took slugs now belong to the timeline; the sequence frees the others.
    std::set<SlugGroup*> used;
    for (auto const& [id, group] : sequence.linkGroups) {
        if (group && !group->isEmpty())
            used.insert(group);
    }
    for (auto it = sequence.linkGroups.begin(); it != sequence.linkGroups.end();) {
        if (used.count(it->second))
            it = sequence.linkGroups.erase(it);
        else
            ++it;
    }
    for (SlugGroup* group : used)
        timeline->getSlugGroupManager()->addSlugGroup(group);

    if (progress.checkCanceled())
        return {};
    return lazyOf(clip, __LINE__);
}

void FileImportManager::loadSequenceTrack(TIMELINE::Track& track, import::EditEntrySequenceTrack& entries,
                                          import::Progress const& progress, bool useTimecodes,
                                          unsigned long const& rateNumerator,
                                          unsigned long const& rateDenominator,
                                          std::map<QString, SlugGroup*>& linkGroups)
{
    bool const audio = track.trackType() == TIMELINE::TrackAudio;

    // Video clips are built first: a slug read from time codes needs the rate of its track's clips. The
    // progress counts this pass on a picture track, so it moves from the first event.
    std::vector<boost::shared_ptr<TOVA::Clip>> built(size_t(entries.entries.size()));
    std::vector<SourcePlacement> placements(size_t(entries.entries.size()));
    float trackRate = 0.0f;
    if (!audio && useTimecodes && !settings().tcSourceOutChosen && !m_listSourceOutExclusive)
        decideListSourceOut(entries,
                            settings().fps == 0 ? m_listRecordRate : importRate(settings().fps, 24.0f));
    if (!audio && m_listRecordRate > 0.0f)
        m_recordRate = m_listRecordRate;
    if (!audio) {
        for (int i = 0; i < entries.entries.size(); ++i) {
            auto const& entry = entries.entries[i];
            progress.valueInc();
            if (progress.checkCanceled())
                return;
            if (entry->isSlug)
                continue;
            built[size_t(i)] = buildPlacedClip(*entry, useTimecodes, &placements[size_t(i)]);
            if (trackRate <= 0.0f && built[size_t(i)] && built[size_t(i)]->is_loaded()) {
                trackRate = float(built[size_t(i)]->frame_rate().fps);
                if (m_timelineRate.numerator == 0)
                    m_timelineRate = built[size_t(i)]->frame_rate_ex();
                // The first clip's rate is the timeline's: every later event's record counts at it, unless
                // the list says another.
                if (m_listRecordRate <= 0.0f)
                    m_recordRate = settings().fps == 0 ? trackRate : 0.0f;
            }
        }
        if (m_listRecordRate > 0.0f)
            trackRate = m_listRecordRate;
        // Without a clip there, the rate is the one the list's labels count at.
        if (trackRate <= 0.0f && useTimecodes && settings().fps == 0 && rateDenominator == 0)
            trackRate = lowestRateOfLabels(entries.entries);
        if (m_pictureRate <= 0.0f)
            m_pictureRate = trackRate;
    } else if (rateDenominator != 0) {
        trackRate = float(double(rateNumerator) / double(rateDenominator));
    } else if (useTimecodes) {
        trackRate = m_pictureRate;
    }

    // An edit list's events stand at their record in, counted from the list's first one, so that a hole
    // in the record stays empty space.
    ImportGuiSettings const& s = settings();
    float const recordRate = s.fps == 0 ? importRate(0, trackRate) : importRate(s.fps, 24.0f);
    TOVA::framerate_t const listRate = listFrameRate(rateNumerator, rateDenominator, recordRate);
    if (!audio && useTimecodes && !m_timelineRateOwn) {
        // An edit list's timeline runs at the rate its records count at, which its first clip's gives
        // unless the settings name another.
        if (!sameRateValue(m_timelineRate, listRate))
            m_timelineRate = listRate;
        m_timelineRateOwn = true;
    }
    if (!audio)
        for (int i = 0; i < entries.entries.size(); ++i)
            if (!entries.entries[i]->isSlug && !placements[size_t(i)].skip)
                holdOffline(built[size_t(i)], *entries.entries[i], useTimecodes, listRate,
                            placements[size_t(i)]);
    if (useTimecodes && !audio && TimeCode::roundedRate(recordRate) > 30 &&
        std::any_of(entries.entries.begin(), entries.entries.end(),
                    [](auto const& entry) { return entry->framePairsAssumed; }))
        noteListOnce(
            QStringLiteral("The list is counted in frame pairs: no label has a \".\" and no frame "
                           "number is above 29; a list counted in single frames comes in at twice its "
                           "length."));
    // Each record label is counted as the mode line above its event says: a list whose count changes half
    // way orders and places its events by their frames, not by their labels.
    auto recordOf = [&](import::EditEntry const& entry, std::int64_t& frame) {
        return useTimecodes && !entry.recordInTimecode.isEmpty() &&
               recordFrame(entry, false, recordRate, frame);
    };
    std::int64_t firstRecord = -1;
    import::EditEntry const* first = nullptr;
    for (auto const& entry : m_recordEntries) {
        std::int64_t frame = 0;
        if (recordOf(*entry, frame) && (firstRecord < 0 || frame < firstRecord)) {
            firstRecord = frame;
            first = entry.get();
        }
    }
    // The timeline's record time code starts where the list's first record names, counted as the timeline
    // counts its own.
    std::int64_t label = 0;
    if (!audio && first && m_recordStart < 0 &&
        labelFrame(first->recordInTimecode, recordRate, false, first->frameLabels, label)) {
        m_recordStart = long(label);
        m_recordDropFrame = first->recordDropFrame && TimeCode::isDropFrameRate(recordRate);
    }
    std::vector<int> order(size_t(entries.entries.size()));
    std::vector<std::int64_t> records(order.size(), 0);
    bool everyRecord = useTimecodes;
    for (int i = 0; i < entries.entries.size(); ++i) {
        order[size_t(i)] = i;
        everyRecord = everyRecord && recordOf(*entries.entries[i], records[size_t(i)]);
    }
    if (everyRecord)
        std::stable_sort(order.begin(), order.end(),
                         [&records](int a, int b) { return records[size_t(a)] < records[size_t(b)]; });

    QList<boost::shared_ptr<TIMELINE::Slug>> slugs;
    long position = 0;
    for (int const i : order) {
        import::EditEntry const& entry = *entries.entries[i];
        if (audio)
            progress.valueInc();
        if (progress.checkCanceled())
            return;
        std::int64_t record = 0;
        long placed = position;
        QString const event = eventName(entry, entry.isSlug ? QStringLiteral("BL") : entry.name);
        if (firstRecord >= 0 && recordOf(entry, record)) {
            if (record - firstRecord >= position) {
                placed = long(record - firstRecord);
            } else {
                Logger::Instance().log(Logger::LevelCaution,
                                       "EDL - the event at record %s (%s) overlaps the event before it; "
                                       "placed after it",
                                       utf8(entry.recordInTimecode).constData(),
                                       utf8(entry.isSlug ? QStringLiteral("BL") : entry.name).constData());
                // An event left out is not placed anywhere: its own note says so.
                if (!placements[size_t(i)].skip)
                    m_importNotes.append(
                        QStringLiteral("%1: its record in %2 overlaps the event before it; it is "
                                       "placed %3 later, after it.")
                            .arg(event, entry.recordInTimecode,
                                 fileexport::framesText(position - (record - firstRecord))));
            }
        } else if (firstRecord >= 0 && useTimecodes && !entry.recordInTimecode.isEmpty()) {
            m_importNotes.append(
                QStringLiteral("%1: its record in %2 is no time code at %3 frames per second; "
                               "it is placed after the event before it.")
                    .arg(event, entry.recordInTimecode, fileexport::rateText(double(recordRate))));
        }
        if (entry.isSlug) {
            auto slug = buildSlug(entry, useTimecodes, int(placed), trackRate);
            if (slug) {
                slugs.append(slug);
                position = long(slug->End());
            }
            continue;
        }

        boost::shared_ptr<TIMELINE::Slug> slug;
        if (audio && useTimecodes && entry.useTimecodes) {
            // The sound of a camera clip, cut by the list's time codes as its picture would be.
            SourcePlacement placement;
            auto const source = buildPlacedClip(entry, useTimecodes, &placement);
            if (placement.skip || (source && source->is_loaded() && leavesOutSound(*source)))
                continue;
            if (!source || !source->is_loaded()) {
                // Sound whose clip is not there stands offline at its record place, for a later relink.
                auto const held = offlineSound(source, entry, useTimecodes, listRate, placement);
                if (!held || leavesOutSound(*held))
                    continue;
                slug = boost::make_shared<TIMELINE::Slug>(held, placed + placement.head, held->getIn(),
                                                          held->getOut());
            } else if (syncedSound(*source)) {
                slug = syncedChannel(*source, source->getIn(), source->getOut(), soundChannelMask(entry),
                                     placed + placement.head);
                if (!slug)
                    continue;
            } else {
                TOVA::framerate_t const rate = source->frame_rate_ex();
                auto clip = boost::make_shared<TOVA::AudioClip>(source->path(), (unsigned long)rate.numerator,
                                                                (unsigned long)rate.denominator, nullptr);
                if (!clip->is_loaded())
                    continue;
                long const in = source->getIn();
                long const out = source->getOut();
                clip->setName(channelName(source->name(), entry.sourceTrack));
                clip->set_audio_channel_mask(soundChannelMask(entry));
                clip->setInAndOut(in, out);
                slug = boost::make_shared<TIMELINE::Slug>(clip, placed + placement.head, in, out);
            }
        } else if (audio) {
            bool const linked = entry.file && entry.file->linked;
            QString const path = linked ? entry.file->getPath() : entry.name;
            long const at = entry.recordIn >= 0 ? entry.recordIn : position;
            SourcePlacement placement;
            boost::shared_ptr<TOVA::Clip> const held =
                linked ? nullptr : offlineSound(nullptr, entry, useTimecodes, listRate, placement);
            if (held) {
                if (leavesOutSound(*held))
                    continue;
                slug = boost::make_shared<TIMELINE::Slug>(held, at, held->getIn(), held->getOut());
            } else {
                if (!openable(path)) {
                    Logger::Instance().log(4, "Failed to create clip object from %s.",
                                           utf8(path).constData());
                    continue;
                }
                // A camera clip's own sound follows its picture only at the timeline's rate.
                boost::shared_ptr<TOVA::Clip> camera;
                if (!TOVA::AudioClip::isAudioPath(path)) {
                    camera = weighedClip(path);
                    if (camera && camera->is_loaded() && leavesOutSound(*camera))
                        continue;
                }
                // A camera clip with a sound file synced to it: that file's channel, in sync, as the clip
                // dropped from the bin lays it.
                if (camera && camera->is_loaded() && syncedSound(*camera)) {
                    long const in = long(std::max<std::int64_t>(0, entry.sourceIn));
                    slug = syncedChannel(*camera, in, long(std::max<std::int64_t>(in, entry.sourceOut)),
                                         soundChannelMask(entry), at);
                    if (!slug)
                        continue;
                } else if (auto clip = boost::make_shared<TOVA::AudioClip>(path, rateNumerator,
                                                                           rateDenominator, nullptr);
                           !clip->is_loaded()) {
                    continue;
                } else {
                    long const in = long(std::max<std::int64_t>(0, entry.sourceIn));
                    long const out = long(std::max<std::int64_t>(in, entry.sourceOut));
                    clip->setName(channelName(clip->name(), entry.sourceTrack));
                    clip->set_audio_channel_mask(soundChannelMask(entry));
                    clip->setInAndOut(in, out);
                    slug = boost::make_shared<TIMELINE::Slug>(clip, at, in, out);
                }
            }
        } else {
            auto const& clip = built[size_t(i)];
            if (placements[size_t(i)].black) {
                // Black holds the event's record, or in a list without one its source, so that what follows
                // and the list's length stay.
                std::int64_t length = 0;
                auto black = recordFrames(entry, recordRate, length) && length > 0
                                 ? boost::make_shared<TIMELINE::Slug>(boost::shared_ptr<TOVA::Clip>(),
                                                                      (unsigned long)placed, 0ul,
                                                                      (unsigned long)(length - 1))
                                 : buildSlug(entry, useTimecodes, int(placed), trackRate);
                if (black) {
                    slugs.append(black);
                    position = long(black->End());
                }
                continue;
            }
            if (placements[size_t(i)].skip)
                continue;
            if (!clip && useTimecodes) {
                // An edit read from time codes carries its length only there: without a clip it is
                // the empty slug it would be with relinking off.
                if (auto empty = buildSlug(entry, useTimecodes, int(placed), trackRate)) {
                    slugs.append(empty);
                    position = long(empty->End());
                }
                continue;
            }
            long in = long(std::max<std::int64_t>(0, entry.sourceIn));
            long out = long(std::max<std::int64_t>(in, entry.sourceOut));
            if (clip) {
                if (!useTimecodes)
                    fillRecord(*clip, entry);
                in = clip->getIn();
                out = clip->getOut();
            }
            long const at = (entry.recordIn >= 0 ? entry.recordIn : placed) + placements[size_t(i)].head;
            slug = boost::make_shared<TIMELINE::Slug>(clip, at, in, out);
            EventSound brought{slug,         entry.soundChannels, {},
                               m_soundBlock, entry.soundLead,     entry.soundLength};
            if (entry.withAudio && clip && clip->is_loaded()) {
                m_slugsWithSound.push_back(brought);
            } else if (entry.withAudio && clip) {
                // Offline, the event's sound stands on its channels as it would with the clip there: those
                // it names, else all the list gives its file.
                std::uint64_t const named =
                    entry.soundChannels != 0 ? entry.soundChannels
                    : entry.file && entry.file->listChannels > 0
                        ? (std::uint64_t(1) << std::min(entry.file->listChannels, 32)) - 1
                        : 0;
                std::vector<boost::shared_ptr<TOVA::Clip>> sounds;
                for (int channel = 1; channel <= 32; ++channel) {
                    if ((named & (std::uint64_t(1) << (channel - 1))) == 0)
                        continue;
                    import::EditEntry one = entry;
                    one.sourceTrack = channel;
                    one.soundChannels = std::uint64_t(1) << (channel - 1);
                    SourcePlacement held = placements[size_t(i)];
                    auto picture = clip;
                    if (auto sound = offlineSound(picture, one, useTimecodes, listRate, held))
                        sounds.push_back(sound);
                }
                if (!sounds.empty()) {
                    brought.offline = std::move(sounds);
                    m_slugsWithSound.push_back(std::move(brought));
                }
            }
            long const hold = placements[size_t(i)].hold;
            if (hold > 1 && clip) {
                // A freeze frame: its source in once for each frame of its record.
                slugs.append(slug);
                for (long frame = 1; frame < hold; ++frame) {
                    auto const again = clip->copy(false, false);
                    // Offline, each cut counts its frame from the start the clip was told, for a relink.
                    if (!clip->is_loaded())
                        OfflineClipSource::hold(*again, OfflineClipSource::toldOf(*clip));
                    again->setInAndOut(in, in);
                    slugs.append(boost::make_shared<TIMELINE::Slug>(again, at + frame, in, in));
                }
                m_importNotes.append(QStringLiteral("%1: a freeze frame; its source in %2 is held for its %3 "
                                                    "record frames as cuts of one frame each.")
                                         .arg(event, entry.sourceInTimecode)
                                         .arg(hold));
                position = long(slugs.back()->End());
                continue;
            }
        }
        if (!linkGroups.empty()) {
            auto const group = linkGroups.find(entry.editId);
            if (group != linkGroups.end() && group->second)
                group->second->addSlugToGroup(slug);
        }
        slugs.append(slug);
        position = long(slug->End());
    }
    if (entries.disabled)
        track.setVisible(false);
    track.Add(slugs, nullptr);
}

bool FileImportManager::syncedSound(TOVA::Clip const& camera)
{
    boost::shared_ptr<ClipBaseAudio> const attached = TIMELINE::clipBaseAudio(camera);
    return !dynamic_cast<TOVA::AudioClip const*>(&camera) && attached && attached->isExternalAudio() &&
           attached->audio_channel_count() > 0;
}

TIMELINE::SlugPtr FileImportManager::syncedChannel(TOVA::Clip& camera, long in, long out,
                                                   unsigned long channel, long at)
{
    auto const copy = camera.copy(false, false);
    if (!copy)
        return {};
    copy->setAutoSaveEnabled(false);
    copy->setInAndOut(in, out);
    TIMELINE::TimeLine_Core scratch(false);
    TIMELINE::SlugList made;
    QList<TIMELINE::SlugList> rows;
    QList<TIMELINE::SlugList> groups;
    long position = at;
    scratch.generateVideoAudioGroup(copy, 0, made, rows, position, groups);
    // The channel the edit names is the row it lays: none where the file has not that many.
    int const row = std::countr_zero(channel);
    if (row >= rows.size() || rows.at(row).isEmpty())
        return {};
    TIMELINE::SlugPtr const laid = rows.at(row).first();
    return boost::make_shared<TIMELINE::Slug>(laid->getClip(), laid->Start(), laid->getClip()->getIn(),
                                              laid->getClip()->getOut());
}

bool FileImportManager::addEventSound(TIMELINE::TimeLine_Core& timeline)
{
    auto pictures = std::move(m_slugsWithSound);
    m_slugsWithSound.clear();
    if (pictures.empty())
        return false;
    // Each picture track's sound on audio tracks of its own, in the order of the picture tracks; within
    // one, the sound of clips that are there before that of clips offline.
    std::stable_sort(pictures.begin(), pictures.end(), [](EventSound const& a, EventSound const& b) {
        return a.block != b.block ? a.block < b.block : a.offline.empty() && !b.offline.empty();
    });
    bool any = false;
    for (size_t first = 0; first < pictures.size();) {
        size_t last = first;
        while (last < pictures.size() && pictures[last].block == pictures[first].block)
            ++last;
        any = addBlockSound(timeline, std::vector<EventSound>(pictures.begin() + long(first),
                                                              pictures.begin() + long(last))) ||
              any;
        first = last;
    }
    return any;
}

namespace {

// The sound slug moved by `lead` at its record and its source and held for `length` frames (0: as it is);
// null where none of it is left.
TIMELINE::SlugPtr splitSound(TIMELINE::SlugPtr const& slug, std::int64_t lead, std::int64_t length)
{
    boost::shared_ptr<TOVA::Clip> const clip = slug->getClip();
    if ((lead == 0 && length == 0) || !clip)
        return slug;
    std::int64_t const oldIn = clip->getIn();
    std::int64_t in = oldIn + lead;
    std::int64_t const out = in + (length > 0 ? length : clip->getOut() - oldIn + 1) - 1;
    std::int64_t start = std::int64_t(slug->Start()) + lead;
    // Nothing before the clip's first frame nor before the timeline's.
    std::int64_t const head = std::max({std::int64_t(0), -in, -start});
    in += head;
    start += head;
    if (out < in)
        return nullptr;
    clip->setInAndOut(long(in), long(out));
    // The clip keeps its points within its own length.
    start += clip->getIn() - in;
    return boost::make_shared<TIMELINE::Slug>(clip, (unsigned long)start, (unsigned long)clip->getIn(),
                                              (unsigned long)clip->getOut());
}

// A sound that would lie over another on its tracks goes, its channels together, to the first tracks
// below that are free over it: a track never holds two sounds over one frame.
void keepOwnTracks(TIMELINE::TimeLine_Core& timeline, QList<TIMELINE::SlugList>& rows,
                   TIMELINE::SlugList const& group)
{
    std::vector<std::pair<int, TIMELINE::SlugPtr>> sounds;
    for (int k = 1; k < group.size(); ++k)
        for (int r = 0; r < rows.size(); ++r)
            if (rows.at(r).contains(group.at(k))) {
                sounds.emplace_back(r, group.at(k));
                break;
            }
    if (sounds.empty())
        return;
    auto const freeAt = [&](int shift) {
        for (auto const& [row, slug] : sounds) {
            if (row + shift >= rows.size())
                continue;
            for (TIMELINE::SlugPtr const& other : rows.at(row + shift))
                if (other != slug && other->Start() < slug->End() && slug->Start() < other->End())
                    return false;
        }
        return true;
    };
    if (freeAt(0))
        return;
    int lowest = sounds.front().first;
    int highest = lowest;
    for (auto const& sound : sounds) {
        lowest = std::min(lowest, sound.first);
        highest = std::max(highest, sound.first);
    }
    int const span = highest - lowest + 1;
    int shift = span;
    while (!freeAt(shift))
        shift += span;
    for (auto const& [row, slug] : sounds) {
        rows[row].removeAll(slug);
        while (rows.size() <= row + shift) {
            timeline.AppendNewTrack(TIMELINE::TrackAudio, false);
            rows.append(TIMELINE::SlugList());
        }
        rows[row + shift].append(slug);
    }
}

} // namespace

bool FileImportManager::addBlockSound(TIMELINE::TimeLine_Core& timeline,
                                      std::vector<EventSound> const& pictures)
{
    // The clip's own sound, made and grouped with its picture as a clip dropped from the bin is; the
    // picture slug made beside it gives way to the one already on the track.
    int const base = int(timeline.getTracks().size());
    TIMELINE::SlugList made;
    QList<TIMELINE::SlugList> rows;
    QList<TIMELINE::SlugList> groups;
    // Sound in step with its picture first: a split edit's lead or tail then finds the tracks it may share.
    std::vector<EventSound const*> order;
    for (EventSound const& sound : pictures)
        order.push_back(&sound);
    std::stable_partition(order.begin(), order.end(),
                          [](EventSound const* sound) { return sound->lead == 0 && sound->length == 0; });
    for (EventSound const* const placing : order) {
        EventSound const& sound = *placing;
        TIMELINE::SlugPtr const& picture = sound.picture;
        if (leavesOutSound(*picture->getClip()))
            continue;
        int const groupsBefore = int(groups.size());
        if (sound.offline.empty()) {
            long at = long(picture->Start());
            int const before = int(made.size());
            std::vector<int> rowSizes;
            for (TIMELINE::SlugList const& row : rows)
                rowSizes.push_back(int(row.size()));
            timeline.generateVideoAudioGroup(picture->getClip(), 0, made, rows, at, groups);
            if (int(made.size()) > before && !groups.isEmpty() && !groups.back().isEmpty() &&
                groups.back().first() == made.back())
                groups.back().first() = picture;
            if (sound.channels != 0 && int(groups.size()) > groupsBefore)
                keepSoundChannels(sound.channels, rowSizes, rows, groups.back());
        } else {
            TIMELINE::SlugList group{picture};
            for (auto const& clip : sound.offline) {
                // The channel's row is its track, as for the clip's own sound.
                int const row = std::countr_zero(clip->audio_channel_mask());
                while (rows.size() <= row) {
                    timeline.AppendNewTrack(TIMELINE::TrackAudio, false);
                    rows.append(TIMELINE::SlugList());
                }
                auto const slug = boost::make_shared<TIMELINE::Slug>(
                    clip, picture->Start(), (unsigned long)clip->getIn(), (unsigned long)clip->getOut());
                rows[row].append(slug);
                group.append(slug);
            }
            groups.append(group);
        }
        if (int(groups.size()) == groupsBefore)
            continue;
        TIMELINE::SlugList& group = groups.back();
        // A split edit: the sound's own range, beside its picture's.
        for (int k = int(group.size()) - 1; k >= 1 && (sound.lead != 0 || sound.length != 0); --k) {
            TIMELINE::SlugPtr const old = group.at(k);
            if (!old->isOnTrack())
                continue;
            TIMELINE::SlugPtr const moved = splitSound(old, sound.lead, sound.length);
            for (TIMELINE::SlugList& row : rows) {
                int const at = int(row.indexOf(old));
                if (at < 0)
                    continue;
                if (moved)
                    row[at] = moved;
                else
                    row.removeAt(at);
            }
            if (moved)
                group[k] = moved;
            else
                group.removeAt(k);
        }
        keepOwnTracks(timeline, rows, group);
    }
    // A track holds its slugs in the order they play.
    for (TIMELINE::SlugList& row : rows)
        std::stable_sort(row.begin(), row.end(), [](TIMELINE::SlugPtr const& a, TIMELINE::SlugPtr const& b) {
            return a->Start() < b->Start();
        });
    for (int i = 0; i < rows.size(); ++i)
        if (TIMELINE::TrackPtr const track = timeline.getTrack(static_cast<unsigned long>(base + i)))
            track->Add(rows.at(i), boost::shared_ptr<TIMELINE::TrackUndoState>());
    for (TIMELINE::SlugList const& members : groups) {
        if (members.size() < 2)
            continue;
        SlugGroup* const group = new SlugGroup(members);
        for (auto const& slug : members)
            slug->setSlugGroup(group);
        timeline.getSlugGroupManager()->addSlugGroup(group);
    }
    return !rows.isEmpty();
}

void FileImportManager::fillRecord(TOVA::Clip& clip, import::EditEntry const& entry) const
{
    // A clip of another rate plays a frame a timeline frame: an item whose record its list gives fills that
    // record from its source in, there or offline.
    if (!m_timelineRateOwn || entry.recordIn < 0 || entry.recordOut <= entry.recordIn ||
        entry.recordOut == std::numeric_limits<std::int32_t>::max() ||
        sameRateValue(clip.frame_rate_ex(), m_timelineRate) || clip.frame_rate_ex().denominator == 0)
        return;
    long const in = clip.getIn();
    clip.setInAndOut(in, long(in + (std::int64_t(entry.recordOut) - entry.recordIn) - 1));
}

bool FileImportManager::leavesOutSound(TOVA::Clip const& clip)
{
    // Offline, the clip knows no channels: the rate the list gives it decides.
    QString const note =
        clip.is_loaded() ? TIMELINE::TimeLine_Core::otherRateSoundLeftOut(clip, m_timelineRate)
                         : TIMELINE::TimeLine_Core::otherRateSoundNote(QFileInfo(clip.path()).fileName(),
                                                                       clip.frame_rate_ex(), m_timelineRate);
    if (note.isEmpty())
        return false;
    if (!m_importNotes.contains(note))
        m_importNotes.append(note);
    return true;
}

boost::shared_ptr<TOVA::Clip> FileImportManager::weighedClip(QString const& path)
{
    auto& clip = m_weighedClips[path];
    // With its sidecar, as the edit's clip is built: a rate changed there (and the sound synced at it) is the
    // clip's own.
    if (!clip)
        clip = ClipFactory::clip(path, 0, ClipFactory::Autosave::Off);
    return clip;
}

float FileImportManager::statedRecordRate(import::EditEntrySequence const& sequence) const
{
    if (!sequence.recordsAtRate || settings().fps != 0 || sequence.rateNumerator == 0 ||
        sequence.rateDenominator == 0)
        return 0.0f;
    return float(double(sequence.rateNumerator) / double(sequence.rateDenominator));
}

float FileImportManager::recordRateFor(float clipRate) const
{
    ImportGuiSettings const& s = settings();
    if (s.fps != 0)
        return importRate(s.fps, clipRate);
    return m_recordRate > 0.0f ? m_recordRate : clipRate;
}

void FileImportManager::fitSpeedToRecord(import::EditEntry const& entry, float rate, double clipRate,
                                         QString const& clipName, std::int64_t in, std::int64_t& out,
                                         SourcePlacement* placement)
{
    std::int64_t recordLength = 0;
    if (entry.freezeFrame && recordFrames(entry, rate, recordLength)) {
        // The timeline holds no frame: the source in stands once for each frame of the record.
        out = in;
        if (placement)
            placement->hold = long(std::max<std::int64_t>(1, recordLength));
        return;
    }
    // On a timeline a clip of another rate plays a frame a timeline frame, as a speed change plays at the
    // clip's own speed: the event fills its record from its source in, and a log's row (without a record)
    // holds its own time at the timeline's rate (where its labels count at the clip's). A bin's clip keeps
    // its source.
    bool const onTimeline = placement != nullptr;
    if (entry.recordInTimecode.isEmpty()) {
        double const timelineRate =
            m_timelineRateOwn && m_timelineRate.fps > 0.0 ? m_timelineRate.fps : double(rate);
        if (onTimeline && settings().fps == 0 && entry.speed == 0.0 && clipRate > 0.0 &&
            std::abs(clipRate - timelineRate) > 0.01 && out >= in) {
            std::int64_t const frames = std::llround(double(out - in + 1) * timelineRate / clipRate);
            out = in + std::max<std::int64_t>(1, frames) - 1;
        }
        return;
    }
    bool const otherRate = onTimeline && clipRate > 0.0 && std::abs(clipRate - double(rate)) > 0.01;
    bool const speedChange = entry.speed != 0.0 && std::abs(entry.speed - clipRate) > 0.01;
    if ((speedChange || otherRate) && recordFrames(entry, rate, recordLength)) {
        ImportGuiSettings const& s = settings();
        if (!s.tcSourceOutChosen || s.tcSourceOut == 1)
            recordLength -= 1;
        out = in + std::max<std::int64_t>(0, recordLength);
        if (speedChange) {
            // Said once, though the event's sound is cut the same way.
            QString const note =
                QStringLiteral("%1: the speed of %2 frames per second was not applied; the event plays at "
                               "the clip's own speed for its record length.")
                    .arg(eventName(entry, clipName), QString::number(entry.speed, 'f', 1));
            if (!m_importNotes.contains(note))
                m_importNotes.append(note);
        }
    }
}

void FileImportManager::decideListSourceOut(import::EditEntrySequenceTrack const& entries, float recordRate)
{
    int exclusive = 0;
    int inclusive = 0;
    for (auto const& entry : entries.entries) {
        if (entry->isSlug || entry->is3d || !entry->file || !entry->file->linked ||
            entry->recordInTimecode.isEmpty())
            continue;
        auto const clip = weighedClip(entry->file->getPath());
        if (!clip || !clip->is_loaded())
            continue;
        float const own = float(clip->frame_rate().fps);
        // The first clip's rate is the record's, unless the settings name one.
        if (recordRate <= 0.0f)
            recordRate = own;
        if (TimeCode::roundedRate(own) != TimeCode::roundedRate(recordRate) ||
            TimeCode::isDropFrameRate(own) != TimeCode::isDropFrameRate(recordRate))
            continue;
        bool const dropFrame = sourceDropsFrames(*entry, entry->sourceInTimecode, own);
        std::int64_t in = 0;
        std::int64_t out = 0;
        std::int64_t length = 0;
        if (!labelFrame(entry->sourceInTimecode, own, dropFrame, entry->frameLabels, in) ||
            !labelFrame(entry->sourceOutTimecode, own, dropFrame, entry->frameLabels, out) ||
            !recordFrames(*entry, recordRate, length) || entry->speed != 0.0)
            continue;
        if (out - in == length)
            ++exclusive;
        else if (out - in == length - 1)
            ++inclusive;
    }
    if (exclusive + inclusive > 0)
        m_listSourceOutExclusive = inclusive <= exclusive;
}

void FileImportManager::holdOffline(boost::shared_ptr<TOVA::Clip>& clip, import::EditEntry const& entry,
                                    bool useTimecodes, TOVA::framerate_t const& rate,
                                    SourcePlacement& placement)
{
    bool const named = !clip && !entry.is3d && !offlineName(entry).isEmpty();
    if (named) {
        // A clip that is not on disk comes in offline, so that the event keeps its clip, its source and its
        // place for a later relink.
        QString const path = offlinePath(entry, m_activeFilename);
        if (openable(path) && !QFileInfo::exists(path))
            clip = ClipFactory::clipWithoutVmk(path, 0, ClipFactory::Autosave::Off);
        // Only a camera clip: a name with another kind's suffix makes nothing.
        if (!boost::dynamic_pointer_cast<TOVA::K7QClip>(clip))
            clip.reset();
        if (!clip)
            return;
        // Nothing is written beside the list for it.
        clip->setAutoSaveEnabled(false);
        applyEntryDetails(*clip, entry);
    }
    if (!clip || clip->is_loaded())
        return;
    if (clip->frame_rate_ex().numerator == 0 || clip->frame_rate_ex().denominator == 0) {
        // A clip of another rate than its sequence is counted at its own where the list names it.
        bool const own =
            entry.file && entry.file->listRateNumerator != 0 && entry.file->listRateDenominator != 0;
        clip->set_frame_rate(own ? listFrameRate((unsigned long)entry.file->listRateNumerator,
                                                 (unsigned long)entry.file->listRateDenominator, 0.0f)
                                 : rate);
    }
    if (useTimecodes) {
        // Its points count from its source in, the start time code it is given.
        float const fps = float(rate.fps);
        bool const dropFrame = sourceDropsFrames(entry, entry.sourceInTimecode, fps);
        TimeCode code;
        if (!readSourceLabel(code, fps, entry.sourceInTimecode, false, entry)) {
            noteBadSource(entry, entry.sourceInTimecode, fps);
            placement.skip = true;
            return;
        }
        std::int64_t const in = frameOf(code, fps, dropFrame, entry.frameLabels);
        if (!readSourceLabel(code, fps, entry.sourceOutTimecode, false, entry)) {
            noteBadSource(entry, entry.sourceOutTimecode, fps);
            placement.skip = true;
            return;
        }
        std::int64_t out = frameOf(code, fps, dropFrame, entry.frameLabels);
        if (sourceOutExclusive(settings(), entry, out - in, fps, m_listSourceOutExclusive) && out > in)
            --out;
        // Offline as with its clip there, the event keeps the record length its list gives.
        fitSpeedToRecord(entry, fps, rate.fps, clip->name(), in, out, &placement);
        // The earliest source in of the clip's edits is the start the points of each count from.
        std::int64_t origin = in;
        QString start = entry.sourceInTimecode;
        auto const sources = m_sourceInsByName.find(offlineName(entry));
        if (sources != m_sourceInsByName.end())
            for (QString const& label : sources->second) {
                TimeCode other;
                if (!readSourceLabel(other, fps, label, false, entry))
                    continue;
                std::int64_t const frame =
                    frameOf(other, fps, sourceDropsFrames(entry, label, fps), entry.frameLabels);
                if (frame < origin) {
                    origin = frame;
                    start = label;
                }
            }
        ClipMetadata::Key const startKey =
            settings().timecode == 1 ? ClipMetadata::EdgeTimecodeStart : ClipMetadata::AbsoluteTimecodeStart;
        if (auto const metadata = clip->getMetadata())
            metadata->items[startKey].value = start;
        clip->setInAndOut(long(in - origin), long(std::max<std::int64_t>(in, out) - origin));
    } else if (named) {
        holdSourceRange(*clip, entry);
    }
    if (named)
        noteOffline(entry);
}

QString FileImportManager::fileHoldingSource(import::EditEntry const& entry, QString const& path)
{
    ImportGuiSettings const& s = settings();
    QStringList holding;
    for (QString const& candidate : entry.file->foundPaths) {
        auto const clip = weighedClip(candidate);
        if (!clip || !clip->is_loaded())
            continue;
        float const rate = importRate(s.fps, float(clip->frame_rate().fps));
        bool const swap = clip->getCameraSource() == 1;
        bool const dropFrame = sourceDropsFrames(entry, entry.sourceInTimecode, rate);
        std::int64_t start = 0;
        TimeCode in;
        TimeCode out;
        if (!clipStartFrame(*clip, s.timecode, rate, swap, start, dropFrame) ||
            !readSourceLabel(in, rate, entry.sourceInTimecode, swap, entry) ||
            !readSourceLabel(out, rate, entry.sourceOutTimecode, swap, entry))
            continue;
        std::int64_t const inFrame = frameOf(in, rate, dropFrame, entry.frameLabels);
        std::int64_t outFrame = frameOf(out, rate, dropFrame, entry.frameLabels);
        if (sourceOutExclusive(s, entry, outFrame - inFrame, recordRateFor(rate), m_listSourceOutExclusive) &&
            outFrame > inFrame)
            --outFrame;
        if (inFrame >= start && outFrame <= start + std::int64_t(clip->frame_count()) - 1)
            holding.append(candidate);
    }
    if (holding.size() == 1)
        return holding.first();
    QStringList weighed;
    for (QString const& candidate : entry.file->foundPaths)
        weighed << QDir::toNativeSeparators(candidate);
    m_importNotes.append(
        QStringLiteral("%1: the source %2 to %3 lies in %4 of the files of its name weighed (%5); the last "
                       "found, %6, is taken.")
            .arg(eventName(entry, entry.name), entry.sourceInTimecode, entry.sourceOutTimecode,
                 holding.isEmpty() ? QStringLiteral("none") : QStringLiteral("more than one"),
                 weighed.join(QStringLiteral(", ")), QDir::toNativeSeparators(path)));
    return path;
}

void FileImportManager::noteOffline(import::EditEntry const& entry)
{
    // An event's picture and each of its sound channels stand offline under one note.
    QString const note =
        (entry.editNumber >= 0 ? QStringLiteral("Event %1: ").arg(entry.editNumber, 3, 10, QLatin1Char('0'))
                               : QString()) +
        (entry.name.isEmpty() ? QStringLiteral("%1 names no camera clip; it is offline.").arg(entry.listName)
                              : QStringLiteral("%1 is not on disk; it is offline.").arg(entry.name));
    if (!m_importNotes.contains(note))
        m_importNotes.append(note);
}

boost::shared_ptr<TOVA::Clip>
FileImportManager::offlineSound(boost::shared_ptr<TOVA::Clip> picture, import::EditEntry const& entry,
                                bool useTimecodes, TOVA::framerate_t const& rate, SourcePlacement& placement)
{
    if (!picture && !entry.is3d && TOVA::AudioClip::isAudioPath(entry.name)) {
        // A sound file that is not there stands offline beside the list, as a camera clip does.
        QString const path = QFileInfo(m_activeFilename).absoluteDir().filePath(entry.name);
        if (!openable(path) || QFileInfo::exists(path))
            return {};
        auto sound = boost::make_shared<TOVA::AudioClip>(path, rate.numerator, rate.denominator, nullptr);
        sound->setAutoSaveEnabled(false);
        sound->setName(channelName(sound->name(), entry.sourceTrack));
        sound->set_audio_channel_mask(soundChannelMask(entry));
        holdSourceRange(*sound, entry);
        noteOffline(entry);
        return sound;
    }
    // The camera clip's sound: the clip standing offline for its picture gives the range and the start
    // time code its frames count from.
    holdOffline(picture, entry, useTimecodes, rate, placement);
    if (!picture || picture->is_loaded() || placement.skip)
        return {};
    TOVA::framerate_t const own = picture->frame_rate_ex();
    auto sound = boost::make_shared<TOVA::AudioClip>(picture->path(), (unsigned long)own.numerator,
                                                     (unsigned long)own.denominator, nullptr);
    if (sound->is_loaded())
        return {};
    sound->setAutoSaveEnabled(false);
    if (auto const from = picture->getMetadata())
        for (ClipMetadata::Key const key :
             {ClipMetadata::AbsoluteTimecodeStart, ClipMetadata::EdgeTimecodeStart})
            if (from->items.contains(key))
                sound->getMetadata()->items[key] = from->items.value(key);
    sound->setName(channelName(picture->name(), entry.sourceTrack));
    sound->set_audio_channel_mask(soundChannelMask(entry));
    sound->setInAndOut(picture->getIn(), picture->getOut());
    return sound;
}

void FileImportManager::noteListOnce(QString const& note)
{
    // What holds for the whole list comes before the events.
    if (!m_importNotes.contains(note))
        m_importNotes.prepend(note);
}

void FileImportManager::noteBadSource(import::EditEntry const& entry, QString const& label, float rate)
{
    m_importNotes.append(
        QStringLiteral("%1: the source time code %2 is out of range at %3 frames per second; "
                       "the event is left out.")
            .arg(eventName(entry, entry.name), label, fileexport::rateText(double(rate))));
}

boost::shared_ptr<TIMELINE::Slug>
FileImportManager::buildSlug(import::EditEntry const& entry, bool useTimecodes, int position, float trackRate)
{
    ImportGuiSettings const& s = settings();
    float const rate = s.fps == 0 ? importRate(0, trackRate) : importRate(s.fps, 24.0f);
    long in = 0;
    long out = 0;
    if (useTimecodes) {
        bool const dropFrame = sourceDropsFrames(entry, entry.sourceInTimecode, rate);
        TimeCode code;
        if (!readSourceLabel(code, rate, entry.sourceInTimecode, false, entry)) {
            Logger::Instance().log(8, "Invalid source in timecode detected.");
            noteBadSource(entry, entry.sourceInTimecode, rate);
            return {};
        }
        in = long(frameOf(code, rate, dropFrame, entry.frameLabels));
        if (!readSourceLabel(code, rate, entry.sourceOutTimecode, false, entry)) {
            Logger::Instance().log(8, "Invalid source out timecode detected.");
            noteBadSource(entry, entry.sourceOutTimecode, rate);
            return {};
        }
        out = long(frameOf(code, rate, dropFrame, entry.frameLabels));
        if (sourceOutExclusive(s, entry, out - in, rate, m_listSourceOutExclusive) && out > 0)
            out = in < out ? out - 1 : in;
    } else {
        if (entry.recordIn >= 0)
            position = entry.recordIn;
        in = long(entry.sourceIn);
        out = long(entry.sourceOut);
    }
    // A reversed or negative range would make a slug of billions of frames.
    in = std::max(0L, in);
    out = std::max(in, out);
    return boost::make_shared<TIMELINE::Slug>(boost::shared_ptr<TOVA::Clip>(),
                                              (unsigned long)std::max(0, position), (unsigned long)in,
                                              (unsigned long)out);
}

boost::shared_ptr<TOVA::Clip> FileImportManager::buildClip(import::EditEntry const& entry, bool useTimecodes)
{
    return buildPlacedClip(entry, useTimecodes, nullptr);
}

boost::shared_ptr<TOVA::Clip> FileImportManager::buildPlacedClip(import::EditEntry const& entry,
                                                                 bool useTimecodes,
                                                                 SourcePlacement* placement)
{
    ImportGuiSettings const& s = settings();
    bool const fileLinked = entry.file && entry.file->linked;
    QString path;
    if (entry.is3d) {
        bool const bothLinked = fileLinked && entry.rightFile && entry.rightFile->linked;
        if (bothLinked)
            path = TOVA::ClipPath::make3dPath(entry.file->getPath(), entry.rightFile->getPath(), 0);
        else if (openable(entry.name) && openable(entry.rightName))
            path = TOVA::ClipPath::make3dPath(entry.name, entry.rightName, 0);
    } else {
        path = fileLinked ? entry.file->getPath() : entry.name;
        if (!openable(path))
            path.clear();
        else if (useTimecodes && fileLinked && entry.file->foundPaths.size() > 1 &&
                 entry.file->foundPaths.contains(path))
            path = fileHoldingSource(entry, path);
    }
    if (path.isEmpty()) {
        Logger::Instance().log(4, "Failed to create clip object from %s.", utf8(entry.name).constData());
        return {};
    }

    boost::shared_ptr<TOVA::Clip> clip;
    if (!entry.is3d && fileLinked && s.check3d)
        clip = ClipFactory::clipCheckFor3d(path);
    // A slug's range and look are the project's: its clip never writes the camera clip's own sidecar.
    if (!clip)
        clip = ClipFactory::clip(path, 0, placement ? ClipFactory::Autosave::Off : ClipFactory::Autosave::On);
    if (!clip) {
        Logger::Instance().log(4, "Failed to create clip object from %s.", utf8(path).constData());
        return {};
    }
    if (placement)
        clip->setAutoSaveEnabled(false);
    if (!clip->is_loaded()) {
        Logger::Instance().log(4, "Failed to load clip %s. %s.", utf8(clip->name()).constData(),
                               utf8(clip->error_text()).constData());
        // Offline, it keeps what the edit says of it; a range read from time codes needs the list's rate,
        // which the track gives it.
        if (!useTimecodes)
            holdSourceRange(*clip, entry);
        applyEntryDetails(*clip, entry);
        return clip;
    }

    float const rate = importRate(s.fps, float(clip->frame_rate().fps));
    bool const swap = clip->getCameraSource() == 1;
    std::int64_t const last = std::max<std::int64_t>(0, clip->frame_count() - 1);
    std::int64_t in = 0;
    std::int64_t out = 0;
    if (useTimecodes) {
        // The clip's start is counted as the edit's labels are, so that the two subtract.
        bool const dropFrame = sourceDropsFrames(entry, entry.sourceInTimecode, rate);
        std::int64_t start = 0;
        if (entry.useTimecodes && !clipStartFrame(*clip, s.timecode, rate, swap, start, dropFrame))
            start = 0;
        TimeCode day;
        day.hours = 23;
        day.minutes = 59;
        day.seconds = 59;
        day.frames = TimeCode::roundedRate(rate);
        std::int64_t const dayLength = frameOf(day, rate, dropFrame, entry.frameLabels);
        TimeCode code;
        if (!readSourceLabel(code, rate, entry.sourceInTimecode, swap, entry)) {
            Logger::Instance().log(4, "Invalid source in timecode detected clip %s.",
                                   utf8(clip->name()).constData());
            noteBadSource(entry, entry.sourceInTimecode, rate);
            if (placement)
                placement->skip = true;
            return {};
        }
        std::int64_t inFrame = frameOf(code, rate, dropFrame, entry.frameLabels);
        if (!readSourceLabel(code, rate, entry.sourceOutTimecode, swap, entry)) {
            Logger::Instance().log(4, "Invalid source out timecode detected clip %s.",
                                   utf8(clip->name()).constData());
            noteBadSource(entry, entry.sourceOutTimecode, rate);
            if (placement)
                placement->skip = true;
            return {};
        }
        std::int64_t outFrame = frameOf(code, rate, dropFrame, entry.frameLabels);
        // Only a clip that runs past midnight holds labels smaller than its start.
        if (start + last >= dayLength) {
            if (inFrame < start)
                inFrame += dayLength;
            if (outFrame < start)
                outFrame += dayLength;
        }
        QString const event = eventName(entry, clip->name());
        if (outFrame < inFrame) {
            m_importNotes.append(QStringLiteral("%1: the source out %2 lies before the source in %3; the "
                                                "event is skipped.")
                                     .arg(event, entry.sourceOutTimecode, entry.sourceInTimecode));
            if (placement)
                placement->skip = true;
            return {};
        }
        // The record counts at the timeline's rate, which a clip of another rate does not change.
        float const recordRate = recordRateFor(rate);
        bool const exclusive =
            sourceOutExclusive(s, entry, outFrame - inFrame, recordRate, m_listSourceOutExclusive);
        in = inFrame - start;
        out = outFrame - start;
        if (exclusive && out > 0)
            out = inFrame < outFrame ? out - 1 : in;
        fitSpeedToRecord(entry, recordRate, clip->frame_rate().fps, clip->name(), in, out, placement);
        if (in > last || out < 0) {
            m_importNotes.append(QStringLiteral("%1: the source %2 to %3 lies outside the clip; the event is "
                                                "left black.")
                                     .arg(event, entry.sourceInTimecode, entry.sourceOutTimecode));
            if (placement) {
                placement->skip = true;
                placement->black = true;
            }
            return {};
        }
        if (in < 0) {
            m_importNotes.append(QStringLiteral("%1: the source starts %2 before the clip; %3 left black and "
                                                "the rest stays at its record place.")
                                     .arg(event, fileexport::framesText(-in),
                                          in == -1 ? QStringLiteral("it is") : QStringLiteral("they are")));
            if (placement)
                placement->head = long(-in);
            in = 0;
        }
        if (out > last) {
            m_importNotes.append(
                QStringLiteral("%1: the source runs %2 past the end of the clip; %3 left black.")
                    .arg(event, fileexport::framesText(out - last),
                         out - last == 1 ? QStringLiteral("it is") : QStringLiteral("they are")));
            out = last;
        }
    } else {
        in = entry.sourceIn;
        out = entry.sourceOut;
        std::int64_t clipStart = 0;
        if (entry.file && !entry.file->startTimecode.isEmpty() &&
            clipStartFrame(*clip, s.timecode, rate, swap, clipStart)) {
            TimeCode fileStart;
            if (fileStart.parse(rate, entry.file->startTimecode, swap)) {
                // A file's label counts single frames above 30 frames per second, as its writers count it;
                // the clip's own start is read in its camera's frame pairs. Both are frames from midnight.
                QString const& label = entry.file->startTimecode;
                std::int64_t const fileFrame =
                    fileStart.doubleRate ? fileStart.getFrameLabelNum(rate, label.contains(QLatin1Char(';')))
                                         : std::int64_t(fileStart.getFrameNum(rate));
                std::int64_t const shift = fileFrame - clipStart;
                if (shift > 0) {
                    in += shift;
                    out += shift;
                }
            }
        }
    }
    if (in < 0 || out < in)
        Logger::Instance().log(4, "Invalid in and out points for clip %s: [%d,%d].",
                               utf8(clip->name()).constData(), int(in), int(out));
    // Negative points would wrap to the end of the clip in the unsigned setters.
    in = std::clamp<std::int64_t>(in, 0, last);
    out = std::clamp<std::int64_t>(out, 0, last);
    clip->setIn((unsigned long)in);
    clip->setOut((unsigned long)out);
    applyEntryDetails(*clip, entry);
    return clip;
}

QList<boost::shared_ptr<TOVA::Clip>>
FileImportManager::getClipListFromEditEntryMap(import::EditEntryList const& entries,
                                               import::Progress const& progress, bool useTimecodes)
{
    QList<boost::shared_ptr<TOVA::Clip>> clips;
    m_weighedClips.clear();
    m_listSourceOutExclusive.reset();
    // Clips for a bin or an export stand on no timeline: no rate of an earlier import's counts for them.
    m_timelineRate = TOVA::framerate_t();
    m_timelineRateOwn = false;
    m_recordRate = m_listRecordRate;
    for (auto const& entry : entries) {
        if (progress.checkCanceled())
            return {};
        if (entry->isSlug)
            continue;
        auto clip = buildClip(*entry, useTimecodes);
        if (!clip) {
            // A clip that is not there comes in offline, as it does on a timeline.
            SourcePlacement placement;
            ImportGuiSettings const& s = settings();
            float const rate = s.fps != 0 || !useTimecodes ? importRate(s.fps, 24.0f)
                               : m_listRecordRate > 0.0f   ? m_listRecordRate
                                                           : lowestRateOfLabels(entries);
            holdOffline(clip, *entry, useTimecodes, listFrameRate(0, 0, rate), placement);
            if (placement.skip)
                clip.reset();
        }
        if (clip)
            clips.append(clip);
    }
    m_weighedClips.clear();
    return clips;
}

ExportJobDescriptionPtr FileImportManager::getExportJobDescriptionFromEditEntryMap(
    import::EditEntryList const& entries, import::Progress const& progress, bool useTimecodes)
{
    auto preset = m_presetSource ? m_presetSource->selectedPreset() : boost::shared_ptr<ExportPreset>();
    if (!preset)
        return {};
    QList<boost::shared_ptr<TOVA::Clip>> kept;
    for (auto const& clip : getClipListFromEditEntryMap(entries, progress, useTimecodes)) {
        if (progress.checkCanceled())
            return {};
        if (clip && clip->is_loaded())
            kept.append(clip);
    }
    return boost::make_shared<ExportClipListJobDescriptionConcrete>(preset, kept);
}

void FileImportManager::countClipsInBin(import::EditEntryBin const& bin, import::Progress const& progress,
                                        int& count)
{
    for (auto const& item : bin.items) {
        if (progress.checkCanceled())
            return;
        if (auto sub = boost::dynamic_pointer_cast<import::EditEntryBin>(item))
            countClipsInBin(*sub, progress, count);
        else if (boost::dynamic_pointer_cast<import::EditEntryClip>(item))
            ++count;
        else if (auto sequence = boost::dynamic_pointer_cast<import::EditEntrySequence>(item))
            for (auto const& track : sequence->tracks)
                count += int(track->entries.size());
    }
}

void FileImportManager::replaceUnlinkedEditsWithSlug(import::EditEntryList& entries,
                                                     import::Progress const& progress)
{
    for (auto const& entry : entries) {
        if (progress.checkCanceled())
            return;
        if (entry->isSlug || (entry->file && entry->file->linked))
            continue;
        entry->isSlug = true;
        m_importNotes.append(QStringLiteral("%1: its clip is not found; the event is left black.")
                                 .arg(eventName(*entry, offlineName(*entry))));
    }
}

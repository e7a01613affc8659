/*
 * Turns clips into slugs and lays them on a timeline's tracks. AppendVideoAudioClips makes sure a
 * picture and a sound track exist, then passes its clips one by one to generateVideoAudioGroup,
 * which builds the picture slug and the sound slugs, gathers them into a group and moves a shared
 * running position on by the clip's length. No slug reaches a track until the whole batch is
 * built; then the groups are registered, the picture track filled and the sound tracks after it.
 * AppendClips is the plain route, one slug per clip on a given track. The rate functions only
 * compare rates and word a notice; they change no track.
 */
#include "timeline/TimeLine_Core.h"

#include "audio/ClipBaseAudio.h"
#include "audio/ClipExternalAudio.h"
#include "clip/K7QMarker.h"
#include "clip/kinds/AudioClip.h"
#include "core/Logger.h"
#include "timeline/ClipAudioAccess.h"
#include "timeline/SlugGroup.h"
#include "timeline/SlugGroupManager.h"
#include "timeline/TimelineLock.h"

#include <QFileInfo>

#include <boost/pointer_cast.hpp>

namespace TIMELINE {

namespace {

// The clip type value tested for a sound file. Such a clip gets no picture slug and is exempt from
// the rate comparison.
constexpr int kClipTypeAudio = 4;

// Channel masks address channels 1 to 32: no channel past them can play or export, and a file that says
// thousands would otherwise lay out a track for each, every add renumbering those before it.
constexpr long kLaidOutChannels = 32;

// The channels of a sound laid out on tracks, the ones past the masks left out with a word.
long laidOutChannels(unsigned long channels, QString const& path)
{
    // Compared while still unsigned, so a huge count cannot turn negative in the cast. A count of
    // 32 passes unchanged; 40 comes back as 32 with a log line. The bound also keeps the later
    // shifts by a channel index below bit 32.
    if (channels <= static_cast<unsigned long>(kLaidOutChannels))
        return static_cast<long>(channels);
    Logger::Instance().log(4, "The sound of %s has %lu channels: its first %ld are laid out, the rest are left out.",
                           QFileInfo(path).fileName().toLocal8Bit().constData(), channels, kLaidOutChannels);
    return kLaidOutChannels;
}

// 1-based number of the lowest set bit among bits 0 to 31; 0 when none is set.
int lowestChannelNumber(unsigned long mask)
{
    for (int bit = 0; bit < 32; ++bit) {
        if (mask & (1ul << bit))
            return bit + 1;
    }
    return 0;
}

// Counts set bits among bits 0 to 3 only: 0xF3 gives 2. A match with a clip's channel count is
// therefore possible for four channels at most.
int countLowBits(unsigned long mask)
{
    int count = 0;
    for (int bit = 0; bit < 4; ++bit)
        count += (mask >> bit) & 1ul;
    return count;
}

void restrictChannels(TOVA::AudioClip& clip, unsigned long mask)
{
    clip.set_audio_channel_mask(mask);
}

// Made with the source clip's own frame rate, so that in and out points taken from that clip count
// the same frames here. The marker list passed in is empty.
boost::shared_ptr<TOVA::AudioClip> newAudioClip(QString const& path, TOVA::framerate_t const& rate)
{
    QList<boost::shared_ptr<K7QMarker>> noMarkers;
    return boost::shared_ptr<TOVA::AudioClip>(
        new TOVA::AudioClip(path, static_cast<unsigned long>(rate.numerator),
                            static_cast<unsigned long>(rate.denominator), &noMarkers));
}

QString channelName(QString const& base, int number)
{
    return base + QStringLiteral("_ch") + QString::number(number);
}

} // namespace

// Null clips are skipped. The batch starts at position 0, and each clip starts where the one
// before it ended.
void TimeLine_Core::AppendVideoAudioClips(ClipList const& clips)
{
    if (m_videoTrackCount == 0)
        AppendNewTrack(TrackVideo, false);
    if (m_audioTrackCount == 0)
        AppendNewTrack(TrackAudio, false);
    SlugList videoSlugs;
    QList<SlugList> audioLists;
    QList<SlugList> groups;
    long position = 0;
    for (ClipPtr const& clip : clips) {
        if (clip)
            generateVideoAudioGroup(clip, int(m_audioTrackCount), videoSlugs, audioLists, position, groups);
    }
    // Groups are registered before any slug is put on a track, so a listener of the insertion
    // signals can already find a slug's group.
    for (SlugList const& group : groups)
        m_slugGroupManager->addSlugGroup(group);
    if (!videoSlugs.isEmpty()) {
        TrackPtr const first = getTrack(0);
        {
            // One lock covers all the inserts, so a reader holding the lock never sees half of the
            // batch. The braces end it before slugsInserted is raised, and listeners run without
            // this write lock held.
            TimelineWriteLocker locker(lock());
            for (SlugPtr const& slug : videoSlugs)
                first->Insert(slug);
        }
        first->slugsInserted(videoSlugs);
    }
    // List 0 goes to track 1, list 1 to track 2 and so on. This relies on the picture track being
    // track 0 and the sound tracks following it directly.
    for (int i = 0; i < audioLists.size(); ++i) {
        if (TrackPtr const track = getTrack(static_cast<unsigned long>(i + 1)))
            track->Add(audioLists.at(i), boost::shared_ptr<TrackUndoState>());
    }
}

// Rates are compared by cross-multiplying in 64 bits, without rounding: 25/1 and 50/2 are equal
// (50 = 50), while 24000/1001 and 24/1 differ (24000 against 24024). A zero in either rate counts
// as unknown and gives false, which also keeps such rates out of the comparison.
bool TimeLine_Core::runsAtOtherRate(TOVA::Clip const& clip, TOVA::framerate_t const& timelineRate)
{
    TOVA::framerate_t const own = clip.frame_rate_ex();
    return clip.getClipType() != kClipTypeAudio && timelineRate.numerator != 0 &&
           timelineRate.denominator != 0 && own.numerator != 0 && own.denominator != 0 &&
           std::uint64_t(own.numerator) * timelineRate.denominator !=
               std::uint64_t(timelineRate.numerator) * own.denominator;
}

// An empty result means that the sound stays: the clip has none, is a sound file, or runs at the
// timeline's rate.
QString TimeLine_Core::otherRateSoundLeftOut(TOVA::Clip const& clip, TOVA::framerate_t const& timelineRate)
{
    // In-camera or synced sound; a sound file plays at its own pace, whatever rate its frames count at.
    boost::shared_ptr<ClipBaseAudio> const attached = clipBaseAudio(clip);
    bool const sound = clip.audio_channel_count() != 0 || (attached && attached->audio_channel_count() != 0);
    if (!sound || clip.getClipType() == kClipTypeAudio)
        return QString();
    return otherRateSoundNote(QFileInfo(clip.path()).fileName(), clip.frame_rate_ex(), timelineRate);
}

// Composing the note also logs it, so every call that returns words adds a log line; use
// runsAtOtherRate for a silent test. Rates are shown with two decimals, 24000/1001 as 23.98.
QString TimeLine_Core::otherRateSoundNote(QString const& fileName, TOVA::framerate_t const& own,
                                          TOVA::framerate_t const& timelineRate)
{
    if (timelineRate.numerator == 0 || timelineRate.denominator == 0 || own.numerator == 0 ||
        own.denominator == 0 ||
        std::uint64_t(own.numerator) * timelineRate.denominator ==
            std::uint64_t(timelineRate.numerator) * own.denominator)
        return QString();
    double const ownFps = double(own.numerator) / double(own.denominator);
    double const timelineFps = double(timelineRate.numerator) / double(timelineRate.denominator);
    QString const note =
        QStringLiteral("The sound of %1 is left out: the clip runs at %2 fps and is conformed "
                       "to the sequence's %3 fps.")
            .arg(fileName)
            .arg(ownFps, 0, 'f', 2)
            .arg(timelineFps, 0, 'f', 2);
    Logger::Instance().log(4, "%s", note.toLocal8Bit().constData());
    return note;
}

// The clip must not be null. The lists, the groups and the position are carried from clip to clip,
// and audioLists[i] collects the slugs of the i-th sound track across the batch. With withSound
// false both channel counts are 0, so a sound file yields no slug at all, yet the position still
// moves on.
void TimeLine_Core::generateVideoAudioGroup(ClipPtr const& clip, int const& audioTrackCount,
                                            SlugList& videoSlugs, QList<SlugList>& audioLists, long& position,
                                            QList<SlugList>& groups, bool withSound)
{
    long const in = clip->getIn();
    long const out = clip->getOut();
    long const pos = position;
    long const c = withSound ? laidOutChannels(clip->audio_channel_count(), clip->path()) : 0;
    unsigned long const m = clip->audio_channel_mask();
    boost::shared_ptr<ClipBaseAudio> const attached = withSound ? clipBaseAudio(*clip) : nullptr;
    long const e = attached ? laidOutChannels(attached->audio_channel_count(), attached->getFileName()) : 0;
    // The cast through a signed 32-bit value copies bit 31 into the upper half where unsigned long
    // has 64 bits; the masking below removes those copies.
    unsigned long const p =
        attached
            ? static_cast<unsigned long>(static_cast<std::int32_t>(attached->getPlaybackAudioChannelMask()))
            : 0;
    // Masks use bits 0 to 31.
    unsigned long const playback = p & 0xFFFFFFFFul;

    // A nonzero playback mask is set whole on a clip, so a single list is asked for. Otherwise the
    // clip's own channels take lists 0 to c - 1 and the attached sound the e lists after them.
    long const needed = playback != 0 ? 1 : c + e;
    // A track is added only when the lists outgrow the existing ones: with one sound track and
    // four lists needed, three tracks are added.
    while (audioLists.size() < needed) {
        if (audioTrackCount <= audioLists.size()) {
            AppendNewTrack(TrackAudio, false);
            setAudioLayoutDropDownSig(0);
        }
        audioLists.append(SlugList());
    }

    SlugList group;
    SlugPtr video;
    if (clip->getClipType() != kClipTypeAudio) {
        video.reset(new Slug(clip, static_cast<unsigned long>(pos), static_cast<unsigned long>(in),
                             static_cast<unsigned long>(out)));
        videoSlugs.append(video);
        group.append(video);
    }

    unsigned long referenceRate = 0;
    bool mixedRates = false;
    // The reference is the timeline's sample rate, read once per call. With no clip on the
    // timeline there is no reference and nothing is compared. The flag gives one warning per clip,
    // however many channels differ.
    auto checkSampleRate = [&](TOVA::Clip const& audioClip) {
        if (referenceRate == 0 && getFirstClip())
            referenceRate = getSampleRate();
        if (referenceRate != 0 && audioClip.audio_sample_rate() != referenceRate)
            mixedRates = true;
    };

    // The viewer shows an audio clip through its channel copies: what is set on them belongs to the clip.
    bool const editsReachClip = m_viewerTimeline && clip->getClipType() == kClipTypeAudio;

    if (c >= 1) {
        int const k = countLowBits(m);
        unsigned long r = 1;
        for (long i = 0; i < c && i < audioLists.size(); ++i) {
            boost::shared_ptr<TOVA::AudioClip> const audio =
                newAudioClip(clip->path(), clip->frame_rate_ex());
            int channelNumber = int(i + 1);
            if (playback != 0) {
                restrictChannels(*audio, playback);
                channelNumber = lowestChannelNumber(playback);
            } else if (k == c) {
                // Each pass takes the next set mask bit at or above r, then moves r past it. For
                // mask binary 1010 and two channels, the first pass finds bit 1 (channel 2) and
                // sets r to 4; the second finds bit 3 (channel 4). The names then carry the
                // source's channel numbers, not 1 and 2.
                unsigned long bit = r << 4;
                for (int j = 0; j < 5; ++j) {
                    if (m & (r << j)) {
                        bit = r << j;
                        break;
                    }
                }
                restrictChannels(*audio, bit);
                channelNumber = lowestChannelNumber(bit);
                r = bit << 1;
            } else {
                // The mask's bit count does not match the channel count, so the mask is passed
                // over and every channel is laid out in order.
                restrictChannels(*audio, 1ul << i);
            }
            audio->setInAndOut(in, out);
            audio->setRating(clip->getRating());
            if (c != 1)
                audio->setName(channelName(clip->name(), channelNumber));
            if (editsReachClip)
                audio->setEditOwner(clip);
            SlugPtr const slug(new Slug(audio, static_cast<unsigned long>(pos),
                                        static_cast<unsigned long>(in), static_cast<unsigned long>(out)));
            audioLists[int(i)].append(slug);
            group.append(slug);
            checkSampleRate(*audio);
        }
    }

    if (attached && e >= 1) {
        for (long i = 0; i < e && c + i < audioLists.size(); ++i) {
            int const l = int(c + i);
            ClipPtr audio;
            if (clip->getClipType() == kClipTypeAudio) {
                audio = clip->copy(true, false);
            } else {
                boost::shared_ptr<TOVA::AudioClip> const made =
                    newAudioClip(attached->getFileName(), clip->frame_rate_ex());
                if (attached->isExternalAudio()) {
                    auto const own = boost::dynamic_pointer_cast<ClipExternalAudio>(clipBaseAudio(*made));
                    auto const from = boost::dynamic_pointer_cast<ClipExternalAudio>(attached);
                    if (own && from)
                        own->setFrom(from);
                }
                audio = made;
            }
            if (!audio)
                continue;
            if (auto const audioClip = boost::dynamic_pointer_cast<TOVA::AudioClip>(audio))
                restrictChannels(*audioClip, playback != 0 ? playback : 1ul << i);
            if (e > 1)
                audio->setName(
                    channelName(audio->name(), playback != 0 ? lowestChannelNumber(playback) : int(i + 1)));
            // The rating is set with auto save off, and then the copy's former setting is put
            // back, whichever it was.
            bool const autoSave = audio->isAutoSaveEnabled();
            audio->setAutoSaveEnabled(false);
            audio->setRating(clip->getRating());
            audio->setAutoSaveEnabled(autoSave);

            // Attached sound frame = picture frame + o. The copy is cut to the frames the picture
            // covers.
            long const o = attached->getAudioSyncFrameOffset();
            if (!video) {
                SlugPtr const slug(new Slug(audio, static_cast<unsigned long>(pos),
                                            static_cast<unsigned long>(audio->getIn()),
                                            static_cast<unsigned long>(audio->getOut())));
                audioLists[l].append(slug);
                group.append(slug);
            } else {
                long aIn = in + o;
                long aOut = out + o;
                if (aIn <= audio->getOut() && audio->getIn() <= aOut) {
                    aIn = std::max(aIn, audio->getIn());
                    aOut = std::min(aOut, audio->getOut());
                    audio->setIn(static_cast<unsigned long>(aIn));
                    audio->setOut(static_cast<unsigned long>(aOut));
                    // The start moves right by whatever was cut off the head, which keeps sync.
                    // With pos 200, in 10, out 109, o -20 and sound frames 0 to 100, the wanted
                    // range -10 to 89 becomes 0 to 89 and the slug starts at 200 + 20 - 10 + 0 =
                    // 210, where the picture shows its frame 20.
                    SlugPtr const slug(new Slug(audio, static_cast<unsigned long>(pos - o - in + aIn),
                                                static_cast<unsigned long>(aIn),
                                                static_cast<unsigned long>(aOut)));
                    audioLists[l].append(slug);
                    group.append(slug);
                } else {
                    // Belongs to the group but lies on no track; it keeps the track it would stand on.
                    SlugPtr const slug(new Slug(audio, static_cast<unsigned long>(-o),
                                                static_cast<unsigned long>(audio->getIn()),
                                                static_cast<unsigned long>(audio->getOut())));
                    group.append(slug);
                    slug->setTrackIndex(l + 1);
                    slug->setIsOnTrack(false);
                }
            }
            // Linked once the copy is trimmed to the picture, so that the trim stays the copy's own.
            if (editsReachClip)
                if (auto const audioClip = boost::dynamic_pointer_cast<TOVA::AudioClip>(audio))
                    audioClip->setEditOwner(clip);
            checkSampleRate(*audio);
        }
    }

    if (mixedRates)
        Logger::Instance().log(Logger::LevelCaution, "The timeline contains mixed audio sample rates");
    // In and out are both inclusive, hence the 1: frames 10 to 109 advance by 100. The length is
    // reduced to 32 bits before it is added.
    position += long(std::int32_t(std::uint32_t(out - in + 1)));
    if (!group.isEmpty())
        groups.append(group);
}

void TimeLine_Core::AppendClip(ClipPtr const& clip, unsigned long trackIndex)
{
    AppendClips(ClipList() << clip, trackIndex);
}

// A missing track makes this do nothing, and null clips are skipped. A clip stays whole here: no
// channel split, no group. Slugs are made with start 0, and no position is worked out before they
// go to the track's Append.
void TimeLine_Core::AppendClips(ClipList const& clips, unsigned long trackIndex)
{
    TrackPtr const track = getTrack(trackIndex);
    if (!track)
        return;
    SlugList slugs;
    for (ClipPtr const& clip : clips) {
        if (clip)
            slugs.append(SlugPtr(new Slug(clip, 0, static_cast<unsigned long>(clip->getIn()),
                                          static_cast<unsigned long>(clip->getOut()))));
    }
    track->Append(slugs, boost::shared_ptr<TrackUndoState>());
}

} // namespace TIMELINE

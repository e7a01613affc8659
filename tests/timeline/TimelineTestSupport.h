// Clips and snapshots for the timeline model tests.
#pragma once

#include "clip/K7QMarker.h"
#include "clip/kinds/ClipBase.h"
#include "timeline/Slug.h"
#include "timeline/SlugGroup.h"
#include "timeline/Track.h"

#include <QMap>
#include <QPair>
#include <QStringList>

#include <algorithm>
#include <tuple>
#include <vector>

namespace pellix::test {

// A clip with real in and out points, a frame count, own audio channels and marked ranges.
class TimelineTestClip : public TOVA::ClipBase
{
public:
    // In and out are both inclusive: a clip of 1000 frames starts with in 0 and out 999. The name
    // also forms the path handed to ClipBase, so A001 gives /media/A001.K7Q.
    explicit TimelineTestClip(long frames, QString const& name = QStringLiteral("A001"), int type = 2)
        : ClipBase(QStringLiteral("/media/") + name + QStringLiteral(".K7Q")), m_type(type), m_name(name)
    {
        m_loaded = true;
        m_frameCount = frames;
        m_out = frames - 1;
        m_frameSize = QSize(1920, 1080);
    }

    int getClipType() const override { return m_type; }
    QString name() const override { return m_name; }
    void setName(QString const& name) override { m_name = name; }
    long getIn() const override { return m_in; }
    long getOut() const override { return m_out; }
    // Stops at the last frame: on a 1000 frame clip, 1200 is stored as 999. In is not compared
    // with out, so the caller has to keep them in order.
    void setIn(unsigned long frame) override { m_in = std::min(long(frame), m_frameCount - 1); }
    void setOut(unsigned long frame) override { m_out = std::min(long(frame), m_frameCount - 1); }
    void setInAndOut(long in, long out) override
    {
        setIn(static_cast<unsigned long>(in));
        setOut(static_cast<unsigned long>(out));
    }
    // Not the 1920x1080 held in m_frameSize, so a test can tell which of the two sizes was read.
    QSize source_size() const override { return QSize(4096, 2160); }
    unsigned long audio_channel_count() const override { return channels; }
    unsigned long audio_channel_mask() const override { return channelMask; }
    unsigned long audio_sample_rate() const override { return sampleRate; }
    TOVA::framerate_t frame_rate() const override { return rate; }
    TOVA::framerate_t frame_rate_ex() const override { return rate; }
    QList<boost::shared_ptr<K7QMarker>> getMarkers() const override { return markers; }
    // Each marked range becomes a separate copy of this clip, narrowed with setInAndOut: (10,
    // 2000) on a 1000 frame clip comes back as 10 to 999. New copies are built on every call,
    // which also raises the copies count.
    QList<boost::shared_ptr<TOVA::Clip>> getMarkedFramesAsClips() override
    {
        QList<boost::shared_ptr<TOVA::Clip>> result;
        for (QPair<long, long> const& range : markedRanges) {
            boost::shared_ptr<TOVA::Clip> const marked = copy(false, false);
            marked->setInAndOut(range.first, range.second);
            result.append(marked);
        }
        return result;
    }
    // Neither flag changes the result. In, out, audio settings and rate are carried over, while
    // markers and marked ranges are not. The count goes up on the clip being copied; the new clip
    // starts at 0.
    boost::shared_ptr<TOVA::Clip> copy(bool, bool) override
    {
        boost::shared_ptr<TimelineTestClip> const result(new TimelineTestClip(m_frameCount, m_name, m_type));
        result->setInAndOut(m_in, m_out);
        result->channels = channels;
        result->channelMask = channelMask;
        result->sampleRate = sampleRate;
        result->rate = rate;
        ++copies;
        return result;
    }

    unsigned long channels = 0;
    unsigned long channelMask = 0;
    unsigned long sampleRate = 48000;
    TOVA::framerate_t rate{24, 1, 24.0};
    QList<QPair<long, long>> markedRanges;
    QList<boost::shared_ptr<K7QMarker>> markers;
    int copies = 0;

private:
    int m_type;
    QString m_name;
    long m_in = 0;
    long m_out = 0;
};

typedef boost::shared_ptr<TimelineTestClip> TestClipPtr;

inline TestClipPtr makeClip(long frames, QString const& name = QStringLiteral("A001"))
{
    return TestClipPtr(new TimelineTestClip(frames, name));
}

// A slug over a new clip of `frames` frames with in and out set, at `start`.
inline TIMELINE::SlugPtr makeSlug(unsigned long start, long in, long out, long frames = 1000)
{
    TestClipPtr const clip = makeClip(frames);
    // The slug's range comes from the clip, not from the zeros passed below. Out is inclusive, so
    // in 0 and out 49 at start 100 fill the track from 100 up to, but not including, 150.
    clip->setInAndOut(in, out);
    return TIMELINE::SlugPtr(new TIMELINE::Slug(clip, start, 0, 0));
}

// What a track shows: each slug's object, start, in and out, in start order.
typedef std::tuple<TIMELINE::Slug const*, unsigned long, unsigned long, unsigned long> SlugState;

// Values are stored, so later edits to the slugs do not alter a snapshot. The pointer makes the
// comparison one of identity: an undo must bring back the same slug objects, not equal ones.
inline std::vector<SlugState> snapshot(TIMELINE::Track const& track)
{
    std::vector<SlugState> result;
    for (TIMELINE::SlugPtr const& slug : track.getSlugs())
        result.emplace_back(slug.get(), slug->Start(), slug->ClipStart(), slug->ClipEnd());
    // getSlugs gives list order, so a snapshot says nothing about that order. Slugs with equal
    // starts may land either way round, as std::sort is not stable.
    std::sort(result.begin(), result.end(),
              [](SlugState const& a, SlugState const& b) { return std::get<1>(a) < std::get<1>(b); });
    return result;
}

// (start, end) of every slug in start order.
inline std::vector<std::pair<unsigned long, unsigned long>> spans(TIMELINE::Track const& track)
{
    std::vector<std::pair<unsigned long, unsigned long>> result;
    for (TIMELINE::SlugPtr const& slug : track.getSortedSlugs())
        result.emplace_back(slug->Start(), slug->End());
    return result;
}

// Every track's slugs as "V:0-25a 25-40b|A:0-25a", in start order, each with a letter for its group given
// in the order the groups first show: slugs of one letter play together. A "!" marks a slug its group
// does not list.
inline QString groupsOf(QList<TIMELINE::TrackPtr> const& tracks)
{
    // Shared by all tracks, so the same letter in two lanes means the same group. Null is a key
    // too, which gives all ungrouped slugs one common letter.
    QMap<SlugGroup const*, QChar> letters;
    QStringList lanes;
    for (TIMELINE::TrackPtr const& track : tracks) {
        QStringList slugs;
        for (TIMELINE::SlugPtr const& slug : track->getSortedSlugs()) {
            SlugGroup const* const group = slug->getSlugGroup();
            if (!letters.contains(group))
                letters.insert(group, QChar(char16_t(u'a' + letters.size())));
            // A slug with no group, or with an empty one, counts as listed; the mark needs a group
            // with members that lacks this slug.
            bool const listed = group == nullptr || group->isEmpty() || group->slugExistsInGroup(slug);
            slugs << QStringLiteral("%1-%2%3%4")
                         .arg(slug->Start())
                         .arg(slug->End())
                         .arg(letters.value(group))
                         .arg(listed ? QString() : QStringLiteral("!"));
        }
        lanes << QString(track->trackType() == TIMELINE::TrackAudio ? QLatin1Char('A') : QLatin1Char('V')) +
                     QLatin1Char(':') + slugs.join(QLatin1Char(' '));
    }
    return lanes.join(QLatin1Char('|'));
}

} // namespace pellix::test

#pragma once

#include "frames/Mode.h"
#include "project/RelinkItem.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <boost/shared_ptr.hpp>

#include <optional>

namespace TOVA {
class Clip;
class SequenceClip;
} // namespace TOVA

namespace ZarnProject {

// One slug of a track as a project file keeps it.
struct SlugRecord
{
    QString id;
    boost::shared_ptr<TOVA::Clip> clip; // empty for a gap
    long start = 0;
    long end = 0; // start plus duration
    // Loading: a gap's own out point (a clip slug takes the clip's in and out).
    long clipOut = 0;
    // The slug's group, compared by identity only (null for none).
    void const* group = nullptr;
    // Loading: the key of the sequence's group map the slug joins.
    int groupKey = 0;
    // Loading: the sidecar bytes the clip was read with, for its relink item.
    QByteArray sidecar;
};

struct TrackRecord
{
    QString id;
    int type = 0; // 0 video, 1 audio
    bool locked = false;
    // Hidden from the viewer and the renders: the track's eye is closed.
    bool hidden = false;
    QList<SlugRecord> slugs;
};

struct SequenceRecord
{
    QString id;
    QString name;
    int audioLayout = 0;
    // The timeline's own rate, all zero for none (it runs at its first clip's).
    TOVA::framerate_t frameRate;
    // The frame its first frame's record time code names, at its rate (0: 00:00:00:00).
    long recordStart = 0;
    bool recordDropFrame = false;
    QList<TrackRecord> tracks;
};

// A rate as a project file keeps it ("24000/1001"), and back; none for a text that is no such rate, or one
// no picture runs at (below 1 or above 1000 frames a second).
QString frameRateText(TOVA::framerate_t const& rate);
std::optional<TOVA::framerate_t> frameRateOf(QString const& text);

// Whether a track's index can keep a slug from `start` to `end` (its start plus its length): 32-bit frames
// from 0, a gap at least one frame long. The saver writes no other range and the loader takes no other.
bool keptSlugRange(bool gap, long start, long end);

// The timeline side of the project saver and loader: reads a sequence's timeline into records and builds
// a sequence clip over a new timeline from records.
class ProjectTimelineAccess
{
public:
    static SequenceRecord read(TOVA::SequenceClip& sequence);
    // Builds the timeline with its tracks, slugs and slug groups (one per group key, handed to the
    // timeline's group manager in ascending key order) and appends the relink items of slugs whose media
    // is missing.
    static boost::shared_ptr<TOVA::SequenceClip> build(SequenceRecord const& record,
                                                       RelinkItemList& relinkItems);
};

} // namespace ZarnProject

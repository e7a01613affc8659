/*
 * Walks a track's sorted slugs once; where one begins before the previous has ended, the cut
 * already stored is shortened and the arriving slug keeps its full length.
 */
#include "interchange/TrackCuts.h"

#include "clip/Clip.h"
#include "core/Logger.h"
#include "timeline/Slug.h"
#include "timeline/Track.h"

#include <algorithm>

namespace fileexport {

std::vector<TrackCut> cutsOfTrack(TIMELINE::Track const& track, char const* writer)
{
    std::vector<TrackCut> cuts;
    std::int64_t position = 0;
    for (boost::shared_ptr<TIMELINE::Slug> const& slug : track.getSortedSlugs()) {
        if (!slug)
            continue;
        std::int64_t const start = std::int64_t(slug->Start());
        // The empty test guards back(): position begins at 0, so a first slug with a negative
        // start would get here with no cut stored.
        if (start < position && !cuts.empty()) {
            TrackCut& outgoing = cuts.back();
            std::int64_t const outgoingStart = std::int64_t(outgoing.slug->Start());
            // Slugs at 0 for 100 frames and at 80 for 50: kept is 80, so the first loses 20
            // frames.
            std::int64_t const kept = std::max<std::int64_t>(0, start - outgoingStart);
            boost::shared_ptr<TOVA::Clip> const clip = outgoing.slug->getClip();
            Logger::Instance().log(Logger::LevelCaution,
                                   "%s export: \"%s\" overlaps the next clip by %lld frames; it is trimmed "
                                   "to the cut.",
                                   writer, clip ? clip->name().toUtf8().constData() : "Slug",
                                   static_cast<long long>(outgoing.frames - std::min(kept, outgoing.frames)));
            outgoing.frames = std::min(kept, outgoing.frames);
            // Happens when both slugs start on the same frame.
            if (outgoing.frames == 0)
                cuts.pop_back();
        }
        cuts.push_back({slug, std::int64_t(slug->Duration())});
        position = start + std::int64_t(slug->Duration());
    }
    return cuts;
}

} // namespace fileexport

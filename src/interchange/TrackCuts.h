#pragma once

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <vector>

namespace TIMELINE {
class Slug;
class Track;
} // namespace TIMELINE

namespace fileexport {

// A slug as an edit list writes it: the number of frames it holds on the record side.
struct TrackCut
{
    boost::shared_ptr<TIMELINE::Slug> slug;
    std::int64_t frames;
};

// The slugs of a track in time order, each ending where the next begins: an edit list's record ranges never
// overlap, so a dissolve (an incoming clip laid over the outgoing one) becomes a cut at the incoming clip's
// start. Every trim is logged under the writer's name; an outgoing clip wholly covered is left out.
std::vector<TrackCut> cutsOfTrack(TIMELINE::Track const& track, char const* writer);

} // namespace fileexport

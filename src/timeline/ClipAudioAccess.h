#pragma once

#include <boost/shared_ptr.hpp>

class ClipBaseAudio;

namespace TOVA {
class Clip;
} // namespace TOVA

namespace TIMELINE {

// The audio object attached to a clip (external sync sound or in-camera audio), empty when it has none.
// The one place the timeline reaches it (empty while the clip interface hands out no audio object).
boost::shared_ptr<ClipBaseAudio> clipBaseAudio(TOVA::Clip const& clip);

} // namespace TIMELINE

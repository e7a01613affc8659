#include "timeline/ClipAudioAccess.h"

#include "audio/ClipBaseAudio.h"
#include "clip/Clip.h"

namespace TIMELINE {

boost::shared_ptr<ClipBaseAudio> clipBaseAudio(TOVA::Clip const& clip)
{
    return clip.getBaseAudio();
}

} // namespace TIMELINE

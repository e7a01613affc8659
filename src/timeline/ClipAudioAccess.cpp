#include "timeline/ClipAudioAccess.h"

#include "audio/ClipBaseAudio.h"
#include "clip/Clip.h"

namespace TIMELINE {

boost::shared_ptr<ClipBaseAudio> clipBaseAudio(TOVA::Clip const&)
{
    // Clip::getBaseAudio does not yet answer a ClipBaseAudio: no clip kind attaches one so far.
    return {};
}

} // namespace TIMELINE

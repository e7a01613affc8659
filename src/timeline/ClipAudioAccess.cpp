#include "timeline/ClipAudioAccess.h"

#include "audio/ClipBaseAudio.h"
#include "clip/Clip.h"

#include <type_traits>

namespace TIMELINE {

namespace {

// Clip kinds that do not hand out an audio object yet attach none.
template <typename Audio> boost::shared_ptr<ClipBaseAudio> asBaseAudio(Audio const& audio)
{
    if constexpr (std::is_convertible_v<Audio, boost::shared_ptr<ClipBaseAudio>>)
        return audio;
    else
        return {};
}

} // namespace

boost::shared_ptr<ClipBaseAudio> clipBaseAudio(TOVA::Clip const& clip)
{
    return asBaseAudio(clip.getBaseAudio());
}

} // namespace TIMELINE

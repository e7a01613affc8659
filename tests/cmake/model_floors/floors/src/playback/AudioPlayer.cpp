#include "playback/AudioPlayer.h"
#include "time/TimeCode.h"
#include "timeline/TimeLine_Core.h"
#include "src/audio/ClipInternalAudio.h"

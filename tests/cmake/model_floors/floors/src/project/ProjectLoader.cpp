// Above the model's floors: it may include any of them.
#include "playback/AudioPlayer.h"
#include "clip/ClipFactory.h"

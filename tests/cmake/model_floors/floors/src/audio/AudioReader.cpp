#include "AudioReader.h"
#include "frames/Frame.h"
#include <QString>
// #include "playback/AudioPlayer.h" once read from here; the player now registers itself.

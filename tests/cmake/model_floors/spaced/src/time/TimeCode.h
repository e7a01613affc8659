#pragma once

#  include <playback/AudioPlayer.h>

#include "clip/kinds/K7QClip.h"
#include "clip/ClipHooks.h"
#include "decode/sdk/Clip.h"
#include "look/ClipLookSettings.h"

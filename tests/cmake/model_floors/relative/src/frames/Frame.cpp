#include "frames/Frame.h"
#include "../clip/Clip.h"

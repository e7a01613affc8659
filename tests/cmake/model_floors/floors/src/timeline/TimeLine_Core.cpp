#include "grading/ColorCorrection.h"
#include "timeline/TimeLine_Core.h"
#include "clip/ClipFactory.h"
#include "../frames/Frame.h"

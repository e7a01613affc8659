#include "grading/ColorCorrection.h"
#include "timeline/TimeLine_Core.h"

#include "clip/kinds/SequenceClip.h"

// The clip floor reaching up into the timeline's.
#include "timeline/TimeLine_Core.h"

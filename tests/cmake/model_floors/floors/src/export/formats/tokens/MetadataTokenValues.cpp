// The token engine shares the timeline's floor.
#include "export/formats/tokens/MetadataStringBuilder.h"
#include "timeline/TimeLine_Core.h"

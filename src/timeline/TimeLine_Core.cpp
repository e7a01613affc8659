#include "timeline/TimeLine_Core.h"

namespace TIMELINE {
} // namespace TIMELINE

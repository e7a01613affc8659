#include "timeline/TimelineContext.h"

#include "timeline/sdi/SDIContext.h"

#include <boost/make_shared.hpp>

// The raw-decoding context joins when the timeline context is completed; until then there is none.
TimelineContext::TimelineContext() : sdiContext(boost::make_shared<ZarnSDI::Context>(nullptr)) {}

TimelineContext::~TimelineContext() = default;

boost::shared_ptr<TimelineContext> TimelineContext::shared()
{
    static boost::shared_ptr<TimelineContext> const context = boost::make_shared<TimelineContext>();
    return context;
}

void TimelineContext::shutdown()
{
    if (sdiContext) {
        sdiContext->releaseK7qContext();
        sdiContext.reset();
    }
    m_shutDown = true;
}

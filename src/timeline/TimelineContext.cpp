#include "timeline/TimelineContext.h"

#include <boost/make_shared.hpp>

boost::shared_ptr<TimelineContext> TimelineContext::shared()
{
    static boost::shared_ptr<TimelineContext> const context = boost::make_shared<TimelineContext>();
    return context;
}

void TimelineContext::shutdown()
{
    m_shutDown = true;
}

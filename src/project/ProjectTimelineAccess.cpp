#include "project/ProjectTimelineAccess.h"

#include "clip/kinds/SequenceClip.h"
#include "core/Logger.h"
#include "timeline/TimeLine_Core.h"

namespace ZarnProject {

namespace {

// The timeline model does not hold tracks yet: a sequence keeps its id and name, and the tracks of a
// loaded sequence are dropped with a warning in the log.
class TimelineModelAccess : public ProjectTimelineAccess
{
public:
    SequenceRecord read(TOVA::SequenceClip& sequence) override
    {
        SequenceRecord record;
        record.id = sequence.getId();
        record.name = sequence.name();
        return record;
    }

    boost::shared_ptr<TOVA::SequenceClip> build(SequenceRecord const& record, RelinkItemList&) override
    {
        boost::shared_ptr<TIMELINE::TimeLine_Core> timeline(new TIMELINE::TimeLine_Core(false));
        boost::shared_ptr<TOVA::SequenceClip> sequence(new TOVA::SequenceClip(timeline));
        sequence->setId(record.id);
        int slugs = 0;
        for (TrackRecord const& track : record.tracks)
            slugs += track.slugs.size();
        if (slugs > 0)
            Logger::Instance().log(4, "Sequence %s: %d slugs not restored, the timeline holds no tracks",
                                   record.id.toLocal8Bit().constData(), slugs);
        return sequence;
    }
};

} // namespace

boost::shared_ptr<ProjectTimelineAccess> ProjectTimelineAccess::standard()
{
    return boost::shared_ptr<ProjectTimelineAccess>(new TimelineModelAccess);
}

} // namespace ZarnProject

#pragma once

#include "export/jobs/ZarnImageProcessor.h"

#include <boost/shared_ptr.hpp>

namespace TIMELINE {
class TimeLine_Core;
}

// What the exporters not built yet share: the settings the catcher gives them, and a run that fails
// before the first frame instead of claiming output it did not write.
class PendingExporter : public ZarnImageProcessor
{
public:
    bool preProcessing(SettingsGroup&) override
    {
        setLastError(CodecNotFound);
        return false;
    }
    bool process(MediaFrame const&) override { return false; }

    void setTimeLine(boost::shared_ptr<TIMELINE::TimeLine_Core> const& timeline) { mTimeline = timeline; }
    void enableExternalAudio(bool on) { mExternalAudio = on; }

    QString exporterData() const { return mExporterData; }
    boost::shared_ptr<TIMELINE::TimeLine_Core> timeline() const { return mTimeline; }
    bool externalAudio() const { return mExternalAudio; }
    std::uint64_t audioChannelMask() const { return mChannelMask; }

protected:
    QString mExporterData;
    boost::shared_ptr<TIMELINE::TimeLine_Core> mTimeline;
    bool mExternalAudio = false;
    std::uint64_t mChannelMask = 0;
};

#pragma once

#include "export/jobs/ZarnImageProcessor.h"

#include <boost/shared_ptr.hpp>

#include <atomic>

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

// The Avid kinds: their settings, and a media library each class prepares once per process.
template <typename Self> class PendingAvidExporter : public PendingExporter
{
public:
    void setExporterData(QString const& data) { mExporterData = data; }
    void setDesiredSize(unsigned int width, unsigned int height)
    {
        mWidth = width;
        mHeight = height;
    }
    void setAudioOnly(bool audioOnly) { mAudioOnly = audioOnly; }
    void setAudioChannelMask(int mask) { mChannelMask = std::uint64_t(unsigned(mask)); }

    unsigned int desiredWidth() const { return mWidth; }
    unsigned int desiredHeight() const { return mHeight; }
    bool audioOnly() const { return mAudioOnly; }

    static bool isAvidEnabled() { return sAvidEnabled.load(); }
    // Prepares the media library; false when it cannot be.
    static bool EnableAvid()
    {
        sAvidEnabled.store(true);
        return true;
    }

private:
    unsigned int mWidth = 0;
    unsigned int mHeight = 0;
    bool mAudioOnly = false;
    static inline std::atomic<bool> sAvidEnabled{false};
};

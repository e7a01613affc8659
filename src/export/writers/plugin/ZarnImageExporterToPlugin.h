// Hands an export to an export plug-in: the export's description, then every frame with its pixels and
// its frame's audio, strictly in frame order from a worker thread of its own (at most 24 frames wait).
#pragma once

#include "export/jobs/MediaFrame.h"
#include "export/jobs/ZarnImageProcessor.h"
#include "prefs/ZarnPluginInterface.h"

#include <boost/shared_ptr.hpp>

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class AudioStreamBuilder;
class PluginManager;

namespace TIMELINE {
class TimeLine_Core;
} // namespace TIMELINE

class ZarnImageExporterToPlugin : public ZarnImageProcessor
{
public:
    static constexpr std::int64_t kQueueLimit = 24;
    static constexpr std::uint64_t kSampleRate = 48000;

    class PluginExportUtils : public ZARN::IExportUtils
    {
    public:
        explicit PluginExportUtils(ZarnImageExporterToPlugin* exporter) : mExporter(exporter) {}
        std::string getMetadata(std::string const& token, std::int64_t frame) override;

    private:
        ZarnImageExporterToPlugin* mExporter;
    };

    // Without a manager one is made over the local and the system plug-in folders.
    ZarnImageExporterToPlugin(std::string const& pluginId, std::shared_ptr<PluginManager> manager);
    ~ZarnImageExporterToPlugin() override;

    bool found() const { return mFound; }
    void setTimeLine(boost::shared_ptr<TIMELINE::TimeLine_Core> const& timeline) { mTimeline = timeline; }
    void setExporterData(QString const& data) { mExporterData = data.toStdString(); }
    void enableExternalAudio(bool enable) { mExternalAudio = enable; }
    void setAudioChannelMask(std::uint64_t mask);
    std::string getPluginName() const;

    bool preProcessing(SettingsGroup& group) override;
    bool process(MediaFrame const& frame) override;
    bool postProcessing(SettingsGroup& group) override;
    void cancel() override;

    std::string getMetadata(std::string const& token, std::int64_t frame) const;
    // True when every audio clip of the timeline plays at `rate`.
    bool checkAudioSampleRate(std::uint64_t rate) const;
    int audioFormat() const { return mAudioFormat; }
    std::uint64_t samplesPerFrame() const { return mSamplesPerFrame; }
    std::uint64_t audioBufferSize() const { return mAudioBufferSize; }
    std::uint64_t channelCount() const { return mChannelCount; }

private:
    void readExporterData();
    void PluginProcessThread();
    bool plugin_process(MediaFrame const& frame);
    // The frame's samples; false when none could be prepared.
    bool prepareAudioBuffer(std::int64_t frame, std::uint64_t& bytes);
    void stopWorker();

    bool mFound = false;
    std::string mPluginId;
    std::string mExporterData;
    int mAudioFormat = 5;
    bool mCompressedAudio = false;
    bool mExternalAudio = false;
    std::uint64_t mAudioTrackMask = 0;
    std::uint64_t mChannelCount = 0;
    std::uint64_t mSamplesPerFrame = 0;
    double mFrameRate = 0;
    std::vector<unsigned char> mAudioBuffer;
    std::uint64_t mAudioBufferSize = 0;
    std::unique_ptr<AudioStreamBuilder> mAudioBuilder;
    ZARN::IExportProcessor* mProcessor = nullptr;
    std::shared_ptr<PluginManager> mManager;
    ZARN::PluginVideoTrackDescription mVideo;

    std::mutex mQueueMutex; // the queue and every flag below
    std::condition_variable mQueued;
    std::condition_variable mDone;
    std::map<std::int64_t, MediaFrame> mQueue;
    std::thread mWorker;
    bool mStop = false;
    bool mEndOfInput = false;
    std::int64_t mNextFrame = 0;
    bool mFailed = false;

    std::unique_ptr<PluginExportUtils> mUtils;
    boost::shared_ptr<TIMELINE::TimeLine_Core> mTimeline;
};

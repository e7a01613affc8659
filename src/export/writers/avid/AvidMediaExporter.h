// What the Avid media exporters share: frames handed over in any order are queued (at most 25) and a
// writer thread pushes them to the media library in frame order, a chain thread writes the MXF files
// (one per track), and post-processing moves them into an "MXF" folder with an "AvidExport.ale" beside it.
#pragma once

#include "export/jobs/ZarnImageProcessor.h"

#include <QString>

#include <boost/shared_ptr.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace TIMELINE {
class TimeLine_Core;
} // namespace TIMELINE

namespace TOVA {
class TovaZarnImage;
} // namespace TOVA

namespace MediaProcessor {
class AvidEventNotifier;
class JobDefinition;
class MediaSession;
class SampleBasedPushInput;
namespace ChainProcessing {
class ChainManager;
} // namespace ChainProcessing
} // namespace MediaProcessor

// One frame waiting for the writer thread.
struct ImageProcessingData
{
    std::int64_t frameNumber = 0;
    boost::shared_ptr<TOVA::TovaZarnImage> image;
    bool inUse = false;
};

class AvidMediaExporter : public ZarnImageProcessor
{
public:
    static constexpr int kMaxPendingFrames = 25;
    // Waits of 500 ms for one frame before it is given up, where the exporter gives frames up.
    static constexpr int kGiveUpWaits = 120;

    struct EditRate
    {
        QString numerator;
        QString denominator;
    };

    ~AvidMediaExporter() override;

    // The edit rate of the frame rate; empty for a rate the media cannot carry.
    static EditRate editRateFor(float frameRate);
    // Why media cannot be written at the rate; empty when they can.
    static QString rateRefusal(float frameRate);
    // A template of the resources folder beside the program.
    static QString resourcePath(QString const& name);
    using Replacements = std::vector<std::pair<char const*, QString>>;
    // The template, up to a first zero byte, with every placeholder replaced in turn, as Latin-1; empty
    // when the template does not read or is empty.
    static QByteArray fillTemplate(QString const& path, Replacements const& replacements);

    QByteArray getName() const override { return "Avid"; }
    QByteArray getDescription() const override { return "Avid MXF file exporter"; }
    unsigned getRequiredWidth() override { return mDesiredWidth; }
    unsigned getRequiredHeight() override { return mDesiredHeight; }
    bool preProcessing(SettingsGroup& group) override;
    bool process(MediaFrame const& frame) override;
    bool postProcessing(SettingsGroup& group) override;
    void cancel() override;
    void setInAndOut(std::int32_t in, std::int32_t out) override;
    bool removeOutputFiles(QString const& folder, QString const& name, QString const& suffix) override;
    QString getOutputFileSuffix() override { return QString(); }

    void setDesiredSize(unsigned width, unsigned height);
    void setExporterData(QString const& data) { mExporterData = data; }
    void setTimeLine(boost::shared_ptr<TIMELINE::TimeLine_Core> const& timeline) { mTimeline = timeline; }
    void setAudioOnly(bool audioOnly) { mAudioOnly = audioOnly; }
    void enableExternalAudio(bool enable) { mExternalAudio = enable; }
    void setAudioChannelMask(int mask);

    int channelCount() const { return mChannelCount; }
    unsigned desiredWidth() const { return mDesiredWidth; }
    unsigned desiredHeight() const { return mDesiredHeight; }
    bool audioOnly() const { return mAudioOnly; }
    bool externalAudio() const { return mExternalAudio; }
    int audioChannelMask() const { return mChannelMask; }
    boost::shared_ptr<TIMELINE::TimeLine_Core> timeline() const { return mTimeline; }
    QByteArray jobDescription() const { return mJobDescription; }
    // The folder the library wrote into; empty before the first frame.
    QString mediaFolder() const;

protected:
    explicit AvidMediaExporter(bool givesUpFrames);

    // The class name its messages carry.
    virtual char const* className() const = 0;
    virtual bool isEnabled() const = 0;
    // False (with the reason logged) when the exporter data cannot make media.
    virtual bool readExporterData() = 0;
    virtual bool describeJob(unsigned width, unsigned height, QString const& timecode, EditRate const& rate,
                             QString const& reel, QByteArray& description) = 0;
    // Pushes the sound tracks and ends them; called before the picture track ends.
    virtual void exportAudio() {}

    // Skip-existing finds the asset's media in the MXF folder, not its working folder.
    bool outputPresent(QString const& base) override;
    // Media in the MXF folder are the name's too: a unique name passes them over.
    bool outputElsewhere(QString const& base) override;
    // The asset's media in the MXF folder beside `base` (its picture file when it has one); empty for none.
    static QString mediaUnder(QString const& base);

    // Sets the error unless one is set already.
    void keepFirstError(ProcessingError error);
    // What a failure of the library or of a write means for the job: Disk Full, Out of Memory, or else
    // Invalid Setting.
    static ProcessingError failureOf(std::exception const& failure);
    // Pushes one sample of `bytes` to a track; throws what the library throws.
    void pushSample(std::size_t track, void const* bytes, std::size_t size);
    void endTrack(std::size_t track);

    QString mExporterData;
    // The media's base path, set before the library's thread starts: a failure names it.
    QString mMediaPath;
    boost::shared_ptr<TIMELINE::TimeLine_Core> mTimeline;
    // One wait of the writer for the frame it expects.
    std::chrono::milliseconds mArrivalWait{500};
    int mChannelMask = 0;
    int mChannelCount = 0;
    // The media's edit rate and the frame their time code starts at, counted at that rate.
    float mMediaRate = 0.0f;
    std::int64_t mMediaStartFrame = 0;

private:
    bool firstPassTasks(MediaFrame const& frame, std::int64_t clipFrame, unsigned width, unsigned height);
    // Runs the library's chain on a thread of its own; throws std::system_error when none can start.
    void startChainThread(std::shared_ptr<MediaProcessor::ChainProcessing::ChainManager> const& chain);
    // The chain's run on its thread: a failure stops the chain, kept as the export's first error.
    void runChain(MediaProcessor::ChainProcessing::ChainManager& chain);
    void run();
    void writeFrames();
    bool processFrame(ImageProcessingData& record, bool last);
    bool buildFolders(SettingsGroup const& group);
    void stopAll();
    void finishChain();

    bool const mGivesUpFrames;

    unsigned mDesiredWidth = 0;
    unsigned mDesiredHeight = 0;
    bool mAudioOnly = false;
    bool mExternalAudio = false;

    std::mutex mProcessMutex;
    std::mutex mMutex; // the pending list and every flag below
    std::condition_variable mArrival;
    std::condition_variable mRoom;
    std::condition_variable mWriterFinished;
    std::list<ImageProcessingData> mPending;
    bool mFirstFrame = true;
    bool mReady = false;
    bool mInOutSet = false;
    std::int64_t mNextFrame = 0;
    bool mStop = false;
    bool mWriterDone = false;
    int mFramesSent = 0;
    int mFramesWritten = 0;
    bool mFinished = false;
    std::atomic<bool> mChainFailed{false};

    QByteArray mJobDescription;
    std::unique_ptr<MediaProcessor::JobDefinition> mJob;
    std::shared_ptr<MediaProcessor::MediaSession> mSession;
    std::shared_ptr<MediaProcessor::ChainProcessing::ChainManager> mChain;
    std::shared_ptr<MediaProcessor::SampleBasedPushInput> mInput;
    std::unique_ptr<MediaProcessor::AvidEventNotifier> mNotifier;
    std::thread mWriter;
    std::thread mChainThread;
    QString mOutputBase;
    // The media outputPresent found last: the file a skip names.
    QString mPresentMedia;
};

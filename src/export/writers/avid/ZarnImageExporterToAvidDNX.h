// Writes a timeline export as DNxHD or DNxHR media in MXF, one file per track, with the selected audio
// tracks as 24-bit sound tracks; an "MXF" folder, an "AvidExport.ale" beside it. Frames arrive already
// encoded, in any order; a writer thread hands them to the media library in frame order.
#pragma once

#include "export/jobs/ZarnImageProcessor.h"

#include <QString>

#include <boost/shared_ptr.hpp>

#include <condition_variable>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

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

namespace aviddnx {

// One frame waiting for the writer thread.
struct ImageProcessingData
{
    std::int64_t frameNumber = 0;
    boost::shared_ptr<TOVA::TovaZarnImage> image;
    bool inUse = false;
};

class ZarnImageExporterToAvidDNX : public ZarnImageProcessor
{
public:
    static constexpr int kMaxPendingFrames = 25;

    struct EditRate
    {
        QString numerator;
        QString denominator;
    };
    struct CodecLayout
    {
        unsigned long identifier = 0; // handed to the library
        char const* colorModel = "";
        int componentDepth = 0;
        int subsampling = 0;
    };

    ZarnImageExporterToAvidDNX();
    ~ZarnImageExporterToAvidDNX() override;

    static bool EnableAvid();
    // The format's VC-3 compression ID; 0 when the data does not parse or holds no number.
    static unsigned long getCodecType(QString const& exporterData);
    static EditRate editRateFor(float frameRate);
    // False for a codec outside 1270 to 1274.
    static bool codecLayout(unsigned long codec, unsigned width, unsigned height, CodecLayout& layout);
    // The text of one sound track in the media asset description.
    static QString soundTrackDescription();
    // The description from the template, empty when the template does not read.
    static QByteArray generateMAD(QString const& templatePath, CodecLayout const& layout, QString const& timecode,
                                  EditRate const& rate, unsigned long width, unsigned long height,
                                  QString const& reel, int soundTracks, unsigned sampleRate, int sampleSize);
    static QString templatePath();

    bool canExportWithPixelType(unsigned pixelType) const override { return pixelType == 14; }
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
    QByteArray jobDescription() const { return mJobDescription; }
    // The folder the library wrote into; empty before the first frame.
    QString mediaFolder() const;

private:
    bool firstPassTasks(MediaFrame const& frame, std::int64_t clipFrame, unsigned width, unsigned height);
    void run();
    bool processFrame(ImageProcessingData& record);
    bool exportAudioTimeline();
    bool buildFolders(SettingsGroup const& group);
    void stopAll();
    void finishChain();

    unsigned mDesiredWidth = 0;
    unsigned mDesiredHeight = 0;
    QString mExporterData;
    boost::shared_ptr<TIMELINE::TimeLine_Core> mTimeline;
    bool mAudioOnly = false;
    bool mExternalAudio = false;
    int mChannelMask = 0;
    int mChannelCount = 0;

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

    QByteArray mJobDescription;
    std::unique_ptr<MediaProcessor::JobDefinition> mJob;
    std::shared_ptr<MediaProcessor::MediaSession> mSession;
    std::shared_ptr<MediaProcessor::ChainProcessing::ChainManager> mChain;
    std::shared_ptr<MediaProcessor::SampleBasedPushInput> mInput;
    std::unique_ptr<MediaProcessor::AvidEventNotifier> mNotifier;
    std::thread mWriter;
    std::thread mChainThread;
    QString mOutputBase;
};

} // namespace aviddnx

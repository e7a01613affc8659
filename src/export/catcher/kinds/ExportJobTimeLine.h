#pragma once

#include "export/jobs/ExportJob.h"
#include "export/jobs/ExportJobDescription.h"
#include "frames/Frame.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QStringList>

#include <array>
#include <atomic>
#include <cstdint>
#include <map>

namespace TIMELINE {
class TimeLine_Core;
struct frame_t;
} // namespace TIMELINE
namespace K7QSDK {
class Clip;
}
namespace TOVA {
class Clip;
class TovaZarnImage;
} // namespace TOVA
class ExportContext;
class ExportFormat;
class MediaFrame;
class ZarnImageProcessorList;

class ExportJobTimeLine;
// Sets the job's progress to done / (total + 2); false, which stops the decode, once an abort is asked.
bool TimelineBrontalAKBCallback(void* job, K7QSDK::Clip*, unsigned long, unsigned long done,
                                unsigned long total);

// Renders a timeline frame by frame, keeping a window of frames decoding ahead, and hands every finished
// image to its exporter chain.
class ExportJobTimeLine : public ExportJob
{
public:
    ExportJobTimeLine(boost::shared_ptr<TIMELINE::TimeLine_Core> const& timeline,
                      boost::shared_ptr<ExportTimelineJobDescription> description);
    ~ExportJobTimeLine() override;

    bool startJob() override;
    void processingComplete(int frame, bool ok) override;
    void bufferComplete(int frame, bool ok) override;
    void onPause() override;
    void onResume() override;
    void abortJob() override;
    void exportClipFinished() override;
    int getElapsedTime() const override;

    // Frames decoding ahead for a pool of that many bytes; the still-sequence and plug-in limits apply
    // only when asked for. With frames encoded in the graphs on `encoderSlots` encoders at once, enough
    // for every encoder and the writer when the pool holds them.
    static std::uint64_t framesAhead(std::uint64_t poolBytes, bool stillSequence, int formatKind,
                                     int encoderSlots = 0);

    // From the advanced debayer while it decodes a frame.
    void setDebayerProgress(float progress) { setProgress(progress); }

    int outstandingBuffers() const { return mOutstanding.load(); }
    std::uint64_t framesAheadCount() const { return mFramesAhead; }

    boost::shared_ptr<TIMELINE::TimeLine_Core> timeline() const { return mTimeline; }
    boost::shared_ptr<ExportTimelineJobDescription> description() const { return mDescription; }
    ZarnImage::FitType fitType() const { return mFitType; }
    bool cropEnabled() const { return mCropEnabled; }
    // Origin x and y, source x and y, crop x and y.
    std::array<std::uint64_t, 6> crop() const
    {
        return {mCropOriginX, mCropOriginY, mCropSourceResX, mCropSourceResY, mCropX, mCropY};
    }
    float burnInHeight() const { return mBurnInHeight; }
    float burnInLocation() const { return mBurnInLocation; }
    DrawTextOnFrames burnInOnFrames() const { return mBurnInOnFrames; }
    std::uint64_t burnInOnFramesCount() const { return mBurnInOnFramesCount; }
    DrawTextFont burnInFont() const { return mBurnInFont; }
    QColor burnInTextColor() const { return mBurnInTextColor; }
    QColor burnInBoxColor() const { return mBurnInBoxColor; }
    // Lower left, upper left, lower right, upper right.
    QStringList burnInTexts() const
    {
        return {mLowerLeftText, mUpperLeftText, mLowerRightText, mUpperRightText};
    }

    // The encoder context a format kind asks for, which may replace the pixel type the graph delivers;
    // empty for kinds without one, and for a DNx codec that could not be set up (`failed` then says why).
    static boost::shared_ptr<ExportContext> createEncoderContext(ExportFormat const& format, int width,
                                                                 int height, int& pixelType, QString& failed);

    // Set by the catcher after construction.
    int outputWidth = -1;
    int outputHeight = -1;
    int exportPixelType = 0;
    // Set by a project export, which writes the Final Cut lists of its renders itself.
    bool listsByProject = false;

protected:
    // Starts decoding one frame; a seam for tests that need frames which fail or never finish.
    virtual TOVA::FrameList requestFrameList(TIMELINE::frame_t const& frame);

private:
    // Ends a run: drops the window, frees the chain, then sets the status and description given.
    bool finishRun(JobStatus status, QString const& description, bool result, bool pauseFirst = true);
    // Ends a run whose exporter failed a frame: Finished with Error, described by the exporter's error.
    bool endOnWriterFailure(ZarnImageProcessorList& chain);
    // Hands one frame to the chain: true when the chain took it. Otherwise the run has ended, and
    // `result` is what the run answers.
    bool handOverFrame(ZarnImageProcessorList& chain, MediaFrame const& frame, std::uint64_t length,
                       bool debayerProgress, bool& result);
    void dropPrefetch();
    static void abortDecodes(TOVA::FrameList const& list);
    // Why a frame's image did not come: no memory when the pool refused a request since the run began,
    // else what its decode said.
    static QString unmadeFrame(std::uint64_t frame, TOVA::TovaZarnImage const& image,
                               unsigned long refusedAtStart);
    class ClipAdjustments;

    QMutex mFrameListMutex;
    // The running export's encoder context, which a stop reaches at once.
    QMutex mEncoderMutex;
    boost::shared_ptr<ExportContext> mEncoderContext;
    std::uint64_t mFramesAhead;
    boost::shared_ptr<TIMELINE::TimeLine_Core> mTimeline;
    boost::shared_ptr<ExportTimelineJobDescription> mDescription;
    std::map<std::uint64_t, TOVA::FrameList> mPrefetch;
    // Writer threads decrement it while the job thread increments it.
    std::atomic<int> mOutstanding{0};
    // Set by writer threads when a frame could not be written.
    std::atomic<bool> mWriterFailed{false};
    // Whether the chain's writers tell of each frame written, which is when its progress line is due.
    std::atomic<bool> mWritersReport{false};
    // Frames the writers reported written, and the run's length: each such line gives the share written so
    // far, as the job's own progress runs ahead of the writers.
    std::atomic<std::uint64_t> mFramesWritten{0};
    std::atomic<std::uint64_t> mRunLength{0};
    // The CPU pool's refusals when the frames began.
    std::atomic<unsigned long> mRefusedAtStart{0};
    // Whether the run's output folder was there at a frame: from then on its going ends the run.
    bool mFolderSeen = false;
    mutable QMutex mTimeMutex;
    QElapsedTimer mSegment;
    int mAccumulated = 0;
};

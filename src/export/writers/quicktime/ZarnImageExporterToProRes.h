// Writes one QuickTime movie per export run from frames the graph's ProRes encoder already compressed:
// a video sample per frame, a time-code track from the first frame's time code and, with audio tracks
// selected, 32-bit big-endian PCM written in chunks of about half a second of frames.
#pragma once

#include "export/jobs/MediaFrame.h"
#include "export/jobs/ZarnImageProcessor.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <memory>

class QuickTimeWriter;

namespace TIMELINE {
class TimeLine_Core;
} // namespace TIMELINE

struct timecode_t
{
    std::uint8_t hours = 0;
    std::uint8_t minutes = 0;
    std::uint8_t seconds = 0;
    std::uint8_t frames = 0;
};

// Packs HH:MM:SS:FF (the separators are not looked at); a text shorter than 11 characters gives zeros.
void TimeCodeToFrame(QString const& text, timecode_t& timecode);

class ZarnImageExporterToProRes : public ZarnImageProcessor
{
public:
    ZarnImageExporterToProRes();
    ~ZarnImageExporterToProRes() override;

    bool canExportWithPixelType(unsigned) const override { return true; }
    bool preProcessing(SettingsGroup& group) override;
    bool process(MediaFrame const& frame) override;
    bool postProcessing(SettingsGroup& group) override;
    QString getOutputFileSuffix() override { return QStringLiteral(".mov"); }

    void setTimeLine(boost::shared_ptr<TIMELINE::TimeLine_Core> const& timeline) { mTimeline = timeline; }
    void setExporterData(QString const& data, std::uint32_t codec);
    void enableExternalAudio(bool enable) { mExternalAudio = enable; }
    void setAudioChannelMask(std::uint32_t mask);

    // The writer's codec kind for a ProRes FourCC; -1 for any other code.
    static int codecKind(std::uint32_t codec);

    std::uint32_t codec() const { return mCodec; }
    bool forceMono() const { return mForceMono; }
    bool frameRateFlag() const { return mFrameRateFlag; }
    int channelCount() const { return mChannelCount; }
    int audioChunk() const { return mAudioChunk; }
    QByteArray qtData() const { return mQtData; }
    QByteArray qtAudioData() const { return mQtAudioData; }

private:
    bool firstPassTasks(MediaFrame const& frame, std::int64_t sourceFrame);
    void addAudioSamplesToMoov();

    bool mFirstFramePending = false;
    // The first frame without its picture: the name the movie moves on to when its own was taken.
    MediaFrame mNamingFrame;
    std::uint32_t mCodec = 0;
    std::unique_ptr<QuickTimeWriter> mWriter;
    QByteArray mQtData;
    QByteArray mQtAudioData;
    bool mFrameRateFlag = false;
    bool mForceMono = false;
    std::int32_t mClipIn = 0;
    // The clip frame a clip export's first frame is: its sound counts samples from there.
    std::int64_t mSampleOrigin = 0;
    std::int32_t mClipOut = 0;
    boost::shared_ptr<TIMELINE::TimeLine_Core> mTimeline;
    bool mExternalAudio = false;
    std::uint32_t mChannelMask = 0;
    std::int32_t mChannelCount = 0;
    std::int32_t mAudioChunk = -1;
    std::uint64_t mFramesWritten = 0;
    QElapsedTimer mTimer;
};

#pragma once

#include "export/jobs/ExportJob.h"

#include <QElapsedTimer>

#include <atomic>
#include <cstdint>

class ExportPreset;
class TimeCode;

namespace TOVA {
class Clip;
}
namespace TIMELINE {
class TimeLine_Core;
}

// Writes the audio of one clip, or of a whole timeline, as a broadcast WAV file in a new ".VDF" folder
// of the output folder.
class ExportJobBWF : public ExportJob
{
    Q_OBJECT

public:
    ExportJobBWF(boost::shared_ptr<TOVA::Clip> const& clip, boost::shared_ptr<ExportPreset> const& preset);
    ExportJobBWF(boost::shared_ptr<TIMELINE::TimeLine_Core> const& timeline,
                 boost::shared_ptr<ExportPreset> const& preset);
    ~ExportJobBWF() override;

    void run() override;
    // Never pausable: a pause shows as running.
    void setStatus(JobStatus status) override;
    int getElapsedTime() const override { return mElapsed.load(); }

    // 0 written, -1 no clip (or, with the check, no audio), -2 no channels selected, -3 the write failed.
    int exportBWFClip(boost::shared_ptr<TOVA::Clip> clip, QString const& folder, QString const& name,
                      bool const& checkAudio);
    int exportBWFTimeline();
    void updateProgress();

    // "<folder><name>.VDF", or with "_S000", "_S001" … after the name when that folder exists. Empty
    // when the folder cannot be made.
    static QString constructFolder(QString const& folder, QString const& name);

private:
    void writeSound();
    // Writes the job's timeline; a failed write leaves no file.
    bool save(QString const& path, TimeCode const& start, std::uint64_t mask);

    boost::shared_ptr<TIMELINE::TimeLine_Core> mTimeline;
    boost::shared_ptr<TOVA::Clip> mClip;
    bool const mTimelineMode;
    std::atomic<std::uint64_t> mFramesDone{0};
    std::atomic<std::uint64_t> mFramesTotal{0};
    boost::shared_ptr<ExportPreset> mPreset;
    std::atomic<int> mElapsed{0};
    QElapsedTimer mTimer;
};

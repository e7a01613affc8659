#pragma once

#include "export/jobs/ExportJob.h"

#include <QElapsedTimer>

#include <atomic>

class ExportPreset;

namespace TOVA {
class Clip;
}

// Writes the ALE entry of one clip, or of one eye of a stereo clip; renders no frames.
class ExportJobALE : public ExportJob
{
    Q_OBJECT

public:
    ExportJobALE(boost::shared_ptr<TOVA::Clip> const& clip, boost::shared_ptr<ExportPreset> const& preset);
    ~ExportJobALE() override;

    void run() override;
    // Never pausable: a pause shows as running.
    void setStatus(JobStatus status) override;
    int getElapsedTime() const override { return mElapsed.load(); }

    // The file the entry goes to, from the job's name and folder and the format's ALE file name.
    QString alePath() const;
    // The audio channels the entry lists: the camera's selected channels, at most the clip's own count,
    // plus the selected channels of its base audio.
    static int audioChannelCount(TOVA::Clip const& clip, std::uint64_t cameraMask, std::uint64_t extMask);

private:
    void writeList();
    QString baseFolder(QString* name) const;

    boost::shared_ptr<TOVA::Clip> mClip;
    boost::shared_ptr<ExportPreset> mPreset;
    std::atomic<int> mElapsed{0};
    QElapsedTimer mTimer;
};

#pragma once

#include "export/catcher/kinds/ExportJobNoPause.h"

#include <QElapsedTimer>
#include <QStringList>

#include <atomic>

class ExportPreset;
class QProcess;
namespace TOVA {
class Clip;
}

// Renders one clip by running the command-line renderer as a separate process, with the clip's look in a
// temporary sidecar, and follows the renderer's progress lines on its standard error.
class ExportJobVoltrun : public ExportJobNoPause
{
    Q_OBJECT

public:
    ExportJobVoltrun(boost::shared_ptr<TOVA::Clip> const& clip,
                     boost::shared_ptr<ExportPreset> const& preset);
    ~ExportJobVoltrun() override;

    void run() override;

    // One renderer run for frames first to last; with follow the job's progress tracks the renderer's.
    void doVoltrun(unsigned long first, unsigned long last, bool follow);
    // A free name "<temporary folder>/<tag>XXXXXX.VMK" in the job's private temporary folder.
    QString getTemporaryFilename(QString const& tag);

    // The renderer's arguments for a clip, a frame range and a sidecar path.
    static QStringList arguments(TOVA::Clip const& clip, ExportPreset const& preset, unsigned long first,
                                 unsigned long last, QString const& sidecar);
    // The progress of a chunk of the renderer's standard error, or a negative value without a progress line.
    static double progressOf(QByteArray const& chunk);

    // The folder that holds the renderer ("VOLTrun", and "VOLTRun" for scripts): the application's
    // folder unless a test points elsewhere.
    static QString rendererFolder();
    static void setRendererFolder(QString const& folder);

    boost::shared_ptr<TOVA::Clip> clip() const { return mClip; }
    boost::shared_ptr<ExportPreset> preset() const { return mPreset; }

    // How long the job waits for the renderer to start, to print and to finish, at most.
    static constexpr int kWaitMs = 30000;
    // How long a stopped renderer has to end of itself: its own stop ends within 10 s of the signal.
    static constexpr int kStopDeadlineMs = 15000;
    static constexpr int kStopPollMs = 100;
    void setStopDeadline(int milliseconds) { mStopDeadlineMs = milliseconds; }
    // The renderer's deadline and the kill after it, with room to spare.
    int stopDeadlineMs() const override { return mStopDeadlineMs + 5000; }

private:
    class HeldLutFiles;

    void stop(JobStatus status);
    // Asks the renderer to stop as a user's SIGTERM does, so that it removes what it had not finished and
    // lets go of its names; only one still running past the deadline is killed.
    void stopRenderer(QProcess& process);

    boost::shared_ptr<TOVA::Clip> mClip;
    boost::shared_ptr<ExportPreset> mPreset;
    QElapsedTimer mClock;
    bool mStopped = false;
    QString mTemporaryFolder;
    int mStopDeadlineMs = kStopDeadlineMs;
    // The LUT files of a frame-by-frame run while it runs.
    HeldLutFiles* mHeldLuts = nullptr;
};

/*
 * Carries out one raw trim as an export job, built around either a whole sequence or a single
 * clip; the constructor used settles which for the life of the object. ExportJobProject builds the
 * clip form, sets its name and folder, calls run on its own thread and then reads getFolder as the
 * result. The frame counter and the elapsed time are atomics, so other threads can read them while
 * run is working.
 */
#pragma once

#include "decode/sdk/k7qsdk_abi.h"
#include "export/jobs/ExportJob.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QWaitCondition>

#include <atomic>
#include <cstdint>

// Forward declarations are enough here, because a boost::shared_ptr member needs the complete type
// only where it takes over a raw pointer.
class ExportPreset;
namespace TOVA {
class Clip;
}
namespace TIMELINE {
class TimeLine_Core;
}

// Copies the frames between the in and out points of a raw clip, a 3D clip or every video clip of a
// sequence into new raw clips through the raw-clip library, without decoding them.
class ExportJobK7QTrim : public ExportJob
{
public:
    // The options of the preset's first format.
    struct Options
    {
        bool vmkSidecar = false;
        bool qtWrappers = false;
        bool fcpXml = false;
        bool fcpxXml = false;
        bool sendToFcp = false;
        bool audio = false;
        // ExportJobProject::getExporterData also falls back to 1 when WrapperLink is absent; the
        // two defaults have to stay equal for both to read one preset alike.
        int wrapperLink = 1;
        // True unless switched off, which matches ExportJobProject, where only an explicit LinkTo
        // of 0 clears the flag.
        bool linkTo = true;
        bool framing = false;
        bool olpfOverrideEnabled = false;
        int olpfOverrideValue = 0;
        bool ignoreFrameRate = false;
    };

    ExportJobK7QTrim(boost::shared_ptr<TIMELINE::TimeLine_Core> const& timeline,
                     boost::shared_ptr<ExportPreset> const& preset);
    ExportJobK7QTrim(boost::shared_ptr<TOVA::Clip> const& clip, boost::shared_ptr<ExportPreset> const& preset);
    ~ExportJobK7QTrim() override;

    void run() override;
    // Never pausable: a pause shows as running.
    void setStatus(JobStatus status) override { ExportJob::setStatus(status == Paused ? Running : status); }
    // Needs no lock; ExportJobProject::getElapsedTime calls it from whichever thread asks while
    // this job runs as its child.
    int getElapsedTime() const override { return mElapsed.load(); }

    static Options getExporterData(QString const& text);
    // "<folder><name>.VDF".
    static QString constructRawFilename(QString const& folder, QString const& name);
    // The clip folder in the parent, made unique with "_S000", "_S001", … and created; no trailing "/".
    static QString constructFolder(QString const& parent, QString const& name);

    boost::shared_ptr<TIMELINE::TimeLine_Core> timeline() const { return mSequence; }
    boost::shared_ptr<TOVA::Clip> clip() const { return mClip; }
    boost::shared_ptr<ExportPreset> preset() const { return mPreset; }
    Options const& options() const { return mOptions; }

    void updateProgress();

private:
    // Static, because a library callback carries no object of its own: the job travels in the void
    // pointer, so it must stay alive until the library has made its last call.
    static bool TrimCallback(K7QSDK::CreateStatus status, void* job, unsigned long, unsigned long);

    bool exportTrimTimeline();
    boost::shared_ptr<TOVA::Clip> exportTrimClip3d(boost::shared_ptr<TOVA::Clip> const& clip, QString const& parent,
                                                   QString& path);
    boost::shared_ptr<TOVA::Clip> exportTrimClip(boost::shared_ptr<TOVA::Clip> const& clip, QString const& folder,
                                                 QString const& name, unsigned long start, unsigned long end,
                                                 bool sidecar, QString& path, long slugFirst, long slugLast);
    std::uint64_t countTimelineFrames() const;
    void complete(bool success);
    void writeAudio(boost::shared_ptr<TOVA::Clip> const& source, boost::shared_ptr<TOVA::Clip> const& trimmed,
                    QString const& folder, QString const& name, unsigned long start, long slugFirst,
                    long slugLast);
    static void shiftMarkersAndStills(boost::shared_ptr<TOVA::Clip> const& source,
                                      boost::shared_ptr<TOVA::Clip> const& trimmed, unsigned long start,
                                      unsigned long end);
    void writeWrapper(boost::shared_ptr<TOVA::Clip> const& trimmed, QString const& folder, QString const& name);
    // Why each list asked for could not be written; empty when all were.
    QStringList writeEditLists(QList<boost::shared_ptr<TOVA::Clip>> const& clips,
                               std::map<boost::shared_ptr<TOVA::Clip>, QString> const& paths,
                               QString const& folder);

    boost::shared_ptr<TIMELINE::TimeLine_Core> mSequence;
    boost::shared_ptr<TOVA::Clip> mClip;
    // Const, so each constructor has to set it in its initialiser list and it cannot change
    // afterwards.
    bool const mIsSequence;
    boost::shared_ptr<ExportPreset> mPreset;
    Options mOptions;
    std::atomic<std::uint64_t> mFrameCounter{0};
    std::uint64_t mTotal = 0;
    std::atomic<int> mElapsed{0};
    QElapsedTimer mStart;
    QString mFailureText;
    int mLastCreateStatus = 0;
    QMutex mMutex;
    // QWaitCondition releases the mutex while it waits and takes it again before returning, so a
    // flag tested around the wait has to be changed under that same mutex.
    QWaitCondition mDone;
    bool mCompleted = false;
    bool mSucceeded = false;
};

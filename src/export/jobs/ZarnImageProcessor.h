#pragma once

#include "export/formats/ExportFilenameProvider.h"

#include <QByteArray>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>

#include <QSet>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class ExportJob;
class NameClaim;
class MediaFrame;
struct SettingsGroup;
namespace TOVA {
class Clip;
class StillSequenceClip;
class TovaZarnImage;
} // namespace TOVA

// The base of every frame exporter and of the exporter chain: the life cycle a job drives, the error
// codes, and the naming and removal services the exporters share.
class ZarnImageProcessor
{
public:
    enum ProcessingError : std::int32_t
    {
        NoError = 0,
        GenericError = 1,
        DiskFull = 2,
        UnableToSave = 3,
        OutOfMemory = 4,
        InvalidSetting = 5,
        InternalError = 6,
        EffectNotSupported = 7,
        SkippingFile = 8,
        CodecNotFound = 9,
        InvalidOutputPath = 10,
        H264ResolutionNotSupported = 11,
        QuickTimeNotInstalled = 12,
        FileBoundsError = 13,
        InvalidChannelCount = 14,
        InvalidAudioSampleRate = 15,
        MediaTypeNegotiationFailed = 16
    };

    ZarnImageProcessor();
    virtual QString frameNumToString(SettingsGroup const& group, std::int64_t frame);
    virtual ~ZarnImageProcessor();

    virtual bool canExportWithPixelType(unsigned pixelType) const;
    virtual void setExportJob(ExportJob* job) { mExportJob = job; }
    virtual QByteArray getName() const;
    virtual QByteArray getDescription() const;
    virtual bool needsTempBuffer() { return false; }
    virtual bool initialize() { return true; }
    virtual bool isInitialized() { return true; }
    virtual void setSessionData(QByteArray const& data) { mSessionData = data; }
    virtual unsigned getRequiredWidth() { return 0; }
    virtual unsigned getRequiredHeight() { return 0; }
    // The base forgets the unique names of the previous run.
    virtual bool preProcessing(SettingsGroup& group);
    virtual bool process(MediaFrame const& frame);
    virtual bool postProcessing(SettingsGroup& group);
    virtual void cancel() { mCancelled = true; }
    // Returns once every frame handed over is written or has failed, the queued ones written too: a run
    // that ends at a frame it could not make has every frame before it, or a writer's failure of an
    // earlier one to name. Nothing by default.
    virtual void finishHandedFrames() {}
    // Lets go of the names the run claimed, once its files are in place or gone.
    void releaseNameClaims();
    virtual ProcessingError getLastError() { return ProcessingError(mLastError.load()); }
    virtual void setInAndOut(std::int32_t in, std::int32_t out);
    virtual bool removeDirectory(QString const& path);
    virtual bool removeDirectoryTree(QString const& path);
    virtual bool removeFile(QString const& path);
    virtual bool removeOutputFiles(QString const& folder, QString const& name, QString const& suffix);
    virtual QString constructFolder(QString const& base, QString const& name, QString& usedName);
    virtual QString constructFilename(SettingsGroup const& group, QString folder, QString const& name,
                                      QString const& subFolder, bool& skipped, std::int64_t frame,
                                      bool noFrameNumber);
    virtual QString constructFilename(MediaFrame const& frame, QString folder, QString name, bool& skipped,
                                      std::int64_t clipFrame);
    virtual QString constructRawFilename(SettingsGroup const& group, QString const& folder, QString name,
                                         std::int64_t frame, bool noFrameNumber);
    // A clip's name as one part of an output file's name: the characters a file name must not hold, control
    // characters (a newline, a tab) and the marks that turn text right to left become '_'.
    static QString cleanedFileName(QString name);
    // The clips the run reads: no frame is written where a still sequence among them would take it as one of
    // its own (a chain passes them to its exporters). Each frame's own clip is added as it comes.
    virtual void addReadClips(QList<boost::shared_ptr<TOVA::Clip>> const& clips);
    // Why a file at the path must not be written: a sequence the run reads would take it; empty when it may.
    QString sequenceTaking(QString const& path) const;
    // Another writer is making the file without a claim on its name: the unique mode's next name for the
    // run passes it over as if it were there.
    void passOverName(QString const& path);
    virtual QString getOutputFileSuffix() { return QString(); }
    virtual QString getArbitraryFilename() const { return mArbitraryFilename; }
    virtual QString getLogFile() const { return QString(); }

    static QString getErrorString(std::int32_t error);
    // The line a run that found no memory for a frame ends with, whichever step found none; `why`, when
    // given, follows it.
    static QString notEnoughMemoryText(std::int64_t frame, TOVA::TovaZarnImage const& image,
                                       QString const& why = QString());
    // The error as a job shows it: with the file or folder it was met at, when one is known.
    static QString errorText(std::int32_t error, QString const& path);
    // The file or folder the last error was met at; empty when none is known.
    virtual QString getLastErrorPath() const;
    // The last error as the job shows it: the reason given with it, else its text and file (errorText).
    virtual QString getLastErrorText();
    // Whether the exporter tells its job of every frame once the frame's file is written or has failed.
    virtual bool reportsFramesWritten() const { return false; }

    ExportJob* exportJob() const { return mExportJob; }
    bool isCancelled() const { return mCancelled; }
    // Cancelled, or its job asked to stop: work not yet begun for the run is left undone.
    bool stopAsked() const;
    std::int32_t inPoint() const { return mInPoint; }
    std::int32_t outPoint() const { return mOutPoint; }
    QByteArray sessionData() const { return mSessionData; }
    // Writer threads report their failures through it, so it is atomic.
    void setLastError(ProcessingError error) { mLastError.store(error); }
    // The first failure's file stays: the ones after it follow from it.
    void setLastErrorPath(QString const& path);
    // For a failure the error's own text does not say; the first reason stays, as the first file does.
    void setLastErrorReason(QString const& reason);

protected:
    void setArbitraryFilename(QString const& path) { mArbitraryFilename = path; }
    // A failure at an earlier frame than the one named so far: the run ends there, so its error, file and
    // reason (empty for none) take the place of the later frame's.
    void replaceLastError(ProcessingError error, QString const& path, QString const& reason);
    // Whether the skip-existing mode finds the run's output under `file` (the name the run would write).
    virtual bool outputPresent(QString const& file) { return QFileInfo::exists(file); }
    // Whether an earlier run's output under `file`'s name lies where the name itself is not (media moved
    // into a folder of their own): the unique mode passes such a name over.
    virtual bool outputElsewhere(QString const& /*file*/) { return false; }
    // A moment's wait for the run that writes a name this run wants; false once the export is stopped.
    bool waitForOtherWriter();
    // Claims `path`'s name for this run, as the unique mode does; false while a running run holds it. A
    // folder no claim can be made in leaves the name to the run without one.
    bool holdName(QString const& path);
    // The file the last constructFilename would have named in the skip-existing mode had a running run not
    // held the name (set only when mSkipWaitsForHolder); empty otherwise.
    QString heldName() const { return mHeldName; }

    ExportJob* mExportJob = nullptr;
    std::atomic<std::int32_t> mLastError{NoError};
    std::int32_t mInPoint = 0;
    std::int32_t mOutPoint = 0;
    // Whether the job gave the run's range; without it the run's length is unknown.
    bool mRangeSet = false;
    std::int32_t mFramesHandedOver = 0;
    std::int32_t mFramesFinished = 0;
    std::atomic<bool> mCancelled{false};
    QByteArray mSessionData;
    QString mArbitraryFilename;
    ExportFilenameProvider mFilenameProvider;
    // The skip-existing mode claims the run's name, as the unique mode does, and names no file while a
    // running run holds it (heldName): for writers whose failed runs remove what they wrote after the
    // failure.
    bool mSkipWaitsForHolder = false;

private:
    // The name a run's claim is made under.
    QString runNameTarget(SettingsGroup const& group, QString const& folder, QString const& name,
                          std::int64_t frame, bool noFrameNumber);
    // The name, or the first "_S" name, that no running run claims and under which no file of the run's
    // frames exists unless an ended run left it; the name is claimed for this run until the processor goes
    // or its next run starts. Without a claim (a folder no claim can be made in) the first free name.
    QString claimFreeName(SettingsGroup const& group, QString const& folder, QString const& name,
                          std::int64_t frame, bool noFrameNumber, bool& takenOver);
    // Whether a file of the run's frames lies under the name.
    bool framesPresent(SettingsGroup const& group, QString const& folder, QString const& candidate,
                       std::int64_t frame, bool noFrameNumber);

    // The name the unique mode chose for a folder and name at the run's first frame.
    QHash<QString, QString> mUniqueNames;
    // The names this run claims, and those of them it took over from ended runs.
    std::vector<std::shared_ptr<NameClaim>> mClaims;
    QSet<QString> mTakenOver;
    // The folders and names the skip-existing mode claimed for the run.
    QSet<QString> mSkipClaimed;
    QString mHeldName;
    QSet<QString> mPassedNames;
    // The numbers of the run's first and last frames in file names, once a frame has been named.
    std::optional<std::pair<std::int64_t, std::int64_t>> mRunNameFrames;
    // The largest of the run's last name frame and its clip's last frame.
    std::int64_t mLastNameFrame = 0;
    // The still sequences the run reads, each once.
    mutable QMutex mReadSequencesMutex;
    std::vector<boost::shared_ptr<TOVA::StillSequenceClip const>> mReadSequences;
    void addReadClip(boost::shared_ptr<TOVA::Clip> const& clip);
    mutable QMutex mErrorPathMutex;
    QString mLastErrorPath;
    QString mLastErrorReason;
};

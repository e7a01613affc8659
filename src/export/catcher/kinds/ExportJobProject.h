#pragma once

#include "export/jobs/ExportJob.h"

#include <QElapsedTimer>
#include <QList>
#include <QReadWriteLock>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <map>

class ExportPreset;
class PluginManager;
namespace TOVA {
class BinClip;
class Clip;
class LazyClip;
class SequenceClip;
} // namespace TOVA

// Exports a list of project items clip by clip, walking bins and sequences, each clip by a child job of
// the kind the preset's first format asks for, run on this job's thread; then edit lists of the whole list.
class ExportJobProject : public ExportJob
{
    Q_OBJECT

public:
    ExportJobProject(QList<boost::shared_ptr<TOVA::LazyClip>> const& clips,
                     boost::shared_ptr<ExportPreset> const& preset, boost::shared_ptr<PluginManager> plugins);
    ~ExportJobProject() override;

    void run() override;
    void setStatus(JobStatus status) override;
    void pause() override;
    void unpause() override;
    void abortJob() override;
    bool shouldPause() const override;
    void onPause() override;
    float getProgress() const override;
    int getElapsedTime() const override;

    // The short text of the preset's first format the descriptions show.
    static QString getFormatDescription(ExportPreset const& preset);

    QList<boost::shared_ptr<TOVA::LazyClip>> clips() const { return mItems; }
    boost::shared_ptr<ExportPreset> preset() const { return mPreset; }
    boost::shared_ptr<PluginManager> plugins() const { return mPlugins; }
    // The output each recorded clip's child wrote, empty when none.
    std::map<boost::shared_ptr<TOVA::Clip>, QString> exportedFiles() const { return mExportedFiles; }

    // The interchange options of the preset's first format.
    struct Flags
    {
        bool fcpQuicktime = false, fcpWrappers = false, fcpTrims = false;
        bool fcpxQuicktime = false, fcpxWrappers = false, fcpxTrims = false;
        bool trimLinkToWrappers = false, framing = false, sendToFcp = false;
        int wrapperLink = 0;
    };
    static Flags getExporterData(QString const& text, int kind);

private:
    bool exportProject();
    void countBin(TOVA::BinClip& bin);
    void countSequence(TOVA::SequenceClip& sequence);
    bool exportBin(TOVA::BinClip& bin);
    bool exportSequence(TOVA::SequenceClip& sequence);
    bool exportClip(boost::shared_ptr<TOVA::Clip> const& clip);
    bool exportClip(boost::shared_ptr<TOVA::Clip> const& clip, QString const& folder, QString const& name,
                    QString& path);
    bool exportRegularClip(boost::shared_ptr<TOVA::Clip> const& clip, QString const& folder,
                           QString const& name, QString& path);
    bool renderRegularClip(boost::shared_ptr<TOVA::Clip> const& clip, QString const& folder,
                           QString const& name, QString& path);
    bool exportQtWrapperClip(boost::shared_ptr<TOVA::Clip> const& clip, QString const& folder,
                             QString const& name, QString& path);
    bool exportK7QTrimClip(boost::shared_ptr<TOVA::Clip> const& clip, QString const& folder,
                           QString const& name, QString& path);
    bool exportBWFClip(boost::shared_ptr<TOVA::Clip> const& clip, QString const& folder, QString const& name,
                       QString& path);
    bool exportAvidALE(boost::shared_ptr<TOVA::Clip> const& clip, QString const& folder, QString const& name);
    bool exportVoltrunScript(QList<boost::shared_ptr<TOVA::Clip>> const& clips, QString const& folder,
                             QString const& name);
    // Runs a plain child: named, placed and in sequential mode; the output path is its folder afterwards.
    bool runPlainChild(boost::shared_ptr<ExportJob> const& child, QString const& folder, QString const& name,
                       QString* path);
    bool runChildExportJob(boost::shared_ptr<ExportJob> const& child);
    // The walk's check before each item: a pause is waited out, an abort ends the walk.
    bool stepAllowed();
    // Why each list asked for could not be written; empty when all were.
    QStringList writeInterchange();

    QList<boost::shared_ptr<TOVA::LazyClip>> mItems;
    std::uint64_t mExported = 0;
    // Read by the batch list's progress calls while the walk counts.
    std::atomic<std::uint64_t> mTotal{0};
    boost::shared_ptr<ExportPreset> mPreset;
    boost::shared_ptr<ExportJob> mChild;
    bool mChildRunning = false;
    mutable QReadWriteLock mChildLock;
    std::atomic<int> mElapsed{0};
    QElapsedTimer mClock;
    std::atomic<bool> mRunEnded{false};
    QList<boost::shared_ptr<TOVA::Clip>> mScriptClips;
    std::map<boost::shared_ptr<TOVA::Clip>, QString> mExportedFiles;
    Flags mFlags;
    int mKind = -1;
    boost::shared_ptr<PluginManager> mPlugins;
};

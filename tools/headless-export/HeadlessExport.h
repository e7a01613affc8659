#pragma once

#include "export/jobs/BatchJob.h"

#include <QMutex>
#include <QString>

#include <boost/shared_ptr.hpp>

#include <memory>
#include <utility>

class ExportJob;
class ExportPreset;
namespace TIMELINE {
class TimeLine_Core;
}
namespace LUTLoader {
class TableHold;
}

// Renders a timeline with the first format of a preset into "<folder><name>…" through an export queue of
// its own, with the job the window's job catcher makes (a BWF preset: the first clip's sound), for the
// programs that export without a window. run returns when the job has ended; the calling thread needs a
// QCoreApplication.
class HeadlessExport
{
public:
    HeadlessExport(boost::shared_ptr<TIMELINE::TimeLine_Core> timeline,
                   boost::shared_ptr<ExportPreset> preset, QString name, QString folder);
    ~HeadlessExport();

    // The LUT tables of a run of several renders (each eye of a pair apart), which the run's check read:
    // every frame of each applies them. Without them a render holds its own while it runs. Their tables
    // come from the shared context's pool: they go before finish.
    void holdLutTables(boost::shared_ptr<LUTLoader::TableHold> tables) { mLutTables = std::move(tables); }
    // The job's status at the end; an exporter that cannot be made is an Error before anything runs.
    BatchJob::JobStatus run();
    // From another thread: the run ends at the next frame.
    void abort();
    // The movie the exporter wrote, or the output folder of an image sequence.
    QString output() const { return mOutput; }
    // The job's description at the end: what failed, or why the run stopped; empty when it says neither.
    QString description() const { return mDescription; }
    // The run ended before any frame because a clip's look names a LUT that cannot be read
    // (the description says which).
    bool lookNotApplied() const { return mLookNotApplied; }
    // Of those, one whose clip's own sidecar is there but did not read.
    bool sidecarNotRead() const { return mSidecarNotRead; }

    enum class Start
    {
        Ready,
        LibraryNotLoaded,
        // The shared context could not start its threads (or found no memory for them).
        ContextNotStarted
    };
    // Sets the process up for exports: the preset codec, the raw-clip library and the shared decode and
    // processing context on the CPU; what failed, with the reason in `why`, when the library does not load
    // or the context cannot start. finish shuts the context down again.
    static Start initialise(QString* why = nullptr);
    static void finish();

private:
    // The job the window's job catcher makes of the timeline and the preset copy, named in `kind`; empty,
    // with the reason in mDescription, when the catcher makes none.
    boost::shared_ptr<ExportJob> frameJob(boost::shared_ptr<ExportPreset> const& preset, QString& kind,
                                          boost::shared_ptr<LUTLoader::TableHold> const& lutTables);

    boost::shared_ptr<TIMELINE::TimeLine_Core> mTimeline;
    boost::shared_ptr<ExportPreset> mPreset;
    QString mName, mFolder, mOutput, mDescription;
    boost::shared_ptr<ExportJob> mJob;
    boost::shared_ptr<LUTLoader::TableHold> mLutTables;
    mutable QMutex mJobMutex;
    bool mAborted = false;
    bool mLookNotApplied = false;
    bool mSidecarNotRead = false;
};

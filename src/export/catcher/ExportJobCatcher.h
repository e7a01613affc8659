#pragma once

#include "decode/ZarnImage.h"
#include "export/jobs/BatchJob.h"
#include "export/jobs/ExportJobDescription.h"

#include <QList>
#include <QObject>

#include <boost/shared_ptr.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

class ExportFormat;
class ExportPreset;
class PluginManager;
class ZarnImageProcessor;

namespace TOVA {
class BinClip;
class Clip;
class Clip3d;
class LazyClip;
} // namespace TOVA
namespace TIMELINE {
class TimeLine_Core;
}

using ClipptrList = QList<boost::shared_ptr<TOVA::Clip>>;

// Turns every export request into queued batch jobs: chooses the path by the description's kind and the
// preset's first format, lets the description name its outputs, prepares the sources, builds the exporter
// and emits each job. Runs synchronously on the GUI thread; refusals go to the log only.
class ExportJobCatcher : public QObject
{
    Q_OBJECT

public:
    using TimelinePtr = boost::shared_ptr<TIMELINE::TimeLine_Core>;
    using ClipPtr = boost::shared_ptr<TOVA::Clip>;
    using PresetPtr = boost::shared_ptr<ExportPreset>;
    using FormatPtr = boost::shared_ptr<ExportFormat>;
    // Where the usage events go: action and label, category "Export", value 0.
    using UsageSink = std::function<void(std::string const& action, std::string const& label)>;

    ExportJobCatcher(boost::shared_ptr<PluginManager> pluginManager, QObject* parent);
    ~ExportJobCatcher() override;

    // Why the format cannot be written on this system, or empty when it can.
    static QString refusalOf(ExportFormat const& format);
    // The same for a preset: its first format, or a value it holds that its field cannot hold.
    static QString refusalOf(ExportPreset const& preset);
    // The exporter of the format, or empty; may change the pixel type and names the exporter.
    static boost::shared_ptr<ZarnImageProcessor> makeImageProcessor(FormatPtr format, TimelinePtr timeline,
                                                                    ZarnImage::PixelType* pixelType,
                                                                    std::string& name,
                                                                    boost::shared_ptr<PluginManager> plugins);

    // "Apple ProRes 422 HQ" and the other five names by codec code; empty for any other code.
    static QString proResName(std::uint32_t codec);

    // Source preparation; false means the export must not be queued, the reason is logged.
    static bool prepareTimeline(TimelinePtr timeline, PresetPtr preset, ZarnImage::PixelType* pixelType);
    static bool prepareClips(ClipptrList const& clips, PresetPtr preset, ZarnImage::PixelType* pixelType);
    static bool prepareBin(TOVA::BinClip& bin, PresetPtr preset, ZarnImage::PixelType* pixelType);
    static void getStillsOrMarkersFromBin(TOVA::BinClip& bin, ClipptrList& clips, bool stills);
    // The same over a list of tree nodes: bins searched, sequences' derived timelines, clips' own.
    static void collectStillsOrMarkers(QList<boost::shared_ptr<TOVA::LazyClip>> const& lazies,
                                       ClipptrList& clips, bool stills);
    // The size class of a source width: ONE_K to FOUR_K.
    static int sizeClassOf(int sourceWidth);

    // One-clip descriptions that never prompt and carry a deep copy of the preset; empty without a name.
    static boost::shared_ptr<ExportTimelineJobDescription>
    convertJobDescriptionPtr(ClipPtr clip, boost::shared_ptr<ExportSnapshotJobDescription> const& snapshot,
                             int eye);
    static boost::shared_ptr<ExportTimelineJobDescription>
    convertJobDescriptionPtr(boost::shared_ptr<TOVA::Clip3d> clip,
                             boost::shared_ptr<ExportClipListJobDescription> const& list, int eye);
    static boost::shared_ptr<ExportTimelineJobDescription>
    convertJobDescriptionPtr(ClipPtr clip, boost::shared_ptr<ExportClipListJobDescription> const& list);
    // The jobs of the eyes of a pair exported apart are one render: they apply the LUT tables the first
    // one's check reads.
    static void shareLutTables(boost::shared_ptr<ExportTimelineJobDescription> const& left,
                               boost::shared_ptr<ExportTimelineJobDescription> const& right);
    // Whether the 3D mode writes a pair's eyes into files of their own: each apart, or one alone.
    static bool keepsEyesApart(int mode);
    static bool holdsPair(TIMELINE::TimeLine_Core& timeline);
    // A copy of the timeline on which every pair shows the eye: the render of one eye of pairs apart, which
    // changes no clip of the timeline another render reads.
    static TimelinePtr eyeTimeline(TimelinePtr const& timeline, bool rightEye);

    // Opens and closes the settings blocks of the log.
    static constexpr char kSettingsRule[] = "=======================================================";

    // Tests and the application may route the usage events elsewhere; by default they go to the logger.
    void setUsageSink(UsageSink sink);

signals:
    void cacheHint();
    void cacheHint(boost::shared_ptr<TIMELINE::TimeLine_Core>, std::size_t);
    void cacheHint(boost::shared_ptr<TIMELINE::TimeLine_Core>, std::size_t frame, int mode);
    void exportJobAdded();
    void updateList();
    void addBatchJob(BatchJobPtr job);

public slots:
    void exportJobs(ExportJobDescriptionPtr jobDescription);
    void generateQTWrappers(const ClipptrList& clips);

private:
    bool exportSnapshot(boost::shared_ptr<ExportSnapshotJobDescription> const& description);
    void exportTimeline(boost::shared_ptr<ExportTimelineJobDescription> const& description);
    // The job of a timeline export whose file name is known.
    void queueTimelineJob(boost::shared_ptr<ExportTimelineJobDescription> const& description);
    void exportK7QTrimTimeline(boost::shared_ptr<ExportK7QTimelineJobDescription> const& description);
    void exportBWFTimeline(boost::shared_ptr<ExportBWFTimelineJobDescription> const& description);
    void
    exportQTWrapperTimeline(boost::shared_ptr<ExportQTWrappersTimelineJobDescription> const& description);
    void exportQuicktimeTimeline(boost::shared_ptr<ExportQuicktimeTimelineJobDescription> const& description);
    using TimelineJobMaker = std::function<BatchJobPtr(TimelinePtr const&, PresetPtr const&)>;
    // The folder-naming timeline kinds: prompt, optionally narrow to marked frames and stills and prepare,
    // then one job.
    void exportFolderKind(boost::shared_ptr<ExportFolderTimelineJobDescription> const& description,
                          QString const& kind, bool narrow, bool prepare, TimelineJobMaker const& make);
    void exportK7QTrim(boost::shared_ptr<ExportSnapshotJobDescription> const& description);
    void exportAKBStill(boost::shared_ptr<ExportSnapshotJobDescription> const& description);

    void exportProject(boost::shared_ptr<ExportProjectJobDescription> const& description);
    void exportClipList(boost::shared_ptr<ExportClipListJobDescription> const& description);
    void exportQTWrapper(boost::shared_ptr<ExportClipListJobDescription> const& description);
    void exportK7QTrim(boost::shared_ptr<ExportClipListJobDescription> const& description);
    void exportBWF(boost::shared_ptr<ExportClipListJobDescription> const& description);
    using ClipJobMaker = std::function<BatchJobPtr(ClipPtr const&, PresetPtr const&)>;
    // One job per clip that has a file name, named and placed by it.
    void exportPerClip(boost::shared_ptr<ExportClipListJobDescription> const& description,
                       QString const& kind, ClipJobMaker const& make);
    void exportAvidALE(boost::shared_ptr<ExportClipListJobDescription> const& description);
    void exportVoltrun(boost::shared_ptr<ExportClipListJobDescription> const& description);
    void exportVoltrunScript(boost::shared_ptr<ExportClipListJobDescription> const& description);
    void convertToTimelineJobAndExport(ClipptrList const& clips,
                                       boost::shared_ptr<ExportClipListJobDescription> const& description);

    // Logs the settings block and sends the usage events of a timeline export.
    void logSettings(ExportPreset const& preset, ExportFormat const& format);
    void submitUsage(std::string const& action, std::string const& label) const;
    // Queues a job that ends with the reason when the description's format cannot be written here.
    bool queueRefusal(ExportJobDescriptionPtr const& description, TimelinePtr const& timeline);
    // The name, description, folder, mode and preset name every job gets, then the emission.
    void queue(BatchJobPtr const& job, QString const& name, QString const& description, QString const& folder,
               int mode, QString const& presetName);

    boost::shared_ptr<PluginManager> mPluginManager;
    UsageSink mUsageSink;
    // Set while a description is turned into jobs: what each job checks before it starts.
    std::function<QString()> mStartCheck;
};

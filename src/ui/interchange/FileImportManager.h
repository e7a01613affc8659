#pragma once

#include "frames/Mode.h"
#include "interchange/EditEntry.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <boost/shared_ptr.hpp>

#include <map>
#include <optional>
#include <utility>
#include <vector>

class ExportJobDescription;
class ExportPresetSource;
class ImportGuiSettings;
class SlugGroup;
class ZarnTovaPreferences;

namespace TIMELINE {
class Slug;
class TimeLine_Core;
class Track;
} // namespace TIMELINE

namespace TOVA {
class Clip;
class LazyClip;
} // namespace TOVA

namespace import {
class FileImporter;
} // namespace import

typedef boost::shared_ptr<TIMELINE::TimeLine_Core> SequencePtr;
typedef QList<boost::shared_ptr<TOVA::LazyClip>> LazyClipList;
typedef boost::shared_ptr<ExportJobDescription> ExportJobDescriptionPtr;

// The one entry point for importing an edit list: asks for the file, runs the reader for its suffix under a
// progress dialog, offers missing media for relinking (or makes slugs of it) and sends the built clips,
// sequence or export job where the import settings say.
class FileImportManager : public QObject
{
    Q_OBJECT

public:
    static constexpr int MaximumRecentImports = 10;
    // The most events one import builds: each holds a clip object of its own (about 0.1 MB).
    static constexpr int MaximumEvents = 50000;

    explicit FileImportManager(QObject* parent = nullptr);
    ~FileImportManager() override;

    // The catcher and the aggregate are reached by signature, so either may be null.
    void connectTo(QObject* catcher, QObject* aggregate, ExportPresetSource* presetSource,
                   ZarnTovaPreferences* preferences);

    QString promptForFilename(QString const& title, QString const& filter);
    void setActiveFilename(QString const& path);
    QString activeFilename() const { return m_activeFilename; }
    QStringList recentImports() const { return m_recentImports; }
    // Waits until the recent imports handed to the preferences file are written.
    static void waitForSettingsWritten();

    boost::shared_ptr<import::FileImporter> createImporter(QString const& suffix,
                                                           import::Progress const& progress, bool forLoad,
                                                           QString const& path, QString& projectName);
    void importFile(QString const& path, QString const& suffix);

    // The builders: edit entries into clips, bins, timelines and export jobs.
    void sendClipsToDestination(import::EditEntryProject const& project, import::Progress const& progress,
                                bool useTimecodes);
    void sendClipsToBin(import::EditEntryProject const& project, import::Progress const& progress,
                        bool useTimecodes);
    boost::shared_ptr<TOVA::LazyClip> loadBin(import::EditEntryBin& bin, import::Progress const& progress,
                                              bool useTimecodes);
    boost::shared_ptr<TOVA::LazyClip> loadClip(import::EditEntryClip& item, bool useTimecodes);
    boost::shared_ptr<TOVA::LazyClip> loadSequence(import::EditEntrySequence& sequence,
                                                   import::Progress const& progress, bool useTimecodes);
    void loadSequenceTrack(TIMELINE::Track& track, import::EditEntrySequenceTrack& entries,
                           import::Progress const& progress, bool useTimecodes,
                           unsigned long const& rateNumerator, unsigned long const& rateDenominator,
                           std::map<QString, SlugGroup*>& linkGroups);
    boost::shared_ptr<TOVA::Clip> buildClip(import::EditEntry const& entry, bool useTimecodes);
    // `trackRate` stands in for the clip's own rate, which a slug does not have, when the import rate is 0.
    boost::shared_ptr<TIMELINE::Slug> buildSlug(import::EditEntry const& entry, bool useTimecodes,
                                                int position, float trackRate = 0.0f);
    QList<boost::shared_ptr<TOVA::Clip>> getClipListFromEditEntryMap(import::EditEntryList const& entries,
                                                                     import::Progress const& progress,
                                                                     bool useTimecodes);
    ExportJobDescriptionPtr getExportJobDescriptionFromEditEntryMap(import::EditEntryList const& entries,
                                                                    import::Progress const& progress,
                                                                    bool useTimecodes);
    void countClipsInBin(import::EditEntryBin const& bin, import::Progress const& progress, int& count);
    void replaceUnlinkedEditsWithSlug(import::EditEntryList& entries, import::Progress const& progress);

    // The rate of the settings' index; 0 answers `clipRate`, or 24 when that is not above 0.
    static float importRate(int index, float clipRate);

signals:
    void toTimeline(const SequencePtr& sequence);
    void toExport(ExportJobDescriptionPtr description);
    void toActiveBin(const LazyClipList& clips);
    void onImportLoadEditEntries(import::EditEntryList* entries);

public slots:
    void loadSettings();
    void import();
    void importFrom(const QString& path);
    void saveSettings();

private:
    // Where a clip built from an edit list's time codes stands: skipped, or its first frames left black.
    struct SourcePlacement
    {
        bool skip = false;
        long head = 0;
        // A freeze frame: the frames its one source frame stands for.
        long hold = 0;
        // Left out for its source outside the clip: black keeps its place and length.
        bool black = false;
    };
    static void sortNotesByEvent(QStringList& notes);
    // A note on the whole list, said once, before the events' notes.
    void noteListOnce(QString const& note);
    // Names an event whose source label cannot be read at the rate in the import's message.
    void noteBadSource(import::EditEntry const& entry, QString const& label, float rate);
    boost::shared_ptr<TOVA::Clip> buildPlacedClip(import::EditEntry const& entry, bool useTimecodes,
                                                  SourcePlacement* placement);
    // The rate an edit list's records count at for an event of a clip at `clipRate`.
    float recordRateFor(float clipRate) const;
    // The rate the list says its records count at, when the settings take the rate from the clip; else 0.
    float statedRecordRate(import::EditEntrySequence const& sequence) const;
    // A speed change, a freeze frame or a clip of another rate (`clipRate`) than the records' (`rate`): the
    // event's source out (or its hold) fills the record length its list gives, whether or not the clip is
    // there; a log's row of another rate than the timeline's holds its own time there.
    void fitSpeedToRecord(import::EditEntry const& entry, float rate, double clipRate,
                          QString const& clipName, std::int64_t in, std::int64_t& out,
                          SourcePlacement* placement);
    // An edit whose media is not there: the offline clip of a reel that is not on disk is made, and an
    // offline clip gets the list's rate and, from the list's time codes, its source range.
    void holdOffline(boost::shared_ptr<TOVA::Clip>& clip, import::EditEntry const& entry, bool useTimecodes,
                     TOVA::framerate_t const& rate, SourcePlacement& placement);
    // The sound of an edit whose media is not there: offline, on the channels the edit names, under the
    // channel's name, with the source range holdOffline gives its picture; empty when no clip stands
    // offline for it.
    boost::shared_ptr<TOVA::Clip> offlineSound(boost::shared_ptr<TOVA::Clip> picture,
                                               import::EditEntry const& entry, bool useTimecodes,
                                               TOVA::framerate_t const& rate, SourcePlacement& placement);
    // Of the files found of an edit's clip name, the one whose time codes hold its source; where none or
    // several do, `path` (the last found), with a note naming the files weighed.
    QString fileHoldingSource(import::EditEntry const& entry, QString const& path);
    // Names in the import's message, once for each event, an edit whose media is not on disk.
    void noteOffline(import::EditEntry const& entry);

    bool promptForSettings();
    ImportGuiSettings const& settings() const;
    // Puts the sound of the picture slugs whose events name audio on new audio tracks, linked to them;
    // false when there was none.
    bool addEventSound(TIMELINE::TimeLine_Core& timeline);
    // An item of a clip of another rate than the timeline's fills the record its list gives it.
    void fillRecord(TOVA::Clip& clip, import::EditEntry const& entry) const;
    // Whether the sound an edit places of `clip` (its camera clip, there or offline) is left out: a clip of
    // another rate than the timeline's plays a frame a timeline frame, and its sound cannot follow. Every
    // list's every road that places sound asks here; the words naming it are said once.
    bool leavesOutSound(TOVA::Clip const& clip);
    // A camera clip with a sound file synced to it (and there): its sound is that file's.
    static bool syncedSound(TOVA::Clip const& camera);
    // The slug of the source channel (one bit) of the sound file synced to a camera clip for its points, laid
    // as the clip dropped from the bin lays it; null where it lays none.
    static boost::shared_ptr<TIMELINE::Slug> syncedChannel(TOVA::Clip& camera, long in, long out,
                                                           unsigned long channel, long at);
    // The clip of the file as the list's edits build it, opened once for the list being built.
    boost::shared_ptr<TOVA::Clip> weighedClip(QString const& path);

    boost::shared_ptr<ImportGuiSettings> m_settings;
    ExportPresetSource* m_presetSource = nullptr;
    ZarnTovaPreferences* m_preferences = nullptr;
    QString m_activeFilename;
    QStringList m_recentImports;
    // A picture slug of the sequence being built whose edit brings its clip's sound.
    struct EventSound
    {
        boost::shared_ptr<TIMELINE::Slug> picture;
        // The source channels it brings (one bit each; 0 for all).
        std::uint64_t channels = 0;
        // Offline: a sound clip for each channel named.
        std::vector<boost::shared_ptr<TOVA::Clip>> offline;
        // The picture's track: the sound of each picture track has audio tracks of its own, so that
        // sound under sound never shares a track.
        int block = 0;
        // Frames the sound starts after its picture (before, negative), at its record and its source; and
        // its length, 0 for the picture's.
        std::int64_t lead = 0;
        std::int64_t length = 0;
    };
    std::vector<EventSound> m_slugsWithSound;
    // The sound of one picture track's slugs, on audio tracks appended for it.
    bool addBlockSound(TIMELINE::TimeLine_Core& timeline, std::vector<EventSound> const& pictures);
    // The picture track of the sequence being built, counted from 0.
    int m_soundBlock = 0;
    // The edits of the sequence being built that carry a record time: every track counts from the first.
    import::EditEntryList m_recordEntries;
    // The source in labels of the sequence's edits, by clip name: the offline clips of one name count their
    // points from the earliest, so that every list written names one start for the file they share.
    std::map<QString, QStringList> m_sourceInsByName;
    // The files of one clip name weighed for the edits of the list being built, opened once each.
    std::map<QString, boost::shared_ptr<TOVA::Clip>> m_weighedClips;
    // The rate of the sequence's picture clips, for sound tracks built from time codes.
    float m_pictureRate = 0.0f;
    // The rate the sequence's records count at where it is the first clip's (the rate "from clip"), once
    // that clip is built; 0 before and otherwise.
    float m_recordRate = 0.0f;
    // The rate an edit list says its records count at, where the settings take the rate from the clip; 0
    // where it names none.
    float m_listRecordRate = 0.0f;
    // Where the record time code of the edit list being built starts (its first record), -1 until read.
    long m_recordStart = -1;
    // Whether the list's first record drops labels: the timeline's records count so.
    bool m_recordDropFrame = false;
    // The rate of the timeline being built: the list's sequence's, else an edit list's record rate once its
    // first picture track is read, else its first clip's. The sound of a clip of another rate is left out.
    TOVA::framerate_t m_timelineRate;
    // Whether m_timelineRate is the list's own, which the timeline keeps.
    bool m_timelineRateOwn = false;
    // Whether the list being built writes its source outs as the frame after, decided from its events whose
    // clips run at the record's rate; none when none tells.
    std::optional<bool> m_listSourceOutExclusive;
    void decideListSourceOut(import::EditEntrySequenceTrack const& entries, float recordRate);
    // What the import did otherwise than the list says, one line an event, shown when it ends.
    QStringList m_importNotes;
};

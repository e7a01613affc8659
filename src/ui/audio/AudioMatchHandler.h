#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <boost/shared_ptr.hpp>
#include <boost/signals2/signal.hpp>

class BoostConnectionList;
class ClipSelectionInterface;
class QFileSystemWatcher;
class QProgressDialog;
class TovaFrameSource;

namespace TOVA {
class Clip;
class LazyClip;
} // namespace TOVA

// Carries out audio matching for the audio panel, the bins and the timeline window: asks for the file or
// folder, finds the candidate WAV files and hands the work to the matching commands as one undo step. It
// also keeps the valid WAV files of the preferred folder, matched against clips the user adds.
class AudioMatchHandler : public QObject
{
    Q_OBJECT
public:
    using Clipptr_t = boost::shared_ptr<TOVA::Clip>;
    using ClipptrList = QList<Clipptr_t>;
    using LazyClipList = QList<boost::shared_ptr<TOVA::LazyClip>>;
    // The bin panel's and the timeline window's notifications that the user added clips.
    using BinClipsAddedSignal = boost::signals2::signal<void(LazyClipList const&)>;
    using TimelineClipsAddedSignal = boost::signals2::signal<void(ClipptrList const&)>;

    explicit AudioMatchHandler(QObject* parent = nullptr);
    ~AudioMatchHandler() override;

    // Neither source is owned; either signal may be null.
    void connectTo(ClipSelectionInterface* selection, TovaFrameSource* frames,
                   BinClipsAddedSignal* binClipsAdded, TimelineClipsAddedSignal* timelineClipsAdded);
    void initialize();

    QString lastDirectory() const { return m_lastDirectory; }
    QStringList preferredWavFiles() const { return m_preferredWavFiles; }
    QStringList watchedDirectories() const;
    // The WAV files below `directory` at any depth; empty when the user cancels.
    static QStringList findWavFiles(QString const& directory, QProgressDialog& progress);
    // The valid WAV files of `directory` from `level` on (deeper levels up to 10; 0 or less: no limit).
    static void scanDirectory(QString const& directory, int level, QStringList& files,
                              QProgressDialog& progress);

signals:
    void preferredAudioMatchDirectoryRemoved();

public slots:
    void autoMatchCurrentBin();
    void autoMatchCurrentBin(QString const& directory);
    void autoMatchSelectedInCurrentBin();
    void autoMatchSelectedInCurrentBin(QString const& directory);
    void autoMatchClipInPlayer(QString const& directory);
    void autoMatchClip(QString const& directory, Clipptr_t const& clip);
    void autoMatchClips(QString const& directory, LazyClipList const& clips, bool scan, bool override);
    void autoMatchClips(QString const& directory, ClipptrList const& clips, bool scan, bool override);
    void attachAudioOnSelectedClip(Clipptr_t const& clip);
    void updateAttachedAudioTCRateOverrideOnSelectedClip(Clipptr_t const& clip);
    void onPreferredAutoMatchFolderChanged(QString const& directory);
    void onPreferredAutoMatchScanDepthChanged();
    void onDirectoryChanged(QString const& directory);
    void clipsAddedToBinByUser(LazyClipList const& clips);
    void clipsAddedToTimelineByUser(ClipptrList const& clips);

private:
    QString askForFolder();

    QString m_lastDirectory;
    ClipSelectionInterface* m_selection = nullptr;
    TovaFrameSource* m_frames = nullptr;
    boost::shared_ptr<BoostConnectionList> m_connections;
    QFileSystemWatcher* m_watcher;
    QStringList m_preferredWavFiles;
};

#pragma once

#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <utility>

class QFileInfo;

// Walks a folder tree on a thread of its own and reports, in batches, what the media browser lists for it:
// one entry per raw clip, stereo pairs, sidecar stills, still sequences, projects, edit lists, audio,
// other files and the subfolders of the requested folder. A new fetch stops the scan under way and starts
// the next one at once; the idle thread sleeps until the next request.
class FileFetcherThread : public QThread
{
    Q_OBJECT
public:
    // Name, extension and kind of frame number of each sequence listed: a still without a number is no
    // frame of the numbered sequence of its name.
    // Raw clips are reported in batches of this size as they are found.
    static constexpr int BatchSize = 6;
    // Subfolders are reported in batches of at most this many: each becomes rows made on the GUI thread.
    static constexpr int FolderBatchSize = 100;

    explicit FileFetcherThread(QObject* parent = nullptr);
    ~FileFetcherThread() override;

    // Depth counts folder levels: 1 lists the folder itself, 0 only its still sequences. Returns the number
    // of this request; the scan that serves it announces it in scanStarted before its first batch.
    int fetch(QString const& path, int depth, bool fetchProjects, bool fetchImportSources,
              bool fetchStillSequences, bool fetchOtherFiles);
    void setRunOnce(bool runOnce);
    // Cancels and waits for the thread to end.
    void stopAndWait();

    // Whether a single file is worth loading: a clip kind the factory opens, the first segment of a
    // multi-file raw clip only.
    static bool isLoadable(QString const& path);

public slots:
    void cancel();

signals:
    // A scan begins for the request of this number; what follows up to finishedFetching belongs to it.
    // Requests made while a scan runs are served by one scan, under the number of the last of them.
    void scanStarted(int request);
    void filesFetched(QStringList const& files);
    void foldersFetched(QStringList const& folders);
    void otherFilesFetched(QStringList const& files);
    // Entries whose names no path text can reach (bytes not valid in the file name encoding), by a shown
    // form of their bytes; they cannot be opened.
    void unreadableFilesFetched(QStringList const& shownPaths);
    void finishedFetching();

protected:
    void run() override;

private:
    struct Listing
    {
        QStringList clips;
        QStringList audio;
        QStringList sidecarStills;
        QStringList otherFiles;
        QStringList unreadable;
        QStringList folders;
    };

    void listUnreadableNames(QString const& path, Listing& listing);
    bool stopRequested() const { return m_cancelled.load() || m_restartPending.load(); }
    void fetchFiles(QString const& path, int level);
    bool fetchFilesUnderDir(QString const& path, Listing& listing);
    void fetchStillSequencesUnderDir(QString const& path);
    bool fetch3dFromVmk(QString const& rawPath, QStringList& clips);
    void fetch3d(QString const& rawPath, QFileInfo const& info, QString const& folder, QStringList& clips);
    void fetchStillsFromVmk(QString const& rawPath, QStringList& sidecarStills);
    bool hasBeenVisited(QFileInfo const& folder);

    QMutex m_lock;
    QWaitCondition m_wake;
    QString m_path;
    int m_request = 0;
    std::atomic<bool> m_cancelled{false};
    std::atomic<bool> m_restartPending{false};
    std::atomic<int> m_depth{1};
    std::atomic<bool> m_fetchProjects{false};
    std::atomic<bool> m_fetchImportSources{false};
    std::atomic<bool> m_fetchStillSequences{false};
    std::atomic<bool> m_fetchOtherFiles{false};
    std::atomic<bool> m_runOnce{false};
    QSet<QString> m_visited;
};

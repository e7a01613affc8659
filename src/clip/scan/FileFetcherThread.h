#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QWaitCondition>

// Scans a folder tree for loadable clip files on a thread of its own, reporting them in batches. A new
// fetch replaces the pending one; the thread sleeps between scans and is joined when the object goes.
class FileFetcherThread : public QThread
{
    Q_OBJECT
public:
    static constexpr int BatchSize = 64;

    explicit FileFetcherThread(QObject* parent = nullptr);
    ~FileFetcherThread() override;

    // Folder, depth limit (levels below the folder that are entered) and four option flags that
    // the callers here leave false.
    void fetch(QString const& folder, int depth, bool followLinks, bool includeHidden, bool stillsOnly,
               bool audioOnly);
    // Ends the current scan and the thread, and waits for it.
    void stopAndWait();

    // Whether a file is listed: a clip kind the factory opens, one segment per multi-file raw clip.
    static bool isLoadable(QString const& path);

signals:
    void filesFetched(QStringList const& files);
    void finishedFetching();

protected:
    void run() override;

private:
    struct Scan
    {
        QString folder;
        int depth = 0;
        bool followLinks = false;
        bool includeHidden = false;
    };
    void scanFolder(QString const& folder, int depthLeft, Scan const& scan, QStringList& batch);
    bool interrupted();

    QMutex m_lock;
    QWaitCondition m_wake;
    Scan m_pending;
    bool m_hasPending = false;
    bool m_quit = false;
};

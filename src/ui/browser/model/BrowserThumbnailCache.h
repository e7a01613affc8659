#pragma once

#include <QImage>
#include <QObject>
#include <QRunnable>
#include <QString>
#include <QThreadPool>

#include <boost/shared_ptr.hpp>

#include <functional>

namespace TOVA {
class LazyClip;
} // namespace TOVA

// Rendered thumbnails kept as PNG files below the settings folder, valid while the clip, its sidecar and
// (for project items) the project file keep their modification times. Each owner (a view's model) has its
// own workers: lookups answer a screen before its renders, so they never queue behind saves (each flushed to
// disk), the clips' facts or anything else on Qt's shared pool.
class BrowserThumbnailCache
{
public:
    BrowserThumbnailCache();
    // Saves not started yet are dropped (the picture is rendered again when next asked); running work ends.
    ~BrowserThumbnailCache();

    // Starts a lookup; `slot` of `receiver` gets the image, or a null one when there is no valid file.
    // Given `onMiss`, a lookup without a valid file calls it on the lookup's thread instead of answering,
    // so a render can start without waiting for the receiver's thread.
    void getThumbnail(boost::shared_ptr<TOVA::LazyClip> const& lazyClip, QString const& projectPath,
                      QObject* receiver, char const* slot, std::function<void()> onMiss = {});
    // Pictures with an "error" text are refused.
    void addThumbnail(QString const& clipPath, QImage const& image, QString const& projectPath);
    // Where the clips' facts are computed: opening a clip for them may take a while.
    QThreadPool* factsPool() { return &m_facts; }
    // Waits for every lookup, save and fact started so far.
    void waitForDone();

    static constexpr int LookupThreads = 4;
    static constexpr int FactThreads = 2;

    // The project cache when a project path is given, else the global one. Empty for a clip or project
    // path with a ".." step, which would leave the cache folder.
    static QString getThumbnailPath(QString const& clipPath, QString const& projectPath);
    static QString getClipModifiedTime(QString const& path);
    static QString getProjectModifiedTime(QString const& path);
    static QString getVmkModifiedTime(QString const& clipPath);

private:
    // A few threads: one slow read must not hold the rest of a screen.
    QThreadPool m_lookups;
    // One thread: saves of one entry stay in order, and their flushes do not crowd the disk.
    QThreadPool m_saves;
    QThreadPool m_facts;
};

class BrowserThumbnailCacheLoadThread : public QObject, public QRunnable
{
    Q_OBJECT
public:
    BrowserThumbnailCacheLoadThread(boost::shared_ptr<TOVA::LazyClip> lazyClip, QString projectPath,
                                    std::function<void()> onMiss = {});
    void run() override;

signals:
    void imageReady(QImage const& image);

private:
    void miss();

    boost::shared_ptr<TOVA::LazyClip> m_lazyClip;
    QString m_projectPath;
    std::function<void()> m_onMiss;
};

class BrowserThumbnailCacheSaveThread : public QRunnable
{
public:
    BrowserThumbnailCacheSaveThread(QString clipPath, QImage image, QString projectPath);
    void run() override;

private:
    QString m_clipPath;
    QImage m_image;
    QString m_projectPath;
};

#pragma once

#include <QImage>
#include <QObject>
#include <QRunnable>
#include <QString>

#include <boost/shared_ptr.hpp>

namespace TOVA {
class LazyClip;
} // namespace TOVA

// Rendered thumbnails kept as PNG files below the settings folder, valid while the clip, its sidecar and
// (for project items) the project file keep their modification times. Reads and writes run on Qt's global
// thread pool.
class BrowserThumbnailCache
{
public:
    // Starts a lookup; `slot` of `receiver` gets the image, or a null one when there is no valid file.
    static void getThumbnail(boost::shared_ptr<TOVA::LazyClip> const& lazyClip, QString const& projectPath,
                             QObject* receiver, char const* slot);
    // Pictures with an "error" text are refused.
    static void addThumbnail(QString const& clipPath, QImage const& image, QString const& projectPath);

    // The project cache when a project path is given, else the global one. Empty for a clip or project
    // path with a ".." step, which would leave the cache folder.
    static QString getThumbnailPath(QString const& clipPath, QString const& projectPath);
    static QString getClipModifiedTime(QString const& path);
    static QString getProjectModifiedTime(QString const& path);
    static QString getVmkModifiedTime(QString const& clipPath);
};

class BrowserThumbnailCacheLoadThread : public QObject, public QRunnable
{
    Q_OBJECT
public:
    BrowserThumbnailCacheLoadThread(boost::shared_ptr<TOVA::LazyClip> lazyClip, QString projectPath);
    void run() override;

signals:
    void imageReady(QImage const& image);

private:
    boost::shared_ptr<TOVA::LazyClip> m_lazyClip;
    QString m_projectPath;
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

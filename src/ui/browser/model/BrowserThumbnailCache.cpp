/*
 * Serves stored thumbnails and writes new ones on worker threads, with the file times that decide
 * validity kept as texts inside each PNG. A lookup builds the entry's path, reads the picture and
 * compares its texts with the files' times now; it then emits the picture or goes through miss().
 * A save builds the same path, stamps the current times and writes the PNG. Both tasks must use
 * the same static path and time functions, as any difference between them would turn lookups into
 * misses.
 */
#include "ui/browser/model/BrowserThumbnailCache.h"

#include "clip/ClipPath.h"
#include "clip/kinds/LazyClip.h"
#include "core/AtomicSaveFile.h"
#include "core/Logger.h"
#include "core/ZarnApplication.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace {

// Shared by the save, which writes these texts, and the lookup, which compares them. A text that
// is absent from a PNG reads as empty, so renaming a key makes the entries of existing files
// stale.
QString const clipTimeKey = QStringLiteral("clip_time");
QString const vmkTimeKey = QStringLiteral("vmk_time");
QString const projectTimeKey = QStringLiteral("project_time");

// Empty for a missing file, which is a value like any other here: a clip saved without a sidecar
// stays valid as long as there is still none.
QString fileTime(QString const& path)
{
    QFileInfo const info(path);
    if (!info.exists())
        return {};
    return info.lastModified().toString(Qt::ISODate);
}

// Paths come from project files: a ".." step could point the cache anywhere.
bool leavesFolder(QString const& path)
{
    // Compares whole steps, so "a/../b" is refused and "a..b" passes. Other separators must have
    // become "/" before the call.
    return path.split(QLatin1Char('/')).contains(QStringLiteral(".."));
}

} // namespace

BrowserThumbnailCache::BrowserThumbnailCache()
{
    m_lookups.setMaxThreadCount(LookupThreads);
    m_saves.setMaxThreadCount(1);
    m_facts.setMaxThreadCount(FactThreads);
}

BrowserThumbnailCache::~BrowserThumbnailCache()
{
    // Queued saves go first, or the wait below would write all of them to disk.
    m_saves.clear();
    waitForDone();
}

void BrowserThumbnailCache::waitForDone()
{
    m_lookups.waitForDone();
    m_facts.waitForDone();
    // Waited for last, so a save added while the other two pools drain is covered too.
    m_saves.waitForDone();
}

void BrowserThumbnailCache::getThumbnail(boost::shared_ptr<TOVA::LazyClip> const& lazyClip,
                                         QString const& projectPath, QObject* receiver, char const* slot,
                                         std::function<void()> onMiss)
{
    auto* task = new BrowserThumbnailCacheLoadThread(lazyClip, projectPath, std::move(onMiss));
    // Connected before the start, or a quick lookup could emit with nobody listening. The task
    // emits on a pool thread, so a receiver living on another thread gets the image through its
    // event loop. The pool deletes the task after run().
    QObject::connect(task, SIGNAL(imageReady(QImage)), receiver, slot);
    m_lookups.start(task);
}

void BrowserThumbnailCache::addThumbnail(QString const& clipPath, QImage const& image,
                                         QString const& projectPath)
{
    // A stored error picture would be served again until one of the file times changed.
    if (!image.text(QStringLiteral("error")).isEmpty())
        return;
    // The deep copy gives the save thread its own image, to which it adds the time texts.
    m_saves.start(new BrowserThumbnailCacheSaveThread(clipPath, image.copy(), projectPath));
}

QString BrowserThumbnailCache::getThumbnailPath(QString const& clipPath, QString const& projectPath)
{
    QString clip = clipPath;
    clip.replace(QLatin1Char(':'), QLatin1Char('/')).replace(QLatin1Char('|'), QLatin1Char('/'));
    QString project = projectPath;
    project.replace(QLatin1Char(':'), QLatin1Char('/'));
    // Checked after the replacements: "a:..:b" shows its ".." step only once it has become
    // "a/../b".
    if (clip.isEmpty() || leavesFolder(clip) || leavesFolder(project))
        return {};
    QString const settings = ZarnApplication::appSettingsPath();
    QString const png = QStringLiteral(".png");
    // Clip "bin:shot|2" without a project ends in Cache/Thumbnail/bin/shot/2.png; with project
    // "p:q" it ends in Cache/Project/p/q/Thumbnail/bin/shot/2.png. The arguments are filled in by
    // one call, so a "%1" within a path is left as it is.
    if (project.isEmpty())
        return QStringLiteral("%1/Cache/Thumbnail/%2%3").arg(settings, clip, png);
    return QStringLiteral("%1/Cache/Project/%4/Thumbnail/%2%3").arg(settings, clip, png, project);
}

QString BrowserThumbnailCache::getClipModifiedTime(QString const& path)
{
    return fileTime(path);
}

QString BrowserThumbnailCache::getProjectModifiedTime(QString const& path)
{
    return fileTime(path);
}

QString BrowserThumbnailCache::getVmkModifiedTime(QString const& clipPath)
{
    QFileInfo const info(clipPath);
    // Other clips have no sidecar time: they get the empty text both when saved and when looked
    // up, and so compare equal.
    if (!info.suffix().startsWith(QLatin1String("K7Q")))
        return {};
    QString const sidecar =
        info.dir().filePath(extractK7QBaseFilename(info.fileName()) + QStringLiteral(".VMK"));
    return fileTime(sidecar);
}

BrowserThumbnailCacheLoadThread::BrowserThumbnailCacheLoadThread(boost::shared_ptr<TOVA::LazyClip> lazyClip,
                                                                 QString projectPath,
                                                                 std::function<void()> onMiss)
    : m_lazyClip(std::move(lazyClip)), m_projectPath(std::move(projectPath)), m_onMiss(std::move(onMiss))
{
}

void BrowserThumbnailCacheLoadThread::miss()
{
    // One answer or the other: with a callback set, the receiver gets no signal for a miss.
    if (m_onMiss)
        m_onMiss();
    else
        emit imageReady(QImage());
}

void BrowserThumbnailCacheLoadThread::run()
{
    // A null clip gives an empty path, hence an empty file name and a miss, so the code below the
    // first check can use m_lazyClip freely.
    QString const clipPath = m_lazyClip ? m_lazyClip->getPath() : QString();
    QString const file = BrowserThumbnailCache::getThumbnailPath(clipPath, m_projectPath);
    if (file.isEmpty() || !QFileInfo::exists(file)) {
        miss();
        return;
    }
    Logger::Instance().log(11, "Retrieving thumbnail from %s", file.toLocal8Bit().constData());
    QImage const image(file, "PNG");
    if (image.isNull()) {
        miss();
        return;
    }
    // Tested for difference, not for age: a clip replaced by an older copy is stale too, and so is
    // an entry saved before its sidecar appeared.
    bool const stale =
        image.text(clipTimeKey) != BrowserThumbnailCache::getClipModifiedTime(clipPath) ||
        image.text(vmkTimeKey) != BrowserThumbnailCache::getVmkModifiedTime(clipPath) ||
        (!m_projectPath.isEmpty() &&
         image.text(projectTimeKey) != BrowserThumbnailCache::getProjectModifiedTime(m_projectPath));
    if (stale) {
        miss();
        return;
    }
    // The result is dropped; the call is made here so that its work happens on the lookup's
    // thread, before the receiver hears of the picture.
    if (m_lazyClip->isStillSequenceClip())
        m_lazyClip->getClip();
    emit imageReady(image);
}

BrowserThumbnailCacheSaveThread::BrowserThumbnailCacheSaveThread(QString clipPath, QImage image,
                                                                 QString projectPath)
    : m_clipPath(std::move(clipPath)), m_image(std::move(image)), m_projectPath(std::move(projectPath))
{
}

void BrowserThumbnailCacheSaveThread::run()
{
    QString const file = BrowserThumbnailCache::getThumbnailPath(m_clipPath, m_projectPath);
    if (file.isEmpty()) {
        Logger::Instance().log(2, "Not caching the thumbnail of %s: its path leaves the cache folder",
                               m_clipPath.toLocal8Bit().constData());
        return;
    }
    // The clip's own path is repeated below the cache folder, so an entry may need several new
    // folders.
    QDir().mkpath(QFileInfo(file).absolutePath());
    m_image.setText(clipTimeKey, BrowserThumbnailCache::getClipModifiedTime(m_clipPath));
    m_image.setText(vmkTimeKey, BrowserThumbnailCache::getVmkModifiedTime(m_clipPath));
    if (!m_projectPath.isEmpty())
        m_image.setText(projectTimeKey, BrowserThumbnailCache::getProjectModifiedTime(m_projectPath));
    Logger::Instance().log(11, "Saving thumbnail to %s", file.toLocal8Bit().constData());
    // Written beside the target and renamed, so a reader never meets half a picture.
    AtomicSaveFile out(file);
    // Committed only once the whole PNG has been encoded.
    if (out.open(QIODevice::WriteOnly) && m_image.save(&out, "PNG"))
        out.commit();
}

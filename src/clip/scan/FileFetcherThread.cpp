#include "clip/scan/FileFetcherThread.h"

#include "clip/ClipFactory.h"

#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>
#include <QRegularExpression>

FileFetcherThread::FileFetcherThread(QObject* parent) : QThread(parent) {}

FileFetcherThread::~FileFetcherThread()
{
    stopAndWait();
}

void FileFetcherThread::stopAndWait()
{
    {
        QMutexLocker locker(&m_lock);
        m_quit = true;
        m_wake.wakeAll();
    }
    wait();
}

void FileFetcherThread::fetch(QString const& folder, int depth, bool followLinks, bool includeHidden, bool,
                              bool)
{
    QMutexLocker locker(&m_lock);
    m_pending.folder = folder;
    m_pending.depth = depth;
    m_pending.followLinks = followLinks;
    m_pending.includeHidden = includeHidden;
    m_hasPending = true;
    m_quit = false;
    if (isRunning()) {
        m_wake.wakeAll();
        return;
    }
    locker.unlock();
    start(QThread::LowPriority);
}

bool FileFetcherThread::isLoadable(QString const& path)
{
    static QRegularExpression const segment(QStringLiteral("_(\\d{3})\\.k7q$"),
                                            QRegularExpression::CaseInsensitiveOption);
    QRegularExpressionMatch const match = segment.match(path);
    // Opening any segment opens the whole clip, so only the first is listed.
    if (match.hasMatch() && match.captured(1) != QLatin1String("001"))
        return false;
    return ClipFactory::validSuffix(path);
}

bool FileFetcherThread::interrupted()
{
    QMutexLocker locker(&m_lock);
    return m_quit || m_hasPending;
}

void FileFetcherThread::scanFolder(QString const& folder, int depthLeft, Scan const& scan, QStringList& batch)
{
    QDir::Filters filters = QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot;
    if (scan.includeHidden)
        filters |= QDir::Hidden;
    QFileInfoList const entries = QDir(folder).entryInfoList(filters, QDir::Name | QDir::DirsLast);
    for (QFileInfo const& entry : entries) {
        if (interrupted())
            return;
        if (entry.isDir()) {
            if (depthLeft > 0 && (scan.followLinks || !entry.isSymLink()))
                scanFolder(entry.absoluteFilePath(), depthLeft - 1, scan, batch);
            continue;
        }
        if (!isLoadable(entry.fileName()))
            continue;
        batch.append(entry.absoluteFilePath());
        if (batch.size() >= BatchSize) {
            emit filesFetched(batch);
            batch.clear();
        }
    }
}

void FileFetcherThread::run()
{
    for (;;) {
        Scan scan;
        {
            QMutexLocker locker(&m_lock);
            while (!m_hasPending && !m_quit)
                m_wake.wait(&m_lock);
            if (m_quit)
                return;
            scan = m_pending;
            m_hasPending = false;
        }
        QStringList batch;
        scanFolder(QDir(scan.folder).absolutePath(), scan.depth, scan, batch);
        if (interrupted()) {
            QMutexLocker locker(&m_lock);
            if (m_quit)
                return;
            continue; // a newer fetch replaces this scan
        }
        if (!batch.isEmpty())
            emit filesFetched(batch);
        emit finishedFetching();
    }
}

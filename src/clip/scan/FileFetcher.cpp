#include "clip/scan/FileFetcher.h"

#include "clip/scan/FileFetcherThread.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

// The caller waits in slices so that its events (a progress dialog's Cancel) are served meanwhile.
constexpr unsigned long WaitSliceMs = 20;

} // namespace

FileFetcher::FileFetcher(int depth, QObject* parent) : QObject(parent), m_depth(depth) {}

QStringList FileFetcher::fetch(QString const& path, int depth, boost::function<bool()> cancel)
{
    QFileInfo const info(path);
    if (info.isFile())
        return FileFetcherThread::isLoadable(info.fileName()) ? QStringList{path} : QStringList();
    FileFetcher fetcher(depth);
    return fetcher.fetchPaths(path, cancel);
}

QStringList FileFetcher::fetchPaths(QString const& path, boost::function<bool()> const& cancel)
{
    m_paths.clear();
    FileFetcherThread worker;
    // Direct: the batches are gathered on the scanning thread, read here only once it has ended.
    connect(&worker, &FileFetcherThread::filesFetched, this, &FileFetcher::onFilesFetched, Qt::DirectConnection);
    worker.setRunOnce(true);
    worker.fetch(path, m_depth, false, false, false, false);
    for (;;) {
        bool const finished = worker.wait(WaitSliceMs);
        // Served once more after the end too: a Cancel pressed while the last batch came still counts.
        if (QCoreApplication::instance())
            QCoreApplication::processEvents();
        if (cancel && cancel())
            return {};
        if (finished)
            return m_paths;
    }
}

void FileFetcher::onFilesFetched(QStringList const& files)
{
    m_paths += files;
}

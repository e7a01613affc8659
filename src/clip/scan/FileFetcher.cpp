#include "clip/scan/FileFetcher.h"

#include "clip/scan/FileFetcherThread.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

namespace {

constexpr int CancelPollMs = 20;

} // namespace

QStringList FileFetcher::fetch(QString const& path, int depth, boost::function<bool()> cancel)
{
    QFileInfo const info(path);
    if (!info.isDir())
        return info.isFile() && FileFetcherThread::isLoadable(info.fileName()) ? QStringList{path}
                                                                               : QStringList();
    QStringList files;
    bool cancelled = false;
    QEventLoop loop;
    FileFetcherThread scanner;
    // The batches and the end arrive queued, in the order the scanner sent them.
    QObject::connect(&scanner, &FileFetcherThread::filesFetched, &loop,
                     [&files](QStringList const& batch) { files += batch; });
    QObject::connect(&scanner, &FileFetcherThread::finishedFetching, &loop, &QEventLoop::quit);
    QTimer poll;
    poll.setInterval(CancelPollMs);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (cancel && cancel()) {
            cancelled = true;
            loop.quit();
        }
    });
    scanner.fetch(path, depth, false, false, false, false);
    poll.start();
    loop.exec();
    poll.stop();
    scanner.stopAndWait();
    // A Cancel pressed while the last batch was on its way still counts.
    if (cancelled || (cancel && cancel()))
        return {};
    return files;
}

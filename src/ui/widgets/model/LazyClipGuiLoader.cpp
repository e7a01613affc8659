#include "ui/widgets/model/LazyClipGuiLoader.h"

#include "clip/Clip.h"
#include "clip/kinds/LazyClip.h"
#include "core/PooledWork.h"
#include "ui/widgets/TovaProgressDialog.h"

#include <QEventLoop>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

namespace {

typedef boost::shared_ptr<TOVA::Clip> ClipPtr;

// Runs the load on the global pool and waits in a local event loop, so the dialog paints and its Cancel is
// seen without a busy wait. False when the user cancelled before the load ended; the load then runs on
// and leaves its clip in the lazy clip.
bool loadOnPool(boost::shared_ptr<TOVA::LazyClip> const& lazy, QProgressDialog& dialog, ClipPtr& clip)
{
    // A load that finds no memory is thrown again, as std::bad_alloc, by the result below.
    QFuture<ClipPtr> const future =
        QtConcurrent::run(PooledWork::forFuture([lazy] { return lazy->getClip(); }));
    QFutureWatcher<ClipPtr> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    QObject::connect(&dialog, &QProgressDialog::canceled, &loop, &QEventLoop::quit);
    watcher.setFuture(future);
    while (!future.isFinished() && !dialog.wasCanceled())
        loop.exec();
    if (!future.isFinished())
        return false;
    clip = future.result();
    return true;
}

} // namespace

QList<ClipPtr> LazyClipGuiLoader::loadClips(QList<boost::shared_ptr<TOVA::LazyClip>> const& clips)
{
    QList<ClipPtr> loaded;
    if (clips.isEmpty())
        return loaded;

    TovaProgressDialog dialog;
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setWindowTitle(QStringLiteral("Loading Clips"));
    dialog.setLabel(nullptr);
    dialog.setMaximum(clips.size() - 1);
    dialog.setMinimumDuration(200);

    QList<boost::shared_ptr<TOVA::LazyClip>> const pending = clips;
    for (int i = 0; i < pending.size(); ++i) {
        if (dialog.wasCanceled()) {
            loaded.clear();
            break;
        }
        dialog.setValue(i);
        boost::shared_ptr<TOVA::LazyClip> const& lazy = pending.at(i);
        ClipPtr clip;
        if (lazy && lazy->isClipLoaded())
            clip = lazy->getClip();
        else if (lazy && !loadOnPool(lazy, dialog, clip))
            return {};
        if (clip && clip->is_loaded())
            loaded.append(clip);
    }
    return loaded;
}

#pragma once

#include <QObject>
#include <QRunnable>
#include <QVariant>

#include <boost/shared_ptr.hpp>

namespace TOVA {
class LazyClip;
} // namespace TOVA

// Loads one lazy clip on the caller's thread pool, then hands the caller's tag back. Made with new and
// given to QThreadPool::start, which deletes it after run(); connect clipLoaded first (it is emitted on
// the pool thread, so receivers on the GUI thread get it queued).
class LazyClipBackgroundLoader : public QObject, public QRunnable
{
    Q_OBJECT
public:
    LazyClipBackgroundLoader(boost::shared_ptr<TOVA::LazyClip> const& clip, QVariant const& context);

    void run() override;

signals:
    // Only after a load this loader made; not for a clip that was loaded already.
    void clipLoaded(QVariant const& context);
    // A load that found no memory and was ended there; the clip is not loaded.
    void noMemory(QVariant const& context);

private:
    boost::shared_ptr<TOVA::LazyClip> m_clip;
    QVariant m_context;
};

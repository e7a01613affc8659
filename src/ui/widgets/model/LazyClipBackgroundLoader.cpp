/*
 * Runs one lazy clip's load on a pool thread and turns its outcome into a signal that carries the
 * caller's context.
 */
#include "ui/widgets/model/LazyClipBackgroundLoader.h"

#include "clip/Clip.h"
#include "clip/kinds/LazyClip.h"
#include "core/PooledWork.h"
#include "core/ThreadName.h"

namespace {

// Pool threads are reused: the name goes back on every way out, an exception included.
class PoolThreadName
{
public:
    explicit PoolThreadName(char const* name) { VOS::thread_setname(name); }
    ~PoolThreadName() { VOS::thread_setname("None"); }
    PoolThreadName(PoolThreadName const&) = delete;
    PoolThreadName& operator=(PoolThreadName const&) = delete;
};

} // namespace

LazyClipBackgroundLoader::LazyClipBackgroundLoader(boost::shared_ptr<TOVA::LazyClip> const& clip,
                                                   QVariant const& context)
    : QObject(nullptr), m_clip(clip), m_context(context)
{
}

void LazyClipBackgroundLoader::run()
{
    PoolThreadName const name("LazyClipBackgroundLoader");
    // A null clip, or one loaded already, ends the run with neither signal, so a receiver can't
    // count on one answer per loader.
    if (!m_clip || m_clip->isClipLoaded())
        return;
    // getClip() is called for its effect; the clip it returns is dropped.
    if (PooledWork::ranWhole([this] { m_clip->getClip(); }))
        emit clipLoaded(m_context);
    else
        emit noMemory(m_context);
}

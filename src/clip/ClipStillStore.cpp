/*
 * Holds a clip's stills in a bin that is made only when something needs it. Reading methods use
 * `madeRootBin`, so asking a clip without stills for its stills creates nothing, while adding goes
 * through `rootBin`. Each added still gets the root as its parent and has its change signals
 * forwarded to the store. Adding and resetting are bracketed by a call before and a call after the
 * change, while removal is announced only afterwards.
 */
#include "clip/ClipStillStore.h"

#include "clip/kinds/BinClip.h"
#include "clip/kinds/LazyClip.h"
#include "clip/kinds/StillClip.h"
#include "core/BoostConnectionList.h"

namespace TOVA {

ClipStillStore::ClipStillStore() = default;

ClipStillStore::~ClipStillStore() = default;

BinClip& ClipStillStore::rootBin() const
{
    // Threads that arrive together wait here until one of them has built both objects, so the bin
    // and its wrapper are made once and belong together.
    std::call_once(m_rootMade, [this] {
        m_rootBin.reset(new BinClip(QStringLiteral("Stills")));
        m_root.reset(new LazyClip(m_rootBin, 0));
        // Stored last with release order, so a thread that reads true with acquire order also sees
        // both pointers fully set.
        m_hasRoot.store(true, std::memory_order_release);
    });
    return *m_rootBin;
}

BinClip const* ClipStillStore::madeRootBin() const
{
    return m_hasRoot.load(std::memory_order_acquire) ? m_rootBin.get() : nullptr;
}

boost::shared_ptr<LazyClip> ClipStillStore::getStillRoot() const
{
    // Called for its side effect: `m_root` is null until the bin has been made.
    rootBin();
    return m_root;
}

boost::shared_ptr<LazyClip> ClipStillStore::heldStillRoot() const
{
    // Gives null instead of making the root, for callers that only want to look.
    return m_hasRoot.load(std::memory_order_acquire) ? m_root : boost::shared_ptr<LazyClip>();
}

boost::shared_ptr<ClipStillStore> ClipStillStore::copy(bool first, bool second) const
{
    boost::shared_ptr<ClipStillStore> store(new ClipStillStore);
    QList<boost::shared_ptr<LazyClip>> copies;
    for (boost::shared_ptr<LazyClip> const& still : getLazyStills())
        copies << still->copy(first, second);
    // Adding an empty list would create a root bin in the copy, so a store without stills yields
    // one that also has no bin.
    if (!copies.isEmpty())
        store->addStills(copies);
    return store;
}

QList<boost::shared_ptr<LazyClip>> ClipStillStore::getLazyStills() const
{
    BinClip const* const bin = madeRootBin();
    return bin ? bin->getContents() : QList<boost::shared_ptr<LazyClip>>();
}

QList<boost::shared_ptr<Clip>> ClipStillStore::getStills() const
{
    QList<boost::shared_ptr<Clip>> stills;
    // A null entry stays as a null clip, so positions match those of `getLazyStills`.
    for (boost::shared_ptr<LazyClip> const& still : getLazyStills())
        stills << (still ? still->getClip() : boost::shared_ptr<Clip>());
    return stills;
}

void ClipStillStore::addStills(QList<boost::shared_ptr<LazyClip>> const& stills)
{
    stillsAboutToBeAdded(stills.size());
    // Stills are connected and given their parent before they enter the bin, so whoever sees them
    // there finds them ready.
    for (boost::shared_ptr<LazyClip> const& still : stills)
        connectToStill(still);
    rootBin().appendClips(stills);
    stillsAdded();
}

void ClipStillStore::addStill(boost::shared_ptr<Clip> const& clip, std::int64_t frame)
{
    if (!clip)
        return;
    addStills(QList<boost::shared_ptr<LazyClip>>() << createStill(clip, frame));
}

boost::shared_ptr<LazyClip> ClipStillStore::createStill(boost::shared_ptr<Clip> const& clip,
                                                        std::int64_t frame)
{
    // First and last frame are the same, so the still covers exactly one frame. The result is
    // connected but not yet in the bin; `addStill` puts it there.
    boost::shared_ptr<Clip> still(new StillClip(clip, long(frame), long(frame), QString(), QByteArray()));
    boost::shared_ptr<LazyClip> lazy(new LazyClip(still, 0));
    connectToStill(lazy);
    stillsAdded();
    return lazy;
}

boost::shared_ptr<LazyClip> ClipStillStore::createStillFromVmk(boost::shared_ptr<Clip> const& clip,
                                                               QString const& id, std::int64_t const& first,
                                                               std::int64_t const& last,
                                                               QByteArray const& data)
{
    boost::shared_ptr<Clip> still(new StillClip(clip, long(first), long(last), id, data));
    boost::shared_ptr<LazyClip> lazy(new LazyClip(still, 0));
    // Unlike `createStill`, this also places the still in the bin, so the caller must not add it
    // again.
    addStills(QList<boost::shared_ptr<LazyClip>>() << lazy);
    return lazy;
}

void ClipStillStore::connectToStill(boost::shared_ptr<LazyClip> const& still)
{
    if (!still)
        return;
    // Set before the kind check, so an entry that is no still clip gets the parent but no
    // connections.
    still->setParent(getStillRoot());
    boost::shared_ptr<StillClip> clip = still->toStillClip();
    if (!clip)
        return;
    boost::shared_ptr<BoostConnectionList> connections(new BoostConnectionList);
    m_stillConnections.insert(still, connections);
    // Colour correction changes go to `onStillChanged`, the four other signals straight to
    // `stillChanged`. The callbacks capture a bare `this`, so no connection may outlive the store.
    connections->add(clip->colorCorrectionChanged.connect([this] { onStillChanged(); }));
    for (Clip::Signal* signal :
         {&clip->effectsChanged, &clip->zarnInfoChanged, &clip->framingChanged, &clip->currentLookChanged})
        connections->add(signal->connect([this] { stillChanged(); }));
}

void ClipStillStore::disconnectFromStill(boost::shared_ptr<LazyClip> const& still)
{
    if (!still || !still->toStillClip())
        return;
    // Stores an empty list under the still instead of erasing its entry.
    m_stillConnections.insert(still, boost::shared_ptr<BoostConnectionList>(new BoostConnectionList));
}

void ClipStillStore::removeStills(QList<boost::shared_ptr<LazyClip>> const& stills)
{
    for (boost::shared_ptr<LazyClip> const& still : stills) {
        disconnectFromStill(still);
        rootBin().removeClip(still);
    }
    // Announced once for the whole batch, after the last still has left the bin.
    stillsRemoved();
}

void ClipStillStore::removeStill(boost::shared_ptr<LazyClip> const& still)
{
    removeStills(QList<boost::shared_ptr<LazyClip>>() << still);
}

void ClipStillStore::removeAllStills()
{
    stillsAboutToBeReset();
    m_stillConnections.clear();
    // Avoids making a bin just to empty it; the calls around the reset run either way.
    if (madeRootBin())
        rootBin().removeAllClips();
    stillsReset();
}

bool ClipStillStore::containsStill(boost::shared_ptr<LazyClip> const& still) const
{
    BinClip const* const bin = madeRootBin();
    // Without a bin there can be no stills, so the answer is false and no bin is made.
    return bin && bin->indexOfClip(still) >= 0;
}

} // namespace TOVA

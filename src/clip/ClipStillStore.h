#pragma once

#include "core/LazySignal.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <boost/shared_ptr.hpp>
#include <boost/signals2/signal.hpp>

#include <atomic>
#include <cstdint>
#include <mutex>

class BoostConnectionList;

namespace TOVA {

class BinClip;
class Clip;
class LazyClip;

// The stills of one clip, in a bin named "Stills", each wrapped in a lazy clip whose parent is the bin's
// own lazy clip. Re-emits a few change signals of every still as stillChanged.
class ClipStillStore
{
public:
    LazySignal<void(int)> stillsAboutToBeAdded;
    LazySignal<void()> stillsAdded;
    LazySignal<void()> stillsRemoved;
    LazySignal<void()> stillsAboutToBeReset;
    LazySignal<void()> stillsReset;
    LazySignal<void()> stillChanged;

    ClipStillStore();
    ~ClipStillStore();
    ClipStillStore(ClipStillStore const&) = delete;
    ClipStillStore& operator=(ClipStillStore const&) = delete;

    boost::shared_ptr<ClipStillStore> copy(bool first, bool second) const;
    QList<boost::shared_ptr<LazyClip>> getLazyStills() const;
    QList<boost::shared_ptr<Clip>> getStills() const;
    boost::shared_ptr<LazyClip> getStillRoot() const;
    // The root if it has been made, without making it.
    boost::shared_ptr<LazyClip> heldStillRoot() const;

    void addStills(QList<boost::shared_ptr<LazyClip>> const& stills);
    void addStill(boost::shared_ptr<Clip> const& clip, std::int64_t frame);
    boost::shared_ptr<LazyClip> createStill(boost::shared_ptr<Clip> const& clip, std::int64_t frame);
    boost::shared_ptr<LazyClip> createStillFromVmk(boost::shared_ptr<Clip> const& clip, QString const& id,
                                                   std::int64_t const& first, std::int64_t const& last,
                                                   QByteArray const& data);
    void connectToStill(boost::shared_ptr<LazyClip> const& still);
    void disconnectFromStill(boost::shared_ptr<LazyClip> const& still);
    void removeStills(QList<boost::shared_ptr<LazyClip>> const& stills);
    void removeStill(boost::shared_ptr<LazyClip> const& still);
    void removeAllStills();
    bool containsStill(boost::shared_ptr<LazyClip> const& still) const;

    void onStillChanged() { stillChanged(); }

private:
    // The bin and its lazy clip are made with the first still or the first ask for the root: every clip of
    // a long timeline gets a store, most of which never hold a still.
    BinClip& rootBin() const;
    BinClip const* madeRootBin() const;

    mutable std::once_flag m_rootMade;
    mutable std::atomic<bool> m_hasRoot{false};
    mutable boost::shared_ptr<BinClip> m_rootBin;
    mutable boost::shared_ptr<LazyClip> m_root;
    QMap<boost::shared_ptr<LazyClip>, boost::shared_ptr<BoostConnectionList>> m_stillConnections;
};

} // namespace TOVA

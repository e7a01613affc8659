#pragma once
// What the Metal and OpenCL device caches share: one kind's bounded list with its
// lock, the seven kinds together, and the keys taken from the host tables.
#include "imaging/core/DemosaicCache.h"
#include "imaging/core/DeviceStore.h"

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/thread/locks.hpp>
#include <boost/thread/shared_mutex.hpp>

#include <cstddef>
#include <cstdint>
#include <list>
#include <vector>

namespace ZarnImageProcessing {

// One kind's list, newest first, with its lock. A request holds upgradable ownership throughout, so two
// requests of one kind build one after the other (one upload per key) while readers may still look.
template <typename Store> class DeviceStoreList
{
public:
    // The entry of `key`, or a new one that `build` fills; a failed build stores nothing. The oldest
    // entry goes when a new one needs room.
    template <typename Build>
    boost::shared_ptr<Store> get(const std::vector<unsigned char>& key, std::uint64_t capacity, Build build)
    {
        boost::upgrade_lock<boost::upgrade_mutex> lock(mutex);
        for (const auto& entry : entries)
            if (entry->key == key)
                return entry;
        auto store = boost::make_shared<Store>();
        store->key = key;
        if (!build(*store))
            return {};
        boost::upgrade_to_unique_lock<boost::upgrade_mutex> unique(lock);
        if (entries.size() >= capacity && !entries.empty())
            entries.pop_back();
        entries.push_front(store);
        return store;
    }

    // For the kinds whose device copy is the key alone.
    boost::shared_ptr<Store> get(const std::vector<unsigned char>& key, std::uint64_t capacity)
    {
        return get(key, capacity, [](Store&) { return true; });
    }

    void clear()
    {
        boost::unique_lock<boost::upgrade_mutex> lock(mutex);
        entries.clear();
    }

    std::size_t size() const
    {
        boost::shared_lock<boost::upgrade_mutex> lock(mutex);
        return entries.size();
    }

private:
    std::list<boost::shared_ptr<Store>> entries;
    mutable boost::upgrade_mutex mutex;
};

// The seven kinds of a device cache, numbered in this order by size(kind).
template <typename K7QStore, typename Gauss2DStore, typename Gauss1DStore, typename Gauss1DNormalizedStore,
          typename GaussStore, typename BellStore, typename WeightsStore>
struct DeviceStoreKinds
{
    DeviceStoreList<K7QStore> k7q;
    DeviceStoreList<Gauss2DStore> gauss2d;
    DeviceStoreList<Gauss1DStore> gauss1d;
    DeviceStoreList<Gauss1DNormalizedStore> gauss1dNormalized;
    DeviceStoreList<GaussStore> gauss;
    DeviceStoreList<BellStore> bell;
    DeviceStoreList<WeightsStore> weights;

    void clear()
    {
        k7q.clear();
        gauss2d.clear();
        gauss1d.clear();
        gauss1dNormalized.clear();
        gauss.clear();
        bell.clear();
        weights.clear();
    }

    // Entries of one kind (0 K7Q, 1 Gauss2D, 2 Gauss1D, 3 normalised Gauss1D, 4 Gauss, 5 bell, 6 weights).
    std::size_t size(int kind) const
    {
        switch (kind) {
        case 0:
            return k7q.size();
        case 1:
            return gauss2d.size();
        case 2:
            return gauss1d.size();
        case 3:
            return gauss1dNormalized.size();
        case 4:
            return gauss.size();
        case 5:
            return bell.size();
        case 6:
            return weights.size();
        default:
            return 0;
        }
    }
};

// The key bytes of each host table.
std::vector<unsigned char> deviceStoreKey(const DemosaicCacheStore& table);
std::vector<unsigned char> deviceStoreKey(const Gauss2DKernel& table);
std::vector<unsigned char> deviceStoreKey(const Gauss1DKernel& table);
std::vector<unsigned char> deviceStoreKey(const Gauss1DKernelNormalized& table);
std::vector<unsigned char> deviceStoreKey(const GaussKernel& table);
std::vector<unsigned char> deviceStoreKey(const BiasBellLut& table);
// The whole key: it carries the film-grain scale after the first 20 bytes, and two tables that differ
// only there must not share a device copy.
std::vector<unsigned char> deviceStoreKey(const gpuWEIGHTS& table);

} // namespace ZarnImageProcessing

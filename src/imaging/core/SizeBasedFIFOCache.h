#pragma once

#include <boost/shared_ptr.hpp>
#include <boost/signals2/signal.hpp>
#include <boost/thread/mutex.hpp>
#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>

// A keyed cache bounded by the total byte size of its entries; the oldest entries leave first. A hit
// does not refresh an entry, and a key inserted twice is held twice. The signals are emitted with the
// cache's lock held, so their slots must not call back into the cache.
template <typename Key, typename Value> class SizeBasedFIFOCache
{
public:
    struct cache_item
    {
        virtual ~cache_item()
        {
            size = 0;
            value.reset();
        }
        Key key{};
        boost::shared_ptr<Value> value;
        std::uint64_t size = 0;
    };

    explicit SizeBasedFIFOCache(std::uint64_t bound) : maxSize(bound) {}
    SizeBasedFIFOCache(const SizeBasedFIFOCache&) = delete;
    SizeBasedFIFOCache& operator=(const SizeBasedFIFOCache&) = delete;
    virtual ~SizeBasedFIFOCache() { clear(); }

    bool insert(const Key& key, const boost::shared_ptr<Value>& value, std::uint64_t size)
    {
        boost::unique_lock<boost::mutex> lock(mutex);
        if (size > maxSize)
            return false;
        std::unique_ptr<cache_item> entry;
        while (currentSize + size > maxSize && !items.empty()) {
            std::unique_ptr<cache_item> oldest = std::move(items.front());
            items.pop_front();
            unindex(*oldest);
            itemEvicted(oldest->key);
            currentSize -= oldest->size;
            if (!entry)
                entry = std::move(oldest); // reused as the new entry's storage
        }
        if (!entry)
            entry = std::make_unique<cache_item>();
        entry->key = key;
        entry->value = value;
        entry->size = size;
        currentSize += size;
        itemInserted(key);
        newest[key] = entry.get();
        items.push_back(std::move(entry));
        return true;
    }

    boost::shared_ptr<Value> get(const Key& key)
    {
        boost::unique_lock<boost::mutex> lock(mutex);
        auto const found = newest.find(key);
        if (found != newest.end()) {
            itemLookedUp(key, true);
            return found->second->value;
        }
        itemLookedUp(key, false);
        return boost::shared_ptr<Value>();
    }

    void resize(std::uint64_t bound)
    {
        boost::unique_lock<boost::mutex> lock(mutex);
        while (currentSize > bound && !items.empty()) {
            std::unique_ptr<cache_item> oldest = std::move(items.front());
            items.pop_front();
            unindex(*oldest);
            itemEvicted(oldest->key);
            currentSize -= oldest->size;
        }
        maxSize = bound;
    }

    void clear()
    {
        boost::unique_lock<boost::mutex> lock(mutex);
        for (auto& entry : items) {
            itemEvicted(entry->key);
            entry->value.reset();
        }
        items.clear();
        newest.clear();
        currentSize = 0;
    }

    std::uint64_t size() const
    {
        boost::unique_lock<boost::mutex> lock(mutex);
        return currentSize;
    }
    // The total size for a slot of the cache's own signals, which run with the lock already held.
    std::uint64_t sizeInSlot() const { return currentSize; }
    std::uint64_t bound() const
    {
        boost::unique_lock<boost::mutex> lock(mutex);
        return maxSize;
    }

    boost::signals2::signal<void(const Key&)> itemInserted;
    boost::signals2::signal<void(const Key&, bool)> itemLookedUp;
    boost::signals2::signal<void(const Key&)> itemEvicted;

private:
    // Entries leave oldest first, so the newest entry of a key is the last of that key to leave.
    void unindex(const cache_item& leaving)
    {
        auto const found = newest.find(leaving.key);
        if (found != newest.end() && found->second == &leaving)
            newest.erase(found);
    }

    mutable boost::mutex mutex;
    std::list<std::unique_ptr<cache_item>> items;
    // The newest entry of each key: a small frame cache holds thousands of entries, and every decode asks.
    std::unordered_map<Key, cache_item*> newest;
    std::uint64_t currentSize = 0;
    std::uint64_t maxSize = 0;
};

// Frame-sized vectors kept between decodes, so that a frame neither allocates nor zero-fills its block and
// mosaic buffers (nor faults their pages in) again: a vector handed back keeps its size and its contents,
// and resizing it to the next frame's size only fills what it grows by.
#pragma once

#include <cstddef>
#include <mutex>
#include <utility>
#include <vector>

namespace k7q {

template <typename T> class BufferPool
{
public:
    // At most `kept` vectors wait in the pool; more handed back are freed.
    explicit BufferPool(size_t kept) : kept_(kept) {}

    // A vector from the pool (the last one handed back), or an empty one.
    std::vector<T> take()
    {
        std::lock_guard lock(mutex_);
        if (free_.empty())
            return {};
        std::vector<T> v = std::move(free_.back());
        free_.pop_back();
        return v;
    }
    void give(std::vector<T>&& v)
    {
        std::lock_guard lock(mutex_);
        if (free_.size() < kept_ && v.capacity() > 0)
            free_.push_back(std::move(v));
    }
    void clear()
    {
        std::lock_guard lock(mutex_);
        free_.clear();
    }

    // A vector taken for one scope and handed back at its end.
    class Lease
    {
    public:
        explicit Lease(BufferPool& pool) : pool_(pool), v_(pool.take()) {}
        ~Lease() { pool_.give(std::move(v_)); }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        std::vector<T>& operator*() { return v_; }
        std::vector<T>* operator->() { return &v_; }

    private:
        BufferPool& pool_;
        std::vector<T> v_;
    };

private:
    const size_t kept_;
    std::mutex mutex_;
    std::vector<std::vector<T>> free_;
};

} // namespace k7q

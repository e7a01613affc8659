#pragma once
// Work run on a pool or a worker thread that may find no memory (std::bad_alloc). Escaping a pooled
// runnable or a thread's run, the exception would end the program; these wrappers end the work on the
// worker instead and hand the failure to whoever asked for it, on the asker's thread, who says so.

#include <QException>

#include <new>
#include <utility>

namespace PooledWork {

// What a future carries from work that found no memory: result() and waitForFinished() throw it on the
// asker's thread as std::bad_alloc again, which QtConcurrent alone would turn into a bare unhandled
// exception.
class NoMemory final : public QException
{
public:
    void raise() const override { throw std::bad_alloc(); }
    NoMemory* clone() const override { return new NoMemory(*this); }
    char const* what() const noexcept override { return "std::bad_alloc"; }
};

// Runs `work` on the worker: true when it ran whole, false when it found no memory and was ended there.
// The caller hands the false on to the asker (a flag it reads, a signal it is sent).
template <typename Work> bool ranWhole(Work&& work)
{
    try {
        std::forward<Work>(work)();
        return true;
    } catch (std::bad_alloc const&) {
        return false;
    }
}

// `work` as handed to QtConcurrent::run: a std::bad_alloc it meets travels in its future as NoMemory.
template <typename Work> auto forFuture(Work work)
{
    return [work = std::move(work)]() mutable {
        try {
            return work();
        } catch (std::bad_alloc const&) {
            throw NoMemory();
        }
    };
}

} // namespace PooledWork

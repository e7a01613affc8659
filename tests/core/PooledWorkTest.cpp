#include "core/PooledWork.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

#include <functional>
#include <new>

namespace {

// Work on the pool that finds no memory reaches its asker as std::bad_alloc, however the asker reads the
// future; without the wrapper it would reach it as an unnamed exception. Whole work gives its value.
TEST(PooledWorkTest, AFutureOfWorkThatFoundNoMemoryThrowsItToTheAsker)
{
    QThreadPool pool;
    struct Road
    {
        char const* what;
        std::function<void(QFuture<int>&)> ask;
    };
    Road const roads[] = {
        {"the result", [](QFuture<int>& future) { static_cast<void>(future.result()); }},
        {"the wait", [](QFuture<int>& future) { future.waitForFinished(); }},
    };
    for (Road const& road : roads) {
        SCOPED_TRACE(road.what);
        QFuture<int> failed =
            QtConcurrent::run(&pool, PooledWork::forFuture([]() -> int { throw std::bad_alloc(); }));
        EXPECT_THROW(road.ask(failed), std::bad_alloc);
    }
    QFuture<int> whole = QtConcurrent::run(&pool, PooledWork::forFuture([] { return 7; }));
    EXPECT_EQ(whole.result(), 7);
}

} // namespace

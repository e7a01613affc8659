/*
 * Passes log lines between threads through two vectors guarded by one mutex: log() appends to
 * queued, and storeQueued(), called from the event loop, moves them to items. The readers take the
 * same lock and check the index, since clear() may have shortened the list.
 */
#include "core/StatusPanelModel.h"

#include <iterator>
#include <mutex>
#include <utility>
#include <vector>

class StatusPanelModel::Private
{
public:
    struct Item
    {
        QString text;
        Type type;
    };
    mutable std::mutex mutex;
    std::vector<Item> items;
    std::vector<Item> queued;
    // True while a storeQueued() call is posted but has not yet taken the queue.
    bool storePosted = false;
};

StatusPanelModel* StatusPanelModel::instance()
{
    // Never destroyed: the logger may still call its sinks while other statics are torn down at exit.
    static StatusPanelModel* const model = new StatusPanelModel;
    return model;
}

StatusPanelModel::StatusPanelModel() : d(std::make_unique<Private>())
{
    qRegisterMetaType<StatusPanelModel::Type>("StatusPanelModel::Type");
}

StatusPanelModel::~StatusPanelModel() = default;

void StatusPanelModel::log(int level, char const* line, char const* prefix)
{
    (void)prefix;
    // Only errors and warnings are kept; other levels need not cross threads at all.
    if (level != 1 && level != 2 && level != 3)
        return;
    Type const type = level == 2 ? Warning : Error;
    bool post = false;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->queued.push_back({QString::fromUtf8(line ? line : ""), type});
        // In a burst of three lines the first finds false and posts the call; the other two find
        // true and only queue.
        post = !std::exchange(d->storePosted, true);
    }
    if (post)
        QMetaObject::invokeMethod(
            this, [this] { storeQueued(); }, Qt::QueuedConnection);
}

void StatusPanelModel::storeQueued()
{
    int first = 0;
    int count = 0;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        // Reset under the lock that also empties the queue, so a line logged later posts a new
        // call.
        d->storePosted = false;
        first = int(d->items.size());
        count = int(d->queued.size());
        d->items.insert(d->items.end(), std::make_move_iterator(d->queued.begin()),
                        std::make_move_iterator(d->queued.end()));
        d->queued.clear();
    }
    // Fired after the lock is released, because a slot that reads lines would lock the same
    // non-recursive mutex again. Three lines added to five give (5, 3).
    if (count > 0)
        linesAdded(first, count);
}

void StatusPanelModel::clear()
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->items.clear();
}

int StatusPanelModel::lineCount() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return int(d->items.size());
}

QString StatusPanelModel::textAt(int index) const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return index >= 0 && std::size_t(index) < d->items.size() ? d->items[std::size_t(index)].text : QString();
}

StatusPanelModel::Type StatusPanelModel::typeAt(int index) const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return index >= 0 && std::size_t(index) < d->items.size() ? d->items[std::size_t(index)].type : Error;
}

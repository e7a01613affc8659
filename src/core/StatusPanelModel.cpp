#include "core/StatusPanelModel.h"

#include <mutex>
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
    connect(this, &StatusPanelModel::onLog, this, &StatusPanelModel::onLogReceived, Qt::QueuedConnection);
}

StatusPanelModel::~StatusPanelModel() = default;

void StatusPanelModel::log(int level, char const* line, char const* prefix)
{
    // Only errors and warnings are kept; other levels need not cross threads at all.
    if (level != 1 && level != 2 && level != 3)
        return;
    emit onLog(level, QString::fromUtf8(line ? line : ""), QString::fromUtf8(prefix ? prefix : ""));
}

void StatusPanelModel::onLogReceived(int level, QString const& message, QString const&)
{
    Type type;
    if (level == 1 || level == 3)
        type = Error;
    else if (level == 2)
        type = Warning;
    else
        return;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->items.push_back({message, type});
    }
    logAdded(message);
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

/*
 * Gathers items as their pictures arrive and hands them to the callback as one set, when a
 * zero-interval single-shot timer fires or at once through announce(); forEachRun() splits row
 * numbers into adjacent runs.
 */
#include "ui/browser/model/ThumbnailArrivals.h"

#include <algorithm>
#include <utility>

ThumbnailArrivals::ThumbnailArrivals(std::function<void(Items const&)> announce) : m_announce(std::move(announce))
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &ThumbnailArrivals::announce);
}

void ThumbnailArrivals::arrived(LazyClipPtr const& item)
{
    if (!item)
        return;
    m_items.append(item);
    if (!m_timer.isActive())
        m_timer.start();
}

void ThumbnailArrivals::announce()
{
    m_timer.stop();
    if (m_items.isEmpty())
        return;
    // The list is emptied before the callback runs, so an item arriving during it starts a new
    // batch, while `held` keeps the announced items alive. The set names an item that arrived
    // twice once.
    QList<LazyClipPtr> const held = std::exchange(m_items, {});
    Items items;
    for (LazyClipPtr const& item : held)
        items.insert(item.get());
    if (m_announce)
        m_announce(items);
}

void ThumbnailArrivals::clear()
{
    m_timer.stop();
    m_items.clear();
}

void ThumbnailArrivals::forEachRun(QVector<int> rows, std::function<void(int first, int last)> const& run)
{
    // Rows 5, 3, 4, 4, 9 become 3, 4, 5, 9 and give run(3, 5) and run(9, 9).
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (int first = 0; first < rows.size();) {
        int last = first;
        while (last + 1 < rows.size() && rows.at(last + 1) == rows.at(last) + 1)
            ++last;
        run(rows.at(first), rows.at(last));
        first = last + 1;
    }
}

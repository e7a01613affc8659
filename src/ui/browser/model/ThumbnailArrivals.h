#pragma once

#include <QList>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <QVector>

#include <boost/shared_ptr.hpp>

#include <functional>

namespace TOVA {
class LazyClip;
} // namespace TOVA

// The items whose pictures arrived in one turn of the event loop, announced together on the next turn. Only
// painted items render, so pictures come a screen at a time, and a fixed 50 ms hold kept a screen whose
// renders take 15 ms waiting three times as long. Owned by a browser or bin model; GUI thread.
class ThumbnailArrivals : public QObject
{
public:
    typedef boost::shared_ptr<TOVA::LazyClip> LazyClipPtr;
    typedef QSet<TOVA::LazyClip const*> Items;

    explicit ThumbnailArrivals(std::function<void(Items const&)> announce);

    void arrived(LazyClipPtr const& item);
    // Announces what has arrived now instead of on the next turn.
    void announce();
    void clear();
    bool isEmpty() const { return m_items.isEmpty(); }

    // Calls `run` with the first and last row of each run of adjacent rows: a view lays out again every row
    // a notice spans, so one notice from the lowest to the highest row would lay out those between as well.
    static void forEachRun(QVector<int> rows, std::function<void(int first, int last)> const& run);

private:
    // Held until announced, so an item removed meanwhile is not taken for another at the same address.
    QList<LazyClipPtr> m_items;
    QTimer m_timer;
    std::function<void(Items const&)> m_announce;
};

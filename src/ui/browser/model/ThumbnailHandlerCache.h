#pragma once

#include "ui/browser/model/BrowserThumbnailCache.h"

#include <QHash>
#include <QObject>

#include <boost/shared_ptr.hpp>

#include <functional>

class BrowserClipThumbnailHandler;

namespace TOVA {
class LazyClip;
} // namespace TOVA

// The thumbnail handlers of a model's items, kept for a bounded number of the items shown last: beyond it,
// the items shown longest ago let their handler (picture and facts) go, and a new one reads them back from
// the disk caches when the item is shown again. It owns the disk cache its handlers look up and save in, with
// that cache's workers. GUI thread.
class ThumbnailHandlerCache : public QObject
{
public:
    typedef boost::shared_ptr<BrowserClipThumbnailHandler> HandlerPtr;
    typedef boost::shared_ptr<TOVA::LazyClip> LazyClipPtr;

    static constexpr int DefaultKept = 240;

    // `dropped` hears of each item whose handler a trim let go, once it has gone.
    explicit ThumbnailHandlerCache(std::function<void(LazyClipPtr const&)> dropped = {});
    ~ThumbnailHandlerCache() override;

    BrowserClipThumbnailHandler* find(TOVA::LazyClip const* item) const;
    void insert(TOVA::LazyClip const* item, HandlerPtr const& handler);
    // Counts the item as shown now; when more are kept than the bound, a trim follows as the event loop
    // turns, so a paint that shows many items trims once.
    void shown(TOVA::LazyClip const* item);
    void remove(TOVA::LazyClip const* item);
    void clear();
    int size() const { return m_entries.size(); }
    void setKept(int count) { m_kept = count; }
    // For the handlers this cache keeps; outlives them.
    BrowserThumbnailCache* diskCache() { return &m_diskCache; }
    int kept() const { return m_kept; }
    // Lets the handlers of the items shown longest ago go, down to the kept number.
    void trim();

private:
    struct Entry
    {
        HandlerPtr handler;
        // When the item was last shown, by a count of decoration requests.
        quint64 lastShown = 0;
    };

    // Before the entries: their handlers go first, then the work they started ends.
    BrowserThumbnailCache m_diskCache;
    QHash<TOVA::LazyClip const*, Entry> m_entries;
    quint64 m_shownCount = 0;
    bool m_trimPending = false;
    int m_kept = DefaultKept;
    std::function<void(LazyClipPtr const&)> m_dropped;
};

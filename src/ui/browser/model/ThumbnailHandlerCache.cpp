#include "ui/browser/model/ThumbnailHandlerCache.h"

#include "ui/browser/model/BrowserClipThumbnailHandler.h"

#include <QTimer>
#include <QVector>

#include <algorithm>
#include <utility>

ThumbnailHandlerCache::ThumbnailHandlerCache(std::function<void(LazyClipPtr const&)> dropped)
    : m_dropped(std::move(dropped))
{
}

ThumbnailHandlerCache::~ThumbnailHandlerCache() = default;

BrowserClipThumbnailHandler* ThumbnailHandlerCache::find(TOVA::LazyClip const* item) const
{
    auto const found = m_entries.constFind(item);
    return found == m_entries.constEnd() ? nullptr : found.value().handler.get();
}

void ThumbnailHandlerCache::insert(TOVA::LazyClip const* item, HandlerPtr const& handler)
{
    m_entries[item].handler = handler;
}

void ThumbnailHandlerCache::shown(TOVA::LazyClip const* item)
{
    auto const found = m_entries.find(item);
    if (found == m_entries.end())
        return;
    found.value().lastShown = ++m_shownCount;
    if (m_entries.size() > m_kept && !m_trimPending) {
        m_trimPending = true;
        QTimer::singleShot(0, this, &ThumbnailHandlerCache::trim);
    }
}

void ThumbnailHandlerCache::remove(TOVA::LazyClip const* item)
{
    m_entries.remove(item);
}

void ThumbnailHandlerCache::clear()
{
    m_entries.clear();
}

void ThumbnailHandlerCache::trim()
{
    m_trimPending = false;
    int const excess = m_entries.size() - m_kept;
    if (excess <= 0)
        return;
    QVector<QPair<quint64, TOVA::LazyClip const*>> byAge;
    byAge.reserve(m_entries.size());
    for (auto it = m_entries.constBegin(); it != m_entries.constEnd(); ++it)
        byAge.append({it.value().lastShown, it.key()});
    std::nth_element(byAge.begin(), byAge.begin() + (excess - 1), byAge.end());
    // Only the items shown longest ago go. One still computing its clip's facts would hold this thread in
    // its destructor: it goes at a later trim, once they have come, and no item shown since goes instead
    // (an item just painted would lose the picture it is waiting for).
    for (int i = 0; i < excess; ++i) {
        auto const found = m_entries.find(byAge.at(i).second);
        if (found.value().handler->computingFacts())
            continue;
        LazyClipPtr const item = found.value().handler->lazyClip();
        m_entries.erase(found);
        if (m_dropped && item)
            m_dropped(item);
    }
}

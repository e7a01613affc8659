#pragma once

#include <QGraphicsRectItem>

#include <boost/shared_ptr.hpp>

class BoostConnectionList;
class SlugItemParent;

namespace TIMELINE {
class TrackPlaceholder;
} // namespace TIMELINE

// The outline of where a dragged clip or slug would land on a track; it follows its placeholder.
class TrackPlaceholderItem : public QGraphicsRectItem
{
public:
    TrackPlaceholderItem(boost::shared_ptr<TIMELINE::TrackPlaceholder> const& placeholder,
                         SlugItemParent* parent, QGraphicsItem* parentItem);
    ~TrackPlaceholderItem() override;

    boost::shared_ptr<TIMELINE::TrackPlaceholder> getPlaceholder() const { return m_placeholder; }
    void onMoved();

private:
    boost::shared_ptr<TIMELINE::TrackPlaceholder> m_placeholder;
    SlugItemParent* m_parent;
    boost::shared_ptr<BoostConnectionList> m_connections;
};

#pragma once

#include <QList>
#include <QMap>

#include <boost/shared_ptr.hpp>
#include <boost/signals2/signal.hpp>

class BoostConnectionList;
class SlugGroup;

namespace TIMELINE {
class Slug;
} // namespace TIMELINE

// The owner of one timeline's slug groups; relays each registered group's requests to take a slug off its
// track or put it back.
class SlugGroupManager
{
public:
    boost::signals2::signal<void(boost::shared_ptr<TIMELINE::Slug>)> deleteSlug;
    boost::signals2::signal<void(boost::shared_ptr<TIMELINE::Slug>)> addSlug;

    SlugGroupManager() = default;
    ~SlugGroupManager();
    SlugGroupManager(SlugGroupManager const&) = delete;
    SlugGroupManager& operator=(SlugGroupManager const&) = delete;

    void addSlugGroup(QList<boost::shared_ptr<TIMELINE::Slug>> const& slugs);
    void addSlugGroup(SlugGroup* group);
    // Owns a group without relaying its requests (the groups of a timeline copy).
    void adoptUnregisteredSlugGroup(SlugGroup* group);
    void removeSlugGroup(boost::shared_ptr<TIMELINE::Slug> const& slug);
    void removeSlugGroup(QList<boost::shared_ptr<TIMELINE::Slug>> const& slugs);
    void setMaxSlugGroupCommands(int const& count);
    void resetSplitGroups();
    void joinSlugGroups(boost::shared_ptr<TIMELINE::Slug> const&, boost::shared_ptr<TIMELINE::Slug> const&) {}
    void removeSlugFromGroup(boost::shared_ptr<TIMELINE::Slug> const&) {}

    void onDeleteSlug(boost::shared_ptr<TIMELINE::Slug> slug) { deleteSlug(slug); }
    void onAddSlug(boost::shared_ptr<TIMELINE::Slug> slug) { addSlug(slug); }

    QList<SlugGroup*> getSlugGroups() const { return m_groups; }

private:
    // Frees the group after giving each member an empty group of its own.
    static void dissolve(SlugGroup* group);

    QList<SlugGroup*> m_groups;
    QMap<SlugGroup*, boost::shared_ptr<BoostConnectionList>> m_connections;
    QList<SlugGroup*> m_unregistered;
};

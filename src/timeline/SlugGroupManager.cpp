/*
 * Keeps and finally deletes slug groups in two lists: registered ones, whose deleteSlug and
 * addSlug signals it passes on, and adopted ones, whose signals it leaves unconnected. A group
 * must be in only one of them, as the destructor deletes the contents of both.
 */
#include "timeline/SlugGroupManager.h"

#include "core/BoostConnectionList.h"
#include "timeline/Slug.h"
#include "timeline/SlugGroup.h"

SlugGroupManager::~SlugGroupManager()
{
    for (SlugGroup* group : m_groups) {
        // The connections go first, so nothing is relayed while the group is taken apart.
        m_connections.remove(group);
        dissolve(group);
    }
    for (SlugGroup* group : m_unregistered)
        dissolve(group);
}

void SlugGroupManager::dissolve(SlugGroup* group)
{
    group->removeAllSlugs();
    delete group;
}

void SlugGroupManager::addSlugGroup(QList<boost::shared_ptr<TIMELINE::Slug>> const& slugs)
{
    addSlugGroup(new SlugGroup(slugs));
}

// Takes ownership of the pointer. A group already listed is ignored, which also keeps its signals
// from being connected twice.
void SlugGroupManager::addSlugGroup(SlugGroup* group)
{
    if (!group || m_groups.contains(group))
        return;
    m_groups.append(group);
    boost::shared_ptr<BoostConnectionList> connections(new BoostConnectionList);
    connections->add(
        group->deleteSlug.connect([this](boost::shared_ptr<TIMELINE::Slug> s) { onDeleteSlug(s); }));
    connections->add(group->addSlug.connect([this](boost::shared_ptr<TIMELINE::Slug> s) { onAddSlug(s); }));
    m_connections.insert(group, connections);
}

void SlugGroupManager::adoptUnregisteredSlugGroup(SlugGroup* group)
{
    if (group && !m_unregistered.contains(group))
        m_unregistered.append(group);
}

void SlugGroupManager::removeSlugGroup(boost::shared_ptr<TIMELINE::Slug> const& slug)
{
    // The index advances only past a group that stays, because removeAt() moves the next one into
    // its place.
    for (int i = 0; i < m_groups.size();) {
        SlugGroup* group = m_groups.at(i);
        if (!group->slugExistsInGroup(slug)) {
            ++i;
            continue;
        }
        m_connections.remove(group);
        m_groups.removeAt(i);
        dissolve(group);
    }
}

void SlugGroupManager::removeSlugGroup(QList<boost::shared_ptr<TIMELINE::Slug>> const& slugs)
{
    for (boost::shared_ptr<TIMELINE::Slug> const& slug : slugs)
        removeSlugGroup(slug);
}

// Reaches registered groups only.
void SlugGroupManager::setMaxSlugGroupCommands(int const& count)
{
    for (SlugGroup* group : m_groups)
        group->setMaxCommands(count);
}

void SlugGroupManager::resetSplitGroups()
{
    for (SlugGroup* group : m_groups)
        group->resetSplitGroup();
}

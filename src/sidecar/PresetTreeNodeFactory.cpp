/*
 * Builds and implements the nodes of a preset tree: folders that own an ordered list of children,
 * and leaves that carry data. Callers get them through the two make functions as PresetTreeNodePtr
 * and see just the common interface. Ids are created on first request.
 */
#include "sidecar/PresetTreeNodeFactory.h"

#include "core/ZarnUuid.h"

#include <boost/make_shared.hpp>

// Not const, because the first call may generate the id and store it. Later calls return the same
// text until setId replaces it; setting an empty id makes the next call generate a new one.
QString PresetTreeNodeFactory::PresetTreeNodeBase::getId()
{
    if (m_id.isEmpty())
        m_id = ZarnUuid::generateUuid();
    return m_id;
}

PresetTreeNodePtr PresetTreeNodeFactory::PresetFolderNode::getChildAt(int position) const
{
    // An index outside the list gives a null pointer, so callers can probe positions without
    // asserting in QList::at.
    if (position < 0 || position >= m_children.size())
        return PresetTreeNodePtr();
    return m_children.at(position);
}

int PresetTreeNodeFactory::PresetFolderNode::getIndexOf(PresetTreeNode const* node) const
{
    // Compares addresses, not ids or names: a different node with the same id is not found and
    // gives -1.
    for (int i = 0; i < m_children.size(); ++i)
        if (m_children.at(i).get() == node)
            return i;
    return -1;
}

void PresetTreeNodeFactory::PresetFolderNode::insertChild(int position, PresetTreeNodePtr const& node)
{
    // An index outside the list appends. With three children, position 1 puts the node before the
    // second child, while 3 or -1 puts it at the end.
    if (position < 0 || position >= m_children.size())
        m_children.append(node);
    else
        m_children.insert(position, node);
}

PresetTreeNodePtr PresetTreeNodeFactory::makeFolderNode()
{
    return boost::make_shared<PresetFolderNode>();
}

PresetTreeNodePtr PresetTreeNodeFactory::makeDataNode()
{
    return boost::make_shared<PresetDataNode>();
}

#pragma once

#include <QMetaType>
#include <QString>

#include <boost/shared_ptr.hpp>

class PresetTreeNode;

// Shared node of a preset tree; crosses threads in the load jobs' queued signal.
using PresetTreeNodePtr = boost::shared_ptr<PresetTreeNode>;

// One folder or preset of a preset folder tree. A folder owns its children; a child knows its parent weakly.
class PresetTreeNode
{
public:
    virtual ~PresetTreeNode() = default;

    virtual bool canHaveChildren() const = 0;
    virtual int getChildCount() const = 0;
    // Null outside 0 to count - 1.
    virtual PresetTreeNodePtr getChildAt(int position) const = 0;
    // The node's position, compared by identity, or -1.
    virtual int getIndexOf(PresetTreeNode const* node) const = 0;
    virtual void appendChild(PresetTreeNodePtr const& node) = 0;
    // Removes the first entry holding the node.
    virtual void removeChild(PresetTreeNodePtr const& node) = 0;
    // A position at or beyond the end appends.
    virtual void insertChild(int position, PresetTreeNodePtr const& node) = 0;
    virtual bool isExpanded() const = 0;
    virtual void setExpanded(bool expanded) = 0;
    // Null when there is none or it is gone.
    virtual PresetTreeNodePtr getParent() const = 0;
    virtual void setParent(PresetTreeNodePtr const& parent) = 0;
    // An empty id is first given a new UUID.
    virtual QString getId() = 0;
    virtual void setId(QString const& id) = 0;
    virtual QString getName() const = 0;
    virtual void setName(QString const& name) = 0;
    virtual QString getCreationDate() const = 0;
    virtual void setCreationDate(QString const& date) = 0;
    // A folder's own directory; for a preset, the directory of the folder that lists it.
    virtual QString getDirectory() const = 0;
    virtual void setDirectory(QString const& directory) = 0;
    virtual QString getDataFile() const = 0;
    virtual void setDataFile(QString const& path) = 0;
    virtual bool isTemporary() const = 0;
    virtual void setTemporary(bool temporary) = 0;
    virtual bool isReadOnly() const = 0;
    virtual void setReadOnly(bool readOnly) = 0;
    virtual QString getExportFormat() const { return QString(); }
    virtual void setExportFormat(QString const&) {}
    virtual QString getExportResolution() const { return QString(); }
    virtual void setExportResolution(QString const&) {}
    virtual QString getExportFramerate() const { return QString(); }
    virtual void setExportFramerate(QString const&) {}
    virtual QString getExportOutputFolder() const { return QString(); }
    virtual void setExportOutputFolder(QString const&) {}
};

Q_DECLARE_METATYPE(PresetTreeNodePtr)

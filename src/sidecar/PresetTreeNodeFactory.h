/*
 * Defines the two kinds of preset tree node and the functions that make them. A base class holds
 * the properties both share, the folder adds children and the data node adds a file and export
 * settings. Links downwards are strong and links upwards weak, so holding the root keeps the whole
 * tree alive without reference cycles. Editing a child list does not touch the child's parent, so
 * code that moves a node updates both sides.
 */
#pragma once

#include "sidecar/PresetTreeNode.h"

#include <QList>

#include <boost/weak_ptr.hpp>

// The concrete nodes of a preset tree.
class PresetTreeNodeFactory
{
public:
    // Shared state of both node kinds. It leaves the child and data-file methods to the
    // subclasses.
    class PresetTreeNodeBase : public PresetTreeNode
    {
    public:
        // Null for a root and also once the parent has been destroyed, so test the result before
        // using it.
        PresetTreeNodePtr getParent() const override { return m_parent.lock(); }
        void setParent(PresetTreeNodePtr const& parent) override { m_parent = parent; }
        QString getId() override;
        void setId(QString const& id) override { m_id = id; }
        QString getName() const override { return m_name; }
        void setName(QString const& name) override { m_name = name; }
        QString getCreationDate() const override { return m_creationDate; }
        void setCreationDate(QString const& date) override { m_creationDate = date; }
        QString getDirectory() const override { return m_directory; }
        void setDirectory(QString const& directory) override { m_directory = directory; }
        // The temporary and read-only flags are just recorded: no setter in these classes refuses
        // a change because of them.
        bool isTemporary() const override { return m_temporary; }
        void setTemporary(bool temporary) override { m_temporary = temporary; }
        bool isReadOnly() const override { return m_readOnly; }
        void setReadOnly(bool readOnly) override { m_readOnly = readOnly; }

    private:
        QString m_directory;
        QString m_id;
        QString m_name;
        QString m_creationDate;
        // Weak, because the parent's list already owns this node; a strong pointer here would keep
        // both alive for ever.
        boost::weak_ptr<PresetTreeNode> m_parent;
        bool m_temporary = false;
        bool m_readOnly = false;
    };

    // A node that owns children and has no data file. Duplicates are not checked: appending a node
    // twice lists it twice.
    class PresetFolderNode : public PresetTreeNodeBase
    {
    public:
        bool canHaveChildren() const override { return true; }
        int getChildCount() const override { return m_children.size(); }
        PresetTreeNodePtr getChildAt(int position) const override;
        int getIndexOf(PresetTreeNode const* node) const override;
        void appendChild(PresetTreeNodePtr const& node) override { m_children.append(node); }
        // Removes the first entry that points to this node and does nothing when there is none.
        // The node lives on while someone else holds it.
        void removeChild(PresetTreeNodePtr const& node) override { m_children.removeOne(node); }
        void insertChild(int position, PresetTreeNodePtr const& node) override;
        bool isExpanded() const override { return m_expanded; }
        void setExpanded(bool expanded) override { m_expanded = expanded; }
        // Folders have no data file: the getter gives a null text and the setter drops its
        // argument.
        QString getDataFile() const override { return QString(); }
        void setDataFile(QString const&) override {}

    private:
        // In display and index order; getIndexOf and getChildAt use the same numbering from 0.
        QList<PresetTreeNodePtr> m_children;
        bool m_expanded = false;
    };

    // A leaf. Its child operations do nothing and report nothing, so ask canHaveChildren() before
    // adding: a node appended here is silently dropped.
    class PresetDataNode : public PresetTreeNodeBase
    {
    public:
        bool canHaveChildren() const override { return false; }
        int getChildCount() const override { return 0; }
        PresetTreeNodePtr getChildAt(int) const override { return PresetTreeNodePtr(); }
        int getIndexOf(PresetTreeNode const*) const override { return -1; }
        void appendChild(PresetTreeNodePtr const&) override {}
        void removeChild(PresetTreeNodePtr const&) override {}
        void insertChild(int, PresetTreeNodePtr const&) override {}
        bool isExpanded() const override { return false; }
        void setExpanded(bool) override {}
        QString getDataFile() const override { return m_dataFile; }
        void setDataFile(QString const& path) override { m_dataFile = path; }
        // The export settings are kept as plain texts, neither parsed nor checked here.
        QString getExportFormat() const override { return m_exportFormat; }
        void setExportFormat(QString const& value) override { m_exportFormat = value; }
        QString getExportResolution() const override { return m_exportResolution; }
        void setExportResolution(QString const& value) override { m_exportResolution = value; }
        QString getExportFramerate() const override { return m_exportFramerate; }
        void setExportFramerate(QString const& value) override { m_exportFramerate = value; }
        QString getExportOutputFolder() const override { return m_exportOutputFolder; }
        void setExportOutputFolder(QString const& value) override { m_exportOutputFolder = value; }

    private:
        QString m_dataFile;
        QString m_exportFormat;
        QString m_exportResolution;
        QString m_exportOutputFolder;
        QString m_exportFramerate;
    };

    // Each call makes a new node without a parent, name or stored id.
    static PresetTreeNodePtr makeFolderNode();
    static PresetTreeNodePtr makeDataNode();
};

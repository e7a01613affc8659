#pragma once

#include "project/PresetTreeData.h"
#include "sidecar/PresetTreeNode.h"

#include <QAbstractItemModel>
#include <QIcon>
#include <QStringList>

#include <functional>

class PresetFileDataPersister;
class PresetFileNameDecorator;
class PresetInternalMimeData;
class PresetLegacyDataConverter;

// A preset folder tree on disk shown to item views: folders and presets with the columns Name, Date and Id.
// Every edit changes the nodes, tells the views and keeps the folders' index files in step.
class PresetTreeModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    using CreateMimeDataFunction = std::function<PresetInternalMimeData*(QModelIndexList const&)>;
    using HandleCustomDropFunction = std::function<bool(QMimeData const*, int, QModelIndex const&)>;

    // Bundles larger than this in total are refused on import.
    static constexpr qint64 DefaultMaxBundleSize = qint64(256) << 20;

    explicit PresetTreeModel(QString const& kind, QObject* parent = nullptr);
    ~PresetTreeModel() override;

    QString getKind() const { return m_kind; }
    QString getMimeType() const { return m_mimeType; }
    QString getRootFolder() const { return m_rootFolder; }
    PresetTreeNodePtr getRoot() const { return m_root; }

    // The tree on disk.
    void setRootFolder(QString const& path);
    // The decorator must outlive every load the model starts.
    void setRootFolderNameDecorator(PresetFileNameDecorator* decorator, QString const& path);
    void setFactoryPresetPath(QString const& path);
    void setupFactoryPresets();
    static bool needsInitFromLegacy(QString const& rootFolder, QString const& legacyFile);
    void initFromLegacyBundle(QString const& rootFolder, PresetTreeDataPtr const& root,
                              boost::shared_ptr<PresetLegacyDataConverter> const& converter);

    // Nodes.
    PresetTreeNode* getNode(QModelIndex const& index) const;
    PresetTreeNodePtr getNodePtr(QModelIndex const& index) const;
    PresetTreeNodePtr getViableParent(QModelIndex const& index, QModelIndex& parentIndex) const;
    bool canHaveChildren(QModelIndex const& index) const;
    bool isTemporary(QModelIndex const& index) const;
    bool isReadOnly(QModelIndex const& index) const;
    QString getName(QModelIndex const& index) const;
    QString getDataFile(QModelIndex const& index) const;
    void setName(QModelIndex const& index, QString const& name);
    void restoreExpandedNodes(QModelIndex const& index = QModelIndex());
    // The index of a node in the tree (invalid for the root or a node outside it).
    QModelIndex indexOfNode(PresetTreeNodePtr const& node, int column = 0) const;

    QModelIndex index(int row, int column, QModelIndex const& parent = QModelIndex()) const override;
    QModelIndex parent(QModelIndex const& index) const override;
    int rowCount(QModelIndex const& parent = QModelIndex()) const override;
    int columnCount(QModelIndex const& parent = QModelIndex()) const override;
    QVariant data(QModelIndex const& index, int role = Qt::DisplayRole) const override;
    bool setData(QModelIndex const& index, QVariant const& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(QModelIndex const& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Names.
    QStringList getNameDecorationPrefixes() const { return m_namePrefixes; }
    void setNameDecorationPrefixes(QStringList const& prefixes) { m_namePrefixes = prefixes; }
    void addToNameDecorationPrefixes(QString const& prefix) { m_namePrefixes.append(prefix); }
    QString getUndecoratedName(QString const& name, bool prefixIgnoresCase) const;
    // The same over a copy of the prefixes, for the load jobs' worker threads.
    static QString getUndecoratedName(QStringList const& prefixes, QString const& name,
                                      bool prefixIgnoresCase);
    bool nameExists(QModelIndex const& parent, QString const& name, bool ignoreCase,
                    bool compareAsStored) const;
    QString getNextName(int* counter, QString const& base);

    // Editing.
    virtual QModelIndex addNewData(PresetFileDataPersister* persister, QModelIndex const& parent,
                                   QString const& name);
    QModelIndex addNewFolder(QModelIndex const& parent);
    QModelIndex addDummyData(QString const& name, QModelIndex const& parent);
    virtual bool loadData(PresetFileDataPersister* persister, QModelIndex const& index);
    virtual bool refreshData(PresetFileDataPersister* persister, QModelIndex const& index);
    void removeData(QModelIndex const& index);

    // Bundles and the older single-file trees.
    // False (logged) when the bundle could not be written whole; a bundle already at the path stays.
    bool exportBundle(QString const& path);
    // False, with nothing written, for a bundle that cannot be read or is refused.
    bool importBundle(QString const& path);
    void setMaxBundleSize(qint64 bytes) { m_maxBundleSize = bytes; }
    void importLegacyBundle(QString const& name, PresetTreeDataPtr const& root,
                            boost::shared_ptr<PresetLegacyDataConverter> const& converter);

    // Dragging.
    void setCreateMimeDataFunction(CreateMimeDataFunction const& function);
    void setHandleCustomDropFunction(HandleCustomDropFunction const& function);
    PresetInternalMimeData* createDefaultMimeDataFunction(QModelIndexList const& indexes) const;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(QModelIndexList const& indexes) const override;
    bool dropMimeData(QMimeData const* data, Qt::DropAction action, int row, int column,
                      QModelIndex const& parent) override;
    void updateChildDirectories(PresetTreeNodePtr const& folder);

signals:
    void requestExpand(QModelIndex const& index);
    void selectItems(QModelIndexList const& indexes);

public slots:
    void setRoot(PresetTreeNodePtr const& node);
    virtual void onExpanded(QModelIndex const& index);
    void onCollapsed(QModelIndex const& index);

private slots:
    void onPresetsLoaded(PresetTreeNodePtr const& node, quint64 generation);
    void onLoadFoundNoMemory(quint64 generation);

protected:
    // The folder an addition goes to, with its index; null without a root.
    PresetTreeNodePtr resolveParent(QModelIndex const& parent, QModelIndex& folderIndex) const;
    // Appends the node as the folder's last row and gives its index.
    QModelIndex appendRow(PresetTreeNodePtr const& folder, QModelIndex const& folderIndex,
                          PresetTreeNodePtr const& node);

private:
    void startLoad(QString const& path, PresetFileNameDecorator* decorator);
    void setExpandedFlag(QModelIndex const& index, bool expanded);
    bool nameExistsBelow(PresetTreeNodePtr const& node, QString const& name, bool ignoreCase,
                         bool compareAsStored) const;
    bool addBundleEntries(class ZarnZipFile& zip, PresetTreeNodePtr const& node, QString const& base) const;
    void importLegacyItem(PresetTreeNodePtr const& folder, QModelIndex const& folderIndex,
                          PresetTreeDataPtr const& data, PresetLegacyDataConverter* converter);
    bool moveRowTo(PresetTreeNodePtr const& node, PresetTreeNodePtr const& target,
                   QModelIndex const& targetIndex, int& destination);

    QIcon m_folderIcon;
    PresetTreeNodePtr m_root;
    QString m_kind;
    QString m_mimeType;
    int m_presetNameCounter = 0;
    int m_folderNameCounter = 0;
    QString m_rootFolder;
    QString m_factoryPath;
    CreateMimeDataFunction m_createMimeData;
    HandleCustomDropFunction m_customDrop;
    QStringList m_namePrefixes;
    PresetFileNameDecorator* m_nameDecorator = nullptr; // the one the tree was loaded with, if any
    quint64 m_loadGeneration = 0;
    qint64 m_maxBundleSize = DefaultMaxBundleSize;
};

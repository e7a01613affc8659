/*
 * Extends the preset tree with export columns 3 to 6 and leaves columns 0 to 2 to the base model.
 * The cells show values held on the nodes: addNewData, loadData and refreshData are given a
 * persister, and copyExportValues moves its four export values onto the node. data() then answers
 * from the node alone.
 */
#include "ui/presets/PresetTreeModelExport.h"

#include "sidecar/PresetFileDataPersister.h"

namespace {

void copyExportValues(PresetFileDataPersister const& persister, PresetTreeNode& node)
{
    node.setExportFormat(persister.getExportFormat());
    node.setExportResolution(persister.getExportResolution());
    node.setExportFramerate(persister.getExportFramerate());
    node.setExportOutputFolder(persister.getExportOutputFolder());
}

} // namespace

PresetTreeModelExport::PresetTreeModelExport(QString const& kind, QObject* parent)
    : PresetTreeModel(kind, parent)
{
}

int PresetTreeModelExport::columnCount(QModelIndex const&) const
{
    // Columns 0 to 2 come from the base and 3 to 6 from here. data(), headerData() and the
    // dataChanged range in refreshData rely on the same numbers, so a new column has to be added
    // in each.
    return 7;
}

QVariant PresetTreeModelExport::data(QModelIndex const& index, int role) const
{
    PresetTreeNode* const node = getNode(index);
    if (!node || index.column() < 3 || (role != Qt::DisplayRole && role != Qt::EditRole))
        return PresetTreeModel::data(index, role);
    switch (index.column()) {
    case 3:
        return node->getExportFormat();
    case 4:
        return node->getExportResolution();
    case 5:
        return node->getExportFramerate();
    case 6:
        return node->getExportOutputFolder();
    default:
        return PresetTreeModel::data(index, role);
    }
}

QVariant PresetTreeModelExport::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        switch (section) {
        case 3:
            return QStringLiteral("Format");
        case 4:
            return QStringLiteral("Resolution");
        case 5:
            return QStringLiteral("Framerate");
        case 6:
            return QStringLiteral("Output Folder");
        default:
            break;
        }
    }
    return PresetTreeModel::headerData(section, orientation, role);
}

QModelIndex PresetTreeModelExport::addNewData(PresetFileDataPersister* persister, QModelIndex const& parent,
                                              QString const& name)
{
    QModelIndex const index = PresetTreeModel::addNewData(persister, parent, name);
    if (PresetTreeNode* const node = getNode(index))
        copyExportValues(*persister, *node);
    return index;
}

bool PresetTreeModelExport::loadData(PresetFileDataPersister* persister, QModelIndex const& index)
{
    PresetTreeNode* const node = getNode(index);
    // The checks run left to right, so a file is read only for a node that has one, and a failed
    // read leaves the node's values as they were.
    if (!node || !persister || node->getDataFile().isEmpty() || !persister->loadData(node->getDataFile()))
        return false;
    copyExportValues(*persister, *node);
    return true;
}

bool PresetTreeModelExport::refreshData(PresetFileDataPersister* persister, QModelIndex const& index)
{
    PresetTreeNode* const node = getNode(index);
    if (!node || !persister || node->getDataFile().isEmpty())
        return false;
    bool const saved = persister->saveData(node->getDataFile());
    // Copied only after the save went through, so a failed save keeps the node on its earlier
    // values.
    if (saved)
        copyExportValues(*persister, *node);
    emit dataChanged(index.sibling(index.row(), 0), index.sibling(index.row(), 6));
    return saved;
}

void PresetTreeModelExport::onExpanded(QModelIndex const& index)
{
    // The base handles the expansion first, so slots on expandedFolder run after that step.
    PresetTreeModel::onExpanded(index);
    emit expandedFolder(index);
}

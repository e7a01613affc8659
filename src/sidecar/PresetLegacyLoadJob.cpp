/*
 * Walks the older tree depth first and does two things for each entry: it writes the folder or
 * data file with its index entries, and it builds the matching node. The returned tree thus
 * mirrors the disk without a second read. The root differs from the folders below it, since its
 * present content is loaded first and the converted children are appended after it.
 */
#include "sidecar/PresetLegacyLoadJob.h"

#include "core/Logger.h"
#include "core/PooledWork.h"
#include "core/ThreadName.h"
#include "sidecar/PresetIndexFile.h"
#include "sidecar/PresetLegacyDataConverter.h"
#include "sidecar/PresetLoadJob.h"
#include "sidecar/PresetTreeNodeFactory.h"

#include <QDir>

// The job shares ownership of the data tree and the converter, so both last as long as the job
// does.
PresetLegacyLoadJob::PresetLegacyLoadJob(QString const& rootPath, PresetTreeDataPtr const& root,
                                         boost::shared_ptr<PresetLegacyDataConverter> const& converter)
    : m_rootPath(rootPath), m_root(root), m_converter(converter)
{
}

void PresetLegacyLoadJob::run()
{
    VOS::thread_setname("PresetLegacyLoadJob");
    PresetTreeNodePtr root;
    // One of the two signals is sent for each run. A null root also arrives through presetsLoaded,
    // for instance when the root directory cannot be made.
    if (PooledWork::ranWhole([&] { root = loadFolder(m_rootPath, m_root, m_converter.get()); }))
        emit presetsLoaded(root, m_generation);
    else
        emit foundNoMemory(m_generation);
    // Pool threads are reused, so the job's name must not stay on the thread.
    VOS::thread_setname("None");
}

PresetTreeNodePtr PresetLegacyLoadJob::loadFolder(QString const& path, PresetTreeDataPtr const& data,
                                                  PresetLegacyDataConverter* converter)
{
    return convertFolder(path, data, converter, true);
}

PresetTreeNodePtr PresetLegacyLoadJob::convertFolder(QString const& path, PresetTreeDataPtr const& data,
                                                     PresetLegacyDataConverter* converter, bool isRoot)
{
    // Recursive calls do not end here, because the loop below skips null children first.
    if (!data)
        return PresetTreeNodePtr();
    PresetTreeNodePtr node = PresetTreeNodeFactory::makeFolderNode();
    node->setName(data->name);
    node->setCreationDate(data->creationDate);
    node->setExpanded(data->expanded);
    // The first getId() gives the new node its UUID, so the directory name, the node's id and the
    // later index entry agree.
    QString const directory = isRoot ? path : QDir(path).filePath(node->getId());
    node->setDirectory(directory);
    // Failure ends the conversion only for the root. A subfolder's node is still returned, and the
    // caller reads its id without a null test.
    if (!QDir().mkpath(directory)) {
        Logger::Instance().log(1, "Error creating directory %s", directory.toLocal8Bit().constData());
        if (isRoot)
            return PresetTreeNodePtr();
    }
    // The node filled above is dropped for the root, so its name, date and expanded state come
    // from the root's index.ini and not from the older data. The directory had to be made first,
    // as the loader returns null for a missing one.
    if (isRoot) {
        // What stands in the root already (the factory folder) stays; names here are not decorated.
        node = PresetLoadJob::loadFolder(directory, nullptr, QStringList());
        if (!node)
            return PresetTreeNodePtr();
    }
    for (PresetTreeDataPtr const& childData : data->children) {
        if (!childData)
            continue;
        PresetTreeNodePtr child;
        if (childData->folder) {
            child = convertFolder(directory, childData, converter, false);
            QString const id = child->getId();
            // A folder's section in its parent holds only the type; name, date and expanded state
            // go into the folder's own index.ini, where PresetLoadJob reads them. A preset has no
            // index, so its section below holds everything.
            PresetIndexFile::insertChild(directory, -1, id,
                                         {{QStringLiteral("type"), QStringLiteral("folder")}});
            PresetIndexFile::writeKeys(child->getDirectory(),
                                       {{QStringLiteral("name"), child->getName()},
                                        {QStringLiteral("creation_date"), child->getCreationDate()},
                                        {QStringLiteral("expanded"), child->isExpanded()}});
        } else {
            child = PresetTreeNodeFactory::makeDataNode();
            child->setName(childData->name);
            child->setCreationDate(childData->creationDate);
            child->setDirectory(directory);
            QString const id = child->getId();
            child->setDataFile(QDir(directory).filePath(id));
            // The older id only tells the converter which preset to write; the file is named after
            // the new id. A failure is logged and the loop goes on, with the preset still listed.
            if (!converter || !converter->saveData(childData->id, child->getDataFile()))
                Logger::Instance().log(1, "Error saving preset %s",
                                       child->getName().toLocal8Bit().constData());
            PresetIndexFile::insertChild(directory, -1, id,
                                         {{QStringLiteral("type"), QStringLiteral("preset")},
                                          {QStringLiteral("name"), child->getName()},
                                          {QStringLiteral("creation_date"), child->getCreationDate()}});
        }
        child->setParent(node);
        node->appendChild(child);
    }
    return node;
}

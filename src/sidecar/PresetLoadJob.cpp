/*
 * Builds the node tree by recursion, one index.ini per folder, in the order of "child_ids". Files
 * and folders on disk that the index does not name are ignored. A child that cannot be used is
 * left out while its siblings still load. The finished tree leaves the worker thread through a
 * signal, carrying the generation number.
 */
#include "sidecar/PresetLoadJob.h"

#include "core/Logger.h"
#include "core/PooledWork.h"
#include "core/SettingsFile.h"
#include "core/ThreadName.h"
#include "sidecar/PresetFileNameDecorator.h"
#include "sidecar/PresetIndexFile.h"
#include "sidecar/PresetTreeNodeFactory.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

PresetLoadJob::PresetLoadJob(QString const& rootPath) : m_rootPath(rootPath) {}

PresetLoadJob::PresetLoadJob(QString const& rootPath, PresetFileNameDecorator* decorator,
                             QStringList const& prefixes)
    : m_rootPath(rootPath), m_decorator(decorator), m_prefixes(prefixes)
{
}

void PresetLoadJob::run()
{
    VOS::thread_setname("PresetLoadJob");
    PresetTreeNodePtr root;
    // A missing root directory is not a memory failure: it is reported through presetsLoaded with
    // a null root.
    if (PooledWork::ranWhole([&] { root = loadFolder(m_rootPath, m_decorator, m_prefixes); }))
        emit presetsLoaded(root, m_generation);
    else
        emit foundNoMemory(m_generation);
    VOS::thread_setname("None");
}

PresetTreeNodePtr PresetLoadJob::loadFolder(QString const& path, PresetFileNameDecorator* decorator,
                                            QStringList const& prefixes)
{
    // The set starts empty for each load and is shared by the whole recursion.
    QSet<QString> visited;
    return loadFolder(path, decorator, prefixes, visited);
}

PresetTreeNodePtr PresetLoadJob::loadFolder(QString const& path, PresetFileNameDecorator* decorator,
                                            QStringList const& prefixes, QSet<QString>& visited)
{
    QFileInfo const info(path);
    if (!info.isDir()) {
        Logger::Instance().log(4, "loadFolder() - directory %s doesn't exist",
                               path.toLocal8Bit().constData());
        return PresetTreeNodePtr();
    }
    // A folder reached twice (through a link) would repeat without end.
    QString const canonical = info.canonicalFilePath();
    if (visited.contains(canonical)) {
        Logger::Instance().log(4, "loadFolder() - directory %s was already loaded",
                               path.toLocal8Bit().constData());
        return PresetTreeNodePtr();
    }
    // Entered before the children are read, so a link back to this folder or to one above it is
    // caught. The path is never taken out again: of two sibling links to one directory, only the
    // first is loaded.
    visited.insert(canonical);

    SettingsFile index(PresetIndexFile::pathIn(path));
    PresetTreeNodePtr const folder = PresetTreeNodeFactory::makeFolderNode();
    // The id is the directory's own name, which for a subfolder is the id its parent lists, since
    // the path was built from it.
    folder->setId(info.fileName());
    folder->setName(index.value(QStringLiteral("name")).toString());
    folder->setCreationDate(index.value(QStringLiteral("creation_date")).toString());
    folder->setExpanded(index.value(QStringLiteral("expanded"), false).toBool());
    folder->setReadOnly(index.value(QStringLiteral("read_only"), false).toBool());
    folder->setDirectory(path);

    QStringList const ids = index.value(QStringLiteral("child_ids")).toStringList();
    for (QString const& id : ids) {
        if (id.isEmpty())
            continue;
        // filePath() would turn an id such as "../x", or an absolute path, into a place outside
        // this folder.
        if (!PresetIndexFile::isPlainId(id)) {
            Logger::Instance().log(4, "loadFolder() - skipping the child %s of %s: not a plain name",
                                   id.toLocal8Bit().constData(), path.toLocal8Bit().constData());
            continue;
        }
        // The group belongs to this folder's SettingsFile only. The recursive call below opens its
        // own, so the open group does not affect the keys it reads.
        index.beginGroup(id);
        QString const type = index.value(QStringLiteral("type")).toString();
        PresetTreeNodePtr child;
        if (type == QLatin1String("folder")) {
            child = loadFolder(QDir(path).filePath(id), decorator, prefixes, visited);
        } else if (type == QLatin1String("preset")) {
            child = PresetTreeNodeFactory::makeDataNode();
            QString const dataFile = QDir(path).filePath(id);
            QString name = index.value(QStringLiteral("name")).toString();
            // The decorator gets the data file's path, not a node, and its result becomes the
            // node's name; index.ini keeps the stored name. Whether the data file exists is not
            // tested here.
            if (decorator)
                name = decorator->decorateName(prefixes, name, dataFile);
            child->setDataFile(dataFile);
            child->setName(name);
            // Setting the listed id keeps getId() from making up a new UUID, which would no longer
            // match the index section.
            child->setId(id);
            child->setCreationDate(index.value(QStringLiteral("creation_date")).toString());
            child->setReadOnly(index.value(QStringLiteral("read_only"), false).toBool());
            child->setDirectory(path);
        }
        // Must run before the null test below: leaving the loop pass with the group still open
        // would nest the next child's section inside this one.
        index.endGroup();
        // Null for an unknown or absent type, and for a subfolder that is missing or was already
        // loaded.
        if (!child)
            continue;
        child->setParent(folder);
        folder->appendChild(child);
    }
    return folder;
}

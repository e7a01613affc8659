#pragma once

#include "project/PresetTreeData.h"
#include "sidecar/PresetTreeNode.h"

#include <QObject>
#include <QRunnable>

class PresetLegacyDataConverter;

// Converts a tree of the older single-file form into preset folders below the root, on the global thread
// pool, and hands the resulting tree over.
class PresetLegacyLoadJob : public QObject, public QRunnable
{
    Q_OBJECT
public:
    PresetLegacyLoadJob(QString const& rootPath, PresetTreeDataPtr const& root,
                        boost::shared_ptr<PresetLegacyDataConverter> const& converter);

    void setGeneration(quint64 generation) { m_generation = generation; }

    void run() override;

    // The root folder with what already stands in it and the converted tree added.
    static PresetTreeNodePtr loadFolder(QString const& path, PresetTreeDataPtr const& data,
                                        PresetLegacyDataConverter* converter);

signals:
    void presetsLoaded(PresetTreeNodePtr root, quint64 generation);
    // The load found no memory and ended: no tree is handed over.
    void foundNoMemory(quint64 generation);

private:
    static PresetTreeNodePtr convertFolder(QString const& path, PresetTreeDataPtr const& data,
                                           PresetLegacyDataConverter* converter, bool isRoot);

    QString m_rootPath;
    PresetTreeDataPtr m_root;
    boost::shared_ptr<PresetLegacyDataConverter> m_converter;
    quint64 m_generation = 0;
};

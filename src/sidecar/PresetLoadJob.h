#pragma once

#include "sidecar/PresetTreeNode.h"

#include <QObject>
#include <QRunnable>
#include <QSet>
#include <QStringList>

class PresetFileNameDecorator;

// Reads a preset folder tree from disk on the global thread pool and hands the finished tree over.
class PresetLoadJob : public QObject, public QRunnable
{
    Q_OBJECT
public:
    explicit PresetLoadJob(QString const& rootPath);
    // The decorator must outlive the job; the prefixes are the model's, copied when the job is made.
    PresetLoadJob(QString const& rootPath, PresetFileNameDecorator* decorator, QStringList const& prefixes);

    // The number the job's result carries, so that a model takes only the tree of its newest load.
    void setGeneration(quint64 generation) { m_generation = generation; }

    void run() override;

    // The folder at the path with everything below it, or null when the directory does not exist.
    static PresetTreeNodePtr loadFolder(QString const& path, PresetFileNameDecorator* decorator,
                                        QStringList const& prefixes);

signals:
    void presetsLoaded(PresetTreeNodePtr root, quint64 generation);
    // The load found no memory and ended: no tree is handed over.
    void foundNoMemory(quint64 generation);

private:
    static PresetTreeNodePtr loadFolder(QString const& path, PresetFileNameDecorator* decorator,
                                        QStringList const& prefixes, QSet<QString>& visited);

    QString m_rootPath;
    PresetFileNameDecorator* m_decorator = nullptr;
    QStringList m_prefixes;
    quint64 m_generation = 0;
};

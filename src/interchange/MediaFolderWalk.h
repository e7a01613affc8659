#pragma once

#include <QStringList>

#include <functional>

class QFileInfo;

namespace import {

struct Progress;

// The folder walk of every relinking: a search folder and nine levels below it, and any depth below a
// camera magazine (".VQK") or clip folder (".VDF"). Symbolic links and hidden entries are not followed,
// so the walk has no cycles. The files of a folder are visited before its subfolders.
class MediaFolderWalk
{
public:
    using Visitor = std::function<void(QFileInfo const&)>;

    // Visits the regular files whose path ends in one of the suffixes, letter case ignored.
    MediaFolderWalk(Progress const& progress, QStringList suffixes, Visitor visitor);

    // Every search folder in turn, each at depth 1.
    void walkSearchFolders(QStringList const& folders);
    void walk(QString const& folder, int depth);

    static bool isMediaFolder(QString const& folder);

private:
    bool takes(QString const& path) const;

    Progress const& m_progress;
    QStringList m_suffixes;
    Visitor m_visitor;
};

} // namespace import

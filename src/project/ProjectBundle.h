#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <boost/shared_ptr.hpp>

namespace ZarnProject {

// A container of named files addressed by "/"-separated paths, which projects are saved into and loaded
// from. PreSave and PostSave report whether the container could be opened and completed.
class ProjectBundle
{
public:
    virtual ~ProjectBundle() = default;

    virtual bool PreSave() { return true; }
    virtual bool PostSave() { return true; }
    virtual void PreLoad() {}
    virtual void PostLoad() {}
    // Keeps the file a save replaces beside the new one, as its backup, after the save succeeds.
    virtual void RetainBackup() {}
    virtual bool DirectoryExists(QString const& path) const = 0;
    virtual bool MakeDirectory(QString const& path) = 0;
    virtual bool AddFile(QByteArray const& data, QString const& path) = 0;
    // On failure the array is left as it was.
    virtual bool GetFile(QByteArray& data, QString const& path) const = 0;
    // Whether the bundle holds a file at the path, readable or not: a file that is there but cannot be
    // read is damaged rather than missing.
    virtual bool HasFile(QString const& path) const;
    virtual bool CopyFile(QString const& source, QString const& path);

    enum class Read
    {
        Done,
        Missing,
        TooLarge,
        Failed
    };
    // A file read with a bound: one that unpacks to more than maxBytes is refused before it is read, and
    // size tells its unpacked size (-1 where unknown). Only an archive can hold several files of one name
    // (older saves wrote two items of one id so); occurrence picks one, from 0, in the archive's order.
    virtual Read GetBoundedFile(QByteArray& data, QString const& path, int occurrence, qint64 maxBytes,
                                qint64& size) const;
    // How many files bear the path: more than one only in an archive.
    virtual int FileCount(QString const& path) const { return HasFile(path) ? 1 : 0; }
    virtual QString GetFirstFileName() { return QString(); }
    // The folders directly below `path` that hold an index file, in the order the bundle holds them,
    // where the bundle can tell that each is a part of the project: a project file is written whole by
    // each save, while a folder on disk may still hold what earlier saves wrote. Empty where it cannot.
    virtual QStringList IndexedFolders(QString const& path) const
    {
        Q_UNUSED(path);
        return {};
    }
    // Why the last step that failed did, in words for the user; empty when the bundle cannot tell.
    virtual QString failureReason() const { return QString(); }
};

typedef boost::shared_ptr<ProjectBundle> ProjectBundlePtr;

} // namespace ZarnProject

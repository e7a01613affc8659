#pragma once

#include <QByteArray>
#include <QString>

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
    // Keeps the backup of the replaced file even after a successful save.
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
    virtual QString GetFirstFileName() { return QString(); }
    // Why the last step that failed did, in words for the user; empty when the bundle cannot tell.
    virtual QString failureReason() const { return QString(); }
};

typedef boost::shared_ptr<ProjectBundle> ProjectBundlePtr;

} // namespace ZarnProject

#pragma once

#include "project/ProjectBundle.h"

namespace ZarnProject {

// A bundle whose paths are plain file paths on disk (a project folder).
class ProjectDirectoryBundle : public ProjectBundle
{
public:
    bool DirectoryExists(QString const& path) const override;
    bool MakeDirectory(QString const& path) override;
    bool AddFile(QByteArray const& data, QString const& path) override;
    bool GetFile(QByteArray& data, QString const& path) const override;
    bool HasFile(QString const& path) const override;
    Read GetBoundedFile(QByteArray& data, QString const& path, int occurrence, qint64 maxBytes,
                        qint64& size) const override;
    bool CopyFile(QString const& source, QString const& path) override;
};

} // namespace ZarnProject

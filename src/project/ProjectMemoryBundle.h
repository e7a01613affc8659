#pragma once

#include "project/ProjectBundle.h"

#include <QHash>

namespace ZarnProject {

// A table from path to bytes with a serialised form of its own, carrying a bin tree through memory.
class ProjectMemoryBundle : public ProjectBundle
{
public:
    static constexpr quint32 Magic = 0xA0B0C0D0;
    static constexpr qint32 Version = 1;

    ProjectMemoryBundle() = default;

    // False, table unchanged, for another magic, a newer version, corrupt or cut-short bytes.
    bool loadFromString(QByteArray const& bytes);
    QByteArray toString() const;

    bool DirectoryExists(QString const&) const override { return true; }
    bool MakeDirectory(QString const&) override { return true; }
    bool AddFile(QByteArray const& data, QString const& path) override;
    bool GetFile(QByteArray& data, QString const& path) const override;

    QHash<QString, QByteArray> const& files() const { return m_files; }

private:
    QHash<QString, QByteArray> m_files;
};

} // namespace ZarnProject

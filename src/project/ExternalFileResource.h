#pragma once

#include <QString>

// A file referenced by a legacy project or an edit list.
class ExternalFileResource
{
public:
    virtual ~ExternalFileResource() = default;

    QString getPath() const { return m_path; }
    void setPath(QString const& path) { m_path = path; }
    QString getId() const { return m_id; }
    void setId(QString const& id) { m_id = id; }
    int getFileSize() const { return m_fileSize; }
    void setFileSize(int size) { m_fileSize = size; }

private:
    QString m_path;
    QString m_id;
    int m_fileSize = -1;
};

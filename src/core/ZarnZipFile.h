#pragma once

#include <QByteArray>
#include <QString>

// A zip writer over minizip. An existing zip is opened for adding, a missing one created.
class ZarnZipFile
{
public:
    explicit ZarnZipFile(QString const& zipPath);
    // Closes the zip, which writes its central directory.
    ~ZarnZipFile();
    ZarnZipFile(ZarnZipFile const&) = delete;
    ZarnZipFile& operator=(ZarnZipFile const&) = delete;

    bool isOpen() const { return m_zip != nullptr; }
    // Later files are stored as "<zip base name>/<file name>"; otherwise under their file name alone.
    void FlattenPaths();
    // Adds the file's content, deflated; false when it cannot be read or written.
    bool AddFile(QString const& path);
    // Adds bytes under the name the file of that name would get.
    bool AddData(QString const& fileName, QByteArray const& data);
    // Closes now; false (logged) when the archive could not be completed.
    bool close();

private:
    QString entryName(QString const& fileName) const;

    QString m_path;
    void* m_zip = nullptr;
    bool m_flatten = false;
};

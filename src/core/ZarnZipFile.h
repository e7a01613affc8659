#pragma once

#include <QByteArray>
#include <QString>

// A zip writer over minizip. By default an existing zip is opened for adding and a missing one created;
// CreateNew always starts an empty archive (a project save never appends to an old file).
class ZarnZipFile
{
public:
    enum class OpenMode
    {
        AddOrCreate,
        CreateNew
    };

    explicit ZarnZipFile(QString const& zipPath, OpenMode mode = OpenMode::AddOrCreate);
    // Closes the zip, which writes its central directory.
    ~ZarnZipFile();
    ZarnZipFile(ZarnZipFile const&) = delete;
    ZarnZipFile& operator=(ZarnZipFile const&) = delete;

    QString GetFilename() const { return m_path; }
    bool isOpen() const { return m_zip != nullptr; }
    // Later one-argument AddFile calls store "<zip base name>/<file name>"; never cleared.
    void FlattenPaths();
    // true: later entries are deflated (the default); false: stored.
    void SetUseCompression(bool compress);

    // Adds the file under its own path (leading "/" removed), or flattened as above.
    bool AddFile(QString const& path);
    // Adds the file under the entry name, leading "/" removed, dated with the file's modification time.
    bool AddFile(QString const& path, QString const& entryName);
    // Adds the bytes under the name unchanged, dated now.
    bool AddFile(QByteArray const& data, QString const& entryName);
    // Adds bytes under the name the one-argument AddFile would give a file of that name.
    bool AddData(QString const& fileName, QByteArray const& data);
    // Closes now; false (logged) when the archive could not be completed. Later calls fail.
    bool close();

private:
    bool openEntry(QString const& entryName, QString const& source, long modified);

    QString m_path;
    void* m_zip = nullptr;
    bool m_flatten = false;
    int m_method;
    bool m_closed = false;
    bool m_closedOk = false;
};

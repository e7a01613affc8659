// A file written whole or not at all. A short write (a full disk, a quota, a file-size limit) fails the save
// and keeps the old file: the bytes go to a temporary file beside the target, unbuffered so that every short
// count shows, and commit() renames it into place only when every write wrote all its bytes. A stream writer
// on top (QXmlStreamWriter, QTextStream, QDataStream) sees a short write as a failed write of the device.
#pragma once

#include <QFile>
#include <QIODevice>
#include <QSaveFile>

class AtomicSaveFile final : public QIODevice
{
public:
    explicit AtomicSaveFile(QString const& path = QString());
    ~AtomicSaveFile() override;

    void setFileName(QString const& path);
    QString fileName() const;

    // Always write-only and unbuffered, whatever else `mode` asks. NewOnly: nothing appears under the name
    // until the file is whole. The bytes go to a hidden ".<name>.part" beside it, locked while written: the
    // open fails, nameTaken() true, when another run writes that part or a file has the name. A part no
    // process holds (a killed run's) is written over. The commit never replaces a file that has the name
    // by then. A name that is, or leads to, a folder, a device, a FIFO or a socket is refused, with
    // RegularFile::refusal's text as the error string.
    bool open(OpenMode mode = WriteOnly) override;
    // A name that is a link is replaced by the file, not written through to what it leads to (an export's
    // output); set before open.
    void setReplacesLink(bool replaces) { m_replacesLink = replaces; }
    // Renames the written file into place; false, with the old file kept, after any failed write. A NewOnly
    // commit that finds the name taken keeps the whole file open, nameTaken() true: setFileName and commit
    // again give it another name, cancelWriting drops it.
    bool commit();
    void cancelWriting();
    // True once a write fell short or failed.
    bool failed() const { return m_failed; }
    // True when a NewOnly open or commit found the name taken.
    bool nameTaken() const { return m_nameTaken; }
    // The file's own error, for callers that report its kind.
    QFileDevice::FileError error() const { return target().error(); }

    bool seek(qint64 position) override;
    qint64 size() const override;

    // Writes all of `bytes` to `path` in one atomic save.
    static bool save(QString const& path, QByteArray const& bytes, QString* error = nullptr);

protected:
    qint64 readData(char* data, qint64 size) override;
    qint64 writeData(char const* data, qint64 size) override;

private:
    // The file the bytes go to: the save's temporary, or the part file of a new name.
    QFileDevice& target();
    QFileDevice const& target() const;
    bool commitNewName();
    QString partPath() const;
    bool openPart(OpenMode mode);
    void dropPart();
    static void syncFolder(QByteArray const& path);

    QSaveFile m_file;
    QFile m_part;
    // The part's path: a file opened from its descriptor has none of its own.
    QString m_partPath;
    bool m_newName = false;
    bool m_replacesLink = false;
    // The part goes over a link of the name at the commit.
    bool m_overLink = false;
    bool m_failed = false;
    bool m_nameTaken = false;
};

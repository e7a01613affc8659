#pragma once

#include "project/ProjectBundle.h"

#include <QHash>

class ZarnZipFile;
class ZarnUnzipFile;

namespace ZarnProject {

// A project file: a zip of stored entries. For writing, the archive is built in a temporary file beside
// the target and takes the target's name only when complete (closed, synced, renamed); the old file
// stays untouched until then. A save asked to keep the file it replaces gives it a ".bak" name just before
// the rename, and that backup stays. What killed saves of the same target left behind (InterruptedSaves)
// goes with the next save that succeeds, unfinished archives already when it starts. A target that is a
// link is written where the link leads, so the link stays; the new file keeps the mode of the one it
// replaces, or of `modeOf` where given (an autosave keeps its project's).
class ProjectZipBundle : public ProjectBundle
{
public:
    ProjectZipBundle(QString const& path, bool forReading, QString const& modeOf = QString());
    ~ProjectZipBundle() override;

    // False when the backup or the temporary archive could not be made.
    bool PreSave() override;
    // Completes the archive and puts it in place; false leaves the old file as it was.
    bool PostSave() override;
    void RetainBackup() override { m_retainBackup = true; }
    bool DirectoryExists(QString const&) const override { return true; }
    bool MakeDirectory(QString const&) override { return true; }
    bool AddFile(QByteArray const& data, QString const& path) override;
    bool GetFile(QByteArray& data, QString const& path) const override;
    bool HasFile(QString const& path) const override;
    Read GetBoundedFile(QByteArray& data, QString const& path, int occurrence, qint64 maxBytes,
                        qint64& size) const override;
    int FileCount(QString const& path) const override;
    QString GetFirstFileName() override;
    QStringList IndexedFolders(QString const& path) const override;
    QString failureReason() const override { return m_failureReason; }

    QString backupPath() const { return m_backupPath; }
    QString temporaryPath() const { return m_temporaryPath; }

protected:
    // Closes, syncs and renames the archive over the target, then syncs the folder.
    bool commitArchive();
    // The two steps of the commit: the archive complete on disk, then in the target's place.
    bool closeArchive();
    bool placeArchive();

private:
    bool openWriter();
    // Gives the temporary archive the mode of the file whose place it takes.
    void keepMode();
    // The file about to be replaced, under its ".bak" name; false with the reason kept.
    bool keepReplacedFile();
    void discardTemporary();
    void releaseTemporary();
    // Keeps why writing in the target's folder failed, the error number taken at once; `adding` bytes
    // were to be written beyond what the archive holds.
    void noteFailure(int error, qint64 adding);

    QString m_path;
    QString m_modeOf;
    boost::shared_ptr<ZarnZipFile> m_writer;
    boost::shared_ptr<ZarnUnzipFile> m_reader;
    // The reader's folders that hold an index file, by their parent folder; made on first use.
    mutable QHash<QString, QStringList> m_indexedFolders;
    mutable bool m_foldersListed = false;
    QString m_backupPath;
    QString m_temporaryPath;
    QString m_failureReason;
    // An open descriptor of the temporary file holding its lock, or -1.
    int m_temporaryLock = -1;
    bool m_writerFailed = false;
    bool m_committed = false;
    bool m_retainBackup = false;
};

} // namespace ZarnProject

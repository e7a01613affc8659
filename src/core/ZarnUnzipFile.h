#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

// A zip reader over minizip with one current entry, which the walking calls move.
class ZarnUnzipFile
{
public:
    // Entries larger than this are refused by ReadCurrentFile and UnzipTo.
    static constexpr qint64 DefaultMaxEntrySize = qint64(1) << 30;

    explicit ZarnUnzipFile(QString const& zipPath);
    ~ZarnUnzipFile();
    ZarnUnzipFile(ZarnUnzipFile const&) = delete;
    ZarnUnzipFile& operator=(ZarnUnzipFile const&) = delete;

    QString GetFilename() const { return m_path; }
    bool isOpen() const { return m_zip != nullptr || m_emptyArchive; }
    void setMaxEntrySize(qint64 bytes) { m_maxEntrySize = bytes; }
    qint64 maxEntrySize() const { return m_maxEntrySize; }

    // Makes the first entry of exactly this name (case-sensitive) current, or the occurrence-th (from 0)
    // where an archive holds several of one name; false leaves the current one.
    bool GotoFile(QString const& name, int occurrence = 0);
    // How many entries bear exactly this name.
    int countOf(QString const& name);
    // The entries' names in the archive's order, each once.
    QStringList entryNames();
    // The unpacked size the current entry's header gives; -1 when it can't be read.
    qint64 currentEntrySize();
    // minizip's codes: 0 found, -102 no archive or a name of 4096 bytes or more, -100 not found.
    int unzLocateFile(char const* name, int caseSensitivity);
    bool GotoFirstFile();
    bool GotoNextFile();
    // A null string when the entry's information can't be read.
    QString GetCurrentFileName();
    // Appends the current entry's content to the array; on failure the array is left as it was.
    bool ReadCurrentFile(QByteArray& data);
    // Extracts every entry below the folder; stops at the first entry that fails.
    bool UnzipTo(QString const& folder);

private:
    struct Position
    {
        quint64 directoryOffset;
        quint64 entryNumber;
    };
    void buildNameIndex();
    bool extractCurrent(QString const& root, QByteArray const& name, QByteArray const& content);
    bool gotoPosition(Position const& position);

    QString m_path;
    void* m_zip = nullptr;
    qint64 m_maxEntrySize = DefaultMaxEntrySize;
    bool m_emptyArchive = false;
    bool m_indexed = false;
    QHash<QByteArray, QVector<Position>> m_index;
    QStringList m_names;
};

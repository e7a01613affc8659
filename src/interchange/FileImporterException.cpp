/*
 * Builds the text and box title for each kind of import failure from the values its exception
 * object stored at construction, leaving out the line when none is known.
 */
#include "interchange/FileImporterException.h"

#include <QFileInfo>

namespace import {

QString FileImporterOpenException::message() const
{
    return QStringLiteral("File Importer Error: failed to open file %1").arg(m_path);
}

QString FileImporterOpenException::subject() const
{
    return QStringLiteral("File Importer Open Error");
}

QString FileImporterParseException::message() const
{
    // A fault of the whole file has no line to name.
    if (m_line < 1)
        return QStringLiteral("File Importer Error: %1").arg(m_message);
    return QStringLiteral("File Importer Error: %1 at line %2").arg(m_message, QString::number(m_line));
}

QString FileImporterParseException::subject() const
{
    return QStringLiteral("File Importer Parse Error");
}

QString FileImporterFileException::message() const
{
    if (m_line < 1)
        return QStringLiteral("File Importer Error: %1 %2").arg(m_file, m_message);
    return QStringLiteral("File Importer Error: %1 %2 at line %3")
        .arg(m_file, m_message, QString::number(m_line));
}

QString FileImporterFileException::subject() const
{
    return QStringLiteral("File Importer File Exception");
}

// Keeps only the last part of the path, so /jobs/cut.edl is reported as cut.edl; the open error
// shows its path in full.
NothingToImportException::NothingToImportException(QString const& path, QString const& reason)
    : m_file(QFileInfo(path).fileName()), m_reason(reason)
{
}

QString NothingToImportException::message() const
{
    return QStringLiteral("%1 was not imported: %2").arg(m_file, m_reason);
}

QString NothingToImportException::subject() const
{
    return QStringLiteral("Import");
}

} // namespace import

/*
 * Builds the text and box title for each kind of export failure from the values its exception
 * object stored at construction, so formatting happens only when a handler asks.
 */
#include "interchange/FileExporterException.h"

namespace fileexport {

// Placeholders are filled one after the other, so a text holding "%2" is inserted as it stands.
QString FileExporterOpenException::message() const
{
    return QStringLiteral("File Exporter Error: failed to open file %1").arg(m_path);
}

QString FileExporterOpenException::subject() const
{
    return QStringLiteral("File Exporter Open Error");
}

QString FileExporterRefusedException::message() const
{
    // Path and reason go to one arg call, which fills both markers in a single pass: a path
    // holding "%2" keeps it, where chained calls would put the reason there.
    return QStringLiteral("File Exporter Error: %1 was not written.\n\n%2").arg(m_path, m_reason);
}

QString FileExporterRefusedException::subject() const
{
    return QStringLiteral("File Exporter Error");
}

QString FileExporterWriteException::message() const
{
    // The line number is turned into text first because this form of arg takes strings only.
    return QStringLiteral("File Exporter Error: %1 at line %2").arg(m_text, QString::number(m_line));
}

QString FileExporterWriteException::subject() const
{
    return QStringLiteral("File Exporter Parse Error");
}

QString FileExporterFileException::message() const
{
    return QStringLiteral("File Exporter Error: %1 %2 at line %3")
        .arg(m_first, m_second, QString::number(m_line));
}

QString FileExporterFileException::subject() const
{
    return QStringLiteral("File Exporter File Exception");
}

QString FileExporterTimelineException::message() const
{
    return QStringLiteral("Invalid Timeline. Please set a timeline in the Timeline window.");
}

QString FileExporterTimelineException::subject() const
{
    return QStringLiteral("No Timeline to Export");
}

} // namespace fileexport

/*
 * Defines the errors thrown while opening a legacy project and the texts shown for them. The
 * general kind stores a finished message and subject, while the file and parse kinds keep the raw
 * details and put the message together when it is asked for.
 */
#include "project/legacy/XmlProjectError.h"

namespace {

// The texts as users of the format have always seen them, spelling included.
QString fileErrorText(QFileDevice::FileError code)
{
    switch (code) {
    case QFileDevice::ReadError:
        return QStringLiteral("An error occurred when reading from the file %1");
    case QFileDevice::WriteError:
        return QStringLiteral("An error occurred when writing to the file %1");
    case QFileDevice::FatalError:
        return QStringLiteral("A fatal error occurred accessing the file %1");
    case QFileDevice::ResourceError:
    case QFileDevice::UnspecifiedError:
        return QStringLiteral("An unspecified error occurred accessing the file %1");
    case QFileDevice::OpenError:
        return QStringLiteral("The file %1 could not be opened");
    // The one text without a place for the file name, which is why getErrorMessage looks for the
    // marker first.
    case QFileDevice::AbortError:
        return QStringLiteral("The operation was aborted");
    case QFileDevice::TimeOutError:
        return QStringLiteral("A timeout occurred accessing the file %1");
    case QFileDevice::RemoveError:
        return QStringLiteral("The file %1 could not be removed");
    case QFileDevice::RenameError:
        return QStringLiteral("The file %1 could not be renamed");
    case QFileDevice::PositionError:
        return QStringLiteral("The position in the file %1 could not be changed");
    case QFileDevice::ResizeError:
        return QStringLiteral("The file %1 could not be resized");
    case QFileDevice::PermissionsError:
        return QStringLiteral("The file %1 could not be accessed");
    case QFileDevice::CopyError:
        return QStringLiteral("The file %1 could not be copied");
    // Codes without a text of their own, NoError among them, give an empty string, which
    // getErrorMessage passes on as an empty message.
    default:
        return QString();
    }
}

} // namespace

XmlProjectGeneralError::XmlProjectGeneralError(QString const& message, QString const& subject)
    : m_message(message), m_subject(subject)
{
}

XmlProjectInvalidFileTypeError::XmlProjectInvalidFileTypeError()
    : XmlProjectGeneralError(QStringLiteral("Unable to open project: file is not a valid PLX project file."),
                             QStringLiteral("File Type Error"))
{
}

XmlProjectFileIoError::XmlProjectFileIoError(QFileDevice::FileError code, QString const& deviceError,
                                             QString const& fileName)
    : m_code(code), m_deviceError(deviceError), m_fileName(fileName)
{
}

QString XmlProjectFileIoError::getErrorMessage() const
{
    QString text = fileErrorText(m_code);
    if (text.isEmpty())
        return text;
    // QString::arg prints a warning when the text has no marker left to replace, so the abort text
    // has to be kept away from it.
    if (text.contains(QLatin1String("%1")))
        text = text.arg(m_fileName);
    // All three values go in with a single call, so a "%2" inside a file name stays as it is;
    // chained calls would replace it. With OpenError for a.plx the result reads: The file a.plx
    // could not be opened: "No such file or directory" (error code 5), the quoted part being the
    // device's own text.
    return QStringLiteral("%1: \"%2\" (error code %3)")
        .arg(text, m_deviceError, QString::number(int(m_code)));
}

XmlProjectParseError::XmlProjectParseError(QString const& message, int line, int column)
    : m_message(message), m_line(line), m_column(column)
{
}

QString XmlProjectParseError::getErrorMessage() const
{
    return QStringLiteral("XML Error: %3 at %1:%2").arg(m_line).arg(m_column).arg(m_message);
}

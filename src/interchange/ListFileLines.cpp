#include "interchange/ListFileLines.h"

#include "interchange/FileImporterException.h"

#include <QFile>
#include <QFileInfo>

namespace import {

QStringList readListFileLines(QString const& path)
{
    // A folder, a device or a pipe would read as nothing or block for ever.
    if (!QFileInfo(path).isFile())
        throw FileImporterOpenException(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileImporterOpenException(path);
    QByteArray bytes = file.readAll();
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    QString text = QString::fromUtf8(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text.split(QLatin1Char('\n'));
}

} // namespace import

/*
 * Names, orders and renames LUT files, and wraps an entry for drag and drop. Both comparison
 * functions use a collator built on first use and then kept; entries order themselves through the
 * case-sensitive one.
 */
#include "ui/lut/LutEntry.h"

#include "core/Logger.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <utility>

namespace {

// The application's default locale is C on Linux, whose collator ignores numeric mode and case: use a
// fixed real locale.
QCollator makeCollator(Qt::CaseSensitivity caseSensitivity)
{
    QCollator c{QLocale(QLocale::English, QLocale::UnitedStates)};
    // Puts "Look 2" before "Look 10", which plain text order would reverse.
    c.setNumericMode(true);
    c.setCaseSensitivity(caseSensitivity);
    return c;
}

} // namespace

int compareLutNames(QString const& a, QString const& b)
{
    static QCollator const collator = makeCollator(Qt::CaseSensitive);
    return collator.compare(a, b);
}

int compareMenuNames(QString const& a, QString const& b)
{
    static QCollator const collator = makeCollator(Qt::CaseInsensitive);
    return collator.compare(a, b);
}

LutEntry::LutEntry(QString name, QString path)
    : name(std::move(name))
    , path(std::move(path))
{
}

// "film.v2.cube" gets the name "film".
LutEntry LutEntry::fromPath(QString const& path)
{
    return LutEntry(QFileInfo(path).baseName(), path);
}

// The file stays in its folder. QFile::rename() does not overwrite, so an existing target makes
// this fail, and name and path change only after success.
bool LutEntry::rename(QString const& newName)
{
    QString const newPath = QDir::cleanPath(QFileInfo(path).absolutePath() + QLatin1Char('/') + newName +
                                            QStringLiteral(".cube"));
    QFile file(path);
    // Adds owner read and write to the present permissions, which stay changed even if the rename
    // fails.
    file.setPermissions(file.permissions() | QFile::ReadOwner | QFile::WriteOwner);
    if (!file.rename(newPath))
    {
        Logger::Instance().log(Logger::LevelInfo, "%s, %d, '%s'", __FILE__, __LINE__,
                               qPrintable(file.errorString()));
        return false;
    }
    path = newPath;
    name = newName;
    return true;
}

bool LutEntry::operator<(LutEntry const& other) const
{
    return compareLutNames(name, other.name) < 0;
}

// Equal names in different folders count as equal, in line with operator<.
bool LutEntry::operator==(LutEntry const& other) const
{
    return compareLutNames(name, other.name) == 0;
}

LutMimeData::LutMimeData(LutEntry const& entry)
    : m_name(entry.name)
    , m_path(entry.path)
{
    // The empty data only announces the format; name and path are read through entry().
    setData(QString::fromLatin1(Format), QByteArray());
}

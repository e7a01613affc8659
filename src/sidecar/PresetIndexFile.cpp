/*
 * Keeps a child's place and its details apart: "child_ids" holds the order, and a section named
 * after the id holds the keys. Inserting or removing a child therefore changes both within one
 * opening of the file.
 */
#include "sidecar/PresetIndexFile.h"
#include "core/SettingsFile.h"

#include <QDate>
#include <QDir>
#include <QSettings>
#include <QStringList>

namespace PresetIndexFile {

QString pathIn(QString const& directory)
{
    return QDir(directory).filePath(QStringLiteral("index.ini"));
}

// Month first: 5 March 2024 gives "03-05-2024", so these texts do not sort by date.
QString today()
{
    return QDate::currentDate().toString(QStringLiteral("MM-dd-yyyy"));
}

namespace {

// A node without a folder of its own (a temporary or a view's node) keeps nothing: an empty folder would
// mean the program's current folder.
bool hasFolder(QString const& directory)
{
    return !directory.isEmpty();
}

} // namespace

// An id serves both as a file name and as a settings section, where a slash would separate group
// and key. Only the exact names "." and ".." are refused, so "..a" passes.
bool isPlainId(QString const& id)
{
    return !id.isEmpty() && id != QLatin1String(".") && id != QLatin1String("..") &&
           !id.contains(QLatin1Char('/')) && !id.contains(QLatin1Char('\\')) && !id.contains(QChar(0));
}

void insertChild(QString const& directory, int position, QString const& id, Keys const& section)
{
    if (!hasFolder(directory))
        return;
    SettingsFile index(pathIn(directory));
    QStringList ids = index.value(QStringLiteral("child_ids")).toStringList();
    // With two ids, position 2 already means the end; -1 and 3 are both turned into 2. The id is
    // not looked up first, so inserting a listed id gives it a second place with one shared
    // section.
    if (position < 0 || position > ids.size())
        position = ids.size();
    ids.insert(position, id);
    index.setValue(QStringLiteral("child_ids"), ids);
    index.beginGroup(id);
    for (auto const& key : section)
        index.setValue(key.first, key.second);
    index.endGroup();
}

void removeChild(QString const& directory, QString const& id)
{
    if (!hasFolder(directory))
        return;
    SettingsFile index(pathIn(directory));
    QStringList ids = index.value(QStringLiteral("child_ids")).toStringList();
    ids.removeOne(id);
    index.setValue(QStringLiteral("child_ids"), ids);
    index.remove(id);
}

void writeKeys(QString const& directory, Keys const& keys)
{
    if (!hasFolder(directory))
        return;
    SettingsFile index(pathIn(directory));
    for (auto const& key : keys)
        index.setValue(key.first, key.second);
}

// Leaves "child_ids" alone: a section written for an id that is not listed there is not reached by
// a load.
void writeChildKey(QString const& directory, QString const& id, QString const& key, QVariant const& value)
{
    if (!hasFolder(directory))
        return;
    SettingsFile index(pathIn(directory));
    index.beginGroup(id);
    index.setValue(key, value);
    index.endGroup();
}

} // namespace PresetIndexFile

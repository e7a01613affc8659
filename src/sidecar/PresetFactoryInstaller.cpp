/*
 * Brings the factory folder's files into a folder of the same id below the root, guided by the two
 * index.ini files. The factory index supplies the id, version and child list; the root index gets
 * the id if it lacks it; the installed index tells whether a copy is due. Each SettingsFile lives
 * in its own block, so it is closed before a later step touches the files.
 */
#include "sidecar/PresetFactoryInstaller.h"

#include "core/AtomicSaveFile.h"
#include "core/Logger.h"
#include "core/SettingsFile.h"
#include "sidecar/PresetIndexFile.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStringList>

namespace {

// The result must be kept alive while its constData() is in use; as a temporary in a log call it
// lasts until that call ends.
QByteArray local(QString const& text)
{
    return text.toLocal8Bit();
}

// Copies the file whole; false after logging when either side fails.
bool copyFactoryFile(QString const& source, QString const& destination)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        Logger::Instance().log(1, "Unable to open factory preset file %s: %s", local(source).constData(),
                               local(in.errorString()).constData());
        return false;
    }
    QByteArray const bytes = in.readAll();
    QString error;
    if (!AtomicSaveFile::save(destination, bytes, &error)) {
        Logger::Instance().log(1, "Unable to open factory preset file %s for writing: %s",
                               local(destination).constData(), local(error).constData());
        return false;
    }
    return true;
}

} // namespace

// Resource initialisers must be called outside any namespace.
static void initPresetResources()
{
    Q_INIT_RESOURCE(presets);
}

namespace PresetFactoryInstaller {

// The static's initialiser runs once, on the first call, even if several threads call together, so
// the resources are registered before the path is handed out.
QString lookFactoryPath()
{
    static bool const initialised = [] {
        initPresetResources();
        return true;
    }();
    (void)initialised;
    return QStringLiteral(":/presets/LookPresets");
}

void install(QString const& rootFolder, QString const& factoryPath)
{
    if (factoryPath.isEmpty()) {
        // The key only gives writeKeys something to store, since an empty list would set no value.
        PresetIndexFile::writeKeys(rootFolder, {{QStringLiteral("dummy"), 0}});
        return;
    }
    QString id;
    int factoryVersion = 0;
    QStringList factoryChildren;
    {
        // Without a readable index the id comes back empty, fails isPlainId below and ends the
        // install before the root is changed.
        SettingsFile factory(PresetIndexFile::pathIn(factoryPath));
        id = factory.value(QStringLiteral("id")).toString();
        factoryVersion = factory.value(QStringLiteral("version"), 0).toInt();
        factoryChildren = factory.value(QStringLiteral("child_ids")).toStringList();
    }
    // A factory id that is no plain name would place the copy outside the root.
    if (!PresetIndexFile::isPlainId(id)) {
        Logger::Instance().log(4, "Couldn't find the factory presets folder %s",
                               local(factoryPath).constData());
        return;
    }
    {
        SettingsFile root(PresetIndexFile::pathIn(rootFolder));
        QStringList ids = root.value(QStringLiteral("child_ids")).toStringList();
        // The root is brought up to date before the versions are compared, so an id that has
        // dropped out of "child_ids" is listed again even when the installed files are current. An
        // id already there keeps its place and its section.
        if (!ids.contains(id, Qt::CaseSensitive)) {
            ids.append(id);
            root.setValue(QStringLiteral("child_ids"), ids);
            root.setValue(id + QStringLiteral("/type"), QStringLiteral("folder"));
        }
    }
    if (factoryVersion < 1) {
        Logger::Instance().log(4, "Couldn't find the factory presets folder %s",
                               local(factoryPath).constData());
        return;
    }
    QString const target = QDir(rootFolder).filePath(id);
    int installedVersion = 0;
    {
        // A folder not yet installed reads as version 0, so a factory version of 1 or more leads
        // to a copy. Installed 2 against factory 3 copies as well; 3 against 3 stops below.
        SettingsFile installed(PresetIndexFile::pathIn(target));
        installedVersion = installed.value(QStringLiteral("version"), 0).toInt();
    }
    Logger::Instance().log(11, "User's version is %d, current version is %d", installedVersion,
                           factoryVersion);
    if (installedVersion >= factoryVersion)
        return;
    QDir().mkpath(target);
    QStringList names;
    for (QString const& child : factoryChildren) {
        if (child.isEmpty())
            continue;
        if (!PresetIndexFile::isPlainId(child)) {
            Logger::Instance().log(4, "Skipping the factory preset %s: not a plain file name",
                                   local(child).constData());
            continue;
        }
        names.append(child);
    }
    // The index goes last, so a copy that stops early leaves the old version number in place.
    names.append(QStringLiteral("index.ini"));
    // Files of the same name are overwritten. After a failure the next install still finds the
    // lower version and copies the whole list again. Files the new factory index no longer names
    // stay on disk, but the copied index does not list them.
    for (QString const& name : names)
        if (!copyFactoryFile(QDir(factoryPath).filePath(name), QDir(target).filePath(name)))
            return;
}

} // namespace PresetFactoryInstaller

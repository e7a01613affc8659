/*
 * Helpers that turn a preset and the user's answers into output names and folders. The prompts go
 * through one installed dialog object, and a missing object reads the same as a cancelled dialog.
 * A folder prompt opens at the recent path or at a default built from the preset's suffix; its
 * answer can then pass through withSubFolder() and makeFolder().
 */
#include "export/jobs/ExportPathPrompts.h"

#include "core/Logger.h"
#include "core/RecentPaths.h"
#include "export/formats/ExportPreset.h"
#include "export/jobs/ExportPathDialogs.h"

#include <QDir>
#include <QFileInfo>

#include <boost/make_shared.hpp>

namespace {
// One plain pointer for the whole program, without a lock. The installed object must outlive its
// use here or be uninstalled first.
ExportPathDialogs* g_dialogs = nullptr;
} // namespace

void ExportPathDialogs::install(ExportPathDialogs* dialogs)
{
    g_dialogs = dialogs;
}

ExportPathDialogs* ExportPathDialogs::current()
{
    return g_dialogs;
}

namespace ExportPathPrompts {

int formatType(boost::shared_ptr<ExportPreset> const& preset)
{
    // A missing preset, an empty list and a null first format all become None, so callers need no
    // tests of their own.
    if (!preset || preset->formats.isEmpty() || !preset->formats.first())
        return ExportFormat::None;
    return preset->formats.first()->formatType;
}

QString getOutputSuffix(boost::shared_ptr<ExportPreset> const& preset)
{
    // The batch script wins over the format: a DPX preset with this flag yields ".batch", not
    // ".dpx".
    if (preset && preset->generateVoltrunBatchScript)
        return QStringLiteral(".batch");
    switch (formatType(preset)) {
    case ExportFormat::DPX:
    case ExportFormat::ExternalDPX:
    case ExportFormat::ExternalThrummDPX:
        return QStringLiteral(".dpx");
    case ExportFormat::TIFF:
    case ExportFormat::ExternalTIFF:
        return QStringLiteral(".tif");
    case ExportFormat::OpenEXR:
    case ExportFormat::ExternalOpenEXR:
        return QStringLiteral(".exr");
    case ExportFormat::JPEG:
    case ExportFormat::ExternalJPEG:
        return QStringLiteral(".jpg");
    case ExportFormat::SGI:
    case ExportFormat::ExternalSGI:
        return QStringLiteral(".sgi");
    case ExportFormat::PSD:
        return QStringLiteral(".psd");
    case ExportFormat::QuicktimeWrapper:
    case ExportFormat::Quicktime:
    case ExportFormat::ExternalQuicktime:
    case ExportFormat::ExternalQuicktimeExperimental:
    case ExportFormat::AppleProRes:
        return QStringLiteral(".mov");
    case ExportFormat::BWF:
        return QStringLiteral(".bwf");
    case ExportFormat::AVI:
    case ExportFormat::ExternalAVI:
        return QStringLiteral(".avi");
    default:
        // Empty means no known suffix. getDefaultFolder() then ends in plain "Untitled", and
        // getSaveFilenameFromUser() cuts nothing when given it.
        return QString();
    }
}

QString getDefaultFolder(boost::shared_ptr<ExportPreset> const& preset)
{
    return QDir::homePath() + QStringLiteral("/Untitled") + getOutputSuffix(preset);
}

ExportJobDescription::FilenamePtr getSaveFilenameFromUser(QString const& title, QString const& path,
                                                          QString const& suffix)
{
    ExportPathDialogs* dialogs = ExportPathDialogs::current();
    QString const answer = dialogs ? dialogs->getSaveFileName(title, path) : QString();
    // A cancelled dialog gives a null record, which the caller must test before use.
    if (answer.isEmpty())
        return {};
    QFileInfo const info(answer);
    QString name = info.fileName();
    // Cuts one exact suffix: for ".dpx", "/out/A001.dpx" becomes the name "A001" in the folder
    // "/out/". "A001.DPX" stays whole because case counts.
    if (!suffix.isEmpty() && name.endsWith(suffix, Qt::CaseSensitive))
        name.chop(suffix.size());
    auto record = boost::make_shared<ExportJobDescription::Filename>();
    record->name = name;
    record->folder = info.absoluteDir().absolutePath() + QLatin1Char('/');
    record->marker = 7;
    record->typed = true;
    return record;
}

QString getExistingDirectory(QString const& title, QString const& start)
{
    ExportPathDialogs* dialogs = ExportPathDialogs::current();
    return dialogs ? dialogs->getExistingDirectory(title, start) : QString();
}

QString ensureSlash(QString const& path)
{
    // An empty path becomes "/", the root, so a cancelled folder prompt has to be caught before
    // its answer gets here.
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

QString folderTitle(ExportPreset const& preset)
{
    return preset.name + QStringLiteral(": Choose Output Folder");
}

QString recentOrDefault(boost::shared_ptr<ExportPreset> const& preset, RecentPaths const& recent)
{
    QString const path = recent.getActivePath();
    return path.isEmpty() ? getDefaultFolder(preset) : path;
}

QString askForFolder(boost::shared_ptr<ExportPreset> const& preset, RecentPaths const& recent)
{
    // The preset must not be null here, although recentOrDefault() would accept that.
    return getExistingDirectory(folderTitle(*preset), recentOrDefault(preset, recent));
}

QString withSubFolder(QString const& folder, ExportPreset const& preset)
{
    QString const base = ensureSlash(folder);
    // Only mode 1 adds the preset's subfolder: "/out" with "day1" gives "/out/day1/". Other modes
    // give "/out/", and so does an empty subfolder name.
    return preset.outputFolderSelMode == 1 ? ensureSlash(base + preset.dynamicOutputFolder) : base;
}

bool makeFolder(QString const& folder)
{
    // An existing folder counts as success, and mkpath() also creates missing parents. A plain
    // file with that name makes it fail.
    if (QFileInfo(folder).isDir() || QDir().mkpath(folder))
        return true;
    Logger::Instance().log(1, "Unable to create the output folder %s", folder.toLocal8Bit().constData());
    return false;
}

} // namespace ExportPathPrompts

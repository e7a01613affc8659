#include "clip/kinds/StillSequenceSidecar.h"

#include "clip/Clip.h"
#include "clip/kinds/FileNameParser.h"
#include "clip/kinds/StillSequenceClip.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QMap>

namespace TOVA::StillSidecar {

namespace {

struct ParsedStill
{
    QString name;
    QString extension;
    zarn::FrameIdentType kind = zarn::FrameIdentNone;
};

// Parsed from the absolute path, so that a name without a folder reads as one with it.
bool parseStill(QString const& clipPath, ParsedStill& parsed)
{
    zarn::FrameIdent ident;
    if (!StillSequenceClip::parseFilename(QFileInfo(clipPath).absoluteFilePath(), &parsed.name, &ident,
                                          &parsed.extension, nullptr))
        return false;
    parsed.kind = frameIdentType(ident);
    return true;
}

// Folders are told apart by their absolute path; the tag keeps the master folder's names short.
QString folderTag(QString const& folder)
{
    QByteArray const path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath()).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(path, QCryptographicHash::Sha1).toHex().left(12));
}

} // namespace

QString ownName(QString const& clipPath, bool inMasterFolder)
{
    ParsedStill parsed;
    if (!parseStill(clipPath, parsed))
        return {};
    QFileInfo const info(clipPath);
    QString base;
    if (parsed.kind == zarn::FrameIdentNone) {
        base = info.fileName();
    } else {
        // The frame identifier's place: "#" for digits, four of them for a time code.
        QString const marker =
            parsed.kind == zarn::FrameIdentDigits ? QStringLiteral("#") : QStringLiteral("#-#-#-#");
        // A name with a folder is the text ahead of the identifier; one without is what follows a file name
        // that starts with its identifier.
        if (parsed.name.contains(QLatin1Char('/')))
            base = QFileInfo(parsed.name).fileName() + marker;
        else
            base = marker + parsed.name;
        base += QLatin1Char('.') + parsed.extension;
    }
    if (inMasterFolder)
        base += QLatin1Char('.') + folderTag(info.absolutePath());
    return base + QStringLiteral(".VMK");
}

QString sharedName(QString const& clipPath)
{
    ParsedStill parsed;
    if (!parseStill(clipPath, parsed))
        return {};
    return QFileInfo(parsed.name).fileName() + QStringLiteral(".VMK");
}

QString SharedSidecar::note() const
{
    if (path.isEmpty())
        return {};
    if (taken())
        return QStringLiteral("%1 reads %2, the sidecar name every still of its name shared before; a save "
                              "writes a sidecar of its own")
            .arg(claimants.value(0), path);
    QStringList others = claimants;
    others.removeFirst();
    return QStringLiteral("%1 does not read %2: that sidecar name was shared by every still of its name, and "
                          "%3 would take it too, so it cannot be told whose look and edits it holds")
        .arg(claimants.value(0), path, others.join(QStringLiteral(", ")));
}

SharedSidecar sharedSidecar(QString const& clipPath, QString const& masterFolder)
{
    QString const old = sharedName(clipPath);
    QString const own = ownName(clipPath, false);
    if (old.isEmpty() || own.isEmpty())
        return {};
    QFileInfo const info(clipPath);
    QString const file =
        masterFolder.isEmpty() ? info.absoluteDir().filePath(old) : masterFolder + QLatin1Char('/') + old;
    if (!QFileInfo::exists(file))
        return {};
    SharedSidecar result;
    result.path = file;
    // Keyed by each clip's own sidecar name: the files of one sequence are one claimant.
    QMap<QString, QString> others;
    for (QFileInfo const& entry : info.absoluteDir().entryInfoList(QDir::Files | QDir::Hidden, QDir::Name)) {
        QString const path = entry.absoluteFilePath();
        if (StillSequenceClip::isStillSequencePath(path)) {
            QString const key = ownName(path, false);
            if (!key.isEmpty() && key != own && sharedName(path) == old && !others.contains(key))
                others.insert(key, entry.fileName());
        } else if (Clip::getVmkPathForClip(path, masterFolder) == file) {
            // A clip of another kind whose own sidecar has that name.
            others.insert(entry.fileName(), entry.fileName());
        }
    }
    result.claimants << info.fileName();
    QStringList rest = others.values();
    rest.sort();
    result.claimants << rest;
    return result;
}

} // namespace TOVA::StillSidecar

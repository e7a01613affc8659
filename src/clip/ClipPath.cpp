/*
 * Joins and splits the bar-separated paths of stills and 3D pairs and derives a display name from
 * any clip path. The still getters share `stillField`, which finds a field by its distance from
 * the suffix, so they depend on the field order `makeStillPath` writes. `parseFileName` picks a
 * rule by the path's ending and calls itself for the two halves of a pair. Raw file names go on to
 * `extractK7QBaseFilename`, which strips the segment number.
 */
#include "clip/ClipPath.h"

#include "clip/kinds/AudioClip.h"
#include "clip/kinds/StillSequenceClip.h"

#include <QFileInfo>

namespace TOVA {

namespace {

const QLatin1Char kBar('|');

QString fileNameOf(QString const& path)
{
    return QFileInfo(path).fileName();
}

QString completeBaseNameOf(QString const& path)
{
    return QFileInfo(path).completeBaseName();
}

// The field `fromEnd` places before the suffix field of a still path, or the raw path for -1; empty for a
// path that is no still path.
QString stillField(QString const& path, int fromEnd)
{
    if (!path.endsWith(QLatin1String(".still"), Qt::CaseInsensitive))
        return QString();
    const QStringList fields = path.split(kBar, Qt::KeepEmptyParts);
    // A full still path has five fields: raw path, id, start, end and suffix. For
    // "A.k7q|5|0000010|0000020|.still", `fromEnd` 3 gives index 5 - 1 - 3 = 1, the id "5".
    if (fields.size() < 5)
        return QString();
    return fromEnd < 0 ? fields.first() : fields.at(fields.size() - 1 - fromEnd);
}

QString padFrame(QString const& frame)
{
    // Pads to seven digits, so "42" becomes "0000042"; longer text is kept whole.
    return frame.rightJustified(7, QLatin1Char('0'));
}

} // namespace

QString ClipPath::make3dPath(QString const& left, QString const& right, int offset)
{
    // The multi-argument `arg` substitutes in a single pass, so a "%2" inside a file name is not
    // taken for a placeholder.
    return QStringLiteral("%1|%2|%3|.clip3d").arg(left, right, QString::number(offset));
}

QString ClipPath::makeShort3dPath(QString const& left, QString const& right, bool withOffset, int offset)
{
    if (withOffset)
        return QStringLiteral("%1|%2|%3|.clip3d")
            .arg(fileNameOf(left), fileNameOf(right), QString::number(offset));
    return QStringLiteral("%1|%2|.clip3d").arg(fileNameOf(left), fileNameOf(right));
}

QStringList ClipPath::parse3dPath(QString const& path)
{
    // No suffix check is made here, and the suffix itself comes back as the last field.
    return path.split(kBar, Qt::KeepEmptyParts);
}

QStringList ClipPath::parseShort3dPath(QString const& path)
{
    if (!path.endsWith(QLatin1String(".clip3d")))
        return QStringList();
    // Yields four fields when the path carries an offset and three when it does not, so callers
    // must check the size before reading the offset.
    return path.split(kBar, Qt::KeepEmptyParts);
}

QString ClipPath::getStillPathK7qPath(QString const& path)
{
    return stillField(path, -1);
}

QString ClipPath::getStillPathStillId(QString const& path)
{
    return stillField(path, 3);
}

QString ClipPath::getStillPathStartFrame(QString const& path)
{
    return stillField(path, 2);
}

QString ClipPath::getStillPathEndFrame(QString const& path)
{
    return stillField(path, 1);
}

QString ClipPath::makeStillPath(QString const& k7qPath, QString const& stillId, QString const& start,
                                QString const& end)
{
    return k7qPath + kBar + stillId + kBar + padFrame(start) + kBar + padFrame(end) +
           QStringLiteral("|.still");
}

bool ClipPath::isCameraStill(QString const& path)
{
    // A path that is no still path gives an empty id, which does not equal "0".
    return getStillPathStillId(path) == QLatin1String("0");
}

QString ClipPath::parseFileName(QString const& path)
{
    if (path.endsWith(QLatin1String(".clip3d"))) {
        const QStringList fields = path.split(kBar, Qt::KeepEmptyParts);
        // Each half is named by its own rule: "/a/L_001.k7q|/a/R_001.k7q|0|.clip3d" gives "L|R".
        if (fields.size() >= 2)
            return QStringLiteral("%1|%2").arg(parseFileName(fields.at(0)), parseFileName(fields.at(1)));
        return completeBaseNameOf(path);
    }
    if (path.endsWith(QLatin1String(".still"))) {
        // Going through a number normalises the padding; a start field that does not parse becomes
        // frame 0.
        const uint start = getStillPathStartFrame(path).toUInt();
        return completeBaseNameOf(getStillPathK7qPath(path)) + kBar + padFrame(QString::number(start));
    }
    // Only the suffix is cut here, so any directory part stays in the name, unlike the folder and
    // file cases below.
    if (path.endsWith(QLatin1String(".binclip")))
        return path.left(path.size() - 8);
    if (path.endsWith(QLatin1String(".folder")))
        return fileNameOf(path).chopped(7);
    if (path.endsWith(QLatin1String(".file")))
        return fileNameOf(path).chopped(5);
    if (path.endsWith(QLatin1String(".sequence")))
        return path.left(path.size() - 9);
    if (path.endsWith(QLatin1String(".k7q"), Qt::CaseInsensitive))
        return extractK7QBaseFilename(fileNameOf(path));
    // When the name does not parse as a sequence, control falls through to the plain base name.
    if (StillSequenceClip::isStillSequencePath(path)) {
        QString name;
        QString extension;
        if (StillSequenceClip::parseFilename(path, &name, nullptr, &extension, nullptr))
            return fileNameOf(name);
    }
    return completeBaseNameOf(path);
}

} // namespace TOVA

QString extractK7QBaseFilename(QString const& name)
{
    if (name.endsWith(QLatin1String(".K7Q"), Qt::CaseInsensitive)) {
        QString base = name.chopped(4);
        if (base.size() >= 2) {
            // "A001_C002_001.K7Q" loses its extension, then "001", then the underscore, leaving
            // "A001_C002". The emptiness tests are needed because `back()` must not be called on
            // an empty string.
            while (!base.isEmpty() && base.back().isDigit())
                base.chop(1);
            while (!base.isEmpty() && base.back() == QLatin1Char('_'))
                base.chop(1);
        }
        return base;
    }
    if (TOVA::StillSequenceClip::isStillSequencePath(name)) {
        QStringList parts = name.split(QLatin1Char('.'), Qt::KeepEmptyParts);
        if (parts.size() < 3)
            return name;
        // Drops the extension and the frame number: "shot.0001.dng" becomes "shot", and
        // "a.b.0001.dng" becomes "a.b".
        parts.removeLast();
        parts.removeLast();
        return parts.join(QLatin1Char('.'));
    }
    if (TOVA::AudioClip::isAudioPath(name)) {
        QStringList parts = name.split(QLatin1Char('.'), Qt::KeepEmptyParts);
        if (parts.size() < 2)
            return name;
        parts.removeLast();
        return parts.join(QLatin1Char('.'));
    }
    return name;
}

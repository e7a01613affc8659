// What a saved project's sidecars hold of its 3D clip: the stereo keys and the cameras its pixel masks were
// made for, in one line.
#pragma once

#include "core/ZarnUnzipFile.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace pellix::test {

// "in_3d=2 out_3d=9 mask 64x32": the first in and out keys of the project's sidecars (the pair's entry
// bundles both eyes; the keys travel in the left eye's), then each distinct mask camera size.
inline QString stereoSidecarRecord(QString const& projectFile)
{
    QString all;
    ZarnUnzipFile unzip(projectFile);
    for (bool more = unzip.GotoFirstFile(); more; more = unzip.GotoNextFile()) {
        QByteArray content;
        if (unzip.GetCurrentFileName().endsWith(QLatin1String(".VMK")) && unzip.ReadCurrentFile(content))
            all += QString::fromUtf8(content);
    }
    QStringList found;
    for (QString const& key : {QStringLiteral("in_3d"), QStringLiteral("out_3d")}) {
        QRegularExpressionMatch const match =
            QRegularExpression(QStringLiteral("%1[^0-9-]*(-?[0-9]+)").arg(key)).match(all);
        found << key + QLatin1Char('=') + (match.hasMatch() ? match.captured(1) : QStringLiteral("none"));
    }
    QRegularExpressionMatchIterator masks =
        QRegularExpression(QStringLiteral("clip_width=\"([0-9]+)\" clip_height=\"([0-9]+)\""))
            .globalMatch(all);
    QStringList sizes;
    while (masks.hasNext()) {
        QRegularExpressionMatch const match = masks.next();
        sizes << match.captured(1) + QLatin1Char('x') + match.captured(2);
    }
    sizes.removeDuplicates();
    return found.join(QLatin1Char(' ')) + QStringLiteral(" mask ") + sizes.join(QLatin1Char(','));
}

} // namespace pellix::test

/*
 * Builds the path for one frame's file by probing the disk: first the plain name, then numbered
 * ones until one is free.
 */
#include "export/catcher/kinds/FramePath.h"

#include "core/Logger.h"

#include <QFileInfo>

QString uniqueFramePath(QString const& folder, QString const& name, unsigned long frame,
                        QString const& suffix)
{
    // Frame 42 of clip A gives the stem A.0000042; seven digits is a minimum, so a longer number
    // stays whole.
    QString const stem = name + QLatin1Char('.') + QStringLiteral("%1").arg(frame, 7, 10, QLatin1Char('0'));
    QString const path = folder + stem + QLatin1Char('F') + suffix;
    if (!QFileInfo::exists(path))
        return path;
    for (int n = 0;; ++n) {
        QString const candidate =
            folder + QStringLiteral("%1_S%2F").arg(stem).arg(n, 3, 10, QLatin1Char('0')) + suffix;
        if (n > 0)
            Logger::Instance().log(11, "Unique name? %s", candidate.toLocal8Bit().constData());
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

#include "clip/kinds/StillSequenceClip.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace TOVA {

StillSequenceClip::StillSequenceClip(QString const& path) : ClipBase(path)
{
    m_loaded = QFileInfo(path).isFile();
    if (m_loaded)
        m_frameCount = 1;
    else
        m_errorText = QStringLiteral("The image sequence could not be opened.");
}

bool StillSequenceClip::isStillSequencePath(QString const& path)
{
    return path.endsWith(QLatin1String("tiff"), Qt::CaseInsensitive) ||
           path.endsWith(QLatin1String("tif"), Qt::CaseInsensitive) ||
           path.endsWith(QLatin1String("dpx"), Qt::CaseInsensitive);
}

bool StillSequenceClip::parseFilename(QString const& path, QString* name, QString* frame, QString* extension,
                                      void*)
{
    static const QRegularExpression pattern(QStringLiteral("^(.*?)\\.?(\\d+)\\.(tiff|tif|dpx)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(path);
    if (!match.hasMatch())
        return false;
    if (name)
        *name = match.captured(1);
    if (frame)
        *frame = match.captured(2);
    if (extension)
        *extension = match.captured(3);
    return true;
}

} // namespace TOVA

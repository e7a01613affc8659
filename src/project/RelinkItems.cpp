#include "project/RelinkItems.h"

#include "clip/ClipPath.h"

namespace ZarnProject {

QString replace3dEye(QString const& path, bool leftEye, QString const& eyePath)
{
    QStringList fields = TOVA::ClipPath::parse3dPath(path);
    if (fields.size() < 3)
        return QString();
    fields[leftEye ? 0 : 1] = eyePath;
    bool ok = false;
    int const offset = fields.at(2).toInt(&ok, 10);
    return TOVA::ClipPath::make3dPath(fields.at(0), fields.at(1), ok ? offset : 0);
}

QString replaceStillSource(QString const& path, QString const& rawPath)
{
    QStringList fields = path.split('|');
    if (fields.size() < 5)
        return QString();
    // Only the raw clip changes: the still keeps its id, start and end.
    fields[0] = rawPath;
    return fields.join('|');
}

QString LazyClipRelinkItem::getPath() const
{
    return m_lazy ? ProjectClipAccess::path(*m_lazy) : QString();
}

void LazyClipRelinkItem::setPath(QString const& path)
{
    if (m_lazy)
        ProjectClipAccess::relink(*m_lazy, path);
}

QString LazyClip3dRelinkItem::getPath() const
{
    if (!m_lazy)
        return QString();
    QString const path = ProjectClipAccess::path(*m_lazy);
    QStringList const fields = TOVA::ClipPath::parse3dPath(path);
    return fields.size() < 3 ? path : fields.at(m_leftEye ? 0 : 1);
}

void LazyClip3dRelinkItem::setPath(QString const& path)
{
    if (!m_lazy)
        return;
    QString const rebuilt = replace3dEye(ProjectClipAccess::path(*m_lazy), m_leftEye, path);
    if (!rebuilt.isEmpty())
        ProjectClipAccess::relink(*m_lazy, rebuilt);
}

QString LazyStillClipRelinkItem::getPath() const
{
    if (!m_lazy)
        return QString();
    QString const path = ProjectClipAccess::path(*m_lazy);
    return path.split('|').size() < 5 ? path : path.section('|', 0, 0);
}

void LazyStillClipRelinkItem::setPath(QString const& path)
{
    if (!m_lazy)
        return;
    QString const rebuilt = replaceStillSource(ProjectClipAccess::path(*m_lazy), path);
    if (!rebuilt.isEmpty())
        ProjectClipAccess::relink(*m_lazy, rebuilt);
}

} // namespace ZarnProject

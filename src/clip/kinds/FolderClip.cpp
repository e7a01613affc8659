/*
 * Presents a folder as a clip; name() and copy() start from getFolderPath(), because path() has
 * the ending added and a copy made from it would gain a second one.
 */
#include "clip/kinds/FolderClip.h"

#include <QFileInfo>

namespace TOVA {

FolderClip::FolderClip(QString const& folderPath) : ClipBase(folderPath) {}

QString FolderClip::path() const
{
    return getFolderPath() + QLatin1String(".folder");
}

QString FolderClip::name() const
{
    return QFileInfo(getFolderPath()).fileName();
}

boost::shared_ptr<Clip> FolderClip::copy(bool, bool)
{
    return boost::shared_ptr<Clip>(new FolderClip(getFolderPath()));
}

} // namespace TOVA

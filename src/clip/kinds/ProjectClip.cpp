/*
 * Recognises a project by its path's ending alone, without opening the file.
 */
#include "clip/kinds/ProjectClip.h"

namespace TOVA {

bool ProjectClip::isProjectClipPath(QString const& path)
{
    return path.endsWith(QLatin1String(".plx"));
}

} // namespace TOVA

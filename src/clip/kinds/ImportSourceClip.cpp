/*
 * Recognises edit lists by the ending of the path alone, without opening the file.
 */
#include "clip/kinds/ImportSourceClip.h"

namespace TOVA {

bool ImportSourceClip::isImportSourceClipPath(QString const& path)
{
    for (char const* suffix : {".xml", ".fcpxml", ".edl", ".ale"}) {
        if (path.endsWith(QLatin1String(suffix), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace TOVA

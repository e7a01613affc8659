/*
 * Refuses ids that, joined into a bundle path, would name no entry or leave their folder.
 */
#include "project/ProjectNames.h"

namespace ZarnProject {

bool isPlainName(QString const& id)
{
    if (id.isEmpty() || id == QLatin1String(".") || id == QLatin1String(".."))
        return false;
    for (QChar const c : id)
        if (c == '/' || c == '\\' || c.unicode() == 0)
            return false;
    return true;
}

} // namespace ZarnProject

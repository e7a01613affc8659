#include "project/ui/LegacyProjectRoute.h"

namespace LegacyProjectRoute {

ZarnProject::LazyClipPtr
readProject(QString const&, std::function<void(ZarnProject::RelinkItemList const&)> const&, QString& error)
{
    // Stands in until the legacy file reader is part of this build; its entry replaces this body.
    error = QStringLiteral("Legacy project files cannot be read by this version.");
    return ZarnProject::LazyClipPtr();
}

} // namespace LegacyProjectRoute

#include "project/ui/LegacyProjectRoute.h"

#include <stdexcept>

namespace LegacyProjectRoute {

ZarnProject::LazyClipPtr readProject(QString const&,
                                     std::function<void(ZarnProject::RelinkItemList const&)> const&)
{
    // The legacy file reader is not part of this build yet; its entry replaces this body.
    throw std::runtime_error("Legacy project files cannot be read by this version.");
}

} // namespace LegacyProjectRoute

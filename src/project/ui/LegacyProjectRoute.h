#pragma once

#include "project/ProjectClipAccess.h"
#include "project/RelinkItem.h"

#include <QString>

#include <functional>

// The one place where the project object reaches the legacy single-file project reader. Throws the
// reader's errors (std::exception and its kinds); relink items go to the callback as they come.
namespace LegacyProjectRoute {

ZarnProject::LazyClipPtr
readProject(QString const& path, std::function<void(ZarnProject::RelinkItemList const&)> const& onFileMap);

} // namespace LegacyProjectRoute

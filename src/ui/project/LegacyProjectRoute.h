#pragma once

#include "project/ProjectClipAccess.h"
#include "project/RelinkItem.h"

#include <QString>

#include <functional>

// The one place where the project object reaches the legacy single-file project reader. The reader's
// errors (its own kinds and any std::exception) come back as the error text; relink items go to the
// callback as the reader produces them.
namespace LegacyProjectRoute {

ZarnProject::LazyClipPtr readProject(QString const& path,
                                     std::function<void(ZarnProject::RelinkItemList const&)> const& onFileMap,
                                     QString& error);

} // namespace LegacyProjectRoute

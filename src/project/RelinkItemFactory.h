#pragma once

#include "project/ExternalFileResource.h"
#include "project/ProjectClipAccess.h"
#include "project/RelinkItem.h"

namespace ZarnProject {

// Makes relink items; with all false, only for media that does not exist.
class RelinkItemFactory
{
public:
    static RelinkItemList makeLazyClipRelinkItems(LazyClipPtr const& lazy, bool all);
    static boost::shared_ptr<RelinkItem>
    makeLegacyRelinkItem(boost::shared_ptr<ExternalFileResource> const& resource);
    static boost::shared_ptr<RelinkItem> makeSimpleRelinkItem(QString const& path);
    static RelinkItemList
    makeLegacyRelinkList(QList<boost::shared_ptr<ExternalFileResource>> const& resources);
};

} // namespace ZarnProject

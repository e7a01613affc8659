#pragma once

#include "project/ExternalFileResource.h"
#include "project/ProjectClipAccess.h"
#include "project/RelinkItem.h"

namespace TIMELINE {
class Slug;
} // namespace TIMELINE

namespace ZarnProject {

// Makes relink items; with all false, only for media that does not exist.
class RelinkItemFactory
{
public:
    static RelinkItemList makeLazyClipRelinkItems(LazyClipPtr const& lazy, bool all);
    // The sidecar bytes go into every slug item made.
    static RelinkItemList makeSlugRelinkItems(boost::shared_ptr<TIMELINE::Slug> const& slug,
                                              QByteArray const& sidecar, bool all);
    // The sound file synced to a bin entry (named by its held sidecar) or to a slug's clip, when it is away.
    static RelinkItemList makeAttachedSoundRelinkItems(LazyClipPtr const& lazy);
    static RelinkItemList makeAttachedSoundRelinkItems(ClipPtr const& clip);
    static boost::shared_ptr<RelinkItem>
    makeLegacyRelinkItem(boost::shared_ptr<ExternalFileResource> const& resource);
    static boost::shared_ptr<RelinkItem> makeSimpleRelinkItem(QString const& path);
    static RelinkItemList
    makeLegacyRelinkList(QList<boost::shared_ptr<ExternalFileResource>> const& resources);
};

} // namespace ZarnProject

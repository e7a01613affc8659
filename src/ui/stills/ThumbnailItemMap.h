#pragma once

#include "ui/stills/ThumbnailItem.h"

#include <boost/multi_index/member.hpp>
#include <boost/multi_index/ordered_index.hpp>
#include <boost/multi_index/tag.hpp>
#include <boost/multi_index_container.hpp>

namespace plx::still_sequence {

struct ByRow
{
};

// The editor's rows: one item per file of the clip, keyed by its dense row.
using ThumbnailItemMap =
    boost::multi_index_container<ThumbnailItem*,
                                 boost::multi_index::indexed_by<boost::multi_index::ordered_unique<
                                     boost::multi_index::tag<ByRow>,
                                     boost::multi_index::member<ThumbnailItem, int, &ThumbnailItem::m_row>>>>;

} // namespace plx::still_sequence

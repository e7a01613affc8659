#pragma once

#include <boost/shared_ptr.hpp>

namespace ZarnImageProcessing {

class HostImageParameter;
class HostMetadataParameter;

// What the host frame cache keeps for one key; the components that fill it decide which slots they use.
struct HostBufferCacheItem
{
    boost::shared_ptr<HostImageParameter> image;
    boost::shared_ptr<HostImageParameter> histogram;
    boost::shared_ptr<HostMetadataParameter> metadata;
};

} // namespace ZarnImageProcessing

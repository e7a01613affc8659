#pragma once

#include "imaging/core/HostBufferCacheItem.h"
#include "imaging/core/HostImageParameter.h"
#include "imaging/core/ImageProcessingComponent.h"

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <string>

namespace ZarnImageProcessing {

class HostMetadataParameter;

// How the source components share frames through the processing context's host frame cache.
namespace HostFrameCacheAccess {

// A bound pool allocation: (size in bytes, alignment in bytes) -> block, empty when none is left.
using Allocator = boost::function<boost::shared_ptr<void>(unsigned long, unsigned long)>;

// The item cached under the key, or empty when there is none (or no context).
boost::shared_ptr<HostBufferCacheItem> find(const ImageProcessingComponent& component,
                                            const std::string& key);

// Keeps the image (and metadata) under the key with the given size.
void insert(const ImageProcessingComponent& component, const std::string& key,
            const boost::shared_ptr<HostImageParameter>& image,
            const boost::shared_ptr<HostMetadataParameter>& metadata, std::uint64_t size);

// Hands a cached image on: appends it, clears the consumed parameters and answers true; false on a miss.
bool serveImage(ImageProcessingComponent& component, const std::string& key);

// A block of the allocator, or empty when there is no allocator or it has nothing left; an empty result
// marks the component out of memory.
boost::shared_ptr<void> allocate(ImageProcessingComponent& component, const Allocator& allocator,
                                 std::uint64_t size, unsigned long alignment);

// One run of a cached source: the cached image under the key, else a new one from make() that is cached
// under the key with its byte size. False when make() gives nothing; "createResultImage failed." is
// logged unless the component ran out of memory.
bool runSource(ImageProcessingComponent& component, const std::string& key,
               const boost::function<boost::shared_ptr<Parameter>()>& make);

// A packed source image of the layout with an uninitialised 32-byte aligned block from `allocate`, named
// `name`; empty when the block is not given. A byte size past 64 bits asks for a block of 0 bytes.
boost::shared_ptr<HostImageParameter> newSourceImage(const Allocator& allocate, PixelType type,
                                                     std::uint64_t width, std::uint64_t height,
                                                     std::uint64_t channels, std::uint64_t bitDepth,
                                                     const char* name);

// "<title>: <width> x <height>key: <key>" and a line break.
std::string sourceDetails(const char* title, std::uint64_t width, std::uint64_t height,
                          const std::string& key);

} // namespace HostFrameCacheAccess
} // namespace ZarnImageProcessing

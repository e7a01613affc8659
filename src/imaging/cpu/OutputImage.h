#pragma once

#include "imaging/core/HostImageParameter.h"
#include "imaging/core/ImageProcessingComponent.h"

#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <string>

namespace ZarnImageProcessing::OutputImage {

// width × height × pixelSize, false when it overflows.
bool packedBytes(const HostImageParameter& image, std::uint64_t& bytes);

// True when the image's buffer is set and holds its packed rows (a bufferSize of 0 is taken on trust).
bool holdsPixels(const HostImageParameter& image);

// A new image named `name` with the geometry, format and buffer size of `like`, and no pixels yet.
boost::shared_ptr<HostImageParameter> describedLike(const HostImageParameter& like, const std::string& name);

// A new image named `name` with the geometry and format of `like` and a 16-byte aligned block of `bytes`
// from the component's CPU memory pool. Empty, with status 3 (out of memory) set, when the pool has none.
boost::shared_ptr<HostImageParameter> create(ImageProcessingComponent& component,
                                             const HostImageParameter& like, const std::string& name,
                                             std::uint64_t bytes);

} // namespace ZarnImageProcessing::OutputImage

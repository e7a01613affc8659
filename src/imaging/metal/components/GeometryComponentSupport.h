#pragma once

#include "imaging/metal/MetalMemImageParameter.h"

namespace ZarnImageProcessing {

class ImageProcessingComponent;

// What the flip and rotate components share.
namespace metalgeometry {

// The kernel element suffix of an input by its bit depth ("unsigned_char", "unsigned_short", "half",
// "float"); null for a depth without kernels.
const char* kernelSuffix(const MetalMemImageParameter& input);

// With nothing to do, the host images of the first parameter set go on unchanged; false at the first
// one without pixels.
bool passHostImagesOn(ImageProcessingComponent& component);

} // namespace metalgeometry
} // namespace ZarnImageProcessing

// The hook through which the encoders hand the frame-list builder their graph node, by encoder kind: the
// timeline does not link the codecs.
#pragma once

#include "timeline/ExportContext.h"

#include <boost/shared_ptr.hpp>

namespace ZarnImageProcessing {
class Context;
class ImageProcessingComponent;
} // namespace ZarnImageProcessing

namespace TIMELINE {

using EncoderComponentMaker = boost::shared_ptr<ZarnImageProcessing::ImageProcessingComponent> (*)(
    ZarnImageProcessing::Context* processing, boost::shared_ptr<ExportContext> const& exportContext);

void setEncoderComponentMaker(ExportContext::EncoderKind kind, EncoderComponentMaker maker);
// Null when no encoder of that kind has registered.
EncoderComponentMaker encoderComponentMaker(ExportContext::EncoderKind kind);

} // namespace TIMELINE

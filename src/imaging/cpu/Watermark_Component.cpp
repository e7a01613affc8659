/*
 * Checks that the component has a single input image and has OverlayStamp draw the watermark into
 * it with the current settings; a missing input ends the run with false.
 */
#include "imaging/cpu/Watermark_Component.h"

#include "imaging/cpu/OverlayStamp.h"
#include "imaging/cpu/blit/RegionDrawWatermark.h"

namespace ZarnImageProcessing {

namespace {

const OverlayStamp::Texts kTexts{"Watermark", "Applied Watermark",
                                 "=== Watermark: Unable to update Watermark frame. %s\n"};

} // namespace

Watermark_Component::Watermark_Component(Context* processingContext)
    : ImageProcessingComponent(processingContext)
{
    requiredInputs = 1;
}

Watermark_Component::~Watermark_Component() = default;

void Watermark_Component::setup(const Blit::Watermark_Settings& watermarkSettings)
{
    // The settings member is public, so a caller may edit it in place and pass it back; copying it
    // onto itself is then skipped.
    if (&watermarkSettings != &settings)
        settings = watermarkSettings;
}

bool Watermark_Component::process()
{
    const auto input = ComponentSupport::singleInput(*this, ComponentSupport::kStandardErrorTexts);
    if (!input)
        return false;
    return OverlayStamp::stamp<Blit::RegionDrawWatermark>(*this, input, settings, kTexts);
}

} // namespace ZarnImageProcessing

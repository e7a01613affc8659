/*
 * Decides whether the current frame carries the burn-in, then either hands the input image on as
 * it is or has the stamping helper draw into it. setup() copies the settings, which process()
 * reads both for the display test and for the drawing.
 */
#include "imaging/cpu/BurnIn_Component.h"

#include "imaging/cpu/OverlayStamp.h"
#include "imaging/cpu/blit/RegionDrawBurnIn.h"

namespace ZarnImageProcessing {

namespace {

const OverlayStamp::Texts kTexts{"Burn In", "Applied Burn In",
                                 "=== BurnIn: Unable to update Burn In frame. %s\n"};

} // namespace

BurnIn_Component::BurnIn_Component(Context* processingContext) : ImageProcessingComponent(processingContext)
{
    requiredInputs = 1;
}

BurnIn_Component::~BurnIn_Component() = default;

void BurnIn_Component::setup(const Blit::BurnIn_Settings& burnInSettings)
{
    if (&burnInSettings != &settings)
        settings = burnInSettings;
}

bool BurnIn_Component::showsOnFrame(const Blit::BurnIn_Settings& s)
{
    // Signed and wide, so that a count of 0 shows on no frame and a count beyond the clip does not wrap.
    __extension__ using Wide = __int128;
    const Wide current = s.currentFrame;
    // With firstFrame 100 and displayFrameCount 10 the head is frames 100 to 109: 109 > 109 is
    // false, while frame 110 is past it.
    const bool pastHead = current > Wide(s.firstFrame) + Wide(s.displayFrameCount) - 1;
    const bool beforeTail = current < Wide(s.lastFrame) - Wide(s.displayFrameCount) + 1;
    switch (s.displayMode) {
    case 1:
        return !pastHead;
    case 2:
        // Only a frame both past the head and before the tail goes without, so on a short clip
        // whose head and tail overlap each frame shows it.
        return !(pastHead && beforeTail);
    case 3:
        return !beforeTail;
    default:
        return true;
    }
}

bool BurnIn_Component::process()
{
    const auto input = ComponentSupport::singleInput(*this, ComponentSupport::kStandardErrorTexts);
    if (!input)
        return false;
    if (!showsOnFrame(settings)) {
        results.push_back(input);
        return true;
    }
    return OverlayStamp::stamp<Blit::RegionDrawBurnIn>(*this, input, settings, kTexts);
}

} // namespace ZarnImageProcessing

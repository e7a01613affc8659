/*
 * Counts both start time codes in frames and proposes their difference as the eye offset, or 0
 * where it is too large for the clips.
 */
#include "clip/kinds/Clip3dMatching.h"

#include "clip/Clip.h"
#include "clip/ClipMetadataStore.h"
#include "time/TimeCode.h"

#include <algorithm>
#include <cstdint>

namespace {

// Frames from midnight of the clip's absolute start time code; an absent or unreadable one counts as 0.
std::int64_t startFrameFromMidnight(TOVA::Clip const& clip)
{
    boost::shared_ptr<ClipMetadataStore> const store = clip.getMetadata();
    if (!store)
        return 0;
    // Each clip is counted at its own frame rate.
    float const rate = float(clip.frame_rate().fps);
    QString const text = store->getItem(ClipMetadata::AbsoluteTimecodeStart).value.toString();
    TimeCode code;
    code.parse(rate, text, true);
    return code.getFrameNum(rate);
}

} // namespace

int Clip3dMatching::getOffsetFromTimecodes(boost::shared_ptr<TOVA::Clip> const& left,
                                           boost::shared_ptr<TOVA::Clip> const& right)
{
    if (!left || !right)
        return 0;
    std::int64_t const difference = startFrameFromMidnight(*right) - startFrameFromMidnight(*left);
    // With clips of 100 and 81 frames the limit is 81 / 2 = 40, so 40 and -40 pass and 41 gives 0.
    // A negative frame count is raised to 0 before the unsigned cast.
    std::int64_t const limit = std::int64_t(
        std::uint64_t(std::max<long>(std::min(left->frame_count(), right->frame_count()), 0)) / 2);
    if (difference < -limit || difference > limit)
        return 0;
    return int(difference);
}

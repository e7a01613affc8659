/*
 * Sets the in and out points and handle sizes of clips ahead of an export: the full length when
 * the preset ignores the points, otherwise the marked range widened by a handle count.
 */
#include "export/jobs/TranscodeHelpers.h"

#include "clip/Clip.h"
#include "export/formats/ExportPreset.h"
#include "prefs/TranscodeGuiSettings.h"

#include <cstdint>

namespace TranscodeHelpers {

void adjustClipHandles(boost::shared_ptr<TranscodeGuiSettings> const& settings,
                       QList<boost::shared_ptr<TOVA::Clip>> const& clips,
                       boost::shared_ptr<ExportPreset> preset)
{
    if (!preset)
        return;
    if (preset->ignoreInOutPoints) {
        for (auto const& clip : clips) {
            if (clip)
                clip->setInAndOut(0, clip->frame_count() - 1);
        }
        return;
    }
    int handles = preset->handlesSize;
    if (preset->useDefaultHandles) {
        handles = settings ? settings->transcodeHandles : 0;
        // The default is written back, so the preset afterwards holds the count really used;
        // without settings that is 0 and the clips stay as they are.
        preset->handlesSize = handles;
    }
    if (handles <= 0)
        return;
    for (auto const& clip : clips) {
        if (!clip)
            continue;
        auto const in = std::int32_t(clip->getIn());
        auto const out = std::int32_t(clip->getOut());
        auto const count = std::int32_t(clip->frame_count());
        std::int32_t newIn = in - handles;
        std::int32_t inHandle = handles;
        // With in at 5 and 12 handles, newIn would be -7: it becomes 0 and 5 handle frames are
        // recorded.
        if (newIn < 0) {
            newIn = 0;
            inHandle = in;
        }
        std::int32_t newOut = out + handles;
        std::int32_t outHandle = handles;
        // The out point is inclusive: with 100 frames, out at 95 and 12 handles, newOut stops at
        // 99 and the handle is 4.
        if (newOut >= count) {
            newOut = count - 1;
            outHandle = count - 1 - out;
        }
        clip->setIn(static_cast<unsigned long>(newIn));
        clip->setOut(static_cast<unsigned long>(newOut));
        clip->setHandleInSize(static_cast<unsigned long>(inHandle < 0 ? 0 : inHandle));
        clip->setHandleOutSize(static_cast<unsigned long>(outHandle < 0 ? 0 : outHandle));
    }
}

} // namespace TranscodeHelpers

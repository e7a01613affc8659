/*
 * Builds the frame record handed to exporters and works out its time code text once, at
 * construction. A supplied record time code wins; otherwise the clip is asked at clipFrame, and
 * with neither the text comes from a default TimeCode.
 */
#include "export/jobs/MediaFrame.h"

#include "clip/Clip.h"
#include "export/formats/ExportOutputOptions.h"
#include "frames/TovaZarnImage.h"
#include "time/TimeCode.h"

#include <utility>

MediaFrame::MediaFrame() = default;

// The rate is kept only together with a record time code; a rate passed without one is dropped, so
// recordRate stays all zero.
MediaFrame::MediaFrame(boost::shared_ptr<TOVA::Clip> clip_, SettingsGroup const& settings_,
                       boost::shared_ptr<TOVA::TovaZarnImage> image_, std::int64_t exportFrameIndex_,
                       std::int64_t clipFrame_,
                       OutputTransformSettings::OutputTransformSettings_t const& outputTransform_,
                       std::optional<TimeCode> const& recordTimeCode_, TOVA::framerate_t const& recordRate_)
    : clip(std::move(clip_)), exportFrameIndex(exportFrameIndex_), clipFrame(clipFrame_), settings(settings_),
      image(std::move(image_)), recordTimeCode(recordTimeCode_),
      recordRate(recordTimeCode_ ? recordRate_ : TOVA::framerate_t()), outputTransform(outputTransform_)
{
    // The code below must test the member clip, because the parameter clip_ was moved from and is
    // null by now.
    TimeCode code;
    if (recordTimeCode) {
        code = *recordTimeCode;
    } else if (clip) {
        // Edge code needs output options with useEdgeCode above 0; null options lead to the
        // absolute time code.
        bool const edge = settings.outputOptions && settings.outputOptions->useEdgeCode > 0;
        if (edge)
            clip->getEdgeTimeCode(code, long(clipFrame));
        else
            clip->getAbsoluteTimeCode(code, long(clipFrame));
    }
    timecode = code.toString();
}

MediaFrame make_mediaframe(boost::shared_ptr<TOVA::Clip> clip, SettingsGroup const& settings,
                           boost::shared_ptr<TOVA::TovaZarnImage> image, std::int64_t exportFrameIndex,
                           std::int64_t clipFrame,
                           OutputTransformSettings::OutputTransformSettings_t const& outputTransform,
                           std::optional<TimeCode> const& recordTimeCode, TOVA::framerate_t const& recordRate)
{
    return MediaFrame(std::move(clip), settings, std::move(image), exportFrameIndex, clipFrame,
                      outputTransform, recordTimeCode, recordRate);
}
